// screen_svg SCREEN SVG: draws a screen held as a golden screen (see
// tests/support/golden.h) as an SVG picture.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "screen_svg_render.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: screen_svg SCREEN SVG\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "screen_svg: %s cannot be read\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    // An empty file leaves the text empty, and parse_screen_text refuses it for want of a first
    // line.
    text << in.rdbuf();
    ScreenRegion region;
    std::string error;
    if (!parse_screen_text(text.str(), &region, &error)) {
        std::fprintf(stderr, "screen_svg: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Opening truncates an old picture, so it waits until the screen has parsed.
    std::ofstream out(argv[2], std::ios::binary);
    out << render_screen_svg(region);
    // Closing flushes the buffer, so the test below catches a late write error as well as a failed
    // open.
    out.close();
    if (!out) {
        std::fprintf(stderr, "screen_svg: %s cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
