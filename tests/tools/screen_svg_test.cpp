// The pictures of the screen: a golden screen read back cell for cell, the
// PC's colours, text that stays text, and box lines that join.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <sstream>

#include "../support/golden.h"
#include "screen_svg_render.h"

namespace {

// Each cell holds the character in its low byte and the attribute in its high byte, and row r
// starts r * SCREEN_COLS cells in, so short rows leave the rest of their line untouched. The cast
// to uint8_t matters where char is signed: 0xC4 would otherwise widen to a negative number whose
// upper bits swamp the attribute.
ScreenShot shot_of(const std::vector<std::string>& rows, uint8_t attr) {
    ScreenShot shot;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            shot.cells[r * SCREEN_COLS + c] = uint16_t(uint8_t(rows[r][c]) | attr << 8);
    return shot;
}

// The region is made by way of the golden text, so tests built on it cover the writing and the
// reading of that format as well as the drawing. The top left height by width cells are taken,
// counted from 1.
ScreenRegion region_of(const ScreenShot& shot, int height, int width) {
    ScreenRegion region;
    std::string error;
    EXPECT_TRUE(parse_screen_text(golden_render(shot, 1, 1, height, width), &region, &error))
        << error;
    return region;
}

struct Segment {
    double x0, y0, x1, y1;
};

// Collects the lines from every path's data, read as repeated groups of a letter, two numbers, a
// letter and two numbers. The letters are skipped without being checked. The blank before d in the
// pattern keeps attributes that merely end in d, such as id, from matching.
std::vector<Segment> segments_of(const std::string& svg) {
    std::vector<Segment> out;
    const std::regex path(" d=\"([^\"]*)\"");
    for (auto p = std::sregex_iterator(svg.begin(), svg.end(), path); p != std::sregex_iterator();
         ++p) {
        std::istringstream d((*p)[1].str());
        Segment s;
        char m, l;
        while (d >> m >> s.x0 >> s.y0 >> l >> s.x1 >> s.y1)
            out.push_back(s);
    }
    return out;
}

// The cross product is zero on the segment's line, and the dot product runs from 0 at one end to
// the squared length at the other. For (0,0) to (10,0), the point (4,0) gives 0 and 40, within 0
// to 100, while (12,0) gives 120 and is off the end. Both ends count as on the segment.
bool on_segment(double x, double y, const Segment& s) {
    const double length = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    const double cross = (s.x1 - s.x0) * (y - s.y0) - (s.y1 - s.y0) * (x - s.x0);
    const double along = (x - s.x0) * (s.x1 - s.x0) + (y - s.y0) * (s.y1 - s.y0);
    return std::fabs(cross) < 1e-6 * (length + 1) && along >= -1e-6 &&
           along <= length * length + 1e-6;
}

} // namespace

TEST(ScreenSvg, EveryCodeAndAttributeIsReadBackAsTheScreenHeldIt) {
    ScreenShot shot;
    // As many attributes as a golden screen has letters for.
    auto attr_of = [](int i) { return uint8_t(i % 26 * 9); };
    // The 256 codes fill three rows of 80 and 16 cells of a fourth, hence the region of four rows
    // and 320 cells. Attributes repeat after 26 codes: code 30 gets 4 * 9 = 36.
    for (int i = 0; i < 256; ++i)
        shot.cells[size_t(i)] = uint16_t(i | attr_of(i) << 8);
    const ScreenRegion region = region_of(shot, 4, SCREEN_COLS);
    ASSERT_EQ(region.chars.size(), 320u);
    EXPECT_EQ(region.chars[0], ' ') << "NUL shows as a blank";
    for (int i = 0; i < 256; ++i) {
        if (i) {
            EXPECT_EQ(region.chars[size_t(i)], i) << "code " << i;
        }
        EXPECT_EQ(region.attrs[size_t(i)], attr_of(i)) << "code " << i;
    }
}

