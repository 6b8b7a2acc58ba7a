// The tagged-field container of knowledge-base and fact files: fields ended
// by a separator of 1 to 4 characters, read in pairs of a tag and a value.
// Nothing is escaped, so no text may hold the separator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

constexpr size_t SEPARATOR_MAX = 4;
constexpr int TAG_HEADER = 2001;
extern const char* const KB_HEADER_TEXT;
extern const char* const FACT_HEADER_TEXT;

// A separator must be 1 to 4 control characters: a character that can stand
// in a text (a blank, a letter, a digit, anything printable) would cut texts
// apart on reading.
bool separator_valid(std::string_view separator);

// The separator of a file whose bytes begin with `start`: after the digits of
// the first field, the characters up to the first letter of the header text
// (in either case), at most 4 of them. The result may be invalid.
std::string detect_separator(std::string_view start);

// A file read field by field, a piece at a time, or bytes held in memory.
struct FieldReader {
    // What was read and not yet passed, from the next field on, in its first
    // `length` bytes; the rest is room for the next piece, kept from one
    // piece to the next.
    std::string bytes;
    size_t length;
    std::string separator;
    size_t position; // the next field's start in bytes
    int fd;          // the file still being read; -1 once it has all been read
    bool regular;    // a regular file; anything else is read only up to a bound
    size_t taken;    // bytes read from the file so far
    size_t fields;   // fields read so far: the line of the last one, when each is a line
    bool failed;     // a read failed, or a pipe or device held more than 64 MiB
    // Where the separator's first character stands in 64 bytes of `bytes`
    // from window_at on (bit i: at window_at + i), so that the next field's
    // end is found without scanning again; window_at is npos until scanned.
    size_t window_at;
    uint64_t window;
};

// Opens the file for reading; false when it cannot be opened. Whether the
// reading then failed is `failed` once the fields are read.
bool field_reader_open(FieldReader* reader, const std::string& path);
// Uses the bytes given (tests and fuzzing).
void field_reader_init(FieldReader* reader, std::string_view bytes);
// Closes the file if it is still open.
void field_reader_close(FieldReader* reader);
// Closes the file and gives back the reader's room, once its fields have
// all been read.
void field_reader_release(FieldReader* reader);
// Detects the separator and keeps it, passing over a UTF-8 byte-order mark
// before the first field; false when the separator is not valid.
bool field_reader_detect(FieldReader* reader);

// The next field without its separator; false at the end of the file. A last
// field that lacks its separator still counts. The field stays valid until
// the next read.
bool read_field(FieldReader* reader, std::string_view* field);
// A tag and its value; false when either is missing. A tag that does not
// read as a number gives -1, which no block knows.
bool read_pair(FieldReader* reader, int* tag, std::string_view* value);
// The same, except that a field where a tag belongs that is no number is
// passed over, so that a pair missing one of its fields (a line left out of
// a hand-written file) does not turn every pair after it around; the number
// of the first field passed over goes to *skipped_at when that is 0.
bool read_pair_in_step(FieldReader* reader, int* tag, std::string_view* value, size_t* skipped_at);

// Number forms of a value, read in the C locale. An integer is leading blanks
// and tabs, an optional sign and digits; whatever follows is ignored. False
// when there are no digits.
bool parse_integer(std::string_view text, long* value);
// A 16-bit field: an integer from -32,768 to 65,535 gives its 16-bit value
// (-1 gives 65,535), which the field's meaning then takes as signed or
// unsigned; anything else is false.
bool parse_field16(std::string_view text, uint16_t* value);
// A record number (or a link to one, or a counter of them): an integer from
// 0 to RECORD_NUMBER_MAX gives itself and one from -32,768 to -1 its 16-bit
// value (-1 gives 65,535), as files written with 16-bit numbers mean it;
// *over is set for one above RECORD_NUMBER_MAX. Anything else is false.
bool parse_record_number(std::string_view text, uint32_t* value, bool* over);
// A finite real, as the standard text-to-double conversion reads it.
bool parse_real(std::string_view text, double* value);
// A certainty a file may hold: a real from 0 to 1.
bool certainty_in_range(double certainty);

// Writes pairs through a buffer. Any failed write, and any text or number
// that could not be read back as written (a text holding the separator, a
// real that is not finite), fail the writer; writing goes on so the caller
// checks once at the end.
struct FieldWriter {
    FILE* stream;
    std::string separator;
    char separator_bytes[SEPARATOR_MAX]; // the separator, 0 after it: copied whole
    size_t separator_length;             // of separator_bytes
    std::string buffer; // room for a piece of the file; its first `used` bytes are written
    size_t used;
    bool write_failed;
    bool text_refused; // a field that would not read back
};

void field_writer_init(FieldWriter* writer, FILE* stream, const std::string& separator);
void write_block_tag(FieldWriter* writer, int tag);
void write_pair_int(FieldWriter* writer, int tag, long value);
void write_pair_text(FieldWriter* writer, int tag, std::string_view text);
// "%-4.2f", as every certainty is written.
void write_pair_certainty(FieldWriter* writer, int tag, double certainty);
// "%f".
void write_pair_real(FieldWriter* writer, int tag, double value);
// Hands the buffer to the stream; false when the writer has failed.
bool field_writer_flush(FieldWriter* writer);
bool field_writer_ok(const FieldWriter* writer);
// True when the text followed by the separator reads back as that one field.
bool field_text_fits(std::string_view text, std::string_view separator);
