#include "ui/screen_dialogs.h"

#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/objects.h"
#include "platform/process.h"
#include "ui/dialogs.h"
#include "ui/viewer.h"

namespace {

void notice(int, const std::string& text) {
    show_notice_text(text);
}
// A warning of several lines (a file's load errors with the lines they
// point at, or what a load repaired) shows its first line; every line goes
// to the conclusions viewer, which scrolls.
void warning(int, const std::string& text) {
    const size_t first_end = text.find('\n');
    if (first_end == std::string::npos) {
        show_warning_text(text);
        return;
    }
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        viewer_append(text.substr(at, end - at), false);
        at = end + 1;
    }
    show_warning_text(text.substr(0, first_end) + " " + msg(Msg::errors_in_conclusions));
}
bool confirm_yes_no(int number, const std::string& text) {
    return confirm_text(number, text, nullptr);
}
bool confirm_save(int number, const std::string& text, bool* cancelled) {
    bool cancel = false;
    const bool save = confirm_text(number, text, &cancel);
    if (cancelled) *cancelled = cancel;
    return save;
}

KbDialogs screen_dialogs = {notice,           warning, confirm_yes_no, confirm_save,
                            keep_going_paced, nullptr, nullptr};

void conclusion_line(const std::string& text) {
    viewer_append(text, false);
}
void conclusions_close() {
    viewer_close(SLOT_CONCLUSIONS);
}
bool low_memory() {
    return confirm(Msg::confirm_skip_attribute_low_memory);
}
bool show_text(const std::string& name) {
    return viewer_open(SLOT_TEXT, name) != 0;
}
bool run_command(const std::string& line) {
    return run_program(line) != 0;
}

// Until the question form is there, a question is answered Unknown, and the
// conclusions say so.
int unanswered(Goal* goal, const List*, std::vector<AnswerRow>*) {
    const Attribute* a = goal ? goal->goal_attribute : nullptr;
    viewer_append(
        msg(Msg::no_question_screen_yet, object_name(a ? a->owner : nullptr), attribute_name(a)),
        false);
    return ASK_UNKNOWN;
}

void no_picture_viewer(const std::string& name) {
    viewer_append(msg(Msg::picture_not_shown, name), false);
}

ConsultationIO screen_io = {
    unanswered,        low_memory,  conclusion_line, conclusions_close, show_text,
    no_picture_viewer, run_command, nullptr,         nullptr,           nullptr};

} // namespace

void screen_dialogs_install() {
    kb_dialogs_install(&screen_dialogs);
    consultation_io_install(&screen_io);
}

void file_choosers_install(SelectFile select, AskFileName ask) {
    screen_dialogs.select_file = select;
    screen_dialogs.ask_file_name = ask;
}

void question_install(AskQuestion ask) {
    screen_io.ask = ask ? ask : unanswered;
}

void pickers_install(PickAttribute attribute, PickGoal goal) {
    screen_io.pick_attribute = attribute;
    screen_io.pick_goal = goal;
}

void picture_install(ShowPicture show) {
    screen_io.show_picture = show ? show : no_picture_viewer;
}
