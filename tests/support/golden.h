// Golden screens: a region of the headless display as a small text fixture
// of characters (in UTF-8, as the terminal shows them) and a parallel one of
// attributes (a letter per cell, with a legend). WYNDRELL_UPDATE_GOLDEN=1
// rewrites the fixtures; read the diff before committing it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/display.h"

// One flushed screen as cells (character in the low byte).
struct ScreenShot {
    std::vector<uint16_t> cells = std::vector<uint16_t>(SCREEN_CELLS, 0);
    uint16_t at(int row, int col) const { return cells[size_t((row - 1) * SCREEN_COLS + col - 1)]; }
};

inline std::string golden_render(const ScreenShot& shot, int top, int left, int height, int width) {
    std::ostringstream out;
    out << "rows " << top << "-" << top + height - 1 << ", columns " << left << "-"
        << left + width - 1 << "\n";
    std::map<int, char> letters;
    std::vector<std::string> attr_rows;
    for (int r = top; r < top + height; ++r) {
        std::string text, attrs;
        for (int c = left; c < left + width; ++c) {
            const uint16_t cell = shot.at(r, c);
            char utf8[8];
            cp437_utf8(uint8_t(cell & 0xFF), utf8);
            text += utf8;
            const int attr = cell >> 8;
            if (!letters.count(attr)) letters[attr] = char('a' + letters.size());
            attrs += letters[attr];
        }
        out << "|" << text << "|\n";
        attr_rows.push_back(attrs);
    }
    out << "attributes:";
    for (const auto& [attr, letter] : letters) {
        char hex[8];
        std::snprintf(hex, sizeof hex, " %c=%02X", letter, attr);
        out << hex;
    }
    out << "\n";
    for (const std::string& a : attr_rows)
        out << "|" << a << "|\n";
    return out.str();
}

// Compares the region with tests/data/ui/NAME.txt.
inline ::testing::AssertionResult golden_matches(const std::string& name, const ScreenShot& shot,
                                                 int top, int left, int height, int width) {
    const std::string path = std::string(WYNDRELL_TEST_DATA) + "/ui/" + name + ".txt";
    const std::string now = golden_render(shot, top, left, height, width);
    const char* update = std::getenv("WYNDRELL_UPDATE_GOLDEN");
    if (update && *update == '1') {
        std::ofstream(path, std::ios::binary) << now;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream expected;
    expected << in.rdbuf();
    if (expected.str() == now) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " differs from " << path << "\nexpected:\n"
                                         << expected.str() << "shown:\n"
                                         << now;
}
