#include <vector>

#include "platform/clock.h"
#include "platform/pace.h"
#include "screen/event.h"
#include "screen/scheme.h"
#include "screen/text.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/event_loop.h"
#include "ui/modal.h"

namespace {

constexpr WindowGeometry CONFIRM_GEOMETRY = {15, 5, 50, 8, 3, 0, 0};
constexpr int KEY_ROW = 11;

struct Label {
    const char* text;
    int col;
};
constexpr Label YES = {"F3-Yes", 53}, NO = {"F1-No", 21};
constexpr Label SAVE = {"F3-Save", 53}, CANCEL = {"F2-Cancel", 35}, DISCARD = {"F1-Discard", 17};

struct ConfirmState {
    bool three_way;
    bool answer;    // Yes or Save
    bool cancelled; // three-way only: until Save or Discard is chosen
    bool done;
    Label yes, no;
};

bool on_label(const Event* e, int col, int width) {
    return e->kind == EVENT_PRESS && e->row == KEY_ROW && e->column >= col &&
           e->column < col + width;
}

int width(const Label& l) {
    return int(std::char_traits<char>::length(l.text));
}

void finish(ConfirmState* s, bool answer, bool cancelled) {
    s->answer = answer;
    s->cancelled = cancelled;
    s->done = true;
    end_event_loop();
}

// Enter and Esc do not answer: only the keys and labels do.
void confirm_handler(Event* e, void* context) {
    auto* s = static_cast<ConfirmState*>(context);
    if ((e->kind == EVENT_KEY && e->scan == SCAN_F3) || on_label(e, s->yes.col, width(s->yes)))
        finish(s, true, false);
    else if ((e->kind == EVENT_KEY && e->scan == SCAN_F1) || on_label(e, s->no.col, width(s->no)))
        finish(s, false, false);
    else if (s->three_way && ((e->kind == EVENT_KEY && e->scan == SCAN_F2) ||
                              on_label(e, CANCEL.col, width(CANCEL))))
        finish(s, false, true);
    else if (e->kind == EVENT_REQUEST && e->modifier == REQUEST_QUIT)
        finish(s, false, false);
}

// While these are up the work that asked is half done: no command may
// start inside it.
bool locks_menus(int number) {
    return number == Msg::confirm_stop_saving || number == Msg::confirm_go_on_after_esc;
}

} // namespace

bool confirm_text(int number, const std::string& text, bool* cancelled) {
    ConfirmState s{cancelled != nullptr,   false,
                   cancelled != nullptr,   false,
                   cancelled ? SAVE : YES, cancelled ? DISCARD : NO};
    WindowGeometry g = CONFIRM_GEOMETRY;
    g.inside_attr = scheme.confirm_attr;
    g.frame_attr = scheme.confirm_frame_attr;
    // A dialog that cannot be shown answers No, and the three-way one
    // Cancel: nothing is thrown away unasked.
    if (!create_window(confirm_handler, &g, &s, "Please Confirm", WINDOW_CONFIRM)) {
        if (cancelled) *cancelled = true;
        return false;
    }
    ModalScope modal;
    modal.own_window(&s);
    wrap_text(scheme.confirm_attr, text.c_str(), 50, true);
    write_text(KEY_ROW, s.yes.col, scheme.confirm_key_attr, s.yes.text);
    if (s.three_way) write_text(KEY_ROW, CANCEL.col, scheme.confirm_key_attr, CANCEL.text);
    write_text(KEY_ROW, s.no.col, scheme.confirm_key_attr, s.no.text);
    if (locks_menus(number)) modal.count(&desk.confirm_lock);
    if (cancelled) modal.count(&desk.save_offer_up);
    modal.run(&s.done);
    if (cancelled) *cancelled = s.cancelled;
    return s.answer;
}

// Only Esc is taken: whatever else was typed while the work ran is kept,
// in order, for when it is done.
bool keep_going() {
    std::vector<Event> typed;
    bool escape = false;
    Event e{};
    while (typed.size() < EVENTS_KEPT && read_event(&e, false)) {
        if (e.kind == EVENT_KEY && e.scan == SCAN_ESC) {
            escape = true;
            break;
        }
        // A button held still says nothing that needs to wait for later.
        if (e.kind != EVENT_HELD) typed.push_back(e);
    }
    // Given back after the question, so that none of it answers the question.
    const bool go_on = !escape || confirm(Msg::confirm_go_on_after_esc);
    for (const Event& t : typed)
        unread_event(t);
    working_tick();
    return go_on;
}

bool keep_going_paced() {
    return !pace_due(&desk.keep_going_pace, monotonic_us) || keep_going();
}

void keep_going_restart() {
    desk.keep_going_pace = Pace{KEEP_GOING_LOOK_US};
}
