// Text files read by line number through a sparse index of line offsets:
// every listing, explanation and viewer text is one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A marked line begins with this character; it stays in the file and is
// removed whenever the line is read or copied.
constexpr char LINE_MARKER = 1;
// One read takes at most this many characters, the newline included; a
// longer physical line counts as several lines.
constexpr size_t LINE_READ_MAX = 599;
constexpr uint32_t LINE_INDEX_STEP = 50;

struct LineFile {
    FILE* stream;
    uint32_t line_count;
    uint32_t current_line; // the line the next read returns; line_count + 1 at the end
    // line_index[k] is the offset of line 50 * (k + 1). It grows with the file,
    // so a seek never reads more than 49 lines, however long the file.
    std::vector<long> line_index;
    uint32_t seek_reads = 0; // lines read by the last seek_line
};

// Sets up a record for an open stream (nothing indexed yet).
void line_file_init(LineFile* file, FILE* stream);
// Writes one line where the stream stands: the marker when marked, the text,
// a newline. A line break inside the text (a file name may hold one) is
// written as '?', so that one line of text stays one line of the file.
void put_line(FILE* stream, bool marked, std::string_view text);
int append_plain_line(FILE* stream, bool marked, const char* text);
int append_line(LineFile* file, bool marked, const char* text);
uint32_t index_lines(LineFile* file);
int seek_line(LineFile* file, uint32_t n);
// The next line without its marker and line end; a NUL byte in it reads as
// a blank, so that the rest of the line is not lost.
int read_line(char* buffer, size_t size, LineFile* file);
int copy_text_file(FILE* stream, const std::string& path);
// Lines read from the stream by the last seek_line (for the benchmark).
uint32_t seek_lines_read(const LineFile* file);
