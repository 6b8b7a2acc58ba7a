// Bringing the screen up and putting it away: start-up, shutdown, and the
// terminal handed to another program and taken back.
#pragma once

// Takes the display and initialises the mouse (`mouse` clear: keyboard only).
bool screen_open(bool mouse);
// Start-up's screen step before the panic reserve: screen_open (the mouse
// unless --no-mouse), the shutdown steps (every window closed, then the
// screen reset and the terminal given back) and the screen's part of
// run_program. init_screen (startup_choices.mono) follows the panic reserve.
bool screen_startup();
// Chooses the colour scheme (monochrome when asked or when the display has no
// colour), clears the screen to the desktop, hides the cursor, draws the menu
// bar and makes the window list.
bool init_screen(bool mono);
// The whole screen as one frame, bright white on black, normal cursor.
void reset_screen();
// The shutdown's screen steps (mouse hidden, screen reset), then the display
// given back.
void screen_shutdown();
// Around another program that uses the terminal: out of the curses mode, and
// back with every cell repainted.
void screen_leave();
void screen_return();
bool screen_is_open();

// Draws the menu bar; installed by the user interface (null: none). Gives
// the previous one.
using DrawMenuBar = void (*)();
DrawMenuBar draw_menu_bar_install(DrawMenuBar draw);

// Message number of the request to enlarge a terminal smaller than 80 x 25.
constexpr int MSG_TERMINAL_TOO_SMALL = 2000;
// Message number for start-up to print when screen_startup fails (no terminal).
constexpr int MSG_NO_TERMINAL = 2001;
