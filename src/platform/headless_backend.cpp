/*
 * Input is scripted into a queue that the backend's callbacks play back, while the last flushed
 * cells and a few counters are kept for reading. The callbacks get their State through the context
 * pointer and the headless_ functions use st directly; the table points context at that same st,
 * so both sides share it. Pushes append at the back and the reading callbacks take from the front,
 * so an input comes up only after those before it are gone.
 */
#include "platform/headless_backend.h"

#include <poll.h>

#include <cstring>
#include <deque>

#include "platform/key_decoder.h"

namespace {

// The type tells which fields count: key for KEY, and kind, row and col for MOUSE. The pushing
// functions leave the others zero.
struct Scripted {
    enum Type { KEY, MOUSE, UNMAPPABLE, RESIZE } type;
    KeyInput key;
    int kind, row, col;
};

struct State {
    std::deque<Scripted> script;
    // Row by row, the character in the low byte and the attribute in the high one. All zero until
    // the first flush, so a row then reads as NUL bytes, not spaces.
    uint16_t shown[SCREEN_CELLS];
    int cursor_row = 1, cursor_col = 1, visibility = CURSOR_NORMAL;
    int bells = 0, flushes = 0, waits = 0;
    bool colour = true, mouse = true, mono = false, started = false;
    bool resized = false, unmappable = false;
    void (*idle)() = nullptr;
};
// The headless backend's context; the scripting and reading operations
// below reach it by name.
State st;

State& of(void* context) {
    return *static_cast<State*>(context);
}

bool start(void* context, bool mouse) {
    State& h = of(context);
    h.started = true;
    // A start without the mouse turns it off, but one with it doesn't turn it on, so an earlier
    // headless_set_mouse(false) holds.
    if (!mouse) h.mouse = false;
    return true;
}
void stop(void* context) {
    of(context).started = false;
}
bool has_colour(void* context) {
    return of(context).colour;
}
void set_monochrome(void* context, bool mono) {
    of(context).mono = mono;
}
void flush(void* context, const uint16_t* cells, bool) {
    State& h = of(context);
    memcpy(h.shown, cells, sizeof h.shown);
    ++h.flushes;
}
void place_cursor(void* context, int row, int col) {
    State& h = of(context);
    h.cursor_row = row;
    h.cursor_col = col;
}
void cursor_visibility(void* context, int v) {
    of(context).visibility = v;
}
void bell(void* context) {
    ++of(context).bells;
}

// Resizes and untypable characters take effect when they come up.
void take_markers(State& h) {
    // Stops at the first key or mouse event, so a marker behind one waits its turn. Markers in a
    // row merge into one flag: two resizes and a key give a single true from take_resize.
    while (!h.script.empty() && (h.script.front().type == Scripted::RESIZE ||
                                 h.script.front().type == Scripted::UNMAPPABLE)) {
        if (h.script.front().type == Scripted::RESIZE)
            h.resized = true;
        else
            h.unmappable = true;
        h.script.pop_front();
    }
}

bool read_key(void* context, KeyInput* key) {
    State& h = of(context);
    take_markers(h);
    // A mouse event in front hides the keys behind it until read_mouse takes it.
    if (h.script.empty() || h.script.front().type != Scripted::KEY) return false;
    *key = h.script.front().key;
    h.script.pop_front();
    return true;
}
bool take_unmappable(void* context) {
    State& h = of(context);
    take_markers(h);
    const bool u = h.unmappable;
    h.unmappable = false;
    return u;
}
int read_mouse(void* context, bool report_release, int* x, int* y) {
    State& h = of(context);
    if (!h.mouse) return MOUSE_NONE;
    take_markers(h);
    if (!h.script.empty() && h.script.front().type == Scripted::MOUSE) {
        // Copied because the pop destroys the front element. The 1-based cell becomes a 0-based
        // position in steps of 8: column 10, row 3 gives x 72, y 16.
        const Scripted s = h.script.front();
        h.script.pop_front();
        *x = 8 * (s.col - 1);
        *y = 8 * (s.row - 1);
        return s.kind;
    }
    // With no mouse event in front, a caller asking for releases gets one at 0, 0, so a loop
    // waiting for the button to come up ends.
    if (!report_release) return MOUSE_NONE;
    *x = *y = 0;
    return MOUSE_RELEASE;
}
bool mouse_available(void* context) {
    return of(context).mouse;
}
// Sleeps as a terminal would when nothing is scripted; never blocks for good.
void wait_input(void* context, int timeout_ms) {
    State& h = of(context);
    ++h.waits;
    if (h.script.empty() && h.idle) {
        h.idle();
        return;
    }
    // With no descriptors poll only sleeps. A negative timeout would make it wait forever, hence
    // the test.
    if (h.script.empty() && timeout_ms > 0) poll(nullptr, 0, timeout_ms);
}
void leave(void*) {}
void resume(void*) {}
bool take_resize(void* context) {
    State& h = of(context);
    take_markers(h);
    const bool r = h.resized;
    h.resized = false;
    return r;
}
void set_too_small_text(void*, const char*) {}

} // namespace

const DisplayBackend headless_backend = {
    .name = "headless",
    .context = &st,
    .start = start,
    .stop = stop,
    .has_colour = has_colour,
    .set_monochrome = set_monochrome,
    .flush = flush,
    .place_cursor = place_cursor,
    .cursor_visibility = cursor_visibility,
    .bell = bell,
    .read_key = read_key,
    .take_unmappable = take_unmappable,
    .read_mouse = read_mouse,
    .mouse_available = mouse_available,
    .wait_input = wait_input,
    .leave = leave,
    .resume = resume,
    .take_resize = take_resize,
    .set_too_small_text = set_too_small_text,
};

void headless_reset() {
    // This also drops the idle hook and zeroes the counters, so a hook must be set after the
    // reset.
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
    // Bytes aren't decoded as UTF-8. 'a' gives character 97 with scan code 30, and 'A' gives 65
    // with the same scan code and MOD_SHIFT.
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
    // May be true while a resize or untypable character, already moved to its flag, is still to be
    // taken.
    return st.script.empty();
}
void headless_clear_script() {
    st.script.clear();
}

std::string headless_row_text(int row) {
    std::string s(SCREEN_COLS, ' ');
    if (row < 1 || row > SCREEN_ROWS) return s;
    for (int c = 0; c < SCREEN_COLS; ++c)
        s[c] = char(st.shown[(row - 1) * SCREEN_COLS + c] & 0xFF);
    return s;
}
uint8_t headless_attr(int row, int col) {
    if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return 0;
    // Row 2, column 3 is index 80 + 2 = 82; a cell of 0x1F41 there gives attribute 0x1F and
    // character 0x41.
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
    // Counts calls that went to the idle hook or returned at once too.
    return st.waits;
}
bool headless_monochrome() {
    return st.mono;
}
bool headless_started() {
    return st.started;
}
