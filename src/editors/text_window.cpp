/*
 * Edits one string in a modal window and writes it back if the user accepts a changed text.
 * text_window loads the string into an edit field held in a state on its stack; the handler passes
 * keys, clicks and menu requests to that field, then redraws it and refreshes the menu. Esc and
 * Quit end as cancelled, while Tab, Enter and the close box accept. The caller's string is not
 * touched until the loop is over.
 */
#include "editors/text_window.h"

#include "platform/display.h"
#include "screen/event.h"
#include "screen/field.h"
#include "screen/scheme.h"
#include "screen/window.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/event_loop.h"
#include "ui/menus.h"
#include "ui/modal.h"

namespace {

constexpr WindowGeometry TEXT_GEOMETRY = {5, 13, 70, 10, 4, 0, 0};
// The text area covers rows 14 to 21 and columns 6 to 73, one cell inside the frame that starts at
// row 13, column 5. These numbers must move together with TEXT_GEOMETRY.
constexpr int TOP = 13, LEFT = 5, AREA_ROW = 14, AREA_COL = 6, AREA_ROWS = 8, AREA_COLS = 68;
constexpr uint8_t CLOSE_BOX = 15;

struct TextState {
    EditField editor;
    bool done = false;
    bool accepted = false;
};

void update_menu(const TextState& s) {
    // Repeated after each handled event, because typing, selecting or copying can change what
    // undo, cut and paste have to work on.
    undo_filled() ? enable_undo() : disable_undo();
    s.editor.selection_length > 0 ? enable_cut_copy_clear() : disable_cut_copy_clear();
    clipboard_filled() ? enable_paste() : disable_paste();
    disable_add_remove();
    disable_value();
    disable_edit();
}

void finish(TextState* s, bool accepted) {
    s->accepted = accepted;
    s->done = true;
    end_event_loop();
}

void request(TextState* s, int code) {
    switch (code) {
    case REQUEST_QUIT:
        finish(s, false);
        break;
    case REQUEST_UNDO:
        edit_undo(&s->editor);
        break;
    case REQUEST_CUT:
        edit_cut(&s->editor);
        break;
    case REQUEST_COPY:
        edit_copy(&s->editor);
        break;
    case REQUEST_PASTE:
        edit_paste(&s->editor);
        break;
    case REQUEST_CLEAR:
        edit_clear(&s->editor);
        break;
    default:
        break;
    }
}

void key(TextState* s, const Event* e) {
    // Esc, Tab and Enter are tested before the modifier, so they end the editing even with Ctrl;
    // other Ctrl keys are dropped rather than typed.
    if (e->scan == SCAN_ESC) {
        finish(s, false);
    } else if (e->scan == SCAN_TAB || e->scan == SCAN_ENTER) {
        finish(s, true);
    } else if (e->modifier != MOD_CTRL) {
        edit_key(e, &s->editor);
    }
}

void press(TextState* s, const Event* e) {
    // The corner accepts here, whereas in the pick list it cancels.
    if (e->row == TOP && e->column == LEFT) {
        finish(s, true);
        return;
    }
    if (e->row < AREA_ROW || e->row >= AREA_ROW + AREA_ROWS || e->column < AREA_COL ||
        e->column >= AREA_COL + AREA_COLS)
        return;
    const Event last = edit_mouse(e, &s->editor);
    // Mouse handling can end on a key event it took from the input; putting it back lets the loop
    // deliver that key instead of losing it.
    if (last.kind == EVENT_KEY) unread_event(last);
}

void text_handler(Event* e, void* context) {
    auto* s = static_cast<TextState*>(context);
    switch (e->kind) {
    case EVENT_KEY:
        key(s, e);
        break;
    case EVENT_PRESS:
        press(s, e);
        break;
    case EVENT_REQUEST:
        // For a request event the modifier carries the request code.
        request(s, e->modifier);
        break;
    default:
        break;
    }
    if (s->done) return;
    draw_field(&s->editor);
    update_menu(*s);
}

} // namespace

bool text_window(std::string* text, const std::string& title) {
    if (!text) return false;
    TextState s;
    WindowGeometry g = TEXT_GEOMETRY;
    g.inside_attr = scheme.form_attr;
    g.frame_attr = scheme.form_frame_attr;
    if (!create_window(text_handler, &g, &s, title.c_str(), WINDOW_EDITING)) return false;
    ModalScope modal;
    modal.own_window(&s);
    const char close_box[2] = {char(CLOSE_BOX), 0};
    window_write(find_window(&s), TOP, LEFT, scheme.form_frame_attr, close_box, 1);
    field_init(&s.editor, AREA_ROW, AREA_COL, AREA_ROWS, AREA_COLS, text->c_str());
    // Read back from the field rather than from *text, since the field may hold less than the full
    // string. Comparing with *text would then report a change nobody made and store the shortened
    // text.
    const std::string loaded = s.editor.text;
    remember_undo(s.editor.text);
    draw_field(&s.editor);
    update_menu(s);
    modal.run(&s.done);
    // A text longer than the editor holds stays whole unless it was changed.
    if (s.accepted && s.editor.text != loaded) *text = s.editor.text;
    // True also when the user accepted without changing anything.
    return s.accepted;
}
