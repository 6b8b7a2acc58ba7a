/*
 * Splits one line of text into words, quoted strings and symbols, and writes names and texts so
 * that the same rules read them back. The tokenizer skips blanks, then lets the first byte choose
 * the token: a quote, a special character or a bare word. Both directions share the byte tests and
 * the UTF-8 check, so a change to the special characters alters what is read bare and what is
 * written quoted together. Errors go out through one helper that works out the column and returns
 * false.
 */
#include "kbfile/kbs_text.h"

#include <cstring>

namespace {

// Characters that end a bare word and stand as symbols of their own, as a
// table: the tokenizer asks for every byte.
struct SpecialTable {
    // Indexed by unsigned byte value; a plain char may be negative, hence the casts wherever a
    // character is looked up.
    bool special[256] = {};
    SpecialTable() {
        for (const char* c = "\"|<>=(),+-*/^@:{}"; *c; ++c)
            special[static_cast<unsigned char>(*c)] = true;
    }
};
const SpecialTable SPECIALS;

bool is_special(unsigned char c) {
    return SPECIALS.special[c];
}

bool is_blank(unsigned char c) {
    return c == ' ' || c == '\t';
}

// Declared ahead so that the inline test below can settle ASCII bytes itself and call this just
// for the rest.
size_t utf8_sequence(std::string_view s, size_t i);

// The length of the UTF-8 sequence at s[i], or 0 when it is none.
inline size_t utf8_length(std::string_view s, size_t i) {
    return static_cast<unsigned char>(s[i]) < 0x80 ? 1 : utf8_sequence(s, i);
}

// Checks the lead byte, then the continuation bytes, while gathering the code point. C3 A9 gives
// 3, then 3 * 64 + 0x29 = 0xE9, length 2. The caller must pass an i inside s.
size_t utf8_sequence(std::string_view s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    // C0 and C1 could only begin overlong two-byte forms, so starting at C2 makes a later check
    // for n == 2 needless.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as none, and the loop below never reads
    // past the end.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool is_control(unsigned char c) {
    // A tab is left out because it counts as a blank, and bytes from 0x80 up are left to the UTF-8
    // check.
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

// A digit, then "e" or "E", then the sign: an exponent, which a sign does
// not end (1.5e-3 is one word).
bool exponent_sign(std::string_view s, size_t start, size_t i) {
    // In "1.5e-3" the sign is at 4, with "5e" before it and "3" after. Requiring i >= start + 2
    // keeps the look back inside the word.
    return (s[i] == '-' || s[i] == '+') && i >= start + 2 && (s[i - 1] == 'e' || s[i - 1] == 'E') &&
           s[i - 2] >= '0' && s[i - 2] <= '9' && i + 1 < s.size() && s[i + 1] >= '0' &&
           s[i + 1] <= '9';
}

const char* const TWO_CHAR_SYMBOLS[] = {"<=", ">=", "<>"};

bool lex_error(KbsLexError* error, std::string_view line, size_t at, std::string found,
               std::string expected) {
    // The error may be null; the result is false either way, so callers can return this call
    // directly.
    if (error) {
        error->column = kbs_column(line, at);
        error->found = std::move(found);
        error->expected = std::move(expected);
    }
    return false;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The quoted text from the opening quote at s[i]; false when it is not
// closed on the line or holds what a text cannot.
bool read_string(std::string_view s, size_t* i, std::string* out, KbsLexError* error) {
    // Kept so that an unclosed quote is reported where it opened. The caller's index moves past
    // the closing quote on success and stays put on failure.
    const size_t open = *i;
    size_t k = open + 1;
    out->clear();
    while (k < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        if (c == '"') {
            *i = k + 1;
            return true;
        }
        if (c == '\\') {
            // A backslash as the last byte has nothing to escape, so it ends up as the unclosed
            // quote error.
            if (k + 1 >= s.size()) break;
            const char e = s[k + 1];
            switch (e) {
            case '"':
            case '\\':
                out->push_back(e);
                k += 2;
                continue;
            case 'n':
                out->push_back('\n');
                k += 2;
                continue;
            case 'r':
                out->push_back('\r');
                k += 2;
                continue;
            case 't':
                out->push_back('\t');
                k += 2;
                continue;
            case 'x':
                // Both digits must lie on the line: \x41 gives 4 * 16 + 1 = 65, the letter A. The
                // byte goes in unchecked for UTF-8, which lets \xE9 bring back a byte of another
                // character set.
                if (k + 3 < s.size() && hex_digit(s[k + 2]) >= 0 && hex_digit(s[k + 3]) >= 0) {
                    const int byte = hex_digit(s[k + 2]) * 16 + hex_digit(s[k + 3]);
                    if (byte == 0)
                        return lex_error(error, s, k, "\\x00", "a character other than NUL");
                    out->push_back(char(byte));
                    k += 4;
                    continue;
                }
                return lex_error(error, s, k, "\\x", "two hexadecimal digits after \\x");
            default:
                return lex_error(error, s, k, std::string("\\") + e,
                                 "one of the escapes \\\" \\\\ \\n \\r \\t \\xHH");
            }
        }
        if (is_control(c) && c != '\t')
            return lex_error(error, s, k, "a control character", "\\xHH in its place");
        // A run of plain characters goes in at once.
        size_t run = k;
        for (;;) {
            const unsigned char d = static_cast<unsigned char>(s[run]);
            if (d == '"' || d == '\\' || (is_control(d) && d != '\t')) break;
            const size_t n = utf8_length(s, run);
            if (!n) break;
            run += n;
            if (run >= s.size()) break;
        }
        // Quotes, backslashes and control characters were dealt with above, so an empty run means
        // a bad byte right here. A bad byte further on first ends its run and is reported on the
        // next round.
        if (run == k) return lex_error(error, s, k, "a byte that is not UTF-8", "UTF-8 text");
        out->append(s.substr(k, run - k));
        k = run;
    }
    return lex_error(error, s, open, "a quote that is not closed on its line",
                     "a closing \" before the line ends");
}

} // namespace

// Continuation bytes do not count, so a two-byte letter moves the column by one. An offset past
// the end stops at the line's length.
uint32_t kbs_column(std::string_view line, size_t offset) {
    uint32_t column = 1;
    for (size_t i = 0; i < offset && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
    return column;
}

bool kbs_tokenize(std::string_view s, std::vector<KbsToken>* tokens, KbsLexError* error) {
    tokens->clear();
    size_t i = 0;
    uint32_t column = 1;
    size_t column_at = 0; // the byte whose column `column` is
    // Carries on from the last byte counted, so a long line is walked once instead of once per
    // token. It works only for offsets that never go back, as token starts do not.
    auto column_of = [&](size_t at) {
        for (; column_at < at; ++column_at)
            if ((static_cast<unsigned char>(s[column_at]) & 0xC0) != 0x80) ++column;
        return column;
    };
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (is_blank(c)) {
            ++i;
            continue;
        }
        if (is_control(c)) return lex_error(error, s, i, "a control character", "text");
        // Added before its text is read, so after a failure the last entry may be an unfinished
        // token; callers should rely on the list only when the result is true.
        KbsToken& t = tokens->emplace_back();
        t.offset = uint32_t(i);
        t.column = column_of(i);
        if (c == '"') {
            t.kind = KBS_STRING;
            if (!read_string(s, &i, &t.text, error)) return false;
        } else if (is_special(c)) {
            t.kind = KBS_SYMBOL;
            size_t n = 1;
            if (i + 1 < s.size())
                for (const char* two : TWO_CHAR_SYMBOLS)
                    if (s[i] == two[0] && s[i + 1] == two[1]) n = 2;
            t.text.assign(s.substr(i, n));
            i += n;
        } else {
            t.kind = KBS_WORD;
            const size_t start = i;
            while (i < s.size()) {
                const unsigned char d = static_cast<unsigned char>(s[i]);
                if (is_blank(d) || is_control(d)) break;
                // A special character at the start of a token never reaches this loop, so a word
                // holds at least one character.
                if (is_special(d) && !exponent_sign(s, start, i)) break;
                const size_t n = utf8_length(s, i);
                if (!n) return lex_error(error, s, i, "a byte that is not UTF-8", "UTF-8 text");
                i += n;
            }
            t.text.assign(s.substr(start, i - start));
        }
        // Counts the bytes on the line, quotes and escapes included: "a\n" in quotes takes 5 bytes
        // though its text has 2.
        t.length = uint32_t(i - t.offset);
    }
    return true;
}

bool kbs_is(const KbsToken& token, const char* word) {
    // Cheap tests first: setting bit 0x20 folds letter case but can also match unlike symbols, so
    // the loop below still decides. Equal sizes keep that loop inside word.
    if (token.kind != KBS_WORD || token.text.empty() ||
        (token.text[0] | 0x20) != (word[0] | 0x20) || token.text.size() != std::strlen(word))
        return false;
    for (size_t i = 0; i < token.text.size(); ++i) {
        char a = token.text[i], b = word[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

bool kbs_is_symbol(const KbsToken& token, const char* symbol) {
    // Symbols are one or two characters.
    return token.kind == KBS_SYMBOL && token.text[0] == symbol[0] &&
           (token.text.size() == 1 ? !symbol[1]
                                   : symbol[1] && token.text[1] == symbol[1] && !symbol[2]);
}

namespace {

// Only where a name could be taken for a keyword: "is not" after a
// relation, "IF UNKNOWN" before a premise's object, the raw form's marks.
const char* const RESERVED[] = {"not", "unknown", "open", "close", "call", "neg"};

} // namespace

// Goes through kbs_is, so "NOT" and "Not" are reserved as well as "not".
bool kbs_reserved(std::string_view text) {
    KbsToken t;
    t.kind = KBS_WORD;
    t.text.assign(text);
    for (const char* r : RESERVED)
        if (kbs_is(t, r)) return true;
    return false;
}

// The reverse of read_string: what that would refuse or read differently is escaped here. Byte
// 0x1F becomes \x1F, and whole UTF-8 sequences pass unchanged.
void kbs_append_quoted(std::string* out, std::string_view text) {
    static const char HEX[] = "0123456789ABCDEF";
    out->push_back('"');
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(char(c));
            ++i;
        } else if (c == '\n') {
            out->append("\\n");
            ++i;
        } else if (c == '\r') {
            out->append("\\r");
            ++i;
        } else if (c == '\t') {
            out->append("\\t");
            ++i;
        } else if (is_control(c)) {
            out->append("\\x");
            out->push_back(HEX[c >> 4]);
            out->push_back(HEX[c & 15]);
            ++i;
        } else if (const size_t n = utf8_length(text, i)) {
            out->append(text.substr(i, n));
            i += n;
        } else {
            // A byte that is no UTF-8 (an older file's own character set).
            out->append("\\x");
            // One byte is written at a time, so the reader rebuilds the same bytes even where they
            // form no characters.
            out->push_back(HEX[c >> 4]);
            out->push_back(HEX[c & 15]);
            ++i;
        }
    }
    out->push_back('"');
}

void kbs_append_name(std::string* out, std::string_view text) {
    // An empty name must be quoted, or there would be no token at all. A leading # forces quotes
    // too, although the tokenizer alone would take it into a word.
    bool bare = !text.empty() && text[0] != '#' && !kbs_reserved(text);
    for (size_t i = 0; bare && i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Makes no exception for exponent signs, so the name 1e-5 is quoted though it would also
        // read as one word.
        if (is_blank(c) || is_control(c) || is_special(c)) {
            bare = false;
            break;
        }
        const size_t n = utf8_length(text, i);
        if (!n) bare = false;
        i += n ? n : 1;
    }
    if (bare)
        out->append(text);
    else
        kbs_append_quoted(out, text);
}

std::string kbs_token_shown(const KbsToken& token) {
    // Escaped again so that a line break in the text cannot split the message; words and symbols
    // just get quotes around them.
    if (token.kind == KBS_STRING) {
        std::string s;
        kbs_append_quoted(&s, token.text);
        return s;
    }
    return "\"" + token.text + "\"";
}
