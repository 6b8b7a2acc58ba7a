// Row 1: the titles, and the bar that the menu interaction runs on it.
#include <cstring>

#include "platform/display.h"
#include "screen/event.h"
#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/pull_down.h"

namespace {

constexpr const char* BAR_LINE =
    "  File  Edit  Rules  Objects  Words  Goals  Inference                           ";
// Each title as the bar shows it, its blank after it included.
constexpr const char* BAR_TITLES[MENU_COUNT] = {"File ",  "Edit ",  "Rules ",   "Objects ",
                                                "Words ", "Goals ", "Inference"};

int title_length(int menu) {
    return int(std::strlen(BAR_TITLES[menu]));
}

void draw_title(int menu, bool current) {
    const int col = MENUS[menu].title_col;
    mouse_hide();
    if (current) {
        write_text(1, col, scheme.select_attr, BAR_TITLES[menu]);
    } else {
        write_text(1, col, scheme.menu_attr, BAR_TITLES[menu]);
        fill_attributes(1, col, 1, 1, scheme.hot_attr);
    }
    mouse_show();
}

// The title under the pointer: a press counts one column past its end, a
// release only up to its last column.
int title_at(int col, bool press) {
    for (int m = 0; m < MENU_COUNT; ++m) {
        const int first = MENUS[m].title_col;
        const int last = first + title_length(m) - 1 + (press ? 1 : 0);
        if (col >= first && col <= last) return m;
    }
    return -1;
}

int title_of_letter(int ch) {
    if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
    for (int m = 0; m < MENU_COUNT; ++m)
        if (hot_letter(BAR_TITLES[m]) == ch) return m;
    return -1;
}

enum BarOutcome { BAR_OPEN, BAR_CLOSE };

// Moves along the bar until a title is to be opened. *button_down follows
// the left button from a press on the bar.
BarOutcome run_bar(const Event* start, int* current, bool* button_down) {
    draw_title(*current, true);
    if (desk.auto_open) return BAR_OPEN;
    Event e = start ? *start : Event{};
    bool have = start != nullptr;
    for (;;) {
        if (!have) wait_event(&e, *button_down, -1);
        have = false;
        int next = -1;
        if (e.kind == EVENT_KEY) {
            if (e.modifier == MOD_ALT) continue;
            if (e.scan == SCAN_LEFT) {
                next = (*current + MENU_COUNT - 1) % MENU_COUNT;
            } else if (e.scan == SCAN_RIGHT) {
                next = (*current + 1) % MENU_COUNT;
            } else if (e.scan == SCAN_ENTER || e.scan == SCAN_DOWN) {
                return BAR_OPEN;
            } else if (e.scan == SCAN_ESC) {
                return BAR_CLOSE;
            } else if (e.scan == SCAN_F1) {
                continue;
            } else if (e.modifier != MOD_CTRL && (next = title_of_letter(e.character)) >= 0) {
                draw_title(*current, false);
                *current = next;
                draw_title(*current, true);
                return BAR_OPEN;
            } else {
                error_tone();
                continue;
            }
            draw_title(*current, false);
            *current = next;
            draw_title(*current, true);
            continue;
        }
        if (e.kind == EVENT_PRESS || e.kind == EVENT_RELEASE) {
            const bool press = e.kind == EVENT_PRESS;
            *button_down = press;
            const int m = e.row == 1 ? title_at(e.column, press) : -1;
            if (m >= 0) {
                draw_title(*current, false);
                *current = m;
                draw_title(*current, true);
                return BAR_OPEN;
            }
            if (press) return BAR_CLOSE;
        }
        // A button held still, or a release off the titles, changes nothing.
    }
}

} // namespace

void draw_menu_bar() {
    mouse_hide();
    write_text(1, 1, scheme.menu_attr, BAR_LINE);
    for (int m = 0; m < MENU_COUNT; ++m)
        fill_attributes(1, MENUS[m].title_col, 1, 1, scheme.hot_attr);
    mouse_show();
}

bool menu_select(const Event* start, int* menu, int* item) {
    // Opening the menus is the next step after a notice, as a key is.
    close_notice();
    desk.in_menu = true;
    desk.auto_open = false;
    int current = MENU_FILE;
    const int row = cursor_row(), col = cursor_column();
    const uint16_t shape = set_cursor_shape(scheme.hidden_cursor);
    bool button_down = false;
    bool chosen = false;
    for (;;) {
        if (run_bar(start, &current, &button_down) == BAR_CLOSE) break;
        start = nullptr;
        const PullDownOutcome outcome = run_pull_down(current, &button_down, item);
        draw_title(current, false);
        if (outcome == PULL_DOWN_LEFT || outcome == PULL_DOWN_RIGHT) {
            current = (current + (outcome == PULL_DOWN_LEFT ? MENU_COUNT - 1 : 1)) % MENU_COUNT;
            desk.auto_open = true;
            continue;
        }
        chosen = outcome == PULL_DOWN_CHOSEN;
        break;
    }
    desk.auto_open = false;
    draw_menu_bar();
    set_cursor(row, col);
    set_cursor_shape(shape);
    desk.in_menu = false;
    *menu = current;
    return chosen;
}
