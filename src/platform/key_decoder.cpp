#include "platform/key_decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace {

constexpr uint8_t ESC = 27;
// A CSI sequence longer than this without a final byte counts as malformed, so that pending does
// not wait on it for ever.
constexpr size_t MAX_SEQUENCE = 40;

// Scan codes of the US keyboard for printable ASCII; the second table marks
// the characters that need Shift.
uint8_t ascii_scan(uint8_t c) {
    static const char* const rows[] = {
        "1234567890-=",
        "qwertyuiop[]",
        "asdfghjkl;'`",
        "\\zxcvbnm,./",
    };
    static const char* const shifted[] = {
        "!@#$%^&*()_+",
        "QWERTYUIOP{}",
        "ASDFGHJKL:\"~",
        "|ZXCVBNM<>?",
    };
    // Scan codes run on without gaps along each row, so a code is the row's first plus the place
    // in it: 'd' is at place 2 of the third row, 30 + 2 = 32.
    static const uint8_t first[] = {2, 16, 30, 43};
    if (c == ' ') return 57;
    for (int r = 0; r < 4; ++r) {
        const char* p = strchr(rows[r], c);
        // strchr finds the terminating zero when asked for character 0, so c is tested too;
        // otherwise 0 would give 2 + 12 = 14, the scan code of Backspace.
        if (p && c) return uint8_t(first[r] + (p - rows[r]));
        p = strchr(shifted[r], c);
        if (p && c) return uint8_t(first[r] + (p - shifted[r]));
    }
    return 0;
}

bool ascii_shifted(uint8_t c) {
    return c && strchr("!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?", c) != nullptr;
}

// The table below has one row per NamedKey in the order of that enum, because push_named indexes
// it by the enum's value; a key added to one needs the same place in the other.
struct NamedScans {
    uint8_t plain, shift, ctrl;
};
// PC scan codes of the named keys: plain, with Shift, with Ctrl.
const NamedScans NAMED_SCANS[] = {
    {72, 72, 141}, {80, 80, 145}, {75, 75, 115}, {77, 77, 116},   {71, 71, 119},   {79, 79, 117},
    {73, 73, 132}, {81, 81, 118}, {82, 82, 146}, {83, 83, 147},   {76, 76, 143},   {59, 84, 94},
    {60, 85, 95},  {61, 86, 96},  {62, 87, 97},  {63, 88, 98},    {64, 89, 99},    {65, 90, 100},
    {66, 91, 101}, {67, 92, 102}, {68, 93, 103}, {133, 135, 137}, {134, 136, 138}, {15, 15, 148},
};

void push_key(KeyDecoder* d, KeyInput k) {
    DecodedInput in{};
    in.type = DecodedInput::KEY;
    in.key = k;
    d->out.push_back(in);
}

// Alt is an entry of its own, with neither character nor scan code, queued ahead of the key it was
// held with. That key then carries no sign of Alt.
void push_alt(KeyDecoder* d) {
    push_key(d, KeyInput{0, 0, MOD_ALT});
}

void push_unmappable(KeyDecoder* d) {
    DecodedInput in{};
    in.type = DecodedInput::UNMAPPABLE;
    d->out.push_back(in);
}

void push_named(KeyDecoder* d, NamedKey key, int bits) {
    if (bits & (XMOD_ALT | XMOD_META)) push_alt(d);
    const bool shift = bits & XMOD_SHIFT, ctrl = bits & XMOD_CTRL;
    // F12 stands for Alt on terminals that keep Alt for themselves.
    if (key == NamedKey::F12 && !shift && !ctrl) {
        // With Alt or Meta held the entry was already queued above, so it is not queued twice.
        if (!(bits & (XMOD_ALT | XMOD_META))) push_alt(d);
        return;
    }
    const NamedScans& s = NAMED_SCANS[int(key)];
    KeyInput k{0, s.plain, MOD_NONE};
    // Ctrl wins when Shift is held too: Ctrl+Shift+F1 gives scan code 94 with MOD_CTRL. BackTab
    // counts as shifted even without the Shift bit.
    if (ctrl) {
        k.scan = s.ctrl;
        k.modifier = MOD_CTRL;
    } else if (shift || key == NamedKey::BackTab) {
        k.scan = s.shift;
        k.modifier = MOD_SHIFT;
    }
    push_key(d, k);
}

