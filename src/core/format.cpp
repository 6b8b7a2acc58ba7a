/*
 * Turns a printf-style text and a list of typed arguments into bounded output, one conversion at a
 * time. parse_conversion reads a conversion, rebuilds it for snprintf and classes it, and fits
 * decides whether an argument's kind may serve that class. format_message writes with these two
 * and skips what does not fit, while format_fits runs the same checks on kinds alone and stops at
 * the first problem, so a text can be checked before it is used.
 */
#include "core/format.h"

#include <cstdio>
#include <cstring>

namespace {

enum ConvClass { CONV_INT, CONV_UINT, CONV_REAL, CONV_CHAR, CONV_TEXT, CONV_PERCENT, CONV_BAD };

// One parsed conversion: its printf form (ready for snprintf) and class.
struct Conversion {
    char form[32];
    ConvClass cls;
    size_t length; // characters of the format it spans
};

bool parse_conversion(const char* p, Conversion* c) {
    const char* start = p;
    ++p; // '%'
    size_t n = 0;
    c->form[n++] = '%';
    auto put = [&](char ch) {
        if (n + 3 >= sizeof c->form) return false;
        c->form[n++] = ch;
        return true;
    };
    // strchr also finds the terminating zero, so *p is tested first to stop at the end of the
    // text.
    while (*p && std::strchr("-+ #0", *p))
        if (!put(*p++)) return false;
    while (*p >= '0' && *p <= '9')
        if (!put(*p++)) return false;
    if (*p == '.') {
        if (!put(*p++)) return false;
        while (*p >= '0' && *p <= '9')
            if (!put(*p++)) return false;
    }
    // One l is accepted but not copied, since integers get their own ll below: %d and %ld both
    // become %lld. In a text that itself says %lld the second l is taken as the letter, which
    // makes it unsupported.
    bool is_long = false;
    if (*p == 'l') {
        is_long = true;
        ++p;
    }
    const char letter = *p;
    switch (letter) {
    case 'd':
    case 'i':
        c->cls = CONV_INT;
        break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        c->cls = CONV_UINT;
        break;
    case 'f':
    case 'e':
    case 'g':
    case 'G':
        c->cls = is_long ? CONV_BAD : CONV_REAL;
        break;
    case 'c':
        c->cls = is_long ? CONV_BAD : CONV_CHAR;
        break;
    case 's':
        c->cls = is_long ? CONV_BAD : CONV_TEXT;
        break;
    case '%':
        // Only a bare %% is a percent sign; with a flag, width or l, as in %5%, it is refused.
        c->cls = n == 1 && !is_long ? CONV_PERCENT : CONV_BAD;
        break;
    default:
        c->cls = CONV_BAD;
        break;
    }
    if (c->cls == CONV_BAD) {
        // The terminator is not counted, so a caller that skips this length stays inside the text:
        // "%q" spans 2, a lone % at the end spans 1.
        c->length = letter ? size_t(p - start) + 1 : size_t(p - start);
        c->form[n] = 0;
        return false;
    }
    // Integers are always formatted from 64-bit values.
    if (c->cls == CONV_INT || c->cls == CONV_UINT) {
        c->form[n++] = 'l';
        c->form[n++] = 'l';
    }
    c->form[n++] = letter;
    c->form[n] = 0;
    c->length = size_t(p - start) + 1;
    return true;
}

// Whole numbers and characters may stand in for each other, but reals and texts must match
// exactly, because the class decides which union member is read and a number must not be taken for
// a pointer.
bool fits(ConvClass cls, MsgArgKind kind) {
    switch (cls) {
    case CONV_INT:
    case CONV_UINT:
        return kind == ARG_INT || kind == ARG_UINT || kind == ARG_CHAR;
    case CONV_REAL:
        return kind == ARG_REAL;
    case CONV_CHAR:
        return kind == ARG_CHAR || kind == ARG_INT || kind == ARG_UINT;
    case CONV_TEXT:
        return kind == ARG_TEXT;
    default:
        return false;
    }
}

const char* kind_name(MsgArgKind k) {
    switch (k) {
    case ARG_INT:
        return "a whole number";
    case ARG_UINT:
        return "an unsigned number";
    case ARG_REAL:
        return "a real";
    case ARG_CHAR:
        return "a character";
    case ARG_TEXT:
        return "a text";
    }
    return "?";
}

} // namespace