TEST(ScreenSvg, WhatIsNotAGoldenScreenIsRefusedWithItsReason) {
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "first line"},
        {"rows 1-1, columns 1-2\n|ab|\nattributes: a=07\n|aa|\n", nullptr},
        {"rows 1-1, columns 1-3\n|ab|\nattributes: a=07\n|aa|\n", "row 1 of the characters"},
        {"rows 1-1, columns 1-2\n|ab|\n|aa|\n", "legend is missing"},
        {"rows 1-1, columns 1-2\n|ab|\nattributes: a=07\n|ab|\n", "letter b"},
        {"rows 1-2, columns 1-2\n|ab|\n|ab|\nattributes: a=07\n|aa|\n", "row 2 of the attributes"},
        {"rows 1-1, columns 1-2\n|ab|\nattributes: a=zz\n|aa|\n", "a=zz"},
    };
    // A null reason marks the one text that must be accepted; it shows that the refusals come from
    // what the other rows change.
    for (const Case& c : cases) {
        ScreenRegion region;
        std::string error;
        EXPECT_EQ(parse_screen_text(c.text, &region, &error), c.reason == nullptr) << c.text;
        if (c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

// A cell is 10 wide and 20 high, so six cells give a 60 by 20 background. There is one x for each
// screen character, not for each character of the escaped text: &lt; takes a single position.
TEST(ScreenSvg, TextKeepsItsCellsAndColoursAndIsEscaped) {
    // Yellow on blue.
    const std::string svg = render_screen_svg(region_of(shot_of({"a<&b c"}, 0x1E), 1, 6));
    EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"60\" height=\"20\" fill=\"#0000aa\"/>"),
              std::string::npos)
        << svg;
    EXPECT_NE(
        svg.find("<text x=\"0 10 20 30 40 50\" y=\"15\" fill=\"#ffff55\">a&lt;&amp;b c</text>"),
        std::string::npos)
        << svg;
}

TEST(ScreenSvg, BoxLinesOfEveryKindJoinWithoutLooseEnds) {
    // Between them the four frames hold every box character of the code page.
    const std::vector<std::vector<std::string>> frames = {
        {"\xDA\xC4\xC2\xC4\xBF", "\xB3 \xB3 \xB3", "\xC3\xC4\xC5\xC4\xB4", "\xB3 \xB3 \xB3",
         "\xC0\xC4\xC1\xC4\xD9"},
        {"\xC9\xCD\xCB\xCD\xBB", "\xBA \xBA \xBA", "\xCC\xCD\xCE\xCD\xB9", "\xBA \xBA \xBA",
         "\xC8\xCD\xCA\xCD\xBC"},
        {"\xD5\xCD\xD1\xCD\xB8", "\xB3 \xB3 \xB3", "\xC6\xCD\xD8\xCD\xB5", "\xB3 \xB3 \xB3",
         "\xD4\xCD\xCF\xCD\xBE"},
        {"\xD6\xC4\xD2\xC4\xB7", "\xBA \xBA \xBA", "\xC7\xC4\xD7\xC4\xB6", "\xBA \xBA \xBA",
         "\xD3\xC4\xD0\xC4\xBD"},
    };
    std::set<uint8_t> seen;
    for (const auto& frame : frames) {
        for (const std::string& row : frame)
            for (char c : row)
                if (c != ' ') seen.insert(uint8_t(c));
        const std::string svg = render_screen_svg(region_of(shot_of(frame, 0x1F), 5, 5));
        const std::vector<Segment> lines = segments_of(svg);
        ASSERT_FALSE(lines.empty()) << frame[0];
        EXPECT_EQ(svg.find("<text"), std::string::npos) << "box characters drawn as text";
        // Both ends of each line must lie on some other line. An end may meet the middle of its
        // neighbour, as in a tee, and a line never counts as its own partner.
        for (size_t i = 0; i < lines.size(); ++i)
            for (const auto& [x, y] :
                 {std::pair{lines[i].x0, lines[i].y0}, std::pair{lines[i].x1, lines[i].y1}}) {
                bool joined = false;
                for (size_t j = 0; j < lines.size() && !joined; ++j)
                    joined = j != i && on_segment(x, y, lines[j]);
                EXPECT_TRUE(joined)
                    << "a loose end at " << x << "," << y << " in the frame from " << frame[0];
            }
    }
    // The box characters run from 0xB3 to 0xDA, which is 40 codes; the set counts those shared
    // between frames once.
    EXPECT_EQ(seen.size(), 40u);
}
