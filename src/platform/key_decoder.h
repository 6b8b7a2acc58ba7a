// Terminal input bytes to PC keys and mouse reports: xterm and Linux console
// sequences, xterm's modifyOtherKeys and SGR mouse reports, UTF-8, Alt as an
// Esc prefix or the meta bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"

// An Esc with nothing after it for this long is the Esc key; a sequence
// left incomplete this long is taken byte by byte.
constexpr uint64_t ESC_PREFIX_MS = 25;

// A mouse report as the terminal sends it, 1-based cells.
struct MouseReport {
    int button; // 0 left, 1 middle, 2 right, 3 none
    bool release;
    bool motion;
    int col, row;
};

struct DecodedInput {
    enum Type { KEY, MOUSE, UNMAPPABLE } type;
    KeyInput key;
    MouseReport mouse;
};

// Keys that arrive as sequences.
enum class NamedKey : uint8_t {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    Centre,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    BackTab,
};

// xterm's modifier bits (the sequence's parameter less one).
enum : int { XMOD_SHIFT = 1, XMOD_ALT = 2, XMOD_CTRL = 4, XMOD_META = 8 };

struct KeyDecoder {
    std::string pending; // bytes not decoded yet
    uint64_t last_feed_ms = 0;
    bool utf8 = true;             // bytes of 128 and over are UTF-8, else the meta bit
    std::deque<DecodedInput> out; // decoded, not yet taken
    // Sequences the terminal's description names, tried before the built-in ones.
    std::vector<std::pair<std::string, NamedKey>> extra;
};

void key_decoder_init(KeyDecoder* d, bool utf8);
// Teaches the decoder one more sequence (from the terminal description).
void key_decoder_add_sequence(KeyDecoder* d, const std::string& seq, NamedKey key);
void key_decoder_feed(KeyDecoder* d, const uint8_t* bytes, size_t n, uint64_t now_ms);
// Takes the next decoded input; an Esc or a partial sequence waits for
// ESC_PREFIX_MS after the last bytes came before it is decided.
bool key_decoder_next(KeyDecoder* d, DecodedInput* in, uint64_t now_ms);
// Milliseconds until a pending Esc or partial sequence is decided, or -1.
int key_decoder_wait_ms(const KeyDecoder* d, uint64_t now_ms);
// The PC key of one byte as a terminal sends it (Enter, Tab, Backspace,
// Ctrl-letters, printable ASCII).
KeyInput key_for_byte(uint8_t b);
