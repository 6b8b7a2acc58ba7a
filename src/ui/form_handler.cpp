// A form's window handler: requests of the Edit menu and Quit, keys,
// clicks, and the scrolling of the form.
#include <algorithm>

#include "core/resource.h"
#include "platform/display.h"
#include "screen/event.h"
#include "screen/field.h"
#include "screen/window.h"
#include "ui/dispatch.h"
#include "ui/form_engine.h"
#include "ui/form_geometry.h"

namespace {

// Scrolls to `scroll` (clamped: never above the first line, never past the
// last page: the one place that holds the limit); the field being edited
// moves with the form.
void scroll_to(Form* form, int scroll) {
    scroll = std::clamp(scroll, 0, last_scroll(form));
    // Returning here leaves full_redraw alone when a limit is already reached.
    if (scroll == form->scroll) return;
    form->scroll = scroll;
    // The editor keeps its own screen row, which must follow the scroll: a field at row 30 with
    // scroll 12 is edited at row 18. Otherwise its text would be drawn where the field used to be.
    if (form->editing && form->current >= 0)
        form->editor.area_row = int16_t(form->fields[size_t(form->current)].row - scroll);
    form->full_redraw = true;
}

// The scroll keys; true when the key is one of them. A page is 18 lines.
bool scroll_key(Form* form, int scan) {
    // A scroll key counts as handled even when the form cannot move further, so that it never goes
    // on to the focused field.
    switch (scan) {
    case SCAN_UP:
        scroll_to(form, form->scroll - 1);
        return true;
    case SCAN_PGUP:
        scroll_to(form, form->scroll - 18);
        return true;
    case SCAN_DOWN:
        scroll_to(form, form->scroll + 1);
        return true;
    case SCAN_PGDN:
        scroll_to(form, form->scroll + 18);
        return true;
    case SCAN_CTRL_END:
        scroll_to(form, last_scroll(form));
        return true;
    case SCAN_CTRL_HOME:
        scroll_to(form, 0);
        return true;
    default:
        return false;
    }
}

// The callback gets nothing but the form, so the field it should act on is left in chosen
// beforehand.
void choose(Form* form, int field) {
    form->chosen = field;
    if (form->on_choose) form->on_choose(form);
    form->full_redraw = true;
}

// The choose action of a value button: the text is stored first, and the
// field is loaded again from the values afterwards.
void choose_button(Form* form, int button) {
    store_current_field(form);
    const int keep = form->current;
    choose(form, button);
    // The callback may have rebuilt the fields, so the old index is checked before it is used.
    if (keep >= 0 && size_t(keep) < form->fields.size()) {
        // With editing off, focus_field neither stores the editor's old text over what the
        // callback put into the values nor runs the leaving check.
        form->editing = false;
        form->current = -1;
        focus_field(form, keep, false);
    }
}

void move_focus(Form* form, int step, bool skip_group) {
    const int next = next_field(form, step, skip_group);
    if (next >= 0) focus_field(form, next, true);
}

bool space_picks(const Form* form, const FormField& f) {
    const EditField& ed = form->editor;
    // A field loaded with a value in an editable form starts wholly selected, so it counts as
    // untyped until a key changes the text or the selection.
    const bool untyped =
        ed.length == 0 || (ed.selection_start == 0 && ed.selection_length == ed.length);
    return untyped && std::find(form->space_picks.begin(), form->space_picks.end(), f.number) !=
                          form->space_picks.end();
}

// Finds the shown button whose group holds this field's number; for a button, group names the
// field it serves.
int value_button_of(const Form* form, int field) {
    if (field < 0) return -1;
    const uint16_t number = form->fields[size_t(field)].number;
    for (size_t i = 0; i < form->fields.size(); ++i)
        if (form->fields[i].type == FIELD_BUTTON && form->fields[i].group == number &&
            form->fields[i].shown)
            return int(i);
    return -1;
}

void request(Form* form, int code) {
    const int cur = form->current;
    switch (code) {
    case REQUEST_QUIT:
        set_outcome(form, OUTCOME_CANCEL);
        break;
    case REQUEST_UNDO:
    case REQUEST_CUT:
    case REQUEST_PASTE:
    case REQUEST_COPY:
    case REQUEST_CLEAR:
        // These five act on the editor's text and mean nothing unless a text field is being
        // edited.
        if (!form->editing) break;
        if (code == REQUEST_UNDO) edit_undo(&form->editor);
        if (code == REQUEST_CUT) edit_cut(&form->editor);
        if (code == REQUEST_PASTE) edit_paste(&form->editor);
        if (code == REQUEST_COPY) edit_copy(&form->editor);
        if (code == REQUEST_CLEAR) edit_clear(&form->editor);
        break;
    case REQUEST_ADD:
        add_row(form, cur);
        break;
    case REQUEST_REMOVE:
        remove_row(form, cur);
        break;
    // A value button that serves the field takes precedence; without one, Value does the same as
    // Edit.
    case REQUEST_VALUE: {
        const int button = value_button_of(form, cur);
        if (button >= 0) {
            choose_button(form, button);
            break;
        }
        [[fallthrough]];
    }
    case REQUEST_EDIT:
        if (cur < 0) break;
        // Stored first so that the callback finds the typed text in the values.
        store_current_field(form);
        choose(form, cur);
        // The editor is loaded again only if the callback left the focus here; if it moved the
        // focus, that choice stands.
        if (form->current == cur && form->fields[size_t(cur)].type == FIELD_TEXT) {
            form->editing = false;
            form->current = -1;
            focus_field(form, cur, false);
        }
        break;
    default:
        break;
    }
    form->full_redraw = true;
}

// A function key of the bar, by its scan code.
bool bar_key(Form* form, int scan) {
    for (const FormKey& k : form->keys)
        if (k.scan == scan && k.enabled) {
            set_outcome(form, k.outcome);
            return true;
        }
    return false;
}

// The order of the tests sets what works where: Esc, the function keys and scrolling come before
// the editable test, so they also serve a form that is only browsed.
void key(Form* form, const Event* e) {
    const bool shift = e->modifier == MOD_SHIFT;
    if (e->scan == SCAN_ESC) {
        set_outcome(form, OUTCOME_LEAVE);
        return;
    }
    // F1 to F6 stop here even when the bar has no such key, so they never reach the editor.
    if (e->scan >= SCAN_F1 && e->scan <= SCAN_F6 && e->character == 0) {
        bar_key(form, e->scan);
        return;
    }
    // Shift is left out so that Shift with Up or Down can move the focus further below.
    if (!shift && e->character == 0 && scroll_key(form, e->scan)) return;
    if (!form->editable) return;
    if (e->scan == SCAN_TAB || e->scan == SCAN_ENTER) {
        move_focus(form, shift ? -1 : 1, false);
        return;
    }
    // Moves to a field of another group: out of a table in one step, or from a single field, whose
    // group is 0, to a field with a nonzero group.
    if (shift && (e->scan == SCAN_DOWN || e->scan == SCAN_UP)) {
        move_focus(form, e->scan == SCAN_DOWN ? 1 : -1, true);
        return;
    }
    const int cur = form->current;
    if (cur < 0) return;
    const FormField& f = form->fields[size_t(cur)];
    if (f.type == FIELD_TEXT && form->editing) {
        if (e->modifier == MOD_CTRL) return;
        if (e->scan == SCAN_SPACE && space_picks(form, f)) {
            store_current_field(form);
            choose(form, cur);
            return;
        }
        // The form may have been scrolled away from the focused field, so it is brought back
        // before the key changes it. A field at row 30 asks for scroll 10, which puts it on the
        // last row, 20.
        const int row = f.row - form->scroll;
        if (row < FORM_FIRST_ROW || row > FORM_LAST_ROW) {
            scroll_to(form, std::max(0, f.row - FORM_LAST_ROW));
            if (f.row - form->scroll < FORM_FIRST_ROW) scroll_to(form, f.row - FORM_FIRST_ROW);
        }
        edit_key(e, &form->editor);
        return;
    }
    if ((f.type == FIELD_CHOICE || f.type == FIELD_BUTTON) && e->scan == SCAN_SPACE) {
        // A button acts on another field, whose editor text must be stored and reloaded around the
        // call.
        if (f.type == FIELD_BUTTON)
            choose_button(form, cur);
        else
            choose(form, cur);
    }
}

int field_under(const Form* form, int row, int col) {
    for (size_t i = 0; i < form->fields.size(); ++i) {
        const FormField& f = form->fields[i];
        // A value button is clicked even when Tab passes it by.
        if (!f.shown || f.type == FIELD_LABEL || (!f.number && f.type != FIELD_BUTTON)) continue;
        const int top = f.row - form->scroll;
        if (row >= top && row < top + f.height && col >= f.column && col < f.column + f.width &&
            top >= FORM_FIRST_ROW && top <= FORM_LAST_ROW)
            return int(i);
    }
    return -1;
}

// A press (or a right press) on a field of an editable form.
bool press_field(Form* form, const Event* e) {
    if (!form->editable || e->row < FORM_TOP || e->row > FORM_LAST_ROW || e->column < 3 ||
        e->column > 75)
        return false;
    const int i = field_under(form, e->row, e->column);
    if (i < 0) return false;
    const FormField& f = form->fields[size_t(i)];
    // The first click on a text field only gives it the focus; a click on the focused one goes to
    // the editor. Choices and buttons act at once.
    if (i != form->current) {
        if (f.type == FIELD_TEXT && can_focus(form, i)) {
            focus_field(form, i, true);
        } else if (f.type == FIELD_CHOICE) {
            store_current_field(form);
            choose(form, i);
        } else if (f.type == FIELD_BUTTON) {
            choose_button(form, i);
        }
    } else if (f.type == FIELD_TEXT && form->editing) {
        const Event last = edit_mouse(e, &form->editor);
        // What ended the selection is handled as any other event.
        if (last.kind == EVENT_KEY) unread_event(last);
    } else if (f.type == FIELD_CHOICE) {
        choose(form, i);
    }
    // True even when the field did nothing, as with a locked text field: the click is used up.
    return true;
}

void press(Form* form, const Event* e) {
    // The top left corner is the close box.
    if (e->row == FORM_TOP && e->column == FORM_LEFT) {
        set_outcome(form, OUTCOME_LEAVE);
        return;
    }
    if (e->row == FORM_KEY_ROW) {
        // A key's click area is exactly its label: at column 10 with 8 characters it covers
        // columns 10 to 17.
        for (const FormKey& k : form->keys)
            if (k.enabled && e->column >= k.column && e->column < k.column + int(k.label.size())) {
                set_outcome(form, k.outcome);
                return;
            }
        return;
    }
    if (e->column == FORM_SCROLL_COL && e->row >= FORM_FIRST_ROW && e->row <= FORM_LAST_ROW) {
        // The row of the thumb. With an offset of 4 it is row 9: a click above it pages up, one
        // below it pages down, and one on it does nothing.
        const int thumb = FORM_TRACK_FIRST + form->thumb;
        if (e->row == FORM_FIRST_ROW)
            scroll_key(form, SCAN_UP);
        else if (e->row == FORM_LAST_ROW)
            scroll_key(form, SCAN_DOWN);
        else if (e->row < thumb)
            scroll_key(form, SCAN_PGUP);
        else if (e->row > thumb)
            scroll_key(form, SCAN_PGDN);
        return;
    }
    if (press_field(form, e)) return;
    // While browsing, a click in the area that no field took accepts the form shown.
    if (form->bar == BAR_BROWSE && e->row >= FORM_FIRST_ROW && e->row <= FORM_LAST_ROW)
        set_outcome(form, OUTCOME_ACCEPT);
}

} // namespace

