/*
 * Checks that raw terminal bytes turn into the right key and mouse events. Table rows go through
 * decode, which pushes the bytes into a new KeyDecoder and collects the events as K values, and
 * run compares them with the row's list. Tests that depend on the clock, on how the bytes are
 * split or on mouse fields call feed and next themselves. Time is passed in as a millisecond
 * argument, so deadlines can be hit exactly without sleeping.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct K {
    int character, scan, modifier;
};
// EXPECT_EQ on vectors of K needs this. All three fields count, so a right character with a wrong
// scan code still fails.
bool operator==(const K& a, const K& b) {
    return a.character == b.character && a.scan == b.scan && a.modifier == b.modifier;
}
// gtest finds this through the argument's namespace and prints a mismatch as {13,28,0} instead of
// raw bytes.
std::ostream& operator<<(std::ostream& o, const K& k) {
    return o << "{" << k.character << "," << k.scan << "," << k.modifier << "}";
}

// Alt arrives as an event of its own ahead of the key, and that key then carries no Alt: Alt-x is
// ALT followed by {'x', 45, 0}.
const K ALT{0, 0, 1};

// Feeds the bytes at once and takes everything, the Esc timeout included.
std::vector<K> decode(const std::string& bytes, bool utf8 = true) {
    KeyDecoder d;
    key_decoder_init(&d, utf8);
    key_decoder_feed(&d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1000);
    std::vector<K> out;
    DecodedInput in;
    // The clock already stands at the end of the prefix time on the first call, so a lone Esc or
    // an unfinished sequence is resolved here instead of staying pending.
    while (key_decoder_next(&d, &in, 1000 + ESC_PREFIX_MS)) {
        if (in.type == DecodedInput::KEY)
            out.push_back({in.key.character, in.key.scan, in.key.modifier});
        // {-1, -1, -1} stands for input that has no key, which keeps its place in the order
        // visible. Mouse events are left out of the result.
        if (in.type == DecodedInput::UNMAPPABLE) out.push_back({-1, -1, -1});
    }
    return out;
}

// The bytes come from C string literals, which end at the first zero byte, so a row written this
// way cannot hold a NUL.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<K> keys;
};

// In the expected keys modifier 2 goes with Ctrl and 3 with Shift. The split literals are needed
// because a hex escape takes every hex digit after it: "\x1bff" would be one oversized escape, not
// Esc and two letters.
const std::vector<Case> XTERM = {
    {"enter", "\r", {{13, 28, 0}}},
    {"tab", "\t", {{9, 15, 0}}},
    {"backspace 127", "\x7f", {{8, 14, 0}}},
    {"backspace 8", "\b", {{8, 14, 0}}},
    {"space", " ", {{32, 57, 0}}},
    {"letters", "aZ", {{'a', 30, 0}, {'Z', 44, 3}}},
    {"digits and shifted digit", "1!", {{'1', 2, 0}, {'!', 2, 3}}},
    {"ctrl-a", "\x01", {{1, 30, 2}}},
    {"ctrl-z", "\x1a", {{26, 44, 2}}},
    {"lone esc", "\x1b", {{27, 1, 0}}},
    {"alt-x", "\x1bx", {ALT, {'x', 45, 0}}},
    {"alt-f then f",
     "\x1b"
     "ff",
     {ALT, {'f', 33, 0}, {'f', 33, 0}}},
    {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {{0, 72, 0}, {0, 80, 0}, {0, 77, 0}, {0, 75, 0}}},
    {"application arrows", "\x1bOA\x1bOD", {{0, 72, 0}, {0, 75, 0}}},
    {"home end", "\x1b[H\x1b[F\x1bOH\x1bOF", {{0, 71, 0}, {0, 79, 0}, {0, 71, 0}, {0, 79, 0}}},
    {"vt220 home end", "\x1b[1~\x1b[4~", {{0, 71, 0}, {0, 79, 0}}},
    {"ins del pgup pgdn",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {{0, 82, 0}, {0, 83, 0}, {0, 73, 0}, {0, 81, 0}}},
    {"f1-f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {{0, 59, 0}, {0, 60, 0}, {0, 61, 0}, {0, 62, 0}}},
    {"f5-f10",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {{0, 63, 0}, {0, 64, 0}, {0, 65, 0}, {0, 66, 0}, {0, 67, 0}, {0, 68, 0}}},
    {"f11", "\x1b[23~", {{0, 133, 0}}},
    {"f12 is the alt event alone", "\x1b[24~", {ALT}},
    {"shift arrows", "\x1b[1;2C\x1b[1;2D\x1b[1;2H", {{0, 77, 3}, {0, 75, 3}, {0, 71, 3}}},
    {"ctrl end and home", "\x1b[1;5F\x1b[1;5H", {{0, 117, 2}, {0, 119, 2}}},
    {"ctrl pgup", "\x1b[5;5~", {{0, 132, 2}}},
    {"shift f1 and ctrl f5", "\x1b[1;2P\x1b[15;5~", {{0, 84, 3}, {0, 98, 2}}},
    // Older terminals put the modifier digit into SS3: Shift and Ctrl with F1.
    {"ss3 with a modifier digit", "\x1bO2P\x1bO5P", {{0, 84, 3}, {0, 94, 2}}},
    {"alt up", "\x1b[1;3A", {ALT, {0, 72, 0}}},
    {"shift tab", "\x1b[Z", {{0, 15, 3}}},
    {"keypad enter app mode", "\x1bOM", {{13, 28, 0}}},
    {"modifyOtherKeys ctrl-i apart from tab", "\x1b[27;5;105~\t", {{9, 23, 2}, {9, 15, 0}}},
    {"modifyOtherKeys ctrl-m and ctrl-h",
     "\x1b[27;5;109~\x1b[27;5;104~",
     {{13, 50, 2}, {8, 35, 2}}},
    {"modifyOtherKeys shift-tab", "\x1b[27;2;9~", {{0, 15, 3}}},
    {"modifyOtherKeys alt-a", "\x1b[27;3;97~", {ALT, {'a', 30, 0}}},
    {"csi u ctrl-i", "\x1b[105;5u", {{9, 23, 2}}},
    {"utf-8 e acute is cp437 130", "\xc3\xa9", {{130, 0, 0}}},
    {"utf-8 box corner", "\xe2\x94\x8c", {{0xDA, 0, 0}}},
    {"utf-8 without cp437 code", "\xe2\x82\xac", {{-1, -1, -1}}},
    {"invalid utf-8", "\xff", {{-1, -1, -1}}},
    {"alt with utf-8", "\x1b\xc3\xa9", {ALT, {130, 0, 0}}},
    {"unknown sequence dropped", "\x1b[99~x", {{'x', 45, 0}}},
    {"rxvt shift up and ctrl left", "\x1b[a\x1bOd", {{0, 72, 3}, {0, 115, 2}}},
    // Sequences cut short by the timeout.
    {"esc [ alone is alt with [", "\x1b[", {ALT, {'[', 26, 0}}},
    {"esc O alone is alt with O", "\x1bO", {ALT, {'O', 24, 3}}},
    {"ss3 cut after its modifier digit", "\x1bO5", {}},
    {"utf-8 cut short", "\xc3", {{-1, -1, -1}}},
};

// Nothing tells the decoder which terminal it serves: these rows run with the same setup as the
// xterm ones, so both sets of sequences must live together without clashing.
const std::vector<Case> LINUX_CONSOLE = {
    {"f1-f5",
     "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     {{0, 59, 0}, {0, 60, 0}, {0, 61, 0}, {0, 62, 0}, {0, 63, 0}}},
    {"home end", "\x1b[1~\x1b[4~", {{0, 71, 0}, {0, 79, 0}}},
    {"keypad 5", "\x1b[G", {{0, 76, 0}}},
    {"shift f3 and shift f10", "\x1b[25~\x1b[34~", {{0, 86, 3}, {0, 93, 3}}},
    {"backspace", "\x7f", {{8, 14, 0}}},
    {"alt-b",
     "\x1b"
     "b",
     {ALT, {'b', 48, 0}}},
};

// The row's name is added to a failure, and EXPECT lets the remaining rows run after one has
// failed.
void run(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

} // namespace

TEST(KeyDecoder, XtermSequences) {
    run(XTERM);
}

TEST(KeyDecoder, LinuxConsoleSequences) {
    run(LINUX_CONSOLE);
}

// 0xe6 is 0x80 + 0x66, and 0x66 is 'f', so the high bit becomes Alt. With UTF-8 on, the same byte
// would begin a multibyte character.
TEST(KeyDecoder, MetaBitIsAltWithoutUtf8) {
    EXPECT_EQ(decode("\xe6", false), (std::vector<K>{ALT, {'f', 33, 0}}));
}

TEST(KeyDecoder, EscWaitsForTheNextByte) {
    KeyDecoder d;
    key_decoder_init(&d, true);
    DecodedInput in;
    const uint8_t esc = 27, x = 'x';
    key_decoder_feed(&d, &esc, 1, 100);
    EXPECT_FALSE(key_decoder_next(&d, &in, 110));
    // Esc came at 100 and its prefix time ends at 125, so 15 ms are left at 110.
    EXPECT_EQ(key_decoder_wait_ms(&d, 110), 15);
    // Another key within the prefix time: Alt with it.
    key_decoder_feed(&d, &x, 1, 120);
    // The second byte settles the matter at once. One Alt event comes first, then x, without
    // waiting for 125.
    ASSERT_TRUE(key_decoder_next(&d, &in, 120));
    EXPECT_EQ(in.key.modifier, MOD_ALT);
    ASSERT_TRUE(key_decoder_next(&d, &in, 120));
    EXPECT_EQ(in.key.character, 'x');
    // Later than that: a lone Esc.
    key_decoder_feed(&d, &esc, 1, 200);
    // The limit itself counts as expired: 24 ms after the Esc nothing comes out, at 25 ms it does.
    EXPECT_FALSE(key_decoder_next(&d, &in, 224));
    ASSERT_TRUE(key_decoder_next(&d, &in, 225));
    EXPECT_EQ(in.key.character, 27);
    // With nothing pending there is no deadline, which is reported as -1.
    EXPECT_EQ(key_decoder_wait_ms(&d, 225), -1);
}

// The two parts make up Ctrl-Right, "\x1b[1;5C". At 105 the first part is only 5 ms old, so it
// must be kept and not broken up into Alt and loose characters.
TEST(KeyDecoder, SequenceSplitAcrossReads) {
    KeyDecoder d;
    key_decoder_init(&d, true);
    DecodedInput in;
    const std::string a = "\x1b[1;", b = "5C";
    key_decoder_feed(&d, reinterpret_cast<const uint8_t*>(a.data()), a.size(), 100);
    EXPECT_FALSE(key_decoder_next(&d, &in, 105));
    key_decoder_feed(&d, reinterpret_cast<const uint8_t*>(b.data()), b.size(), 106);
    ASSERT_TRUE(key_decoder_next(&d, &in, 106));
    EXPECT_EQ(in.key.scan, 116);
    EXPECT_EQ(in.key.modifier, MOD_CTRL);
}

TEST(KeyDecoder, TerminalDescriptionSequences) {
    KeyDecoder d;
    key_decoder_init(&d, true);
    // The added sequence ends in '^', unlike the F1 forms in the tables, and must give the same
    // scan code 59 without a modifier.
    key_decoder_add_sequence(&d, "\x1b[11^", NamedKey::F1);
    const std::string s = "\x1b[11^";
    key_decoder_feed(&d, reinterpret_cast<const uint8_t*>(s.data()), s.size(), 0);
    DecodedInput in;
    ASSERT_TRUE(key_decoder_next(&d, &in, 0));
    EXPECT_EQ(in.key.scan, 59);
    EXPECT_EQ(in.key.modifier, MOD_NONE);
}

TEST(KeyDecoder, MouseReports) {
    struct M {
        std::string bytes;
        int button, col, row;
        bool release, motion;
    };
    // Two encodings are covered. In the "<" form a final 'm' means release, and 32 added to the
    // button means motion, so 32 is button 0 dragged. In the older form each value is a byte with
    // 32 added: ' ' is button 0, '!' is column or row 1, and '#' (35) is 3, a release that does
    // not say which button.
    const M cases[] = {
        {"\x1b[<0;1;1M", 0, 1, 1, false, false},   {"\x1b[<0;80;25m", 0, 80, 25, true, false},
        {"\x1b[<2;10;5M", 2, 10, 5, false, false}, {"\x1b[<32;11;5M", 0, 11, 5, false, true},
        {"\x1b[M !!", 0, 1, 1, false, false},      {"\x1b[M#!!", 3, 1, 1, true, false},
    };
    for (const M& m : cases) {
        KeyDecoder d;
        key_decoder_init(&d, true);
        key_decoder_feed(&d, reinterpret_cast<const uint8_t*>(m.bytes.data()), m.bytes.size(), 0);
        DecodedInput in;
        ASSERT_TRUE(key_decoder_next(&d, &in, 0)) << m.bytes;
        ASSERT_EQ(in.type, DecodedInput::MOUSE) << m.bytes;
        EXPECT_EQ(in.mouse.button, m.button) << m.bytes;
        EXPECT_EQ(in.mouse.col, m.col) << m.bytes;
        EXPECT_EQ(in.mouse.row, m.row) << m.bytes;
        EXPECT_EQ(in.mouse.release, m.release) << m.bytes;
        EXPECT_EQ(in.mouse.motion, m.motion) << m.bytes;
        // One report gives one event, with no stray bytes left over to be read as keys.
        EXPECT_FALSE(key_decoder_next(&d, &in, 0));
    }
}

// The wheel is the arrow keys, three a notch; its release and the sideways
// wheel are nothing.
TEST(KeyDecoder, TheWheelScrollsAsTheArrowsDo) {
    // Button 64 is wheel up and 65 wheel down. In the older encoding '`' is 96, and 96 - 32 gives
    // 64 again.
    const struct {
        std::string bytes;
        std::vector<K> keys;
    } cases[] = {
        {"\x1b[<64;3;3M", {{0, 72, 0}, {0, 72, 0}, {0, 72, 0}}},
        {"\x1b[<65;3;3M", {{0, 80, 0}, {0, 80, 0}, {0, 80, 0}}},
        {"\x1b[<64;3;3m", {}},
        {"\x1b[<66;3;3M", {}},
        {"\x1b[M`!!", {{0, 72, 0}, {0, 72, 0}, {0, 72, 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.bytes), c.keys) << c.bytes;
}

TEST(KeyDecoder, OverlongSequenceIsDropped) {
    // The hundred digits must be swallowed up to the closing '~'. If the decoder gave up in the
    // middle, the remaining digits would show up as typed keys before the 'a'.
    const std::string junk = "\x1b[" + std::string(100, '1') + "~a";
    EXPECT_EQ(decode(junk), (std::vector<K>{{'a', 30, 0}}));
}
