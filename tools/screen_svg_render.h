// A screen as the golden screens hold it (a region of characters in UTF-8
// and a parallel one of attribute letters with their legend) drawn as an
// SVG picture: the PC's sixteen colours, box and block characters as lines
// and shapes that join from cell to cell, the rest as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScreenRegion {
    int top = 1, left = 1, height = 0, width = 0;
    std::vector<uint8_t> chars; // code page 437, row by row
    std::vector<uint8_t> attrs; // foreground in the low nibble, background above
};

// Reads the golden text; false with the reason when it is not one.
bool parse_screen_text(const std::string& text, ScreenRegion* region, std::string* error);
std::string render_screen_svg(const ScreenRegion& region);
