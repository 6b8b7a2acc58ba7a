/*
 * Runs a save through a field writer on top of a safe-save stream: save_file_begin opens both, and
 * save_file_commit or save_file_abort ends what it began.
 */
#include "kbfile/save_file.h"

#include <cstring>

#include "core/msg.h"

#include "model/dialogs.h"
#include "model/kb.h"

bool save_file_begin(SaveFile* save, const std::string& path) {
    if (!save || !separator_valid(kb.field_separator)) return false;
    if (!safe_save_begin(&save->safe, path, "wb")) return false;
    field_writer_init(&save->writer, save->safe.stream, kb.field_separator);
    return true;
}

// The confirmation is asked only after a stop request, and a No there lets the save run on.
bool save_file_keep_going() {
    return dialog_keep_going() || !dialog_confirm(Msg::confirm_stop_saving);
}

bool save_file_commit(SaveFile* save) {
    if (!save) return false;
    // Fields still held by the writer must reach the stream before the file is put in place.
    if (!field_writer_flush(&save->writer)) {
        safe_save_abort(&save->safe);
        return false;
    }
    return safe_save_commit(&save->safe);
}

void save_file_abort(SaveFile* save) {
    if (save) safe_save_abort(&save->safe);
}

std::string save_failure_text(SaveKind kind, const std::string& path, int error) {
    const bool kb_file = kind == SAVE_KB;
    if (!error) return msg(kb_file ? Msg::kb_not_saved : Msg::facts_not_written);
    return msg(kb_file ? Msg::kb_not_saved_to : Msg::facts_not_saved_to, path,
               std::string(std::strerror(error)));
}