void push_codepoint(KeyDecoder* d, char32_t c) {
    if (c < 128) {
        push_key(d, key_for_byte(uint8_t(c)));
        return;
    }
    const int code = unicode_to_cp437(c);
    // ASCII was dealt with above, so a result under 128 is taken as having no equivalent in the
    // code page.
    if (code < 128) {
        push_unmappable(d);
        return;
    }
    push_key(d, KeyInput{uint8_t(code), 0, MOD_NONE});
}

// A key reported with its modifiers apart (modifyOtherKeys, CSI u).
void push_other_key(KeyDecoder* d, char32_t code, int bits) {
    if (bits & (XMOD_ALT | XMOD_META)) push_alt(d);
    const bool shift = bits & XMOD_SHIFT, ctrl = bits & XMOD_CTRL;
    // For Tab, Shift wins over Ctrl, the reverse of push_named. 148 is the Ctrl scan code in
    // BackTab's table row.
    if (code == 9) {
        if (shift) {
            push_named(d, NamedKey::BackTab, 0);
        } else {
            push_key(d, ctrl ? KeyInput{0, 148, MOD_CTRL} : key_for_byte(9));
        }
        return;
    }
    if (code == 13) {
        // Ctrl+Enter is character 10 with Enter's scan code 28, which keeps it apart from Ctrl+J,
        // character 10 with scan code 36.
        push_key(d, ctrl ? KeyInput{10, 28, MOD_CTRL}
                         : KeyInput{13, 28, uint8_t(shift ? MOD_SHIFT : 0)});
        return;
    }
    if (code == 8 || code == 127) {
        push_key(d, KeyInput{8, 14, uint8_t(ctrl ? MOD_CTRL : shift ? MOD_SHIFT : 0)});
        return;
    }
    if (code == 27) {
        push_key(d, key_for_byte(27));
        return;
    }
    // Folding to lower case first leaves the case to the Shift bit alone: code 65 without it gives
    // 'a'. With Ctrl, 'c' becomes character 3 with scan code 46.
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    if (code >= 'a' && code <= 'z') {
        if (ctrl) {
            push_key(d, KeyInput{uint8_t(code - 'a' + 1), ascii_scan(uint8_t(code)), MOD_CTRL});
        } else {
            push_key(d, key_for_byte(uint8_t(shift ? code - 'a' + 'A' : code)));
        }
        return;
    }
    if (code >= 32 && code < 127) {
        // The character itself decides about Shift here, so '!' gets MOD_SHIFT without the bit.
        // Ctrl replaces that modifier and leaves the character: Ctrl+1 is '1', scan code 2,
        // MOD_CTRL.
        KeyInput k = key_for_byte(uint8_t(code));
        if (ctrl) k.modifier = MOD_CTRL;
        push_key(d, k);
        return;
    }
    push_codepoint(d, code);
}

// The wheel scrolls as the arrow keys do, this many lines a notch.
constexpr int WHEEL_LINES = 3;

void push_named(KeyDecoder* d, NamedKey key, int bits);

void push_mouse(KeyDecoder* d, int b, int col, int row, bool release) {
    if (b & 64) {
        // Up (button 4) and down (5); the sideways wheel says nothing here.
        if (!release && (b & 3) < 2)
            for (int i = 0; i < WHEEL_LINES; ++i)
                push_named(d, (b & 1) ? NamedKey::Down : NamedKey::Up, 0);
        return;
    }
    DecodedInput in{};
    in.type = DecodedInput::MOUSE;
    in.mouse.button = b & 3;
    in.mouse.motion = (b & 32) != 0;
    in.mouse.release = release || (b & 3) == 3;
    in.mouse.col = col;
    in.mouse.row = row;
    if (col >= 1 && row >= 1) d->out.push_back(in);
}