size_t format_message(char* out, size_t capacity, const char* format, const MsgArg* args,
                      size_t count, bool* mismatch) {
    if (mismatch) *mismatch = false;
    if (!out || capacity == 0) return 0;
    if (capacity > FORMAT_MAX + 1) capacity = FORMAT_MAX + 1;
    size_t len = 0;
    out[0] = 0;
    if (!format) return 0;
    size_t next_arg = 0;
    // Cuts the piece to the room left and ends the output with a zero each time, so len never
    // passes capacity - 1 and out is a valid string at every step.
    auto append = [&](const char* s, size_t n) {
        size_t room = capacity - 1 - len;
        if (n > room) n = room;
        std::memcpy(out + len, s, n);
        len += n;
        out[len] = 0;
    };
    // Ends as soon as the output is full; conversions after that point are not looked at and do
    // not set *mismatch.
    for (const char* p = format; *p && len < capacity - 1;) {
        if (*p != '%') {
            const char* q = std::strchr(p, '%');
            size_t n = q ? size_t(q - p) : std::strlen(p);
            append(p, n);
            p += n;
            continue;
        }
        Conversion c;
        if (!parse_conversion(p, &c)) {
            if (mismatch) *mismatch = true;
            p += c.length ? c.length : 1;
            continue;
        }
        p += c.length;
        if (c.cls == CONV_PERCENT) {
            append("%", 1);
            continue;
        }
        if (next_arg >= count || !fits(c.cls, args[next_arg].kind)) {
            if (mismatch) *mismatch = true;
            // The misfit argument is used up, so later conversions keep their own: "%d %s" given
            // two texts writes nothing for %d and the second text for %s. An unsupported
            // conversion above takes no argument.
            ++next_arg;
            continue;
        }
        const MsgArg& a = args[next_arg++];
        char piece[FORMAT_MAX + 1];
        int n = 0;
        switch (c.cls) {
        case CONV_INT:
            n = std::snprintf(piece, sizeof piece, c.form, a.i);
            break;
        case CONV_UINT:
            // Signed numbers and characters are held in a.i and widened here, so -1 under %x
            // prints sixteen f digits.
            n = std::snprintf(piece, sizeof piece, c.form,
                              a.kind == ARG_UINT ? a.u : static_cast<unsigned long long>(a.i));
            break;
        case CONV_REAL:
            n = std::snprintf(piece, sizeof piece, c.form, a.d);
            break;
        case CONV_CHAR:
            // Only the low byte counts: 321 prints as 65, the letter A.
            n = std::snprintf(piece, sizeof piece, c.form, int(a.i & 0xff));
            break;
        case CONV_TEXT:
            n = std::snprintf(piece, sizeof piece, c.form, a.s);
            break;
        default:
            break;
        }
        // snprintf gives the length it needed, not what it stored: %600d gives 600, of which piece
        // holds 511. A negative result is an error and adds nothing.
        if (n > 0) append(piece, size_t(n) < sizeof piece ? size_t(n) : sizeof piece - 1);
    }
    return len;
}

bool format_fits(const char* format, const MsgArgKind* kinds, size_t count, std::string* why) {
    size_t next = 0;
    for (const char* p = format ? format : ""; *p;) {
        if (*p != '%') {
            ++p;
            continue;
        }
        Conversion c;
        if (!parse_conversion(p, &c)) {
            if (why)
                *why = "unsupported conversion '" + std::string(p, c.length ? c.length : 1) + "'";
            return false;
        }
        p += c.length;
        if (c.cls == CONV_PERCENT) continue;
        if (next >= count) {
            if (why) *why = "conversion " + std::to_string(next + 1) + " has no argument";
            return false;
        }
        if (!fits(c.cls, kinds[next])) {
            if (why)
                *why = "conversion " + std::to_string(next + 1) + " does not fit " +
                       kind_name(kinds[next]);
            return false;
        }
        ++next;
    }
    // Stricter than format_message, which ignores spare arguments: here each one must be used. A
    // null format counts as empty and fits only when no arguments are given.
    if (next != count) {
        if (why)
            *why = "the text uses " + std::to_string(next) + " of " + std::to_string(count) +
                   " arguments";
        return false;
    }
    return true;
}
