// The File menu's sHell: an interactive shell on the terminal until the
// user types exit, the knowledge base and the windows kept as they were.
#pragma once

#include <string>

// The shell that runs: $SHELL, else /bin/sh.
std::string shell_program();
// 1 once the screen was saved and is back (whether or not the shell could
// be started; a warning says when it could not).
int shell_to_dos();