// A sequence's numbers; "1;5" gives {1, 5}. Sub-parameters after ':' are skipped.
struct Params {
    int v[8];
    int count;
    char prefix; // '<', '>', '?', '=' or 0
};

Params parse_params(const std::string& s, size_t from, size_t to) {
    Params p{{0}, 0, 0};
    size_t i = from;
    if (i < to && strchr("<>?=", s[i])) p.prefix = s[i++];
    bool any = false, sub = false;
    int cur = 0;
    for (; i < to; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            // Digits are ignored once cur reaches 100000, so it stays at 999999 or less and a long
            // run cannot overflow.
            if (!sub && cur < 100000) cur = cur * 10 + (c - '0');
            any = true;
        } else if (c == ':') {
            sub = true;
        } else if (c == ';') {
            // An empty field counts as 0, so ";5" gives {0, 5}; fields after the eighth are
            // dropped.
            if (p.count < 8) p.v[p.count++] = cur;
            cur = 0;
            any = false;
            sub = false;
        }
    }
    // The last field has no ';' behind it. It is stored if it had digits or followed another
    // field: "1;" gives {1, 0}, while an empty string leaves count at 0.
    if ((any || p.count) && p.count < 8) p.v[p.count++] = cur;
    return p;
}

// A parameter of 5 gives 4, which is XMOD_CTRL. A missing or zero parameter means no modifiers,
// and the mask drops bits above the four XMOD_ ones.
int modifier_bits(const Params& p, int index) {
    return p.count > index && p.v[index] >= 1 ? (p.v[index] - 1) & 15 : 0;
}

// The numbers of "ESC [ n ~" sequences, xterm's and the Linux console's
// (whose 25 to 34 are Shift+F3 to Shift+F10).
struct TildeKey {
    int number;
    NamedKey key;
    int bits;
};
constexpr TildeKey TILDE_KEYS[] = {
    {1, NamedKey::Home, 0},          {2, NamedKey::Insert, 0},       {3, NamedKey::Delete, 0},
    {4, NamedKey::End, 0},           {5, NamedKey::PageUp, 0},       {6, NamedKey::PageDown, 0},
    {7, NamedKey::Home, 0},          {8, NamedKey::End, 0},          {11, NamedKey::F1, 0},
    {12, NamedKey::F2, 0},           {13, NamedKey::F3, 0},          {14, NamedKey::F4, 0},
    {15, NamedKey::F5, 0},           {17, NamedKey::F6, 0},          {18, NamedKey::F7, 0},
    {19, NamedKey::F8, 0},           {20, NamedKey::F9, 0},          {21, NamedKey::F10, 0},
    {23, NamedKey::F11, 0},          {24, NamedKey::F12, 0},         {25, NamedKey::F3, XMOD_SHIFT},
    {26, NamedKey::F4, XMOD_SHIFT},  {28, NamedKey::F5, XMOD_SHIFT}, {29, NamedKey::F6, XMOD_SHIFT},
    {31, NamedKey::F7, XMOD_SHIFT},  {32, NamedKey::F8, XMOD_SHIFT}, {33, NamedKey::F9, XMOD_SHIFT},
    {34, NamedKey::F10, XMOD_SHIFT},
};

bool tilde_key(int n, NamedKey* key, int* bits) {
    for (const TildeKey& t : TILDE_KEYS)
        if (t.number == n) {
            *key = t.key;
            *bits = t.bits;
            return true;
        }
    *bits = 0;
    return false;
}

// The final letters of "ESC [ A" and "ESC O A" sequences.
struct LetterKey {
    char letter;
    NamedKey key;
};
constexpr LetterKey LETTER_KEYS[] = {
    {'A', NamedKey::Up},      {'B', NamedKey::Down}, {'C', NamedKey::Right},  {'D', NamedKey::Left},
    {'E', NamedKey::Centre},  {'F', NamedKey::End},  {'G', NamedKey::Centre}, {'H', NamedKey::Home},
    {'P', NamedKey::F1},      {'Q', NamedKey::F2},   {'R', NamedKey::F3},     {'S', NamedKey::F4},
    {'Z', NamedKey::BackTab},
};

