#include "ui/first_hint.h"

#include <string>

#include "core/msg.h"
#include "screen/event.h"
#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/desk.h"

namespace {

constexpr int HINT_ROW = SCREEN_ROWS;

// Onto the desk itself, under whatever frames lie over the row.
void put_row(const std::string& text) {
    const int start = text.size() < size_t(SCREEN_COLS) ? int(SCREEN_COLS - text.size()) / 2 : 0;
    uint16_t cells[SCREEN_COLS];
    for (int c = 0; c < SCREEN_COLS; ++c) {
        const size_t at = size_t(c - start);
        const uint8_t ch = c >= start && at < text.size() ? uint8_t(text[at]) : uint8_t(' ');
        cells[c] = uint16_t(ch | scheme.desktop_attr << 8);
    }
    frame_put_cells(0, HINT_ROW, 1, cells, SCREEN_COLS);
}

} // namespace

void first_hint_show() {
    // The notice that a knowledge base was opened goes at the first key too.
    if (window_count() != (desk.notice_up ? 1 : 0)) return;
    put_row(msg(Msg::first_hint));
    desk.hint_shown = true;
}

void first_hint_event(const Event* event) {
    if (!desk.hint_shown ||
        (event->kind != EVENT_KEY && event->kind != EVENT_PRESS && event->kind != EVENT_RIGHT))
        return;
    desk.hint_shown = false;
    put_row("");
}

bool first_hint_shown() {
    return desk.hint_shown;
}
