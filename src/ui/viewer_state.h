// The record of a viewer slot, shared by the viewer and its printing and
// saving.
#pragma once

#include <array>
#include <string>

#include "core/line_file.h"
#include "ui/viewer.h"

struct Viewer {
    bool open = false;
    bool closed = false; // set when it closes: a modal viewer's loop ends then
    int slot = 0;
    LineFile file{}; // its stream stays open while the viewer is
    std::string path;
    // A user's file shown through a wrapped scratch copy (path): printing
    // and saving take the file itself.
    std::string source;
    uint32_t top = 1; // the first line shown, from 1
    int offset = 0;   // characters hidden at the left
    bool modal = false;
    bool utf8 = false;   // a user's text file in UTF-8, shown in code page 437
    uint32_t picked = 0; // the conclusions' line picked for How? (0: none)
    std::array<std::string, VIEWER_ROWS> shown; // the lines on its rows
};

// The viewer of the top window, or null.
Viewer* top_viewer();
// The file whose text the viewer shows: the user's own, not a wrapped copy.
inline const std::string& viewer_text_path(const Viewer& v) {
    return v.source.empty() ? v.path : v.source;
}