bool letter_key(char c, NamedKey* key) {
    for (const LetterKey& l : LETTER_KEYS)
        if (l.letter == c) {
            *key = l.key;
            return true;
        }
    return false;
}

// SGR mouse reports: "\e[<" button;column;row, then M (pressed or moved)
// or m (released).
void sgr_mouse(KeyDecoder* d, const Params& p, char final) {
    if ((final == 'M' || final == 'm') && p.count >= 3)
        push_mouse(d, p.v[0], p.v[1], p.v[2], final == 'm');
}

// A complete CSI sequence: s[0..len) with the final byte at len - 1.
void handle_csi(KeyDecoder* d, const std::string& s, size_t len) {
    const char final = s[len - 1];
    const Params p = parse_params(s, 2, len - 1);
    NamedKey key{};
    int bits;
    if (p.prefix == '<') {
        sgr_mouse(d, p, final);
        return;
    }
    if (p.prefix) return;
    switch (final) {
    case '~':
        if (p.count >= 3 && p.v[0] == 27) {
            push_other_key(d, char32_t(p.v[2]), modifier_bits(p, 1));
        } else if (p.count >= 1 && tilde_key(p.v[0], &key, &bits)) {
            push_named(d, key, bits | modifier_bits(p, 1));
        }
        return;
    case '$':
    case '^':
    case '@': // rxvt: Shift, Ctrl, both
        if (p.count >= 1 && tilde_key(p.v[0], &key, &bits)) {
            bits |= final == '$' ? XMOD_SHIFT : final == '^' ? XMOD_CTRL : XMOD_SHIFT | XMOD_CTRL;
            push_named(d, key, bits);
        }
        return;
    case 'u':
        if (p.count >= 1) push_other_key(d, char32_t(p.v[0]), modifier_bits(p, 1));
        return;
    case 'a':
    case 'b':
    case 'c':
    case 'd': // rxvt: Shift with an arrow
        letter_key(char(final - 'a' + 'A'), &key);
        push_named(d, key, XMOD_SHIFT);
        return;
    default:
        if (letter_key(final, &key)) push_named(d, key, modifier_bits(p, 1));
        return;
    }
}

void handle_ss3(KeyDecoder* d, char c, int bits) {
    NamedKey key{};
    if (letter_key(c, &key)) {
        push_named(d, key, bits);
    } else if (c >= 'a' && c <= 'd') { // rxvt: Ctrl with an arrow
        letter_key(char(c - 'a' + 'A'), &key);
        push_named(d, key, XMOD_CTRL);
    } else if (c == 'M') {
        push_key(d, key_for_byte(13));
    } else if (c >= 'j' && c <= 'y') { // the keypad in application mode
        push_key(d, key_for_byte(uint8_t("*+,-./0123456789"[c - 'j'])));
    } else if (c == 'X') {
        push_key(d, key_for_byte('='));
    }
}

// Length of the CSI sequence at s[0] ("\e["), 0 when incomplete, -1 when malformed.
long csi_length(const std::string& s) {
    size_t i = 2;
    // The Linux console's F1 to F5: "\e[[A" to "\e[[E".
    if (s.size() > 2 && s[2] == '[') return s.size() > 3 ? 4 : 0;
    // Parameter bytes come first, then intermediate bytes, then one final byte; running out of
    // bytes on the way means that more must arrive.
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F)
        ++i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) {
        // '$' is an intermediate byte by its range, but rxvt ends its shifted keys with it:
        // "\e[3$" is Shift+Delete, length 4.
        if (s[i] == '$') return long(i + 1);
        ++i;
    }
    if (i >= s.size()) return s.size() > MAX_SEQUENCE ? -1 : 0;
    const unsigned char c = s[i];
    if (c < 0x40 || c > 0x7E) return -1;
    // An 'M' right behind the bracket tells this form from an SGR report, where parameters come
    // before the 'M'.
    if (c == 'M' && i == 2) return s.size() >= 6 ? 6 : 0; // X10 mouse: three bytes follow
    return long(i + 1);
}

