#include "kbfile/facts.h"

#include "kbfile/fields.h"
#include "kbfile/save_file.h"
#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/value_sources.h"
#include "model/values.h"
#include "model/words.h"

namespace {

// What one block has given so far. A null attribute or word at the block's end marks the fact as
// missing.
struct Fact {
    std::string object_name;
    std::string attribute_name;
    Attribute* attribute = nullptr;
    Value value{REL_IS, nullptr, 1.0};
};

// The attribute under the names read so far; each value field looks again,
// as a block may name its object and attribute in any order before them.
Attribute* fact_attribute(Fact* fact, AttributeNameIndex* index) {
    fact->attribute =
        attribute_find_indexed(index, fact->object_name.c_str(), fact->attribute_name.c_str());
    return fact->attribute;
}

// One fact block; true when its value found an attribute and a word. A
// relation or certainty that cannot be keeps its default ("is", 1.0) and
// counts in *repaired.
bool read_fact(FieldReader* reader, AttributeNameIndex* index, int* repaired) {
    Fact fact;
    int tag;
    std::string_view v;
    while (read_pair(reader, &tag, &v)) {
        if (tag == 500) break;
        switch (tag) {
        case 501:
            fact.object_name.assign(v);
            break;
        case 502:
            fact.attribute_name.assign(v);
            break;
        case 503: {
            uint16_t code;
            if (!fact_attribute(&fact, index)) break;
            if (parse_field16(v, &code) && code < RELATION_CODES)
                fact.value.relation = code;
            else
                ++*repaired;
            break;
        }
        case 504:
            if (fact_attribute(&fact, index)) fact.value.word = word_intern(std::string(v));
            break;
        case 505: {
            double certainty;
            if (!fact_attribute(&fact, index)) break;
            if (parse_real(v, &certainty) && certainty_in_range(certainty))
                fact.value.certainty = certainty;
            else
                ++*repaired;
            break;
        }
        default:
            break;
        }
    }
    if (!fact.attribute || !fact.value.word) return false;
    // A value the attribute refuses (numeric_only) still counts as found.
    add_value(fact.attribute, &fact.value, 1.0);
    return true;
}

// Reads the fact file from the reader; `opened` says whether its bytes could
// all be read.
FactsLoadResult load(FieldReader* reader, bool (*keep_going)()) {
    FactsLoadResult result;
    result.opened = true;
    std::string_view tag_text, header;
    if (!field_reader_detect(reader) || !read_field(reader, &tag_text) ||
        !read_field(reader, &header) ||
        !names_equal(std::string(header).c_str(), FACT_HEADER_TEXT)) {
        result.opened = !reader->failed;
        return result;
    }
    result.readable = true;
    kb.field_separator = reader->separator;
    // Reading values makes words but no attributes, names or synonyms, so
    // one index of names serves the whole file.
    AttributeNameIndex index;
    int tag;
    std::string_view v;
    while (read_pair(reader, &tag, &v)) {
        if (tag == 500) {
            if (read_fact(reader, &index, &result.repaired))
                ++result.found;
            else
                ++result.missing;
        }
        if (keep_going && !keep_going()) {
            result.stopped = true;
            break;
        }
    }
    // Words made for values that no attribute took.
    discard_pending_words();
    result.opened = !reader->failed;
    return result;
}

} // namespace

FactsLoadResult facts_load_bytes(std::string_view bytes, bool (*keep_going)()) {
    FieldReader reader;
    field_reader_init(&reader, bytes);
    return load(&reader, keep_going);
}

bool facts_load(const std::string& path, FactsLoadResult* details) {
    FactsLoadResult ignored;
    FactsLoadResult& result = details ? *details : ignored;
    result = FactsLoadResult();
    FieldReader reader;
    if (!field_reader_open(&reader, path)) return false;
    {
        ValueSourceScope source({SOURCE_FACTS, nullptr, path.c_str(), 0});
        result = load(&reader, dialog_keep_going);
    }
    field_reader_close(&reader);
    if (!result.opened) return false;
    if (!result.readable) {
        dialog_warning(421);
        return false;
    }
    kb.current_fact_path = path;
    if (result.stopped) dialog_warning(432);
    if (result.missing) dialog_warning(409);
    if (result.repaired) dialog_warning(2073);
    return result.missing == 0;
}

namespace {

// Every fact block; false when the user stopped.
bool write_facts(FieldWriter* w) {
    write_pair_text(w, TAG_HEADER, FACT_HEADER_TEXT);
    for (const Attribute* a : items<const Attribute>(kb.attributes)) {
        if (!a) continue;
        for (const Value* value : items<const Value>(a->values)) {
            if (!value) continue;
            if (!save_file_keep_going()) return false;
            write_block_tag(w, 500);
            write_pair_text(w, 501, object_name(a->owner));
            if (a->name) write_pair_text(w, 502, word_text(a->name));
            write_pair_text(w, 504, word_text(value->word));
            write_pair_certainty(w, 505, value->certainty);
            write_pair_int(w, 503, value->relation);
            write_block_tag(w, 500);
        }
    }
    return true;
}

} // namespace

bool facts_write_stream(FILE* stream) {
    FieldWriter w;
    field_writer_init(&w, stream, kb.field_separator);
    // Failures stick in the writer, so this last flush also reports earlier ones.
    return write_facts(&w) && field_writer_flush(&w);
}

bool facts_save(const std::string& path) {
    SaveFile save;
    if (!save_file_begin(&save, path)) return false;
    if (!write_facts(&save.writer)) {
        save_file_abort(&save);
        return false;
    }
    if (!save_file_commit(&save)) return false;
    kb.facts_modified = false;
    return true;
}
