// Reading the readable sources in data/: lines, words, numbers and quoted
// texts, with errors that name the file and the line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SourceError {
    int line;
    std::string text;
};

// Splits the source into lines (a '\r' before '\n' is dropped).
std::vector<std::string> source_lines(const std::string& source);
// Reads a whole file; false when it cannot be read.
bool read_whole_file(const std::string& path, std::string* out);
// A line holding only blanks or a comment ('#' first after blanks).
bool source_line_empty(const std::string& line);
// Parses a decimal number of 0 to max that spans all of `word`.
bool parse_number(const std::string& word, uint32_t max, uint32_t* out);
// Parses a quoted text starting at line[*at] (which must be '"'): \" is a
// quote, \\ a backslash, \xHH the byte HH. *at moves behind the closing
// quote. On failure *why says what is wrong.
bool parse_quoted(const std::string& line, size_t* at, std::string* out, std::string* why);
// Writes the bytes to path through a new file renamed over the old one.
bool write_whole_file(const std::string& path, const std::string& bytes);
// "file:line: text" for each error, on standard error.
void print_source_errors(const std::string& file, const std::vector<SourceError>& errors);
// Appends little-endian numbers to a byte string.
void put_u16(std::string* out, uint16_t v);
void put_u32(std::string* out, uint32_t v);

// The whole of a compiler's main: reads SOURCE, compiles it into its outputs
// and writes the first to OUTPUT, each further one to the next name given
// (`most` outputs at most; those not named are not written). An output whose
// file already holds its bytes is left alone, so what is built from it is
// not built again. Exit status 0 when written, 1 on errors (each named by its
// line), 2 on a wrong command line.
using CompileSource = bool (*)(const std::string& source, std::vector<std::string>* outputs,
                               std::vector<SourceError>* errors);
int compiler_main(int argc, char** argv, const char* tool, const char* usage, size_t most,
                  CompileSource compile);