// What a parser did with the bytes at the front of the pending input: took
// that many (> 0), found them not of its kind (NOT_MINE), or wants more
// before it can decide (WAIT). An undecided sequence is decided when the
// bytes have timed out.
constexpr long NOT_MINE = 0;
constexpr long WAIT = -1;

// A sequence the terminal's description names.
long parse_learned(KeyDecoder* d, const std::string& s, bool timed_out) {
    for (const auto& [seq, key] : d->extra) {
        if (s.compare(0, seq.size(), seq) == 0) {
            push_named(d, key, 0);
            return long(seq.size());
        }
        if (!timed_out && seq.size() > s.size() && seq.compare(0, s.size(), s) == 0) return WAIT;
    }
    return NOT_MINE;
}

// X10 mouse reports: "\e[M" and three bytes, each 32 over its number.
void x10_mouse(KeyDecoder* d, const std::string& s) {
    push_mouse(d, uint8_t(s[3]) - 32, uint8_t(s[4]) - 32, uint8_t(s[5]) - 32, false);
}

// "\e[" and the rest; left incomplete when timed out, it is Alt with '['.
long parse_csi(KeyDecoder* d, const std::string& s, bool timed_out) {
    const long len = csi_length(s);
    if (len == 0) return timed_out ? NOT_MINE : WAIT;
    if (len < 0) return long(std::min(s.size(), MAX_SEQUENCE));
    if (s[2] == '[') { // the Linux console's F1 to F5
        const char c = s[3];
        if (c >= 'A' && c <= 'E') push_named(d, NamedKey(int(NamedKey::F1) + c - 'A'), 0);
    } else if (len == 6 && s[2] == 'M') {
        x10_mouse(d, s);
    } else {
        handle_csi(d, s, size_t(len));
    }
    return len;
}

// "\eO", an optional modifier digit, and the key's letter.
long parse_ss3(KeyDecoder* d, const std::string& s, bool timed_out) {
    if (s.size() < 3) return timed_out ? NOT_MINE : WAIT;
    size_t i = 2;
    int bits = 0;
    if (s[i] >= '1' && s[i] <= '9') {
        // Timed out after the digit: the digit is the key.
        if (s.size() < 4 && !timed_out) return WAIT;
        if (s.size() >= 4) bits = (s[i++] - '1') & 15;
    }
    handle_ss3(d, s[i], bits);
    return long(i + 1);
}

long parse_escape(KeyDecoder* d, const std::string& s, bool timed_out) {
    if (s.size() == 1) {
        if (!timed_out) return WAIT;
        push_key(d, key_for_byte(ESC));
        return 1;
    }
    long taken = parse_learned(d, s, timed_out);
    if (taken == NOT_MINE && s[1] == '[') taken = parse_csi(d, s, timed_out);
    if (taken == NOT_MINE && s[1] == 'O') taken = parse_ss3(d, s, timed_out);
    if (taken != NOT_MINE) return taken;
    // Esc before another key: Alt with that key.
    push_alt(d);
    return 1;
}

// One UTF-8 character; a malformed or overlong one is a character code page
// 437 lacks.
long parse_utf8(KeyDecoder* d, const std::string& s, bool timed_out) {
    const uint8_t b = uint8_t(s[0]);
    size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0) {
        push_unmappable(d);
        return 1;
    }
    if (s.size() < len) {
        if (!timed_out) return WAIT;
        len = s.size();
    }
    char32_t c = b & (0x7F >> len);
    bool ok = true;
    for (size_t k = 1; k < len && ok; ++k) {
        const uint8_t cb = uint8_t(s[k]);
        if ((cb & 0xC0) != 0x80) {
            ok = false;
            len = k;
        } else {
            c = (c << 6) | (cb & 0x3F);
        }
    }
    if (ok && (len == 2 ? c >= 0x80 : len == 3 ? c >= 0x800 : c >= 0x10000))
        push_codepoint(d, c);
    else
        push_unmappable(d);
    return long(len);
}

