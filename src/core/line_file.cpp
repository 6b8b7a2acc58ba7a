/*
 * Numbers, finds, reads, appends and copies the lines of text files. index_lines and append_line
 * build the line count and the sparse offsets, seek_line uses both to place the stream, and
 * read_line takes lines on from there. Skipping, counting and reading all go through read_raw, so
 * they agree on where a line ends. current_line must match where the stream stands, because
 * seek_line may read on from it without a file seek.
 */
#include "core/line_file.h"

#include <algorithm>
#include <cstring>

#include "platform/safe_save.h"

namespace {

// Reads one line as the index counts it: up to LINE_READ_MAX characters,
// ending after a newline. Gives the characters read (0 at the end).
size_t read_raw(FILE* f, char* buf) {
    // buf needs LINE_READ_MAX + 1 bytes for the closing zero. The data may itself hold NUL bytes,
    // so callers go by the count. A line of 1300 characters plus its newline comes back as 599,
    // 599 and 103.
    size_t n = 0;
    while (n < LINE_READ_MAX) {
        int c = std::getc(f);
        if (c == EOF) break;
        buf[n++] = char(c);
        if (c == '\n') break;
    }
    buf[n] = 0;
    return n;
}

bool skip_line(FILE* f) {
    char buf[LINE_READ_MAX + 1];
    return read_raw(f, buf) > 0;
}

} // namespace

void line_file_init(LineFile* file, FILE* stream) {
    if (!file) return;
    file->stream = stream;
    file->line_count = 0;
    file->current_line = 1;
    file->line_index.clear();
    file->seek_reads = 0;
}

void put_line(FILE* stream, bool marked, std::string_view text) {
    if (!stream) return;
    if (marked) std::fputc(LINE_MARKER, stream);
    for (size_t at = 0; at < text.size();) {
        const size_t brk = text.find_first_of("\r\n", at);
        const size_t end = brk == std::string_view::npos ? text.size() : brk;
        std::fwrite(text.data() + at, 1, end - at, stream);
        if (brk == std::string_view::npos) break;
        std::fputc('?', stream);
        at = brk + 1;
    }
    std::fputc('\n', stream);
}

int append_plain_line(FILE* stream, bool marked, const char* text) {
    if (!stream) return 0;
    std::fseek(stream, 0, SEEK_END);
    put_line(stream, marked, text ? text : "");
    return 1;
}

int append_line(LineFile* file, bool marked, const char* text) {
    if (!file || !file->stream) return 0;
    std::fseek(file->stream, 0, SEEK_END);
    const long start = std::ftell(file->stream);
    append_plain_line(file->stream, marked, text);
    ++file->line_count;
    if (file->line_count % LINE_INDEX_STEP == 0) {
        const size_t k = file->line_count / LINE_INDEX_STEP - 1;
        if (k == file->line_index.size()) file->line_index.push_back(start);
    }
    // The stream now stands at the end, after the last line.
    file->current_line = file->line_count + 1;
    return 1;
}

uint32_t index_lines(LineFile* file) {
    if (!file || !file->stream) return 0;
    std::rewind(file->stream);
    uint32_t count = 0;
    file->line_index.clear();
    for (;;) {
        // Taken before the read, since the index holds where a line begins.
        const long here = std::ftell(file->stream);
        if (!skip_line(file->stream)) break;
        ++count;
        if (count % LINE_INDEX_STEP == 0) file->line_index.push_back(here);
    }
    std::rewind(file->stream);
    file->line_count = count;
    file->current_line = 1;
    return count;
}

int seek_line(LineFile* file, uint32_t n) {
    if (!file || !file->stream) return 0;
    file->seek_reads = 0;
    if (n == 0) n = 1;
    uint32_t line = 1;
    long offset = 0;
    bool stay = false;
    // The highest known index entry at or below n, if any.
    long k = long(n / LINE_INDEX_STEP) - 1;
    if (k >= long(file->line_index.size())) k = long(file->line_index.size()) - 1;
    const uint32_t entry_line = k >= 0 ? LINE_INDEX_STEP * uint32_t(k + 1) : 1;
    if (n >= file->current_line && file->current_line >= entry_line) {
        stay = true;
        line = file->current_line;
    } else if (k >= 0) {
        line = entry_line;
        offset = file->line_index[k];
    }
    if (!stay) std::fseek(file->stream, offset, SEEK_SET);
    while (line < n) {
        if (!skip_line(file->stream)) {
            file->current_line = file->line_count + 1;
            return 0;
        }
        ++file->seek_reads;
        ++line;
    }
    // The line itself must exist.
    if (n > file->line_count) {
        std::fseek(file->stream, 0, SEEK_END);
        file->current_line = file->line_count + 1;
        return 0;
    }
    file->current_line = n;
    return 1;
}

int read_line(char* buffer, size_t size, LineFile* file) {
    if (!file || !file->stream || !buffer || size == 0) return 0;
    char raw[LINE_READ_MAX + 1];
    size_t n = read_raw(file->stream, raw);
    if (n == 0) {
        buffer[0] = 0;
        return 0;
    }
    if (raw[n - 1] == '\n') raw[--n] = 0;
    if (n && raw[n - 1] == '\r') raw[--n] = 0;
    // Must come before strncpy, which stops at the first zero byte.
    std::replace(raw, raw + n, '\0', ' ');
    const char* text = raw[0] == LINE_MARKER ? raw + 1 : raw;
    std::strncpy(buffer, text, size - 1);
    buffer[size - 1] = 0;
    // The whole line was taken from the stream even if buffer held only part of it.
    ++file->current_line;
    return 1;
}

int copy_text_file(FILE* stream, const std::string& path) {
    if (!stream || path.empty()) return 0;
    SafeSave out;
    if (!safe_save_begin(&out, path, "w")) return 0;
    const long here = std::ftell(stream);
    std::rewind(stream);
    char raw[LINE_READ_MAX + 1];
    size_t n;
    while ((n = read_raw(stream, raw)) > 0) {
        const size_t skip = raw[0] == LINE_MARKER ? 1 : 0;
        std::fwrite(raw + skip, 1, n - skip, out.stream);
    }
    // Reading to the end moved the stream; it goes back so that a LineFile sharing it keeps a
    // valid current_line.
    std::clearerr(stream);
    std::fseek(stream, here, SEEK_SET);
    return safe_save_commit(&out) ? 1 : 0;
}

uint32_t seek_lines_read(const LineFile* file) {
    return file ? file->seek_reads : 0;
}
