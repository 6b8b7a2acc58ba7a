// The progress of a long run in the non-interactive mode: one line on
// standard error, when that is a terminal and --quiet was not given,
// redrawn in place. Whatever else the mode writes takes the line away first
// (progress_line_clear); the next redraw brings it back.
#pragma once

#include "engine/progress.h"

// The line, or no display at all with `quiet` or when standard error is
// not a terminal.
const ProgressDisplay* progress_line(bool quiet);
void progress_line_clear();
