/*
 * Turns a message number and its arguments into text. msg_v looks for the raw text in a small
 * cache, falls back on read_entry, which reads the catalogue file, then formats it and records the
 * result through remembered. msg_number_of searches those results to get from a text back to its
 * number. The cache, the open file and the recent results live in one shared object, and each is
 * reset or closed separately.
 */
#include "core/msg.h"

#include <cstdio>
#include <cstring>
#include <utility>

std::string msg_path;

namespace {

struct CacheSlot {
    int number;
    bool has_text;
    char text[MSG_TEXT_MAX + 1];
};

// The texts formatted last, with their numbers, newest at `latest`.
constexpr size_t RECENT_SLOTS = 16;

struct Catalogue {
    FILE* file = nullptr;
    CacheSlot cache[MSG_CACHE_SLOTS];
    int ring = 0;
    bool cache_ready = false;
    std::pair<int, std::string> recent[RECENT_SLOTS];
    size_t latest = 0;
};
Catalogue catalogue;

bool read_u16(FILE* f, uint16_t* v) {
    unsigned char b[2];
    if (std::fread(b, 1, 2, f) != 2) return false;
    *v = uint16_t(b[0] | b[1] << 8);
    return true;
}

bool read_u32(FILE* f, uint32_t* v) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    *v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

enum Lookup { LOOKUP_NONE, LOOKUP_TEXT };

// Reads the raw text of n. LOOKUP_NONE when the group has no such entry (an
// empty result that is not cached); a damaged entry reads as the empty text.
Lookup read_entry(int n, char* text) {
    text[0] = 0;
    if (n <= 0 || n > 0xffff) return LOOKUP_NONE;
    FILE*& f = catalogue.file;
    // Opened on first need and kept open; after a failed open the next lookup tries again.
    if (!f) f = std::fopen(msg_path.c_str(), "rbe");
    if (!f) return LOOKUP_NONE;
    // Two levels of 6-byte records, each a 32-bit offset and a 16-bit number, low byte first.
    // Message 2437 is group 24, entry 37: its group record is at byte 144 and its entry record at
    // table + 222.
    const long group = n / 100, entry = n % 100;
    uint32_t table = 0, offset = 0;
    uint16_t highest = 0, length = 0;
    if (std::fseek(f, group * 6, SEEK_SET) != 0 || !read_u32(f, &table) || !read_u16(f, &highest))
        return LOOKUP_NONE;
    if (entry > highest || table == 0) return LOOKUP_NONE;
    if (std::fseek(f, long(table) + entry * 6, SEEK_SET) != 0 || !read_u32(f, &offset) ||
        !read_u16(f, &length))
        return LOOKUP_TEXT;
    if (offset == 0) return LOOKUP_TEXT;
    if (length > MSG_TEXT_MAX) length = MSG_TEXT_MAX;
    if (std::fseek(f, long(offset), SEEK_SET) != 0) return LOOKUP_TEXT;
    const size_t got = std::fread(text, 1, length, f);
    // A truncated file gives an empty text, never part of another.
    text[got == length ? length : 0] = 0;
    // A NUL inside the text would hide the rest; the text ends there.
    return LOOKUP_TEXT;
}

} // namespace

void msg_cache_reset() {
    for (CacheSlot& s : catalogue.cache) {
        s.number = 0;
        s.has_text = false;
        s.text[0] = 0;
    }
    catalogue.ring = 0;
    catalogue.cache_ready = true;
}

// Cached texts survive this, so changing to another catalogue also needs msg_cache_reset.
void msg_close() {
    if (catalogue.file) std::fclose(catalogue.file);
    catalogue.file = nullptr;
}

namespace {

std::string remembered(int n, const char* text) {
    size_t& latest = catalogue.latest;
    latest = (latest + 1) % RECENT_SLOTS;
    catalogue.recent[latest].first = n;
    catalogue.recent[latest].second = text;
    return catalogue.recent[latest].second;
}

} // namespace

int msg_number_of(const std::string& text) {
    for (size_t k = 0; k < RECENT_SLOTS; ++k) {
        // Goes from newest to oldest, so the latest match wins. Adding RECENT_SLOTS keeps the
        // unsigned index from wrapping below zero: latest 2 and k 5 give slot 13.
        const auto& [n, t] = catalogue.recent[(catalogue.latest + RECENT_SLOTS - k) % RECENT_SLOTS];
        // Number 0 marks an unused slot, and an empty text is passed over because it would match
        // the end of every text.
        if (n && !t.empty() && text.size() >= t.size() &&
            text.compare(text.size() - t.size(), t.size(), t) == 0)
            return n;
    }
    return 0;
}

std::string msg_v(int n, const MsgArg* args, size_t count) {
    char result[FORMAT_MAX + 1];
    result[0] = 0;
    if (!catalogue.cache_ready) msg_cache_reset();
    for (const CacheSlot& s : catalogue.cache) {
        if (s.has_text && s.number == n) {
            format_message(result, sizeof result, s.text, args, count);
            return remembered(n, result);
        }
    }
    char text[MSG_TEXT_MAX + 1];
    if (read_entry(n, text) == LOOKUP_NONE) return result;
    format_message(result, sizeof result, text, args, count);
    // The slot keeps the unformatted text, as the arguments differ from call to call. Slots are
    // replaced in order of filling and a hit does not renew one, so a 14th text replaces the
    // first.
    CacheSlot& slot = catalogue.cache[catalogue.ring];
    slot.number = n;
    slot.has_text = true;
    std::memcpy(slot.text, text, sizeof text);
    catalogue.ring = (catalogue.ring + 1) % MSG_CACHE_SLOTS;
    return remembered(n, result);
}

bool msg_raw(int n, std::string* text) {
    char buf[MSG_TEXT_MAX + 1];
    // On failure *text is left as it was; a null text just asks whether the entry exists.
    if (read_entry(n, buf) == LOOKUP_NONE) return false;
    if (text) *text = buf;
    return true;
}

int msg_cache_number(int slot) {
    if (slot < 0 || slot >= MSG_CACHE_SLOTS || !catalogue.cache[slot].has_text) return 0;
    return catalogue.cache[slot].number;
}
