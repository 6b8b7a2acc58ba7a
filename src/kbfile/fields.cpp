#include "kbfile/fields.h"

#include "model/records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

const char* const KB_HEADER_TEXT = "Corvane Thessalmount knowledge base file";
const char* const FACT_HEADER_TEXT = "Corvane Thessalmount fact file";

namespace {

constexpr size_t WRITE_CHUNK = 1 << 16;
// Room past a full piece, so that a field that fills it needs no flush first.
constexpr size_t WRITE_SLACK = 1 << 12;
constexpr size_t READ_CHUNK = 1 << 18;
// Far more than any knowledge base or fact file in use.
constexpr size_t SPECIAL_FILE_MAX = size_t(64) << 20;
// The byte-order mark that some editors put before a UTF-8 text.
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Numbers as the writer writes them, a few digits alone, are read in place;
// anything else is left to parse_integer.
bool digits_alone(std::string_view text, long* value) {
    if (text.empty() || text.size() > 5) return false;
    long number = 0;
    for (char c : text) {
        const unsigned digit = unsigned(c) - '0';
        if (digit > 9) return false;
        number = number * 10 + long(digit);
    }
    *value = number;
    return true;
}

} // namespace

bool separator_valid(std::string_view separator) {
    if (separator.empty() || separator.size() > SEPARATOR_MAX) return false;
    for (unsigned char c : separator)
        if (c >= 32 && c != 127) return false;
    return true;
}

std::string detect_separator(std::string_view start) {
    size_t i = 0;
    while (i < start.size() && is_digit(start[i]))
        ++i;
    // Both header texts begin with the same letter.
    const char first = KB_HEADER_TEXT[0];
    const char other = char(first ^ 0x20);
    std::string separator;
    while (i < start.size() && separator.size() < SEPARATOR_MAX && start[i] != first &&
           start[i] != other)
        separator += start[i++];
    return separator;
}

bool field_reader_open(FieldReader* reader, const std::string& path) {
    if (!reader) return false;
    field_reader_init(reader, {});
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    reader->fd = fd;
    reader->regular = S_ISREG(st.st_mode);
    return true;
}

void field_reader_init(FieldReader* reader, std::string_view bytes) {
    if (!reader) return;
    reader->bytes.assign(bytes.data(), bytes.size());
    reader->length = bytes.size();
    reader->separator.clear();
    reader->position = 0;
    reader->fd = -1;
    reader->regular = true;
    reader->taken = 0;
    reader->fields = 0;
    reader->failed = false;
    reader->window_at = std::string::npos;
    reader->window = 0;
}

void field_reader_close(FieldReader* reader) {
    if (!reader || reader->fd < 0) return;
    close(reader->fd);
    reader->fd = -1;
}

void field_reader_release(FieldReader* reader) {
    if (!reader) return;
    field_reader_close(reader);
    std::string().swap(reader->bytes);
    reader->length = reader->position = 0;
    reader->window_at = std::string::npos;
}

namespace {

// Reads the next piece of the file after what is left unread, keeping that;
// false when nothing more came. A read that a signal interrupts fails, so
// that an interrupt stops a wait for a pipe's writer; anything but a regular
// file may never end and is read only up to a bound.
bool read_more(FieldReader* r) {
    if (r->fd < 0) return false;
    const size_t have = r->length - r->position;
    if (have) std::memmove(r->bytes.data(), r->bytes.data() + r->position, have);
    r->position = 0;
    r->length = have;
    r->window_at = std::string::npos;
    // A field longer than a piece doubles the room, so it is read in a few.
    const size_t room = std::max(READ_CHUNK, have);
    if (r->bytes.size() < have + room) r->bytes.resize(have + room);
    const ssize_t n = read(r->fd, r->bytes.data() + have, room);
    if (n > 0) {
        r->length += size_t(n);
        r->taken += size_t(n);
    }
    if (n < 0 || (!r->regular && r->taken > SPECIAL_FILE_MAX)) r->failed = true;
    if (n > 0 && !r->failed) return true;
    field_reader_close(r);
    return false;
}

} // namespace

