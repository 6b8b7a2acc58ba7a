#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "kbfile/kb_loader.h"
#include "kbfile/kbs_file.h"
#include "model/dialogs.h"
#include "model/kb.h"

namespace {

KbLoadResult load(FieldReader* reader, bool (*keep_going)()) {
    if (!field_reader_detect(reader)) return reader->failed ? KB_UNREADABLE : KB_NOT_A_KB;
    KbLoad load;
    kb.propagation_enabled = false;
    const StreamResult read = kb_stream_read(reader, &load, keep_going);
    if (read == STREAM_READ && !reader->failed) {
        kb.field_separator = reader->separator;
        // Resolving needs room of its own, and the reader's is free now.
        field_reader_release(reader);
        kb_resolve(&load);
        return KB_LOADED;
    }
    // What was read so far goes: the knowledge base is the empty one again.
    kb_discard();
    if (reader->failed) return KB_UNREADABLE;
    return read == STREAM_STOPPED ? KB_LOAD_STOPPED : KB_NOT_A_KB;
}

} // namespace

KbLoadResult kb_load_bytes(std::string_view bytes, bool (*keep_going)()) {
    FieldReader reader;
    field_reader_init(&reader, bytes);
    return load(&reader, keep_going);
}

bool kb_load(const std::string& path) {
    if (kb_path_is_text(path)) return kbs_load(path);
    FieldReader reader;
    if (!field_reader_open(&reader, path)) return false;
    const KbLoadResult result = load(&reader, dialog_keep_going);
    field_reader_close(&reader);
    switch (result) {
    case KB_LOADED:
        break;
    case KB_NOT_A_KB:
        dialog_warning(420);
        return false;
    default:
        return false;
    }
    if (kb.missing_references) dialog_warning(408);
    return true;
}
