// The display on a terminal, through ncurses (wide-character build).
#pragma once

#include "platform/display.h"

extern const DisplayBackend terminal_backend;

// Where the terminal backend draws and reads; by default standard input and
// output, else /dev/tty. A benchmark points it at a pseudo-terminal.
struct TerminalOptions {
    int in_fd = -1;
    int out_fd = -1;
    const char* term = nullptr; // terminal type, else $TERM
};
void terminal_backend_configure(const TerminalOptions& options);