bool field_reader_detect(FieldReader* reader) {
    if (!reader) return false;
    // The detection needs the first field's digits and four characters more.
    for (;;) {
        const std::string_view all(reader->bytes.data(), reader->length);
        size_t digits = all.starts_with(UTF8_BOM) ? UTF8_BOM.size() : 0;
        while (digits < all.size() && is_digit(all[digits]))
            ++digits;
        if (digits + SEPARATOR_MAX < all.size() || !read_more(reader)) break;
    }
    const std::string_view all(reader->bytes.data(), reader->length);
    reader->position = all.starts_with(UTF8_BOM) ? UTF8_BOM.size() : 0;
    reader->separator = detect_separator(all.substr(reader->position));
    return separator_valid(reader->separator);
}

namespace {

// The first `c` in [at, end), or null. Most fields are a few characters
// long: their first 32 bytes are scanned eight at a time in place (a byte of
// the word that equals c is a zero byte of word ^ c...c), the rest of a
// longer one is left to memchr.
const char* find_byte(const char* at, const char* end, char c) {
    constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
    const uint64_t pattern = ONES * static_cast<unsigned char>(c);
    for (const char* near = std::min(end, at + 32); end - at >= 8 && at < near; at += 8) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        const uint64_t x = word ^ pattern;
        if (const uint64_t zero = (x - ONES) & ~x & HIGHS) return at + (__builtin_ctzll(zero) >> 3);
    }
    if (end - at < 8) {
        for (; at < end; ++at)
            if (*at == c) return at;
        return nullptr;
    }
    return static_cast<const char*>(std::memchr(at, c, size_t(end - at)));
}

// Whether the separator, whose first character stands at `at`, follows in
// full before `end`; a separator is at most four characters, compared in
// place.
inline bool separator_at(const char* at, const char* end, std::string_view separator) {
    const size_t n = separator.size();
    if (size_t(end - at) < n) return false;
    switch (n) {
    case 1:
        return true;
    case 2:
        return at[1] == separator[1];
    default:
        return at[1] == separator[1] && at[2] == separator[2] && (n == 3 || at[3] == separator[3]);
    }
}

// Where the separator next occurs in the bytes from `from` on (npos: not
// there): its first character is looked for, the rest compared in place.
size_t find_separator(std::string_view all, std::string_view separator, size_t from) {
    const char* end = all.data() + all.size();
    for (const char* at = all.data() + from; at < end; ++at) {
        at = find_byte(at, end, separator[0]);
        if (!at) break;
        if (separator_at(at, end, separator)) return size_t(at - all.data());
    }
    return std::string_view::npos;
}

} // namespace

namespace {

constexpr size_t WINDOW = 64;

// Bit i: bytes[i] == c, for the 64 bytes from `at` (fewer at the end).
uint64_t window_of(const char* at, const char* end, char c) {
    uint64_t bits = 0;
    if (end - at >= std::ptrdiff_t(WINDOW)) {
#if defined(__SSE2__)
        const __m128i pattern = _mm_set1_epi8(c);
        for (size_t k = 0; k < WINDOW; k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k));
            bits |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pattern)))) << k;
        }
        return bits;
#else
        end = at + WINDOW;
#endif
    }
    for (size_t i = 0; at + i < end; ++i)
        bits |= uint64_t(at[i] == c) << i;
    return bits;
}

// Where the separator next occurs in the reader's bytes from `from` on
// (npos: not there), window by window; every place a window marks is
// checked in full.
size_t next_separator(FieldReader* r, size_t from) {
    const std::string& sep = r->separator;
    const char* data = r->bytes.data();
    const size_t size = r->length;
    for (; from < size; from += WINDOW) {
        r->window_at = from;
        r->window = window_of(data + from, data + size, sep[0]);
        for (uint64_t bits = r->window; bits; bits &= bits - 1) {
            const size_t at = from + size_t(__builtin_ctzll(bits));
            if (separator_at(data + at, data + size, sep)) return at;
        }
    }
    return std::string_view::npos;
}

// The end of the field at the reader's position when the window kept from
// the field before reaches it, as it mostly does: fields are short.
inline bool end_in_window(const FieldReader* r, size_t* end) {
    const size_t at = r->position;
    if (at < r->window_at || at - r->window_at >= WINDOW) return false;
    const char* data = r->bytes.data();
    const char* last = data + r->length;
    for (uint64_t bits = r->window >> (at - r->window_at); bits; bits &= bits - 1) {
        const size_t candidate = at + size_t(__builtin_ctzll(bits));
        if (separator_at(data + candidate, last, r->separator)) {
            *end = candidate;
            return true;
        }
    }
    return false;
}

