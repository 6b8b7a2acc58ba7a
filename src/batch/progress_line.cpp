/*
 * Redraws one progress line on standard error; line_up records whether it is showing, so that
 * progress_line_clear erases it once and otherwise writes nothing.
 */
#include "batch/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/progress.h"

namespace {

bool line_up = false;

// The line never wraps: a wrapped line could not be taken away in place.
size_t terminal_width() {
    winsize w{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 1) return w.ws_col;
    return 80;
}

void show(void*, const Progress& progress) {
    std::string text = progress_text(progress);
    // One column stays free: 80 columns allow 79 bytes of text. terminal_width never returns less
    // than 2, so the width is at least 1.
    const size_t width = terminal_width() - 1;
    if (text.size() > width) text.resize(width);
    std::fflush(stdout);
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    std::fflush(stderr);
    line_up = true;
}

const ProgressDisplay LINE = {.show = show, .clear = [](void*) { progress_line_clear(); }};

} // namespace

const ProgressDisplay* progress_line(bool quiet) {
    return !quiet && isatty(STDERR_FILENO) ? &LINE : &NO_PROGRESS;
}

void progress_line_clear() {
    if (!line_up) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    line_up = false;
}
