// Quit: the offer to save, then the end of the program.
#pragma once

void quit_command();
