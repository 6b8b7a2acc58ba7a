// The interactive program's start and its panic.
#pragma once

// Installs the screen's tables and hooks: the menu bar, the notice, the
// viewers, what closing a knowledge base closes, the dialogs, the
// consultation, and the memory panic that warns and offers to save.
void ui_install();
// The steps after the screen is up: the menu state cleared, the start-up
// command (an empty knowledge base, then Open of the one named on the
// command line), the items enabled, the first-run hint on an empty desk,
// and the main loop. Quit ends the process from inside it.
[[noreturn]] void desk_main();
