/*
 * Reads a golden screen into character and attribute cells, then draws those cells as SVG.
 * parse_screen_text fills the two arrays of a ScreenRegion in the same row by row order, and
 * render_screen_svg finds both halves of a cell with one index. Later SVG elements cover earlier
 * ones, so the backgrounds come first, then blocks, box strokes and text. block_of, is_box and
 * is_blank decide which pass draws a cell; the block and box codes do not overlap, and the text
 * pass skips both.
 */
#include "screen_svg_render.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "platform/cp437.h"

namespace {

constexpr int CELL_W = 10, CELL_H = 20;
// Strokes are 1.5 wide and the two lie 5 apart, which leaves 3.5 clear between them.
constexpr double GAP = 2.5;  // half the distance between the two strokes of a double line
constexpr int BASELINE = 15; // from the top of the cell
constexpr const char* PALETTE[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// The strokes of a box character leaving the cell's centre: 0 none, 1 single,
// 2 double.
struct Arms {
    // This order is also the dir numbering 0 to 3 in arm_path and in the renderer's weight array;
    // change them together.
    uint8_t up, down, left, right;
};
constexpr uint8_t BOX_FIRST = 0xB3, BOX_LAST = 0xDA;
// Indexed by code - BOX_FIRST, so the rows must stay in code order: 0xC4 - 0xB3 = 17 gives {0, 0,
// 1, 1}, the single horizontal line.
constexpr Arms BOX_ARMS[BOX_LAST - BOX_FIRST + 1] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, // │ ┤ ╡ ╢ ╖
    {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, // ╕ ╣ ║ ╗ ╝
    {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, // ╜ ╛ ┐ └ ┴
    {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, // ┬ ├ ─ ┼ ╞
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, // ╟ ╚ ╔ ╩ ╦
    {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1}, // ╠ ═ ╬ ╧ ╨
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, // ╤ ╥ ╙ ╘ ╒
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1}, // ╓ ╫ ╪ ┘ ┌
};

// Shades and half blocks: the part of the cell filled with the foreground,
// and how strongly.
struct Block {
    uint8_t code;
    // The rectangle is in fractions of a cell, with y growing downwards: y 0.5 and h 0.5 is the
    // lower half.
    double x, y, w, h, opacity;
};
constexpr Block BLOCKS[] = {
    {0xB0, 0, 0, 1, 1, 0.25},  {0xB1, 0, 0, 1, 1, 0.5},   {0xB2, 0, 0, 1, 1, 0.75},
    {0xDB, 0, 0, 1, 1, 1},     {0xDC, 0, 0.5, 1, 0.5, 1}, {0xDD, 0, 0, 0.5, 1, 1},
    {0xDE, 0.5, 0, 0.5, 1, 1}, {0xDF, 0, 0, 1, 0.5, 1},
};

// %g drops trailing zeros (20, 7.5) but keeps six significant digits. The limits of 200 rows and
// 400 columns in parse_screen_text hold coordinates to 4000, so halves such as 3997.5 come out
// exact.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The result points into the static table, and null doubles as the answer "not a block".
const Block* block_of(uint8_t code) {
    for (const Block& b : BLOCKS)
        if (b.code == code) return &b;
    return nullptr;
}

bool is_box(uint8_t code) {
    return code >= BOX_FIRST && code <= BOX_LAST;
}

bool is_blank(uint8_t code) {
    return code == 0 || code == ' ' || code == 0xFF;
}

// One arm of a box character as path segments. Along the arm, a stroke
// starts where it meets the strokes across it: a single stroke at the far
// side of a double line that turns, or at its near side when the line goes
// on both ways; each stroke of a double line at the near stroke of the arm
// on its side, else at the far stroke of the arm opposite (an outer corner).
void arm_path(std::ostringstream& d, double cx, double cy, int dir, const Arms& a) {
    const int dx[4] = {0, 0, -1, 1}, dy[4] = {-1, 1, 0, 0};
    const uint8_t weight[4] = {a.up, a.down, a.left, a.right};
    const bool across_vertical = dir >= 2; // a horizontal arm has the vertical ones across it
    // The arms across this one, on its negative side (left or up) and its positive side (right or
    // down).
    const int side_minus = across_vertical ? 0 : 2, side_plus = across_vertical ? 1 : 3;
    // An arm ends exactly on the cell's edge, where the neighbour's arm begins, so lines join.
    const double reach = across_vertical ? CELL_W / 2.0 : CELL_H / 2.0;
    const double px = across_vertical ? 0 : 1, py = across_vertical ? 1 : 0;
    // offset shifts the stroke sideways, and start is measured from the centre along the arm. A
    // negative start begins behind the centre, on the far side.
    auto stroke = [&](double offset, double start) {
        const double x0 = cx + offset * px + start * dx[dir],
                     y0 = cy + offset * py + start * dy[dir];
        const double x1 = cx + offset * px + reach * dx[dir],
                     y1 = cy + offset * py + reach * dy[dir];
        d << "M" << number(x0) << " " << number(y0) << "L" << number(x1) << " " << number(y1);
    };
    const uint8_t minus = weight[side_minus], plus = weight[side_plus];
    if (weight[dir] == 1) {
        double start = 0;
        // In the first cell cx is 5. The left arm of ╢ has double arms on both sides and runs from
        // x 2.5 to 0; that of ╖ has one only below, so it starts at 7.5 to reach the far stroke.
        if (minus == 2 || plus == 2) start = (minus && plus) ? GAP : -GAP;
        stroke(0, start);
        return;
    }
    // The right arm of ╔ in the first cell shows both cases. Its upper stroke has no arm above but
    // a double one below, so it starts at x 2.5, the outer corner; its lower stroke starts at 7.5,
    // the inner corner. With nothing across, both start at the centre.
    for (int side = 0; side < 2; ++side) {
        const uint8_t own = side ? plus : minus, other = side ? minus : plus;
        double start = 0;
        if (own)
            start = own == 2 ? GAP : 0;
        else if (other == 2)
            start = -GAP;
        stroke(side ? GAP : -GAP, start);
    }
}

// The golden screens write each cell as the PC showed it, the pictures of
// the control codes included, so they are read back through the same table
// (NUL shows as a blank, and is read as one).
bool cells_of(const std::string& utf8, std::string* cells) {
    static const std::map<std::string, uint8_t> codes = [] {
        std::map<std::string, uint8_t> m;
        for (int code = 0; code < 256; ++code) {
            char text[8];
            cp437_utf8(uint8_t(code), text);
            // Codes are entered in rising order and a later one replaces an earlier one with the
            // same text, which is how the space wins over NUL.
            m[text] = uint8_t(code);
        }
        return m;
    }();
    cells->clear();
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the sequence: 0xE2, which begins │, takes three bytes.
        // substr shortens a sequence cut off at the end of the row, so nothing is read past it.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const auto found = codes.find(utf8.substr(i, length));
        if (found == codes.end()) return false;
        *cells += char(found->second);
        i += length;
    }
    return true;
}

// Quotes need no escape because the result is placed between tags, not in an attribute.
void escape_into(std::string& out, uint8_t code) {
    switch (code) {
    case '&':
        out += "&amp;";
        return;
    case '<':
        out += "&lt;";
        return;
    case '>':
        out += "&gt;";
        return;
    default:
        char utf8[8];
        cp437_utf8(code, utf8);
        out += utf8;
    }
}

} // namespace

// The lines must come in this order: header, character rows, legend, attribute rows. On failure
// the region may be partly filled, so callers should use it only after true.
bool parse_screen_text(const std::string& text, ScreenRegion* region, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int bottom = 0, right = 0;
    if (!std::getline(in, line) ||
        std::sscanf(line.c_str(), "rows %d-%d, columns %d-%d", &region->top, &bottom, &region->left,
                    &right) != 4 ||
        region->top < 1 || bottom < region->top || region->left < 1 || right < region->left ||
        bottom > 200 || right > 400) {
        *error = "the first line is not \"rows T-B, columns L-R\"";
        return false;
    }
    // Both ends of a range are included: rows 3-5 give a height of 3.
    region->height = bottom - region->top + 1;
    region->width = right - region->left + 1;
    auto body = [&](const std::string& row, std::string* inner) {
        // Only the outer bars are tested, so a bar may also stand within a row. Anything after the
        // closing bar, a '\r' included, makes the row fail.
        if (row.size() < 2 || row.front() != '|' || row.back() != '|') return false;
        *inner = row.substr(1, row.size() - 2);
        return true;
    };
    region->chars.clear();
    for (int r = 0; r < region->height; ++r) {
        std::string inner, cells;
        // The width is compared after decoding, since one cell may take several bytes of UTF-8.
        if (!std::getline(in, line) || !body(line, &inner) || !cells_of(inner, &cells) ||
            int(cells.size()) != region->width) {
            *error = "row " + std::to_string(r + 1) + " of the characters is not " +
                     std::to_string(region->width) + " characters between bars";
            return false;
        }
        region->chars.insert(region->chars.end(), cells.begin(), cells.end());
    }
    std::map<char, uint8_t> legend;
    if (!std::getline(in, line) || line.rfind("attributes:", 0) != 0) {
        *error = "the attribute legend is missing";
        return false;
    }
    // 11 is the length of "attributes:"; the entries after it are separated by blanks, so a blank
    // cannot be a letter.
    std::istringstream entries(line.substr(11));
    std::string entry;
    while (entries >> entry) {
        unsigned value = 0;
        char letter = 0;
        if (std::sscanf(entry.c_str(), "%c=%2X", &letter, &value) != 2 || value > 0xFF) {
            *error = "the legend entry " + entry + " is not LETTER=HEX";
            return false;
        }
        // An entry a=1F makes 'a' foreground 15 on background 1. A letter given twice keeps its
        // last value.
        legend[letter] = uint8_t(value);
    }
    region->attrs.clear();
    for (int r = 0; r < region->height; ++r) {
        std::string inner;
        // Attribute letters are single bytes, so here the raw length is the width.
        if (!std::getline(in, line) || !body(line, &inner) || int(inner.size()) != region->width) {
            *error = "row " + std::to_string(r + 1) + " of the attributes is not " +
                     std::to_string(region->width) + " letters between bars";
            return false;
        }
        for (char letter : inner) {
            const auto found = legend.find(letter);
            if (found == legend.end()) {
                *error = std::string("the attribute letter ") + letter + " is not in the legend";
                return false;
            }
            region->attrs.push_back(found->second);
        }
    }
    return true;
}

// Both arrays must hold width * height cells, as they do after a successful parse; the indexing
// does not check.
std::string render_screen_svg(const ScreenRegion& s) {
    const int w = s.width * CELL_W, h = s.height * CELL_H;
    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
        << "\" viewBox=\"0 0 " << w << " " << h << "\">\n";
    auto at = [&](int r, int c) { return size_t(r * s.width + c); };
    // The backgrounds, a rectangle a run of one colour.
    for (int r = 0; r < s.height; ++r)
        for (int c = 0; c < s.width;) {
            // The mask drops the top bit, so backgrounds come from the first eight colours: 0x9F
            // and 0x1F both give #0000aa.
            const int bg = (s.attrs[at(r, c)] >> 4) & 7;
            int end = c + 1;
            while (end < s.width && ((s.attrs[at(r, end)] >> 4) & 7) == bg)
                ++end;
            out << "<rect x=\"" << c * CELL_W << "\" y=\"" << r * CELL_H << "\" width=\""
                << (end - c) * CELL_W << "\" height=\"" << CELL_H << "\" fill=\"" << PALETTE[bg]
                << "\"/>\n";
            c = end;
        }
    // Blocks and box lines, gathered by colour.
    std::map<int, std::ostringstream> lines;
    for (int r = 0; r < s.height; ++r)
        for (int c = 0; c < s.width; ++c) {
            const uint8_t code = s.chars[at(r, c)];
            const int fg = s.attrs[at(r, c)] & 15;
            if (const Block* b = block_of(code)) {
                // Blocks are written at once, while box strokes wait in lines. For 0xDE in column
                // 3, x is 3.5 * 10 = 35 and the width 5.
                out << "<rect x=\"" << number((c + b->x) * CELL_W) << "\" y=\""
                    << number((r + b->y) * CELL_H) << "\" width=\"" << number(b->w * CELL_W)
                    << "\" height=\"" << number(b->h * CELL_H) << "\" fill=\"" << PALETTE[fg]
                    << "\"";
                if (b->opacity < 1) out << " fill-opacity=\"" << number(b->opacity) << "\"";
                out << "/>\n";
            } else if (is_box(code)) {
                const Arms& a = BOX_ARMS[code - BOX_FIRST];
                const double cx = c * CELL_W + CELL_W / 2.0, cy = r * CELL_H + CELL_H / 2.0;
                const uint8_t weight[4] = {a.up, a.down, a.left, a.right};
                for (int dir = 0; dir < 4; ++dir)
                    if (weight[dir]) arm_path(lines[fg], cx, cy, dir, a);
            }
        }
    // One path for each foreground colour in use, however many cells it has strokes in.
    for (auto& [fg, d] : lines)
        out << "<path fill=\"none\" stroke=\"" << PALETTE[fg] << "\" stroke-width=\"1.5\" d=\""
            << d.str() << "\"/>\n";
    // The text, a run of one colour between blanks.
    out << "<g font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"16\" "
           "xml:space=\"preserve\">\n";
    for (int r = 0; r < s.height; ++r)
        for (int c = 0; c < s.width;) {
            const uint8_t code = s.chars[at(r, c)];
            if (is_blank(code) || is_box(code) || block_of(code)) {
                ++c;
                continue;
            }
            const int fg = s.attrs[at(r, c)] & 15;
            // end scans ahead while last stays on the latest visible character, so blanks at the
            // end of a run are left out.
            int end = c, last = c;
            std::string text;
            while (end < s.width) {
                const uint8_t next = s.chars[at(r, end)];
                if (is_box(next) || block_of(next)) break;
                // The colour of a blank is not compared, as its foreground does not show; a run
                // may pass over blanks of other colours.
                if (!is_blank(next)) {
                    if ((s.attrs[at(r, end)] & 15) != fg) break;
                    last = end;
                }
                ++end;
            }
            // Inner blanks are written as spaces, kept by xml:space, so that the characters stay
            // matched one to one with the x positions below.
            for (int k = c; k <= last; ++k)
                escape_into(text, is_blank(s.chars[at(r, k)]) ? ' ' : s.chars[at(r, k)]);
            // Every character is placed in its cell: a font's own advance
            // would drift away from the backgrounds.
            out << "<text x=\"";
            for (int k = c; k <= last; ++k)
                out << (k > c ? " " : "") << k * CELL_W;
            out << "\" y=\"" << r * CELL_H + BASELINE << "\" fill=\"" << PALETTE[fg] << "\">"
                << text << "</text>\n";
            // Going on from last rather than end rescans the blanks left out, which are then
            // skipped. last is never below c, so the loop advances.
            c = last + 1;
        }
    out << "</g>\n</svg>\n";
    return out.str();
}
