// How the model and the file commands reach the user: the screen's dialogs
// in the interactive program, standard error and fixed answers in the
// non-interactive mode, scripted answers in tests. Whoever owns the user
// installs a table of operations; with none installed (or an operation
// left null), notices and warnings go nowhere, every confirmation answers No
// (as a dialog that cannot be shown does) and the offer to save answers
// Cancel, keep_going answers "go on" and file choices are cancelled.
#pragma once

#include <string>

#include "core/msg.h"

enum FileKind : int { FILE_KIND_KB = 0, FILE_KIND_FACTS = 1, FILE_KIND_ANY = 2 };

struct KbDialogs {
    // A transient notice and an acknowledged warning; `text` is the
    // catalogue text of `number` already formatted with its arguments.
    void (*notice)(int number, const std::string& text);
    void (*warning)(int number, const std::string& text);
    // Yes/No: true for Yes.
    bool (*confirm)(int number, const std::string& text);
    // Save/Cancel/Discard: true for Save; *cancelled tells Cancel from Discard.
    bool (*confirm_save)(int number, const std::string& text, bool* cancelled);
    // The Esc check of long work: false when the user chose to stop.
    bool (*keep_going)();
    // The file selector: true with *path when a file (or New, then *is_new)
    // was chosen; offer_new says whether New is offered.
    bool (*select_file)(const std::string& title, int kind, bool offer_new, std::string* path,
                        bool* is_new);
    // The file-name prompt for a file to write: true with the full name.
    bool (*ask_file_name)(const std::string& title, int kind, std::string* path);
};

// Installs the table (null: none); gives the previous one.
const KbDialogs* kb_dialogs_install(const KbDialogs* dialogs);
const KbDialogs* kb_dialogs();

void dialog_notice_text(int number, const std::string& text);
void dialog_warning_text(int number, const std::string& text);
bool dialog_confirm_text(int number, const std::string& text);
bool dialog_confirm_save_text(int number, const std::string& text, bool* cancelled);
bool dialog_keep_going();
bool dialog_select_file(const std::string& title, int kind, bool offer_new, std::string* path,
                        bool* is_new);
bool dialog_ask_file_name(const std::string& title, int kind, std::string* path);

// Message number with its arguments, formatted from the catalogue.
template <class... Args> void dialog_notice(int number, const Args&... args) {
    dialog_notice_text(number, msg(number, args...));
}
template <class... Args> void dialog_warning(int number, const Args&... args) {
    dialog_warning_text(number, msg(number, args...));
}
template <class... Args> bool dialog_confirm(int number, const Args&... args) {
    return dialog_confirm_text(number, msg(number, args...));
}
