#include "core/msg.h"
#include "kbfile/damaged_file.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "kbfile/kb_loader.h"
#include "model/dialogs.h"
#include "model/kb.h"

namespace {

// A warning refusing the file: its number and text.
struct Refusal {
    int number = 0;
    std::string text;
};

// What the file holds beyond the numbers a record may have; number 0 when
// nothing.
Refusal over_limit(const KbLoad& load, const std::string& path) {
    if (load.over.kind)
        return {2601,
                msg(2601, path, load.over.kind, load.over.number, unsigned(RECORD_NUMBER_MAX))};
    const struct {
        const char* kind;
        size_t count;
    } kinds[] = {{"word", load.words.size()},
                 {"object", load.objects.size()},
                 {"attribute", load.attributes.size()},
                 {"rule", load.rules.size()},
                 {"goal", load.goals.size()}};
    for (const auto& k : kinds)
        if (k.count > RECORD_NUMBER_MAX)
            return {2602, msg(2602, path, unsigned(k.count), k.kind, unsigned(RECORD_NUMBER_MAX))};
    return {};
}

KbLoadResult load(FieldReader* reader, bool (*keep_going)(), const std::string& path = "",
                  Refusal* refusal = nullptr) {
    if (!field_reader_detect(reader)) return reader->failed ? KB_UNREADABLE : KB_NOT_A_KB;
    KbLoad load;
    kb.propagation_enabled = false;
    const StreamResult read = kb_stream_read(reader, &load, keep_going);
    if (read == STREAM_READ && !reader->failed) {
        if (Refusal over = over_limit(load, path); over.number) {
            if (refusal) *refusal = over;
            kb_discard();
            return KB_OVER_LIMIT;
        }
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
    FieldReader reader;
    if (!field_reader_open(&reader, path)) return false;
    Refusal refusal;
    const KbLoadResult result = load(&reader, dialog_keep_going, path, &refusal);
    field_reader_close(&reader);
    switch (result) {
    case KB_LOADED:
        break;
    case KB_NOT_A_KB:
        dialog_warning(420);
        return false;
    case KB_OVER_LIMIT:
        dialog_warning_text(refusal.number, refusal.text);
        return false;
    default:
        return false;
    }
    if (kb.missing_references) {
        dialog_warning(408);
        damaged_file_remember(path);
    }
    return true;
}
