/*
 * Turns a stream of text into a scratch file in which no line is wider than the given width. Bytes
 * are gathered up to each line feed, the line is cut into pieces at character boundaries, and the
 * pieces are written before the next line is read. Once the copying has begun, the input is left
 * rewound, whether it succeeded or not.
 */
#include "ui/viewer_wrap.h"

#include <vector>

namespace {

// UTF-8 continuation bytes have the top bits 10: of C3 A9, only A9 matches, so the pair counts as
// one character.
bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The byte positions where the characters of the line begin, and its end.
std::vector<size_t> character_starts(const std::string& line, bool utf8) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < line.size(); ++i)
        if (!utf8 || !continuation(static_cast<unsigned char>(line[i]))) starts.push_back(i);
    starts.push_back(line.size());
    return starts;
}

// The pieces of one line, each at most `width` characters; the blank a
// piece is broken at is dropped.
void wrap_line(const std::string& line, bool utf8, size_t width, std::string* out) {
    const std::vector<size_t> starts = character_starts(line, utf8);
    size_t first = 0; // index into starts
    const size_t count = starts.size() - 1;
    // The search for a blank starts one character past the width, so "hello world" at width 5
    // gives "hello" and "world". A blank at the very start does not count, as it would make an
    // empty piece. The width must be at least 1, or first would not advance.
    while (count - first > width) {
        size_t cut = first + width;
        size_t blank = cut;
        while (blank > first && line[starts[blank]] != ' ')
            --blank;
        size_t next = cut;
        if (blank > first) {
            cut = blank;
            next = blank + 1;
        }
        out->append(line, starts[first], starts[cut] - starts[first]);
        out->push_back('\n');
        first = next;
    }
    out->append(line, starts[first], line.size() - starts[first]);
    out->push_back('\n');
}

} // namespace

bool write_wrapped_copy(FILE* in, bool utf8, int width, const std::string& out_path) {
    if (!in || width < 1) return false;
    FILE* out = std::fopen(out_path.c_str(), "w");
    if (!out) return false;
    std::string line, wrapped;
    bool ok = true;
    int c;
    bool pending = false;
    while (ok) {
        c = std::fgetc(in);
        if (c != EOF && c != '\n') {
            line.push_back(char(c));
            pending = true;
            continue;
        }
        // A last line without a line feed is still written, while the end right after a line feed
        // adds no empty line.
        if (pending || c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            wrapped.clear();
            wrap_line(line, utf8, size_t(width), &wrapped);
            ok = std::fwrite(wrapped.data(), 1, wrapped.size(), out) == wrapped.size();
        }
        line.clear();
        pending = false;
        if (c == EOF) break;
    }
    const bool closed = std::fclose(out) == 0;
    // The error flag is read before rewind, which clears it.
    ok = ok && closed && !std::ferror(in);
    std::rewind(in);
    if (!ok) std::remove(out_path.c_str());
    return ok;
}
