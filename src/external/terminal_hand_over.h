// The screen handed to a program that uses the terminal and taken back:
// the cells saved and put back exactly, the cursor hidden again and the
// mouse set up anew, however the program left the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScreenHandOver {
    std::vector<uint16_t> saved;
    // Saves the screen and leaves the terminal, writing the banner (if any)
    // there first.
    void leave(const std::string& banner = "");
    void take_back();
};

// True when the screen shows on a terminal (not on the headless display
// that tests drive).
bool screen_on_terminal();
