// What the guest programs, the shell, the tools and the pictures add to the
// interactive program.
#pragma once

// Installs the guest channel with every request (those that draw, open
// windows and work with the menus included), the hooks a run needs from
// the screen, the File menu's shell, the Tools selection on F10 and the
// pictures of the SHOW action.
void guests_screen_install();