bool field_past_window(FieldReader* reader, std::string_view* field) {
    const size_t sep = reader->separator.size();
    size_t from = reader->position;
    for (;;) {
        const size_t end = next_separator(reader, from);
        if (end != std::string_view::npos) {
            if (field)
                *field = std::string_view(reader->bytes.data() + reader->position,
                                          end - reader->position);
            reader->position = end + sep;
            return true;
        }
        // A separator may begin in the last bytes and end in the next piece.
        const size_t searched = reader->length - reader->position;
        if (!read_more(reader)) break;
        from = searched >= sep ? searched - (sep - 1) : 0;
    }
    if (reader->position >= reader->length) return false;
    if (field)
        *field = std::string_view(reader->bytes.data() + reader->position,
                                  reader->length - reader->position);
    reader->position = reader->length;
    return true;
}

inline bool next_field(FieldReader* reader, std::string_view* field) {
    size_t end;
    if (!end_in_window(reader, &end)) return field_past_window(reader, field);
    if (field)
        *field = std::string_view(reader->bytes.data() + reader->position, end - reader->position);
    reader->position = end + reader->separator.size();
    return true;
}

} // namespace

bool read_field(FieldReader* reader, std::string_view* field) {
    if (!reader || reader->separator.empty() || !next_field(reader, field)) return false;
    ++reader->fields;
    return true;
}

namespace {

bool tag_of(std::string_view text, long* number) {
    return digits_alone(text, number) || parse_integer(text, number);
}

} // namespace

bool read_pair(FieldReader* reader, int* tag, std::string_view* value) {
    std::string_view tag_text;
    if (!read_field(reader, &tag_text)) return false;
    long number;
    if (!tag_of(tag_text, &number)) number = -1;
    if (number < 0 || number > 32767) number = -1;
    if (tag) *tag = int(number);
    return read_field(reader, value);
}

bool read_pair_in_step(FieldReader* reader, int* tag, std::string_view* value, size_t* skipped_at) {
    std::string_view tag_text;
    long number;
    for (;;) {
        if (!read_field(reader, &tag_text)) return false;
        if (tag_of(tag_text, &number)) break;
        if (skipped_at && !*skipped_at) *skipped_at = reader->fields;
    }
    if (number < 0 || number > 32767) number = -1;
    if (tag) *tag = int(number);
    return read_field(reader, value);
}

bool parse_integer(std::string_view text, long* value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !is_digit(text[i])) return false;
    // Saturate rather than wrap: a huge number stays out of every range.
    constexpr long LIMIT = 1L << 40;
    long result = 0;
    for (; i < text.size() && is_digit(text[i]); ++i)
        if (result < LIMIT) result = result * 10 + (text[i] - '0');
    if (value) *value = negative ? -result : result;
    return true;
}

bool parse_field16(std::string_view text, uint16_t* value) {
    long number;
    if (!digits_alone(text, &number) && !parse_integer(text, &number)) return false;
    if (number < -32768 || number > 65535) return false;
    if (value) *value = uint16_t(number);
    return true;
}

bool parse_record_number(std::string_view text, uint32_t* value, bool* over) {
    long number;
    *over = false;
    if (!digits_alone(text, &number) && !parse_integer(text, &number)) return false;
    if (number < -32768) return false;
    if (number > long(RECORD_NUMBER_MAX)) {
        *over = true;
        return false;
    }
    *value = number < 0 ? uint32_t(number + 65536) : uint32_t(number);
    return true;
}

bool parse_real(std::string_view text, double* value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    if (i < text.size() && text[i] == '+') ++i;
    double result = 0;
    const char* begin = text.data() + i;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), result);
    if (error != std::errc() || end == begin || !std::isfinite(result)) return false;
    if (value) *value = result;
    return true;
}

bool certainty_in_range(double certainty) {
    return certainty >= 0 && certainty <= 1;
}

