/*
 * Appends to, pads, trims and tests plain character buffers. The writing functions keep one byte
 * for the terminator and cut what does not fit without reporting it.
 */
#include "model/bounded.h"

#include <cstring>

char* bounded_append(char* buffer, size_t capacity, const char* source) {
    if (!buffer || !source || capacity == 0) return buffer;
    // The search stops at capacity - 1, so even an unterminated buffer gets a terminator inside
    // its bounds. With capacity 4, "ab" plus "cde" gives "abc".
    size_t len = strnlen(buffer, capacity - 1);
    while (*source && len < capacity - 1)
        buffer[len++] = *source++;
    buffer[len] = 0;
    return buffer;
}

char* bounded_pad(char* buffer, size_t capacity, int n) {
    if (!buffer || n <= 0 || capacity == 0) return buffer;
    size_t len = strnlen(buffer, capacity - 1);
    while (n-- > 0 && len < capacity - 1)
        buffer[len++] = ' ';
    buffer[len] = 0;
    return buffer;
}

char* trim_copy(char* destination, size_t capacity, const char* source) {
    if (!destination || capacity == 0) return nullptr;
    destination[0] = 0;
    if (!source) return destination;
    while (*source == ' ')
        ++source;
    size_t n = std::strlen(source);
    while (n && source[n - 1] == ' ')
        --n;
    // Cut after trimming, so a shortened copy can end in a blank: "ab cd" with capacity 4 gives
    // "ab ".
    if (n > capacity - 1) n = capacity - 1;
    std::memcpy(destination, source, n);
    destination[n] = 0;
    return destination;
}

int is_blank(const char* text) {
    if (!text) return 1;
    for (; *text; ++text)
        if (*text != ' ') return 0;
    return 1;
}

const char* empty_text() {
    return "";
}
