/*
 * Turns mouse reports, fed as they arrive, into events that a caller fetches by polling. Feeding
 * only updates the tracker; a poll hands out at most one event, looking first at a pending press,
 * then at a pending drag, then at the buttons as they are now. The tracker must be initialised
 * first, and poll and wait must be given times from one clock.
 */
#include "platform/mouse.h"

namespace {

uint64_t held_wait(const MouseTracker* m) {
    return m->repeating ? HELD_REPEAT_MS : HELD_DELAY_MS;
}

} // namespace

void mouse_tracker_init(MouseTracker* m) {
    *m = MouseTracker{};
    // Cell positions are multiples of 8, so (1, 1) matches none of them and a button seen down
    // next counts as being at a new place.
    m->last_x = m->last_y = 1;
}

void mouse_tracker_feed(MouseTracker* m, const MouseReport& r) {
    if (r.button == 1) return;
    m->x = 8 * (r.col - 1);
    m->y = 8 * (r.row - 1);
    if (r.release) {
        // Released before the last move was polled: that place is reported
        // first, so a quick drag ends where the button was let go.
        if (m->left || m->right) {
            m->drag_pending = true;
            // Taken before the flags are cleared below, which would lose the button.
            m->drag_kind = m->left ? MOUSE_PRESS : MOUSE_RIGHT;
            m->drag_x = m->x;
            m->drag_y = m->y;
        }
        if (r.button == 0 || r.button == 3) m->left = false;
        if (r.button == 2 || r.button == 3) m->right = false;
        return;
    }
    if (r.button == 0) m->left = true;
    if (r.button == 2) m->right = true;
    // A second press before the next poll does not overwrite the first.
    if (!r.motion && !m->press_pending) {
        m->press_pending = true;
        m->press_kind = m->left ? MOUSE_PRESS : MOUSE_RIGHT;
        m->press_x = m->x;
        m->press_y = m->y;
    }
}

int mouse_tracker_poll(MouseTracker* m, bool report_release, uint64_t now_ms, int* x, int* y) {
    if (m->press_pending) {
        m->press_pending = false;
        m->last_x = *x = m->press_x;
        m->last_y = *y = m->press_y;
        m->last_report_ms = now_ms;
        m->repeating = false;
        return m->press_kind;
    }
    if (m->drag_pending) {
        m->drag_pending = false;
        // After a click without movement this place was already reported with the press, so the
        // drag is dropped.
        if (m->drag_x != m->last_x || m->drag_y != m->last_y) {
            m->last_x = *x = m->drag_x;
            m->last_y = *y = m->drag_y;
            m->last_report_ms = now_ms;
            m->repeating = false;
            return m->drag_kind;
        }
    }
    if (m->left || m->right) {
        *x = m->x;
        *y = m->y;
        if (m->x != m->last_x || m->y != m->last_y) {
            m->last_x = m->x;
            m->last_y = m->y;
            m->last_report_ms = now_ms;
            m->repeating = false;
            return m->left ? MOUSE_PRESS : MOUSE_RIGHT;
        }
        if (now_ms - m->last_report_ms >= held_wait(m)) {
            m->last_report_ms = now_ms;
            m->repeating = true;
            return MOUSE_HELD;
        }
        return MOUSE_NONE;
    }
    m->last_x = m->last_y = 1;
    if (!report_release) return MOUSE_NONE;
    *x = m->x;
    *y = m->y;
    return MOUSE_RELEASE;
}

int mouse_tracker_wait_ms(const MouseTracker* m, uint64_t now_ms) {
    if (m->press_pending || m->drag_pending) return 0;
    if (!m->left && !m->right) return -1;
    if (m->x != m->last_x || m->y != m->last_y) return 0;
    // With the last report at 1000 and no repeat yet, due is 1300, so at 1100 the wait is 200.
    const uint64_t due = m->last_report_ms + held_wait(m);
    return due > now_ms ? int(due - now_ms) : 0;
}
