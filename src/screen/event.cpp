/*
 * Merges given-back events, keys and mouse reports into one stream. read_event polls the sources
 * in that order and returns at the first hit; wait_event alternates it with wait_input until an
 * event comes or the time is up.
 */
#include "screen/event.h"

#include <deque>

#include "platform/clock.h"
#include "screen/video.h"

namespace {

std::deque<Event> kept;

} // namespace

bool unread_event(const Event& event) {
    if (kept.size() >= EVENTS_KEPT) return false;
    kept.push_back(event);
    return true;
}

int read_event(Event* event, bool report_release) {
    if (!event) return 0;
    if (!kept.empty()) {
        *event = kept.front();
        kept.pop_front();
        return 1;
    }
    // The latch outlives the reset, so a poll that finds nothing is what clears it at the end.
    const int16_t latch = event->alt_latch;
    *event = Event{};
    event->alt_latch = latch;
    screen_take_resize();
    screen_flush_if_due();
    const DisplayBackend* d = display();
    // A typed character that code page 437 lacks is refused with the tone.
    if (d->take_unmappable(d->context)) error_tone();
    KeyInput key;
    if (d->read_key(d->context, &key)) {
        event->kind = EVENT_KEY;
        event->modifier = key.modifier;
        if (key.modifier == MOD_ALT) {
            event->alt_latch = 1;
            return 1;
        }
        // The byte 0xE9 becomes -23 here; readers mask with 0xFF to get it back.
        event->character = int16_t(int8_t(key.character));
        event->scan = key.scan;
        event->alt_latch = 0;
        return 1;
    }
    int x = 0, y = 0;
    const int kind = mouse_poll(report_release, &x, &y);
    if (kind != MOUSE_NONE) {
        event->kind = int16_t(kind);
        // Eight pixels make a cell: x = 17 gives column 3.
        event->column = int16_t(x / 8 + 1);
        event->row = int16_t(y / 8 + 1);
        event->alt_latch = 0;
        return 1;
    }
    event->alt_latch = 0;
    return 0;
}

void wait_input(int timeout_ms) {
    if (!kept.empty()) return;
    screen_take_resize();
    screen_flush();
    display()->wait_input(display()->context, timeout_ms);
}

int wait_event(Event* event, bool report_release, int timeout_ms) {
    const uint64_t deadline = timeout_ms >= 0 ? monotonic_ms() + uint64_t(timeout_ms) : 0;
    for (;;) {
        if (read_event(event, report_release)) return 1;
        int left = -1;
        if (timeout_ms >= 0) {
            const uint64_t t = monotonic_ms();
            // Tested after a read, so a timeout of 0 still polls once.
            if (t >= deadline) return 0;
            left = int(deadline - t);
        }
        wait_input(left);
    }
}
