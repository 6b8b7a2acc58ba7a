// One pull-down menu below its title.
#pragma once

enum PullDownOutcome {
    PULL_DOWN_CHOSEN,
    PULL_DOWN_NONE, // Esc, Enter on a disabled item, a click or release away
    PULL_DOWN_LEFT,
    PULL_DOWN_RIGHT,
};

// Opens menu `menu` with its first item current and runs it until it ends;
// *item is the chosen item. *button_down follows the left button (it may
// still be down from the press on the bar).
PullDownOutcome run_pull_down(int menu, bool* button_down, int* item);
