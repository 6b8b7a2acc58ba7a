// Other programs on the terminal that the screen has left: the shell, the
// picture viewer. They get the terminal's keys and signals; the program
// waits and takes the terminal back afterwards.
#pragma once

#include <string>
#include <vector>

// Starts words[0] (looked for along PATH unless it holds a '/') with the
// words as its argument list and waits for it. Meanwhile the interrupt and
// quit keys reach the program alone; afterwards the terminal's foreground
// is this process's again, whatever the program did with it. False when it could
// not be started; *status (when given) is its exit status, or 128 plus the
// signal that ended it.
bool run_on_terminal(const std::vector<std::string>& words, int* status);

// Waits for a key or a click on the controlling terminal (read raw and
// without echo, the rest of its bytes swallowed), so that what a program
// drew stays until the user has seen it. False at once when there is no
// terminal.
bool terminal_wait_key();

// Writes the line on the controlling terminal (nothing when there is none).
void terminal_write_line(const std::string& text);