void field_writer_init(FieldWriter* writer, FILE* stream, const std::string& separator) {
    if (!writer) return;
    writer->stream = stream;
    writer->separator = separator;
    std::memset(writer->separator_bytes, 0, SEPARATOR_MAX);
    writer->separator_length = std::min(separator.size(), SEPARATOR_MAX);
    std::memcpy(writer->separator_bytes, separator.data(), writer->separator_length);
    writer->buffer.resize(WRITE_CHUNK + WRITE_SLACK);
    writer->used = 0;
    writer->write_failed = !stream || !separator_valid(separator);
    writer->text_refused = false;
}

namespace {

// Bytes go into the buffer in place; a full buffer goes to the stream.
void put_bytes(FieldWriter* w, std::string_view bytes) {
    if (bytes.empty()) return;
    if (w->used + bytes.size() > w->buffer.size()) field_writer_flush(w);
    if (bytes.size() > w->buffer.size()) {
        // Longer than the buffer: straight to the stream.
        if (w->stream && !w->write_failed &&
            std::fwrite(bytes.data(), 1, bytes.size(), w->stream) != bytes.size())
            w->write_failed = true;
        return;
    }
    std::memcpy(w->buffer.data() + w->used, bytes.data(), bytes.size());
    w->used += bytes.size();
    if (w->used >= WRITE_CHUNK) field_writer_flush(w);
}

// The separator goes in whole, four bytes at once, into the buffer's slack.
char* put_separator(char* at, const FieldWriter* w) {
    std::memcpy(at, w->separator_bytes, SEPARATOR_MAX);
    return at + w->separator_length;
}

// put_bytes leaves the buffer below WRITE_CHUNK, so the separator fits.
void put(FieldWriter* w, std::string_view text) {
    put_bytes(w, text);
    char* const at = w->buffer.data() + w->used;
    w->used += size_t(put_separator(at, w) - at);
    if (w->used >= WRITE_CHUNK) field_writer_flush(w);
}

constexpr char DIGIT_PAIRS[] = "00010203040506070809101112131415161718192021222324"
                               "25262728293031323334353637383940414243444546474849"
                               "50515253545556575859606162636465666768697071727374"
                               "75767778798081828384858687888990919293949596979899";

// The decimal digits of a number; the tags and 16-bit numbers a file holds
// mostly, by pairs of digits.
[[gnu::always_inline]] inline char* put_digits(char* at, long value) {
    if (value < 0 || value >= 100000) return std::to_chars(at, at + 24, value).ptr;
    unsigned v = unsigned(value);
    if (v >= 10000) {
        *at++ = char('0' + v / 10000);
        v %= 10000;
        std::memcpy(at, DIGIT_PAIRS + 2 * (v / 100), 2);
        std::memcpy(at + 2, DIGIT_PAIRS + 2 * (v % 100), 2);
        return at + 4;
    }
    if (v < 10) {
        *at = char('0' + v);
        return at + 1;
    }
    if (v < 100) {
        std::memcpy(at, DIGIT_PAIRS + 2 * v, 2);
        return at + 2;
    }
    if (v < 1000) {
        *at = char('0' + v / 100);
        std::memcpy(at + 1, DIGIT_PAIRS + 2 * (v % 100), 2);
        return at + 3;
    }
    std::memcpy(at, DIGIT_PAIRS + 2 * (v / 100), 2);
    std::memcpy(at + 2, DIGIT_PAIRS + 2 * (v % 100), 2);
    return at + 4;
}

void put_number(FieldWriter* w, long value) {
    char digits[24];
    put(w, std::string_view(digits, size_t(put_digits(digits, value) - digits)));
}

void put_fixed(FieldWriter* w, double value, int precision, size_t width) {
    // No reader takes "inf" or "nan" for a number.
    if (!std::isfinite(value)) {
        w->text_refused = true;
        put(w, {});
        return;
    }
    char digits[400];
    const auto r = std::to_chars(digits, digits + sizeof digits - 8, value,
                                 std::chars_format::fixed, precision);
    size_t length = r.ec == std::errc() ? size_t(r.ptr - digits) : 0;
    if (length == 0) w->write_failed = true;
    while (length < width)
        digits[length++] = ' ';
    put(w, std::string_view(digits, length));
}

} // namespace

