/*
 * Stands in for a terminal using nothing but memory: all of it lives in the one static State. The
 * headless_push_ functions append to its script and the functions of the headless_backend table
 * take from the front, so an event waits until those before it are consumed. Output runs the other
 * way: flush copies the cells and the reading functions look at that copy. The state outlives a
 * stop and a new start, so a test that needs a fresh one calls headless_reset first.
 */
#include "platform/headless_backend.h"

#include <poll.h>

#include <cstring>
#include <deque>

#include "platform/key_decoder.h"

namespace {

struct Scripted {
    enum Type { KEY, MOUSE, UNMAPPABLE, RESIZE } type;
    KeyInput key;
    int kind, row, col;
};

struct State {
    std::deque<Scripted> script;
    uint16_t shown[SCREEN_CELLS];
    int cursor_row = 1, cursor_col = 1, visibility = CURSOR_NORMAL;
    int bells = 0, flushes = 0, waits = 0;
    bool colour = true, mouse = true, mono = false, started = false;
    bool resized = false, unmappable = false;
    void (*idle)() = nullptr;
};
State st;

// Refusing the mouse switches it off until a reset or headless_set_mouse; asking for it does not
// bring back one that was set absent.
bool start(bool mouse) {
    st.started = true;
    if (!mouse) st.mouse = false;
    return true;
}
void stop() {
    st.started = false;
}
bool has_colour() {
    return st.colour;
}
void set_monochrome(bool mono) {
    st.mono = mono;
}
void flush(const uint16_t* cells, bool) {
    memcpy(st.shown, cells, sizeof st.shown);
    ++st.flushes;
}
void place_cursor(int row, int col) {
    st.cursor_row = row;
    st.cursor_col = col;
}
void cursor_visibility(int v) {
    st.visibility = v;
}
void bell() {
    ++st.bells;
}

// Resizes and untypable characters take effect when they come up.
void take_markers() {
    // Stops at the first key or mouse event, so a marker scripted behind a key shows only after
    // that key is read. Markers in a row merge: two resizes before a key set resized once.
    while (!st.script.empty() && (st.script.front().type == Scripted::RESIZE ||
                                  st.script.front().type == Scripted::UNMAPPABLE)) {
        if (st.script.front().type == Scripted::RESIZE)
            st.resized = true;
        else
            st.unmappable = true;
        st.script.pop_front();
    }
}

bool read_key(KeyInput* key) {
    take_markers();
    // A mouse event in front holds back the keys behind it, which keeps the scripted order.
    if (st.script.empty() || st.script.front().type != Scripted::KEY) return false;
    *key = st.script.front().key;
    st.script.pop_front();
    return true;
}
bool take_unmappable() {
    take_markers();
    const bool u = st.unmappable;
    st.unmappable = false;
    return u;
}
int read_mouse(bool report_release, int* x, int* y) {
    if (!st.mouse) return MOUSE_NONE;
    take_markers();
    if (!st.script.empty() && st.script.front().type == Scripted::MOUSE) {
        // Copied because the pop destroys the entry. The 1-based cell becomes a 0-based position
        // with 8 units to a cell: row 3, column 10 gives x 72 and y 16.
        const Scripted s = st.script.front();
        st.script.pop_front();
        *x = 8 * (s.col - 1);
        *y = 8 * (s.row - 1);
        return s.kind;
    }
    if (!report_release) return MOUSE_NONE;
    *x = *y = 0;
    return MOUSE_RELEASE;
}
bool mouse_available() {
    return st.mouse;
}
// Sleeps as a terminal would when nothing is scripted; never blocks for good.
void wait_input(int timeout_ms) {
    ++st.waits;
    if (st.script.empty() && st.idle) {
        st.idle();
        return;
    }
    // poll without descriptors only sleeps; a negative timeout would make it sleep for ever, hence
    // the test.
    if (st.script.empty() && timeout_ms > 0) poll(nullptr, 0, timeout_ms);
}
void leave() {}
void resume() {}
bool take_resize() {
    take_markers();
    const bool r = st.resized;
    st.resized = false;
    return r;
}
void set_too_small_text(const char*) {}

} // namespace

const DisplayBackend headless_backend = {
    "headless",
    start,
    stop,
    has_colour,
    set_monochrome,
    flush,
    place_cursor,
    cursor_visibility,
    bell,
    read_key,
    take_unmappable,
    read_mouse,
    mouse_available,
    wait_input,
    leave,
    resume,
    take_resize,
    set_too_small_text,
};

void headless_reset() {
    // State{} also zeroes shown, which has no initialiser of its own, and drops the idle callback.
    st = State{};
}
void headless_set_colour(bool colour) {
    st.colour = colour;
}
void headless_set_idle(void (*idle)()) {
    st.idle = idle;
}
void headless_set_mouse(bool present) {
    st.mouse = present;
}
void headless_push_key(KeyInput key) {
    st.script.push_back({Scripted::KEY, key, 0, 0, 0});
}
void headless_type(const std::string& text) {
    for (unsigned char c : text)
        headless_push_key(key_for_byte(c));
}
void headless_push_mouse(int kind, int row, int col) {
    st.script.push_back({Scripted::MOUSE, {}, kind, row, col});
}
void headless_push_unmappable() {
    st.script.push_back({Scripted::UNMAPPABLE, {}, 0, 0, 0});
}
void headless_push_resize() {
    st.script.push_back({Scripted::RESIZE, {}, 0, 0, 0});
}
bool headless_script_empty() {
    return st.script.empty();
}
void headless_clear_script() {
    st.script.clear();
}

std::string headless_row_text(int row) {
    std::string s(SCREEN_COLS, ' ');
    if (row < 1 || row > SCREEN_ROWS) return s;
    // A cell keeps its character in the low byte and its attribute in the high one: 0x1F41 is
    // character 0x41 with attribute 0x1F.
    for (int c = 0; c < SCREEN_COLS; ++c)
        s[c] = char(st.shown[(row - 1) * SCREEN_COLS + c] & 0xFF);
    return s;
}
uint8_t headless_attr(int row, int col) {
    if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return 0;
    return uint8_t(st.shown[(row - 1) * SCREEN_COLS + col - 1] >> 8);
}
uint8_t headless_char(int row, int col) {
    if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return 0;
    return uint8_t(st.shown[(row - 1) * SCREEN_COLS + col - 1] & 0xFF);
}
int headless_cursor_row() {
    return st.cursor_row;
}
int headless_cursor_col() {
    return st.cursor_col;
}
int headless_cursor_visibility() {
    return st.visibility;
}
int headless_bell_count() {
    return st.bells;
}
int headless_flush_count() {
    return st.flushes;
}
int headless_wait_count() {
    return st.waits;
}
bool headless_monochrome() {
    return st.mono;
}
bool headless_started() {
    return st.started;
}
