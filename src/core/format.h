// The type-safe printf-style formatter behind every catalogue text and the
// guests' formatting services. Each conversion takes the next argument and
// must fit its kind; a conversion without a fitting argument writes nothing,
// and nothing is ever read past the arguments given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum MsgArgKind : uint8_t { ARG_INT, ARG_UINT, ARG_REAL, ARG_CHAR, ARG_TEXT };

struct MsgArg {
    MsgArgKind kind;
    union {
        long long i;
        unsigned long long u;
        double d;
        const char* s;
    };
    MsgArg(int v) : kind(ARG_INT), i(v) {}
    MsgArg(long v) : kind(ARG_INT), i(v) {}
    MsgArg(long long v) : kind(ARG_INT), i(v) {}
    MsgArg(unsigned v) : kind(ARG_UINT), u(v) {}
    MsgArg(unsigned long v) : kind(ARG_UINT), u(v) {}
    MsgArg(unsigned long long v) : kind(ARG_UINT), u(v) {}
    MsgArg(double v) : kind(ARG_REAL), d(v) {}
    MsgArg(char v) : kind(ARG_CHAR), i(static_cast<unsigned char>(v)) {}
    MsgArg(const char* v) : kind(ARG_TEXT), s(v ? v : "") {}
    MsgArg(const std::string& v) : kind(ARG_TEXT), s(v.c_str()) {}
};

// The longest formatted result, without its terminator.
constexpr size_t FORMAT_MAX = 511;
// Longest text a catalogue entry holds, the template the formatter fills.
constexpr size_t MSG_TEXT_MAX = 255;

// Formats into out (capacity includes the terminator, at most FORMAT_MAX + 1
// is used). Gives the length written; sets *mismatch when some conversion
// found no fitting argument or the text holds a conversion that is not
// supported (%n, *, unknown letters).
size_t format_message(char* out, size_t capacity, const char* format, const MsgArg* args,
                      size_t count, bool* mismatch = nullptr);

// Checks that the conversions of format take exactly the given kinds in
// order; on failure *why says what is wrong.
bool format_fits(const char* format, const MsgArgKind* kinds, size_t count, std::string* why);
