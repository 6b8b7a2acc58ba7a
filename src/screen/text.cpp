/*
 * Writes lines at the frame stack's text cursor and moves text_row down after each, so successive
 * calls stack their lines; text_col stays put. Null text writes nothing and leaves the row alone.
 */
#include "screen/text.h"

#include <cstring>
#include <string>

#include "screen/frame.h"
#include "screen/video.h"

namespace {

constexpr int WRAP_LINES = 5;

// Punctuation breaks a line only where it ends a word: a path or a file
// name ("/home/ann/car.kb") breaks at its slashes, never inside a name.
bool is_break(const char* p) {
    const char c = *p;
    if (c == ',' || c == '.' || c == ':') return p[1] == ' ' || p[1] == '\0';
    return c == ' ' || c == '(' || c == ')' || c == '/';
}

} // namespace

void wrap_text(int attr, const char* text, int width, bool centre) {
    if (!text) return;
    const size_t limit = width > 3 ? size_t(width - 3) : 0;
    if (!limit) return;
    mouse_hide();
    const char* p = text;
    for (int line = 0; line < WRAP_LINES && *p; ++line) {
        const size_t rest = strlen(p);
        size_t n = rest;
        if (rest > limit) {
            n = limit;
            // The search starts one past the limit, so a word that just fits stays whole. The
            // break character begins the next line, and stopping at 1 keeps it from yielding an
            // empty piece there. With limit 10, "hello brave world" gives "hello", " brave" and "
            // world".
            for (size_t i = limit; i >= 1; --i)
                if (is_break(p + i)) {
                    n = i;
                    break;
                }
        }
        const std::string piece(p, n);
        if (centre) {
            const int column = (width - 2) / 2 + frame_stack.text_col;
            write_centred(frame_stack.text_row, column, column + 1, attr, piece.c_str());
        } else {
            write_text(frame_stack.text_row, frame_stack.text_col, attr, piece.c_str());
        }
        ++frame_stack.text_row;
        p += n;
    }
    mouse_show();
}

void write_line(int attr, const char* text, int length, int skip) {
    if (!text) return;
    const size_t len = strlen(text);
    const char* s = text;
    if (skip > 0 && size_t(skip) < len)
        s = text + skip;
    else if (skip > 0)
        s = "  ";
    // "abcdef" with skip 2 and length 3 gives "cde"; length 0 gives an empty line that still
    // advances the row.
    const std::string piece(s, length > 0 ? std::min(strlen(s), size_t(length)) : 0);
    mouse_hide();
    write_text(frame_stack.text_row, frame_stack.text_col, attr, piece.c_str());
    mouse_show();
    ++frame_stack.text_row;
}
