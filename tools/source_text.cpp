/*
 * Holds the shared frame of the source compilers and the helpers their compile functions can call.
 * compiler_main reads the source, hands it to the given CompileSource and writes the resulting
 * byte strings to the named files. Helpers report failure by returning false, and printing is left
 * to compiler_main and print_source_errors.
 */
#include "source_text.h"

#include <charconv>
#include <cstdio>

#include "platform/safe_save.h"

std::vector<std::string> source_lines(const std::string& source) {
    std::vector<std::string> lines;
    size_t at = 0;
    // A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b", and an empty source
    // gives none.
    while (at < source.size()) {
        size_t end = source.find('\n', at);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

bool read_whole_file(const std::string& path, std::string* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out->append(buffer, n);
    // The error state must be taken before fclose, which ends the stream. After a read error, out
    // holds the bytes read so far.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool source_line_empty(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

bool parse_number(const std::string& word, uint32_t max, uint32_t* out) {
    if (word.empty()) return false;
    // 64 bits let a value be compared with max before it is narrowed: 4294967296 is refused, not
    // wrapped to 0. from_chars takes no sign or leading blank for an unsigned value.
    uint64_t v = 0;
    const char* end = word.data() + word.size();
    auto r = std::from_chars(word.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || v > max) return false;
    *out = uint32_t(v);
    return true;
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool parse_quoted(const std::string& line, size_t* at, std::string* out, std::string* why) {
    size_t i = *at;
    if (i >= line.size() || line[i] != '"') {
        *why = "a text must begin with a double quote";
        return false;
    }
    out->clear();
    for (++i; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            *at = i + 1;
            return true;
        }
        if (c != '\\') {
            out->push_back(c);
            continue;
        }
        // A backslash that ends the line has nothing to escape and is reported as a missing
        // closing quote.
        if (++i == line.size()) break;
        const char e = line[i];
        if (e == '"' || e == '\\') {
            out->push_back(e);
        } else if (e == 'x' && i + 2 < line.size() && hex_digit(line[i + 1]) >= 0 &&
                   hex_digit(line[i + 2]) >= 0) {
            out->push_back(char(hex_digit(line[i + 1]) * 16 + hex_digit(line[i + 2])));
            // Leaves i on the second hex digit, and the loop's ++i steps past it. \x41 gives 4 *
            // 16 + 1 = 65, the letter A.
            i += 2;
        } else {
            *why = std::string("unknown escape \\") + e + " (use \\\", \\\\ or \\xHH)";
            return false;
        }
    }
    *why = "the text has no closing double quote";
    return false;
}

bool write_whole_file(const std::string& path, const std::string& bytes) {
    SafeSave save;
    if (!safe_save_begin(&save, path, "wb")) return false;
    // A short write drops the new file instead of committing it cut off.
    if (std::fwrite(bytes.data(), 1, bytes.size(), save.stream) != bytes.size()) {
        safe_save_abort(&save);
        return false;
    }
    return safe_save_commit(&save);
}

void print_source_errors(const std::string& file, const std::vector<SourceError>& errors) {
    for (const SourceError& e : errors)
        std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), e.line, e.text.c_str());
}

void put_u16(std::string* out, uint16_t v) {
    out->push_back(char(v & 0xff));
    out->push_back(char(v >> 8));
}

void put_u32(std::string* out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(char((v >> shift) & 0xff));
}

int compiler_main(int argc, char** argv, const char* tool, const char* usage, size_t most,
                  CompileSource compile) {
    // argc is tested first, so argc - 2, the number of outputs named, is at least 1 when it is
    // cast.
    if (argc < 3 || size_t(argc - 2) > most) {
        std::fprintf(stderr, "usage: %s %s\n", tool, usage);
        return 2;
    }
    std::string source;
    std::vector<std::string> outputs;
    std::vector<SourceError> errors;
    if (!read_whole_file(argv[1], &source)) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, argv[1]);
        return 1;
    }
    if (!compile(source, &outputs, &errors)) {
        print_source_errors(argv[1], errors);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        // compile must push an output for each name that can be given, as at() throws when one is
        // lacking.
        const std::string& bytes = outputs.at(size_t(i - 2));
        std::string held;
        // A missing or unreadable file counts as different and is written. If a later output
        // fails, those before it stay written.
        if (read_whole_file(argv[i], &held) && held == bytes) continue;
        if (!write_whole_file(argv[i], bytes)) {
            std::fprintf(stderr, "%s: cannot write %s\n", tool, argv[i]);
            return 1;
        }
    }
    return 0;
}
