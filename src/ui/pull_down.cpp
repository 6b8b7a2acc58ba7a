/*
 * Draws one menu's box below the bar and runs its own event loop until the user chooses an item,
 * moves to a neighbouring menu or leaves. Keys and the pointer both move a single current item,
 * and each move redraws just the two rows involved. The chosen item is only reported, not run, and
 * *item is written only with PULL_DOWN_CHOSEN. The state of the mouse button comes in and goes out
 * through *button_down, so that a drag can carry on from one menu to the next.
 */
#include "ui/pull_down.h"

#include <cstring>
#include <string>

#include "platform/display.h"
#include "screen/event.h"
#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "ui/menus.h"

namespace {

constexpr int BOX_TOP = 2;
constexpr int FIRST_ITEM_ROW = 3;
constexpr uint8_t SEPARATOR_LEFT = 0xC3, SEPARATOR_LINE = 0xC4, SEPARATOR_RIGHT = 0xB4;
constexpr uint8_t TOP_LEFT = 0xD5, TOP_LINE = 0xCD, TOP_RIGHT = 0xB8, TITLE_MARK = 0xCF;

// The index must be the menu's own place in MENUS, because the enabled state is looked up by index
// while the texts come through the pointer.
struct PullDown {
    const Menu* menu;
    int index;
    int current;
};

int item_row(int item) {
    return FIRST_ITEM_ROW + item;
}

bool is_separator(const PullDown& p, int item) {
    return p.menu->items[item].action == ITEM_SEPARATOR;
}

// The box's top line: the two title marks stand under the first and the
// last letter of the title.
std::string top_line(const Menu& m) {
    std::string line(size_t(m.box_width), char(TOP_LINE));
    line.front() = char(TOP_LEFT);
    line.back() = char(TOP_RIGHT);
    const size_t letters = std::strlen(m.title);
    line[1] = char(TITLE_MARK);
    // For File, four letters put the marks at positions 1 and 4 of the line; with the box at
    // column 2 they land in columns 3 and 6, under the F and the e.
    line[1 + letters - 1] = char(TITLE_MARK);
    return line;
}

std::string separator_line(const Menu& m) {
    std::string line(size_t(m.box_width), char(SEPARATOR_LINE));
    line.front() = char(SEPARATOR_LEFT);
    line.back() = char(SEPARATOR_RIGHT);
    return line;
}

void draw_item(const PullDown& p, int item) {
    const MenuItem& it = p.menu->items[item];
    const int row = item_row(item);
    mouse_hide();
    if (it.action == ITEM_SEPARATOR) {
        write_text(row, p.menu->box_left, scheme.menu_frame_attr, separator_line(*p.menu).c_str());
    } else {
        const bool enabled = menu_item_enabled(p.index, item);
        const int col = p.menu->box_left + 2;
        // The current row is drawn in one attribute throughout; the hot letter is picked out only
        // on enabled rows that are not current.
        if (item == p.current) {
            write_text(row, col, enabled ? scheme.select_attr : scheme.select_disabled_attr,
                       it.text);
        } else if (enabled) {
            write_text(row, col, scheme.menu_attr, it.text);
            const char hot = hot_letter(it.text);
            if (hot)
                fill_attributes(row, col + int(std::strchr(it.text, hot) - it.text), 1, 1,
                                scheme.hot_attr);
        } else {
            write_text(row, col, scheme.disabled_attr, it.text);
        }
    }
    mouse_show();
}

void make_current(PullDown* p, int item) {
    if (item == p->current) return;
    const int old = p->current;
    // The current item changes before either row is drawn, since draw_item compares against it to
    // choose the attribute.
    p->current = item;
    draw_item(*p, old);
    draw_item(*p, item);
}

// The item a pointer on this row and column stands on, or -1.
int item_at(const PullDown& p, int row, int col) {
    const int item = row - FIRST_ITEM_ROW;
    if (item < 0 || item >= p.menu->item_count) return -1;
    if (col < p.menu->box_left + 1 || col > p.menu->box_left + p.menu->box_width - 1) return -1;
    return is_separator(p, item) ? -1 : item;
}

bool inside_box(const PullDown& p, int row, int col) {
    // The last row counted is the bottom border: with File's 21 items the box covers rows 2 to 24.
    return row >= BOX_TOP && row < FIRST_ITEM_ROW + p.menu->item_count + 1 &&
           col >= p.menu->box_left && col < p.menu->box_left + p.menu->box_width;
}

bool on_top_border_or_title(const PullDown& p, int row, int col) {
    if (row == BOX_TOP)
        return col >= p.menu->box_left && col < p.menu->box_left + p.menu->box_width;
    return row == 1 && col >= p.menu->title_col &&
           col < p.menu->title_col + int(std::strlen(p.menu->title));
}

// Letters match in either case, and disabled items are found too; the caller decides what to do
// with them.
int item_of_letter(const PullDown& p, int ch) {
    if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
    if (ch < 'A' || ch > 'Z') return -1;
    for (int i = 0; i < p.menu->item_count; ++i)
        if (!is_separator(p, i) && hot_letter(p.menu->items[i].text) == ch) return i;
    return -1;
}

// Enter on an item: chosen when enabled, the end of the menu otherwise.
PullDownOutcome enter(const PullDown& p, int* item) {
    if (!menu_item_enabled(p.index, p.current)) return PULL_DOWN_NONE;
    *item = p.current;
    return PULL_DOWN_CHOSEN;
}

} // namespace

