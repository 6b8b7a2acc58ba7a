// What a display backend offers the screen: showing the 25 x 80 cell array,
// the cursor, the bell, and the keyboard and mouse. The terminal backend
// draws through ncurses; the headless backend draws nowhere and is driven by
// scripted input.
#pragma once

#include <cstdint>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_CELLS = SCREEN_ROWS * SCREEN_COLS;

// A key as a PC keyboard gives it: the character (code page 437, 0 for
// cursor and function keys), the scan code and the modifier (2 Ctrl, 3 Shift,
// 1 the Alt event, 0 none).
struct KeyInput {
    uint8_t character;
    uint8_t scan;
    uint8_t modifier;
};

// The modifier of a key event.
enum : uint8_t { MOD_NONE = 0, MOD_ALT = 1, MOD_CTRL = 2, MOD_SHIFT = 3 };

// Mouse event kinds, as the screen reports them.
enum : int {
    MOUSE_NONE = 0,
    MOUSE_PRESS = 2,   // left button pressed, or dragged to a new cell
    MOUSE_RELEASE = 3, // no button down (only when releases are asked for)
    MOUSE_HELD = 4,    // a button held still
    MOUSE_RIGHT = 5,   // right button pressed at a new place
};

// Cursor visibility: hidden, the terminal's normal cursor, the block cursor.
enum : int { CURSOR_HIDDEN = 0, CURSOR_NORMAL = 1, CURSOR_BLOCK = 2 };

// A table of operations; every one may be called before start and after stop
// without harm. Each is given the table's context, the backend's own state.
struct DisplayBackend {
    const char* name;
    void* context;
    // Takes the display; with `mouse` clear, mouse reports are not asked for.
    bool (*start)(void* context, bool mouse);
    // Gives the display back as it was found.
    void (*stop)(void* context);
    // Whether the display can show the sixteen colours (or eight and bold).
    bool (*has_colour)(void* context);
    // Draws attributes as monochrome (underline, bold, reverse) when set.
    void (*set_monochrome)(void* context, bool mono);
    // Shows the cells (character in the low byte, attribute in the high byte)
    // that changed since the last flush, every cell when `all` is set.
    void (*flush)(void* context, const uint16_t* cells, bool all);
    // Row and column are 1-based; shown at the next flush.
    void (*place_cursor)(void* context, int row, int col);
    void (*cursor_visibility)(void* context, int visibility);
    void (*bell)(void* context);
    // Takes one decoded key if there is one; never waits.
    bool (*read_key)(void* context, KeyInput* key);
    // True once after a typed character that code page 437 lacks.
    bool (*take_unmappable)(void* context);
    // The mouse as the driver reports it: a kind of the enum above (0 for
    // nothing) and the pointer in driver coordinates, 8 units a cell.
    int (*read_mouse)(void* context, bool report_release, int* x, int* y);
    bool (*mouse_available)(void* context);
    // Blocks until input may be there, the display was resized, or the
    // timeout (milliseconds, negative for none) passed. Never spins.
    void (*wait_input)(void* context, int timeout_ms);
    // Hands the terminal to another program and takes it back.
    void (*leave)(void* context);
    void (*resume)(void* context);
    // True once after a resize: the caller flushes every cell.
    bool (*take_resize)(void* context);
    // The request shown while the terminal is smaller than 80 x 25.
    void (*set_too_small_text)(void* context, const char* text);
};
