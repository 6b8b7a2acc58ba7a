/*
 * Passes each notice or question from the model to the matching operation in the services table,
 * with the seam's context as first argument. Each call fetches the table anew and tests both it
 * and the operation for null, so a partly filled table works. The fallback answer for a missing
 * operation is decided here, not by the callers.
 */
#include "model/dialogs.h"

#include "platform/services.h"

namespace {

const Seam<KbDialogs>& seam() {
    return services().dialogs;
}

} // namespace

const KbDialogs* kb_dialogs() {
    return services_need(seam(), "dialogs");
}

void dialog_notice_text(int number, const std::string& text) {
    if (const KbDialogs* d = kb_dialogs(); d && d->notice) d->notice(seam().context, number, text);
}

void dialog_warning_text(int number, const std::string& text) {
    if (const KbDialogs* d = kb_dialogs(); d && d->warning)
        d->warning(seam().context, number, text);
}

bool dialog_confirm_text(int number, const std::string& text) {
    const KbDialogs* d = kb_dialogs();
    return d && d->confirm && d->confirm(seam().context, number, text);
}

bool dialog_confirm_save_text(int number, const std::string& text, bool* cancelled) {
    if (cancelled) *cancelled = false;
    if (const KbDialogs* d = kb_dialogs(); d && d->confirm_save)
        return d->confirm_save(seam().context, number, text, cancelled);
    // With nobody to ask, false alone would read as Discard, so the answer is marked as Cancel.
    if (cancelled) *cancelled = true;
    return false;
}

bool dialog_keep_going() {
    const KbDialogs* d = kb_dialogs();
    // A missing operation counts as going on, so long work is not stopped where no Esc check
    // exists.
    return !d || !d->keep_going || d->keep_going(seam().context);
}

bool dialog_select_file(const std::string& title, int kind, bool offer_new, std::string* path,
                        bool* is_new) {
    if (is_new) *is_new = false;
    const KbDialogs* d = kb_dialogs();
    return d && d->select_file &&
           d->select_file(seam().context, title, kind, offer_new, path, is_new);
}

bool dialog_ask_file_name(const std::string& title, int kind, std::string* path) {
    const KbDialogs* d = kb_dialogs();
    return d && d->ask_file_name && d->ask_file_name(seam().context, title, kind, path);
}
