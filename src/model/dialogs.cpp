/*
 * Passes each request for the user to the one installed table of operations and supplies the fixed
 * answer when the table or the operation is missing. The message templates in the header format
 * their text first and then come through here.
 */
#include "model/dialogs.h"

namespace {

// Only the pointer is kept, so a table must stay alive while it is installed.
const KbDialogs* installed = nullptr;

} // namespace

const KbDialogs* kb_dialogs_install(const KbDialogs* dialogs) {
    const KbDialogs* previous = installed;
    installed = dialogs;
    return previous;
}

const KbDialogs* kb_dialogs() {
    return installed;
}

void dialog_notice_text(int number, const std::string& text) {
    if (installed && installed->notice) installed->notice(number, text);
}

void dialog_warning_text(int number, const std::string& text) {
    if (installed && installed->warning) installed->warning(number, text);
}

bool dialog_confirm_text(int number, const std::string& text) {
    return installed && installed->confirm && installed->confirm(number, text);
}

bool dialog_confirm_save_text(int number, const std::string& text, bool* cancelled) {
    // Cleared first, so an operation that leaves it alone reports Discard rather than Cancel when
    // it answers false.
    if (cancelled) *cancelled = false;
    if (installed && installed->confirm_save)
        return installed->confirm_save(number, text, cancelled);
    if (cancelled) *cancelled = true;
    return false;
}

bool dialog_keep_going() {
    // The one question whose missing operation counts as true, so long work runs to its end.
    return !installed || !installed->keep_going || installed->keep_going();
}

bool dialog_select_file(const std::string& title, int kind, bool offer_new, std::string* path,
                        bool* is_new) {
    if (is_new) *is_new = false;
    return installed && installed->select_file &&
           installed->select_file(title, kind, offer_new, path, is_new);
}

bool dialog_ask_file_name(const std::string& title, int kind, std::string* path) {
    return installed && installed->ask_file_name && installed->ask_file_name(title, kind, path);
}
