/*
 * Runs a modal window in which the user types the name of a file to write. ask_file_name fills a
 * Prompt on its stack, hands it to the window as context and blocks in the modal loop, while the
 * handler edits the field or ends the loop through finish. Accepting turns the text into a full
 * path, checks that it can be written, asks before replacing a file, and only then stores the
 * path.
 */
#include "external/file_prompt.h"

#include "core/search_path.h"
#include "external/file_kinds.h"
#include "external/path_text.h"
#include "platform/paths.h"
#include "platform/safe_save.h"
#include "screen/event.h"
#include "screen/field.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/event_loop.h"
#include "ui/modal.h"

namespace {

constexpr WindowGeometry PROMPT_GEOMETRY = {20, 10, 40, 7, 3, 0, 0};
constexpr int NAME_ROW = 12, NAME_COL = 23, NAME_WIDTH = 34;
constexpr int KEY_ROW = 14;
// The press ranges are wider than the labels: F1-OK fills columns 25 to 29, and a press counts
// from 24 to 31.
constexpr int OK_COL = 25, OK_FIRST = 24, OK_LAST = 31;
constexpr int CANCEL_COL = 43, CANCEL_FIRST = 42, CANCEL_LAST = 53;

struct Prompt {
    int kind;
    EditField field;
    std::string path;
    // ok is the answer and counts once done is set; both start false, so only an accepted name
    // gives true.
    bool ok, done;
};

void finish(Prompt* p, bool ok) {
    p->ok = ok;
    p->done = true;
    end_event_loop();
}

// Before anything is written: a name the file system refuses is reported,
// and the prompt goes on so that another can be typed.
bool writable(const std::string& path) {
    switch (safe_save_check(path)) {
    case SAVE_NOT_REFUSED:
        return true;
    case SAVE_READ_ONLY:
        show_warning(Msg::file_read_only, file_name_part(path));
        return false;
    case SAVE_NOT_A_FILE:
    case SAVE_LINK_LOOP:
        show_warning(Msg::file_not_writable, file_name_part(path));
        return false;
    case SAVE_CANNOT_CREATE:
        show_warning(Msg::directory_not_writable, directory_part(path));
        return false;
    case SAVE_NAME_TOO_LONG:
        show_warning(Msg::file_name_too_long);
        return false;
    }
    // A status the switch does not list counts as not writable.
    return false;
}

void accept(Prompt* p) {
    const std::string path = prompted_path(p->field.text, p->kind);
    if (path.empty()) {
        show_warning(Msg::file_name_needed);
        return;
    }
    if (!writable(path)) return;
    // Asked whatever its permissions let this user read of it.
    if (path_exists(path) && !confirm(Msg::confirm_replace_file)) {
        // No ends the whole prompt as a cancel does, unlike the warnings above, which return with
        // the window still open.
        finish(p, false);
        return;
    }
    p->path = path;
    finish(p, true);
}

bool on_key(const Event& e, int first, int last) {
    return e.kind == EVENT_PRESS && e.row == KEY_ROW && e.column >= first && e.column <= last;
}

void prompt_handler(Event* e, void* context) {
    auto* p = static_cast<Prompt*>(context);
    if (e->kind == EVENT_KEY) {
        if (e->character == 13 || e->scan == SCAN_ENTER || e->scan == SCAN_F1)
            accept(p);
        else if (e->scan == SCAN_F3 || e->scan == SCAN_ESC)
            finish(p, false);
        else
            edit_key(e, &p->field);
    } else if (on_key(*e, OK_FIRST, OK_LAST)) {
        accept(p);
    } else if (on_key(*e, CANCEL_FIRST, CANCEL_LAST)) {
        finish(p, false);
    } else if (e->kind == EVENT_PRESS) {
        // edit_mouse may hand back a key that it read; putting it back lets the key be read again
        // as an event.
        const Event last = edit_mouse(e, &p->field);
        if (last.kind == EVENT_KEY) unread_event(last);
    } else if (e->kind == EVENT_REQUEST && e->modifier == REQUEST_QUIT) {
        finish(p, false);
    }
}

} // namespace

std::string prompted_path(const std::string& typed, int kind) {
    const std::string name = without_trailing_blanks(typed);
    const std::string last = file_name_part(name);
    const std::string working = working_directory();
    // The empty test comes first, so name[0] is a real character. An unknown working directory
    // rules out only relative names. With /kb as the working directory, rules.txt typed for
    // FILE_KIND_KB gives /kb/rules.kb.
    if (last.empty() || last == "." || last == ".." || (name[0] != '/' && working.empty()))
        return "";
    return with_kind_suffix(normal_path(working, name), kind);
}

bool ask_file_name(const std::string& title, int kind, std::string* path) {
    Prompt p{kind, {}, {}, false, false};
    WindowGeometry g = PROMPT_GEOMETRY;
    g.inside_attr = scheme.picker_attr;
    g.frame_attr = scheme.picker_frame_attr;
    if (!create_window(prompt_handler, &g, &p, title.c_str(), WINDOW_EDITING)) return false;
    ModalScope modal;
    modal.own_window(&p);
    write_text(KEY_ROW, OK_COL, scheme.picker_attr, "F1-OK");
    write_text(KEY_ROW, CANCEL_COL, scheme.picker_attr, "F3-CANCEL");
    // A working directory too long for the field is left out rather than
    // cut; a name typed alone is still taken in it.
    std::string start = working_directory();
    if (start.size() > size_t(FIELD_MAX)) start.clear();
    field_init(&p.field, NAME_ROW, NAME_COL, 1, NAME_WIDTH, start.c_str());
    // A made-up End key puts the cursor behind the start directory, so typing goes on from there.
    const Event end{EVENT_KEY, 0, 0, 0, SCAN_END, 0, 0};
    edit_key(&end, &p.field);
    modal.run(&p.done);
    close_notice();
    if (!p.ok) return false;
    if (path) *path = p.path;
    return true;
}