void form_handler(Event* e, void* context) {
    Form* form = static_cast<Form*>(context);
    if (!form || !form->window_open) return;
    // Whether this event set an outcome: after Why? and Info the Edit menu
    // is left as the viewer that opened needs it.
    const int outcome_before = form->outcome;
    // Cleared so that the code below can tell what this event itself asked for.
    form->outcome = OUTCOME_NONE;
    switch (e->kind) {
    case EVENT_REQUEST:
        request(form, e->modifier);
        break;
    case EVENT_KEY:
        key(form, e);
        break;
    case EVENT_PRESS:
        press(form, e);
        break;
    case EVENT_HELD:
        // Holding the button on an arrow keeps scrolling; other held events are ignored.
        if (e->column == FORM_SCROLL_COL && e->row == FORM_FIRST_ROW) scroll_key(form, SCAN_UP);
        if (e->column == FORM_SCROLL_COL && e->row == FORM_LAST_ROW) scroll_key(form, SCAN_DOWN);
        break;
    case EVENT_RIGHT:
        if (press_field(form, e)) {
            // Looked up again because press_field can move the focus and scroll the form. If the
            // field being left refused, the focus is still there and nothing is chosen.
            const int i = field_under(form, e->row, e->column);
            if (i >= 0 && i == form->current) choose(form, i);
        }
        break;
    default:
        break;
    }
    // A callback may have closed the window while the event was handled.
    if (!form->window_open) return;
    // Acted on only now, after any reload of the field, which would otherwise take the focus back.
    if (form->advance) {
        form->advance = false;
        move_focus(form, 1, false);
    }
    if (form->outcome != OUTCOME_WHY && form->outcome != OUTCOME_INFO) update_edit_menu(form);
    // An event that asks for nothing must not wipe out an outcome set earlier, which the dialog
    // reads after its loop ends.
    if (form->outcome == OUTCOME_NONE) form->outcome = outcome_before;
    redraw_form(form);
}