PullDownOutcome run_pull_down(int menu, bool* button_down, int* item) {
    // Item 0 starts as the current one, so a menu must not begin with a separator.
    PullDown p{&MENUS[menu], menu, 0};
    const Menu& m = *p.menu;
    // Nothing may reach the frame stack's limit through the menus.
    if (frame_stack.count >= MAX_FRAMES) {
        error_tone();
        return PULL_DOWN_NONE;
    }
    const int row = cursor_row(), col = cursor_column();
    frame_stack.shadow_mode = SHADOW_RIGHT_BELOW;
    open_frame(BOX_TOP, m.box_left, m.item_count + 2, m.box_width, scheme.menu_attr,
               scheme.menu_frame_attr, 4);
    frame_stack.shadow_mode = SHADOW_NONE;
    // Drawn after open_frame, because it replaces the top border that call has just made.
    write_text(BOX_TOP, m.box_left, -1, top_line(m).c_str());
    for (int i = 0; i < m.item_count; ++i)
        draw_item(p, i);
    // A press on the bar opened it: it is tracked as a press on the title.
    bool tracking = *button_down, anchored = *button_down, over_items = false;
    PullDownOutcome outcome = PULL_DOWN_NONE;
    Event e{};
    for (bool running = true; running;) {
        wait_event(&e, tracking, -1);
        if (e.kind == EVENT_KEY) {
            // Keys with Alt are dropped without a tone, and the menu stays open.
            if (e.modifier == MOD_ALT) continue;
            switch (e.scan) {
            case SCAN_UP:
            case SCAN_DOWN: {
                const int step = e.scan == SCAN_UP ? -1 : 1;
                int next = p.current + step;
                // Only one separator is stepped over, so two must not stand together. In Rules,
                // Down from Create at 0 passes 1 and lands on 2. There is no wrapping: Up from 0
                // gives -1, which sounds the tone.
                if (next >= 0 && next < m.item_count && is_separator(p, next)) next += step;
                if (next < 0 || next >= m.item_count) {
                    error_tone();
                    break;
                }
                make_current(&p, next);
                break;
            }
            case SCAN_LEFT:
                outcome = PULL_DOWN_LEFT;
                running = false;
                break;
            case SCAN_RIGHT:
                outcome = PULL_DOWN_RIGHT;
                running = false;
                break;
            case SCAN_ENTER:
                outcome = enter(p, item);
                running = false;
                break;
            case SCAN_ESC:
                running = false;
                break;
            default: {
                // Ctrl keys never count as hot letters here, so they end in the error tone and do
                // not run their accelerators.
                const int hot = e.modifier == MOD_CTRL ? -1 : item_of_letter(p, e.character);
                if (hot < 0) {
                    error_tone();
                    break;
                }
                make_current(&p, hot);
                // The highlight has already moved to the disabled item, and the menu stays open;
                // Enter on such an item closes it instead.
                if (!menu_item_enabled(menu, hot)) {
                    error_tone();
                    break;
                }
                *item = hot;
                outcome = PULL_DOWN_CHOSEN;
                running = false;
            }
            }
            continue;
        }
        const int at = item_at(p, e.row, e.column);
        if (e.kind == EVENT_PRESS) {
            if (at >= 0) {
                make_current(&p, at);
                over_items = true;
            } else if (!tracking) {
                // Only the first press of a drag is judged by where it lands. One on the title or
                // top border anchors the menu, one inside the box is harmless, and one elsewhere
                // closes the menu unless it is anchored and the press lies below row 1.
                if (on_top_border_or_title(p, e.row, e.column))
                    anchored = true;
                else if (!inside_box(p, e.row, e.column) && !(anchored && e.row > 1))
                    running = false;
            }
            tracking = true;
        } else if (e.kind == EVENT_RELEASE) {
            tracking = false;
            // Letting go on an item acts like Enter. Letting go before any item was reached falls
            // through both tests, so a click on the title leaves the menu open.
            if (at >= 0) {
                outcome = enter(p, item);
                running = false;
            } else if (over_items) {
                // Let go away from the items after reaching them: no choice.
                running = false;
            }
        }
    }
    *button_down = tracking;
    close_frame();
    // The cursor goes back to where it stood before the frame was opened.
    set_cursor(row, col);
    return outcome;
}
