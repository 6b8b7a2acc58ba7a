// How the model and the file commands reach the user: the screen's dialogs
// in the interactive program, standard error and fixed answers in the
// non-interactive mode, scripted answers in tests. Whoever owns the user
// gives a table of operations in the services record, each operation given
// the seam's context; with an operation left null, notices and warnings go nowhere, every
// confirmation answers No (as a dialog that cannot be shown does) and the offer to save answers
// Cancel, keep_going answers "go on" and file choices are cancelled.
#pragma once

#include <string>

#include "core/msg.h"

enum FileKind : int { FILE_KIND_KB = 0, FILE_KIND_FACTS = 1, FILE_KIND_ANY = 2 };

struct KbDialogs {
    // A transient notice and an acknowledged warning; `text` is the
    // catalogue text of `number` already formatted with its arguments.
    void (*notice)(void* context, int number, const std::string& text) = nullptr;
    void (*warning)(void* context, int number, const std::string& text) = nullptr;
    // Yes/No: true for Yes.
    bool (*confirm)(void* context, int number, const std::string& text) = nullptr;
    // Save/Cancel/Discard: true for Save; *cancelled tells Cancel from Discard.
    bool (*confirm_save)(void* context, int number, const std::string& text,
                         bool* cancelled) = nullptr;
    // The Esc check of long work: false when the user chose to stop.
    bool (*keep_going)(void* context) = nullptr;
    // The file selector: true with *path when a file (or New, then *is_new)
    // was chosen; offer_new says whether New is offered.
    bool (*select_file)(void* context, const std::string& title, int kind, bool offer_new,
                        std::string* path, bool* is_new) = nullptr;
    // The file-name prompt for a file to write: true with the full name.
    bool (*ask_file_name)(void* context, const std::string& title, int kind,
                          std::string* path) = nullptr;
};

// The table of the services record in force.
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
