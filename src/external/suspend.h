// Ctrl-Z: the program stops as a terminal program does, the terminal given
// back to the shell, and comes back with its screen as it was on `fg`.
#pragma once

// Nothing happens (but the error tone) where no shell could continue the
// program: outside job control, or on the headless display.
void suspend_program();
