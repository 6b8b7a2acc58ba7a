/*
 * Supplies the functions through which the model and a consultation talk to the user on the
 * screen, and packs them into two tables of function pointers. Each function ignores its context
 * argument and passes its work to the dialogs, the viewers or the program runner. The conclusions
 * viewer is the shared outlet: conclusion lines, long warnings, unanswered questions and pictures
 * that cannot be shown all end up there through viewer_append.
 */
#include "ui/screen_dialogs.h"

#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/objects.h"
#include "platform/process.h"
#include "ui/dialogs.h"
#include "ui/viewer.h"

namespace {

void notice(void*, int, const std::string& text) {
    show_notice_text(text);
}
// A warning of several lines (a file's load errors with the lines they
// point at, or what a load repaired) shows its first line; every line goes
// to the conclusions viewer, which scrolls.
void warning(void*, int, const std::string& text) {
    const size_t first_end = text.find('\n');
    if (first_end == std::string::npos) {
        show_warning_text(text);
        return;
    }
    // With "a\nb" this appends "a", then "b", and stops once at is 4, past the size of 3. A text
    // that ends in a newline adds one empty line at the end.
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        viewer_append(text.substr(at, end - at), false);
        at = end + 1;
    }
    show_warning_text(text.substr(0, first_end) + " " + msg(Msg::errors_in_conclusions));
}
bool confirm_yes_no(void*, int number, const std::string& text) {
    return confirm_text(number, text, nullptr);
}
bool confirm_save(void*, int number, const std::string& text, bool* cancelled) {
    // A local flag always goes to confirm_text, so the caller may pass null when it does not care
    // whether the user cancelled.
    bool cancel = false;
    const bool save = confirm_text(number, text, &cancel);
    if (cancelled) *cancelled = cancel;
    return save;
}

void conclusion_line(void*, const std::string& text) {
    viewer_append(text, false);
}
void conclusions_close(void*) {
    viewer_close(SLOT_CONCLUSIONS);
}
bool low_memory(void*) {
    return confirm(Msg::confirm_skip_attribute_low_memory);
}
bool show_text(void*, const std::string& name) {
    // SLOT_TEXT is modal: viewer_open comes back only after the user has closed the window, so the
    // caller waits here. False means that the text could not be opened.
    return viewer_open(SLOT_TEXT, name) != 0;
}
bool run_command(void*, const std::string& line) {
    return run_program(line) != 0;
}

// Until the question form is there, a question is answered Unknown, and the
// conclusions say so.
int unanswered(void*, Goal* goal, const List*, std::vector<AnswerRow>*) {
    // A null goal is treated like a goal without an attribute. The answer rows stay untouched.
    const Attribute* a = goal ? goal->goal_attribute : nullptr;
    viewer_append(
        msg(Msg::no_question_screen_yet, object_name(a ? a->owner : nullptr), attribute_name(a)),
        false);
    return ASK_UNKNOWN;
}

void no_picture_viewer(void*, const std::string& name) {
    viewer_append(msg(Msg::picture_not_shown, name), false);
}

} // namespace

KbDialogs screen_kb_dialogs() {
    return {
        .notice = notice,
        .warning = warning,
        .confirm = confirm_yes_no,
        .confirm_save = confirm_save,
        .keep_going = [](void*) { return keep_going_paced(); },
        .select_file = nullptr,
        .ask_file_name = nullptr,
    };
}

// The table is returned by value, so a caller can replace .ask or fill the null entries in its own
// copy.
ConsultationIO screen_consultation_io() {
    return {
        .ask = unanswered,
        .confirm_low_memory = low_memory,
        .conclusion_line = conclusion_line,
        .conclusions_close = conclusions_close,
        .show_text = show_text,
        .show_picture = no_picture_viewer,
        .run_command = run_command,
        .pick_attribute = nullptr,
        .pick_goal = nullptr,
        .conclusion = nullptr,
    };
}
