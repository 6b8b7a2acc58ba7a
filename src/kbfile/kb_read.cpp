#include "core/msg.h"
#include "kbfile/comments.h"
#include "kbfile/damaged_file.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "kbfile/kb_loader.h"
#include "kbfile/kbs_file.h"
#include "kbfile/kbs_syntax.h"
#include "model/dialogs.h"
#include "model/inherit.h"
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

uint32_t number_of(uint16_t kind, const void* record) {
    switch (kind) {
    case TAG_WORD:
        return static_cast<const Word*>(record)->number;
    case TAG_OBJECT:
        return static_cast<const Object*>(record)->number;
    case TAG_ATTRIBUTE:
        return static_cast<const Attribute*>(record)->number;
    case TAG_RULE:
        return static_cast<const Rule*>(record)->number;
    default:
        return static_cast<const Goal*>(record)->number;
    }
}

// The tag-1 pairs become the comments of the records they stand before; a
// goal that did not stay (it named no attribute) takes its comments along.
void keep_comments(KbLoad& load) {
    for (const KbLoad::Comment& c : load.comments) {
        if (c.kind == TAG_GOAL) {
            bool kept = false;
            for (const ListNode* n = list_first(kb.goals); n && !kept; n = node_next(n))
                kept = node_data(n) == c.record;
            if (!kept) continue;
        }
        comment_add(c.kind, number_of(c.kind, c.record), 0, comment_of_text(c.text));
    }
    for (const std::string& text : load.pending_comments)
        comment_add(KBS_COMMENT_END, 0, 0, comment_of_text(text));
}

// An instance's copies of its classes' attributes that the file leaves out
// (a hand-written file may) are made now, as editing would have made them;
// the knowledge base still counts as the file's.
void make_inherited_copies() {
    const bool modified = kb.kb_modified;
    for (Object* o : items<Object>(kb.objects)) {
        if (!list_first(o->parents)) propagate(o);
    }
    kb.kb_modified = modified;
}

const char* block_name(int tag) {
    switch (tag) {
    case 300:
        return "word (300)";
    case 200:
        return "object (200)";
    case 203:
        return "attribute (203)";
    case 206:
        return "value (206)";
    case 211:
        return "formula (211)";
    case 228:
        return "follow-up (228)";
    case 100:
        return "rule (100)";
    case 104:
        return "premise (104)";
    case 111:
        return "THEN clause (111)";
    case 118:
        return "ELSE clause (118)";
    case 124:
        return "IF UNKNOWN clause (124)";
    case 700:
        return "term (700)";
    case 400:
        return "goal (400)";
    case 600:
        return "options (600)";
    case 0:
        return "counters (0)";
    default:
        return "the top level";
    }
}

// Each repair of a damaged file on a line of its own: where and what.
std::string repairs_text(const std::string& path, const KbLoad& load,
                         const std::string& separator) {
    const bool lines = separator == "\n" || separator == "\r\n";
    std::string text;
    for (const KbRepair& r : load.repairs) {
        text += "\n" + path + ":" + (lines ? "" : "field ") + std::to_string(r.field) + ": ";
        text += r.tag >= 0 ? std::string("block ") + block_name(r.tag) + ": " : "";
        text += r.what;
    }
    if (load.repairs_found > load.repairs.size())
        text += "\n" + path + ": " + std::to_string(load.repairs_found - load.repairs.size()) +
                " repairs more";
    return text;
}

KbLoadResult load(FieldReader* reader, bool (*keep_going)(), std::string* repairs = nullptr,
                  const std::string& path = std::string(), Refusal* refusal = nullptr) {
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
        keep_comments(load);
        make_inherited_copies();
        if (repairs) *repairs = repairs_text(path, load, kb.field_separator);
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
    Refusal refusal;
    std::string repairs;
    const KbLoadResult result = load(&reader, dialog_keep_going, &repairs, path, &refusal);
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
        dialog_warning_text(408, msg(408) + repairs);
        damaged_file_remember(path);
    }
    return true;
}
