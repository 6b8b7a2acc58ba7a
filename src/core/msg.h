// The message catalogue: every user-visible text, fetched by number from
// wyndrell.msg and formatted with typed arguments. Callers name the message
// (msg(Msg::kb_loaded)); msgc writes the names from data/messages.txt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/format.h"
#include "core/msg_names.h"

// Path of the catalogue, found at start-up.
extern std::string msg_path;

constexpr int MSG_CACHE_SLOTS = 13;

// The formatted text of message n, the empty text when n has none. It is
// returned by value, so no text can be overwritten by a later lookup while
// it is still in use.
std::string msg_v(int n, const MsgArg* args, size_t count);

template <class... Args> std::string msg(int n, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return msg_v(n, nullptr, 0);
    } else {
        const MsgArg list[] = {MsgArg(args)...};
        return msg_v(n, list, sizeof...(Args));
    }
}

// The number of the message whose text, among the last few formatted,
// ends the text (a message may come after a prefix, "FILE: TEXT"); 0 when
// none does. Programs that read the messages as records want the number.
int msg_number_of(const std::string& text);

// Forgets every cached text.
void msg_cache_reset();
// Closes the catalogue so the next miss opens msg_path again (tests use it).
void msg_close();
// The raw text of message n as the catalogue holds it, bypassing the cache;
// false when n has no entry or the file cannot be read.
bool msg_raw(int n, std::string* text);
// For tests: which numbers the cache holds, slot by slot (0 for an empty slot).
int msg_cache_number(int slot);