// A byte with the meta bit: Alt with the key.
long parse_meta(KeyDecoder* d, uint8_t b) {
    push_alt(d);
    push_key(d, key_for_byte(b & 0x7F));
    return 1;
}

long parse_one(KeyDecoder* d, const std::string& s, bool timed_out) {
    const uint8_t b = uint8_t(s[0]);
    if (b == ESC) return parse_escape(d, s, timed_out);
    if (b >= 0x80) return d->utf8 ? parse_utf8(d, s, timed_out) : parse_meta(d, b);
    push_key(d, key_for_byte(b));
    return 1;
}

// Decodes what can be decided now; stops at an undecided Esc or partial
// sequence unless `timed_out`.
void decode(KeyDecoder* d, bool timed_out) {
    std::string& s = d->pending;
    while (!s.empty()) {
        const long taken = parse_one(d, s, timed_out);
        if (taken == WAIT) return;
        s.erase(0, size_t(taken));
    }
}

} // namespace

KeyInput key_for_byte(uint8_t b) {
    switch (b) {
    case 13:
        return {13, 28, MOD_NONE};
    case 9:
        return {9, 15, MOD_NONE};
    case 8:
    case 127:
        return {8, 14, MOD_NONE};
    case 27:
        return {27, 1, MOD_NONE};
    case 10:
        return {10, 36, MOD_CTRL};
    // These control bytes have no letter and take the scan code of another key: 0 that of '2', 28
    // of backslash, 29 of ']', 30 of '6' and 31 of '-'.
    case 0:
        return {0, 3, MOD_CTRL};
    case 28:
        return {28, 43, MOD_CTRL};
    case 29:
        return {29, 27, MOD_CTRL};
    case 30:
        return {30, 7, MOD_CTRL};
    case 31:
        return {31, 12, MOD_CTRL};
    default:
        break;
    }
    if (b < 27) return {b, ascii_scan(uint8_t('a' + b - 1)), MOD_CTRL};
    if (b < 127) return {b, ascii_scan(b), uint8_t(ascii_shifted(b) ? MOD_SHIFT : MOD_NONE)};
    return {0, 0, MOD_NONE};
}

void key_decoder_init(KeyDecoder* d, bool utf8) {
    d->pending.clear();
    d->out.clear();
    d->extra.clear();
    d->utf8 = utf8;
    d->last_feed_ms = 0;
}

void key_decoder_add_sequence(KeyDecoder* d, const std::string& seq, NamedKey key) {
    // decode looks at the list only behind an Esc with more bytes after it, so nothing else could
    // match.
    if (seq.size() < 2 || uint8_t(seq[0]) != ESC) return;
    for (const auto& e : d->extra)
        if (e.first == seq) return;
    d->extra.emplace_back(seq, key);
}

void key_decoder_feed(KeyDecoder* d, const uint8_t* bytes, size_t n, uint64_t now_ms) {
    // An empty feed must not renew last_feed_ms, or it would put off the decision on a pending
    // Esc.
    if (!n) return;
    d->pending.append(reinterpret_cast<const char*>(bytes), n);
    d->last_feed_ms = now_ms;
    decode(d, false);
}

bool key_decoder_next(KeyDecoder* d, DecodedInput* in, uint64_t now_ms) {
    // Entries already queued go out before a time-out is considered. The subtraction is unsigned,
    // so now_ms must come from the same clock as the feeds and not run behind them.
    if (d->out.empty() && !d->pending.empty() && now_ms - d->last_feed_ms >= ESC_PREFIX_MS)
        decode(d, true);
    if (d->out.empty()) return false;
    *in = d->out.front();
    d->out.pop_front();
    return true;
}

int key_decoder_wait_ms(const KeyDecoder* d, uint64_t now_ms) {
    if (!d->out.empty()) return 0;
    if (d->pending.empty()) return -1;
    // Fed at 1000 and asked at 1010, this gives 15.
    const uint64_t due = d->last_feed_ms + ESC_PREFIX_MS;
    return due > now_ms ? int(due - now_ms) : 0;
}
