/*
 * Shows on one screen row that a long run is still going: a text whose dots grow with each tick,
 * and to its left a goal with its count of bindings. The phase and whether the text is on show are
 * kept in desk, so a caller can pause the text and later resume it.
 */
#include <algorithm>
#include <string>

#include "screen/scheme.h"
#include "screen/video.h"
#include "ui/desk.h"
#include "ui/dialogs.h"

namespace {

constexpr int WORKING_ROW = 1, WORKING_COL = 67;
constexpr int PROGRESS_COL = WORKING_COL - PROGRESS_CELLS - 1;
// All four are equally long, so each overwrites the one before.
const char* const WORKING_TEXTS[4] = {"Working   ", "Working.  ", "Working.. ", "Working..."};

} // namespace

void working_tick() {
    mouse_hide();
    write_text(WORKING_ROW, WORKING_COL, scheme.select_attr, WORKING_TEXTS[desk.working_phase & 3]);
    mouse_show();
    desk.working_phase = (desk.working_phase + 1) & 3;
    desk.working_shown = true;
}

void working_progress(const std::string& goal, uint64_t bindings) {
    const std::string count = std::to_string(bindings);
    std::string text;
    // The count takes precedence: in 20 cells, 1234 leaves the goal 20 - 4 - 1 = 15 characters.
    // Without room for the blank the goal is dropped.
    if (count.size() < size_t(PROGRESS_CELLS))
        text = goal.substr(0, size_t(PROGRESS_CELLS) - count.size() - 1) + " ";
    text += count;
    text =
        std::string(size_t(PROGRESS_CELLS) - std::min(text.size(), size_t(PROGRESS_CELLS)), ' ') +
        text.substr(0, size_t(PROGRESS_CELLS));
    mouse_hide();
    write_text(WORKING_ROW, PROGRESS_COL, scheme.menu_attr, text.c_str());
    mouse_show();
}

void working_progress_clear() {
    mouse_hide();
    write_text(WORKING_ROW, PROGRESS_COL, scheme.menu_attr,
               std::string(size_t(PROGRESS_CELLS), ' ').c_str());
    mouse_show();
}

void working_clear() {
    mouse_hide();
    write_text(WORKING_ROW, WORKING_COL, scheme.menu_attr, "          ");
    mouse_show();
    desk.working_phase = 0;
    desk.working_shown = false;
}

// The result belongs to working_resume; it is read before clearing, which resets it.
bool working_pause() {
    const bool was_on = desk.working_shown;
    working_clear();
    return was_on;
}

void working_resume(bool was_on) {
    if (was_on) working_tick();
}