bool field_text_fits(std::string_view text, std::string_view separator) {
    if (separator.empty() || separator.size() > SEPARATOR_MAX) return false;
    if (find_separator(text, separator, 0) != std::string_view::npos) return false;
    // The end of the text and the separator together must not hold an
    // earlier separator (a text ending in "\n" before the separator "\n\n").
    const size_t tail = std::min(text.size(), separator.size() - 1);
    char joined[2 * SEPARATOR_MAX];
    if (tail) std::memcpy(joined, text.data() + text.size() - tail, tail);
    std::memcpy(joined + tail, separator.data(), separator.size());
    return find_separator(std::string_view(joined, tail + separator.size()), separator, 0) == tail;
}

namespace {

// The digits of every tag a file holds, four bytes each, and their count.
constexpr int TAG_TABLE = 2048;
struct TagDigits {
    char digits[4];
    uint32_t length;
};
constexpr std::array<TagDigits, TAG_TABLE> tag_digits() {
    std::array<TagDigits, TAG_TABLE> table{};
    for (int tag = 0; tag < TAG_TABLE; ++tag) {
        char reversed[4];
        uint32_t n = 0;
        for (int v = tag; n == 0 || v > 0; v /= 10)
            reversed[n++] = char('0' + v % 10);
        for (uint32_t i = 0; i < n; ++i)
            table[size_t(tag)].digits[i] = reversed[n - 1 - i];
        table[size_t(tag)].length = n;
    }
    return table;
}
constexpr std::array<TagDigits, TAG_TABLE> TAG_DIGITS = tag_digits();

inline char* put_tag(char* at, int tag) {
    if (tag < 0 || tag >= TAG_TABLE) return put_digits(at, tag);
    const TagDigits& t = TAG_DIGITS[size_t(tag)];
    std::memcpy(at, t.digits, 4);
    return at + t.length;
}

// A pair of numbers is formatted in the buffer itself.
void put_pair(FieldWriter* w, int tag, const long* value) {
    constexpr size_t MOST = 2 * (24 + SEPARATOR_MAX);
    if (w->used + MOST > w->buffer.size()) field_writer_flush(w);
    char* const start = w->buffer.data() + w->used;
    char* at = put_separator(put_tag(start, tag), w);
    if (value)
        at = put_separator(put_digits(at, *value), w);
    else
        at = put_separator(at, w);
    w->used += size_t(at - start);
    if (w->used >= WRITE_CHUNK) field_writer_flush(w);
}

} // namespace

void write_block_tag(FieldWriter* writer, int tag) {
    if (writer) put_pair(writer, tag, nullptr);
}

void write_pair_int(FieldWriter* writer, int tag, long value) {
    if (writer) put_pair(writer, tag, &value);
}

void write_pair_text(FieldWriter* writer, int tag, std::string_view text) {
    if (!writer) return;
    if (!field_text_fits(text, writer->separator)) writer->text_refused = true;
    put_number(writer, tag);
    put(writer, text);
}

void write_pair_certainty(FieldWriter* writer, int tag, double certainty) {
    if (!writer) return;
    put_number(writer, tag);
    // A certainty that already has two decimals (as every one read from a
    // file does) is written from its hundredths, as "%-4.2f" would.
    const double hundredths = certainty * 100;
    const double whole = std::nearbyint(hundredths);
    if (!std::signbit(certainty) && whole <= 100 && std::fabs(hundredths - whole) < 1e-6) {
        const int h = int(whole);
        const char text[4] = {char('0' + h / 100), '.', char('0' + h / 10 % 10),
                              char('0' + h % 10)};
        put(writer, std::string_view(text, 4));
        return;
    }
    put_fixed(writer, certainty, 2, 4);
}

void write_pair_real(FieldWriter* writer, int tag, double value) {
    if (!writer) return;
    put_number(writer, tag);
    put_fixed(writer, value, 6, 0);
}

bool field_writer_flush(FieldWriter* writer) {
    if (!writer) return false;
    if (writer->used && writer->stream && !writer->write_failed) {
        if (std::fwrite(writer->buffer.data(), 1, writer->used, writer->stream) != writer->used)
            writer->write_failed = true;
    }
    writer->used = 0;
    return field_writer_ok(writer);
}

bool field_writer_ok(const FieldWriter* writer) {
    return writer && !writer->write_failed && !writer->text_refused;
}
