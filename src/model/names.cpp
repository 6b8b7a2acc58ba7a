#include "model/names.h"

#include <cstring>

namespace {

inline char fold(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Walks a text as names compare it: blanks skipped, letters folded.
struct NameCursor {
    const char* p;
    const char* end;
    void skip() {
        while (p < end && *p == ' ')
            ++p;
    }
    bool done() {
        skip();
        return p >= end;
    }
    char take() {
        skip();
        return fold(*p++);
    }
};

bool equal_span(const char* a, const char* a_end, const char* b, const char* b_end) {
    NameCursor x{a, a_end}, y{b, b_end};
    for (;;) {
        const bool dx = x.done(), dy = y.done();
        if (dx || dy) return dx && dy;
        if (x.take() != y.take()) return false;
    }
}

// True when the folded text begins with the folded prefix.
bool begins_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0 && text.size() >= prefix.size();
}

} // namespace

std::string name_key(const char* name) {
    std::string key;
    if (name) key.reserve(std::strlen(name));
    for (const char* p = name ? name : ""; *p; ++p)
        if (*p != ' ') key += fold(*p);
    return key;
}

bool names_equal(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    return equal_span(a, a + std::strlen(a), b, b + std::strlen(b));
}

bool matches_pattern(const char* text, const char* pattern) {
    if (!text) text = "";
    if (!pattern) pattern = "";
    std::string t = text;
    // A text in double quotes is compared without them; a lone quote, or
    // one that is never closed, is a character like any other.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    const size_t plen = std::strlen(pattern);
    const bool star_end = plen > 0 && pattern[plen - 1] == '*';
    const bool star_begin = plen > 0 && pattern[0] == '*';
    if (!star_end && !star_begin) return names_equal(t.c_str(), pattern);
    if (plen == 1) return !t.empty();
    const std::string body(pattern + (star_begin ? 1 : 0),
                           plen - (star_begin ? 1 : 0) - (star_end ? 1 : 0));
    const std::string kt = name_key(t.c_str()), kb = name_key(body.c_str());
    if (star_begin && star_end) return kt.find(kb) != std::string::npos;
    if (star_end) return begins_with(kt, kb);
    return kt.size() >= kb.size() && kt.compare(kt.size() - kb.size(), kb.size(), kb) == 0;
}

bool sorts_before(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        const unsigned char ca = static_cast<unsigned char>(fold(*a));
        const unsigned char cb = static_cast<unsigned char>(fold(*b));
        if (ca != cb) return cb < ca; // a proper beginning has its NUL first
        if (!ca) return false;
    }
}
