// Loading a knowledge-base file in two steps: the blocks are read straight
// into records, while the numbers the file gives for their links wait
// until every record exists (hold_in_node, HeldLink); then those numbers
// are resolved into links, every one checked first, so that a damaged file
// gives a usable knowledge base with the senseless links left out (and
// missing_references set).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/pool.h"
#include "kbfile/fields.h"
#include "model/expression.h"
#include "model/records.h"

// A record of the pool, not yet initialised; null when the pool is missing.
template <class T> T* pool_record(PoolId id) {
    Pool* pool = pools[id];
    if (!pool || pool->element_size < sizeof(T)) return nullptr;
    return static_cast<T*>(pool_alloc(pool));
}

// A link as the file gives it, held until it is resolved: 0 when nothing
// was read, else the record number plus 1, or LINK_UNREADABLE for a text
// that is no record number.
using RecordLink = uint32_t;
constexpr RecordLink LINK_UNREADABLE = RecordLink(RECORD_NUMBER_MAX) + 2;
RecordLink link_of(std::string_view text);
// The link to a record made by the reader (0 for none).
template <class T> RecordLink link_to(const T* record) {
    return record ? RecordLink(record->number) + 1 : 0;
}
// A record's one link waits in the count of the record's node in its
// list: a value's word, a clause's attribute, a term's target, an
// attribute's name (in its owner's attributes_of). A member of
// a where-used list waits as a NODE_MARK node with its link in the count.
// Resolving sets the count back to 0.
inline ListNode* hold_in_node(ListNode* node, RecordLink link) {
    if (node) node->count = link;
    return node;
}
inline void hold_member(List** list, uint16_t tag, RecordLink link) {
    hold_in_node(list_append(list_ensure(list), NODE_MARK, tag, nullptr), link);
}
// Appends a term whose target (none for an operator) waits in its node.
inline void append_held_term(List* expression, int16_t kind, RecordLink target, int16_t arg_count,
                             int16_t operator_code) {
    if (ExprTerm* t = expr_term_new(kind, nullptr, arg_count, operator_code))
        hold_in_node(expression_append_term(expression, t), kind == TERM_OPERATOR ? 0 : target);
}

// Any other link field of a record, null while its number waits in the
// load: a rule's name, texts, origins, a goal's attribute.
struct HeldLink {
    enum Kind : uint8_t { WORD, ATTRIBUTE };
    void* field; // a Word** or an Attribute**, by kind
    RecordLink link;
    Kind kind;
    // A link that must find its record: one that does not damages the file.
    // Any other may be 0 or 1 (number 0) for none.
    bool required;
};

// A number field as read: absent, unreadable, or its value: 16 bits for
// codes, labels and priorities (number_read), a record number for numbers,
// links and counters (record_number_read, where `over` tells one above
// RECORD_NUMBER_MAX).
struct ReadNumber {
    bool present = false;
    bool readable = false;
    bool over = false;
    uint32_t value = 0;
};
ReadNumber number_read(std::string_view text);
ReadNumber record_number_read(std::string_view text);

// The first number of the file above what a record may have: the file is
// refused rather than loaded without what it numbers so.
struct OverLimit {
    const char* kind = nullptr; // "rule", "word", ...; null while none
    std::string number;         // as the file writes it
};

// What the reader repaired in a damaged file, and where: the field (the
// line, when each field is one) and the block it stood in.
struct KbRepair {
    size_t field;
    int tag; // the block's tag; -1 at the top level
    const char* what;
};
constexpr size_t KB_REPAIRS_KEPT = 20;

struct KbLoad {
    bool damaged = false;
    std::vector<KbRepair> repairs; // the first KB_REPAIRS_KEPT of them
    size_t repairs_found = 0;
    bool truncated = false; // the file ended inside a block
    ReadNumber file_version;
    ReadNumber counters[5]; // rule, object, attribute, goal, word (tags 2, 4, 5, 6, 3)
    OverLimit over;
    std::vector<std::pair<Rule*, std::string>> rule_names; // given as text (tag 103)
    // The synonyms each word's block names (tag 303), as links; a word's
    // own number, which every word alone gives, is left out where it is known.
    std::vector<std::pair<Word*, RecordLink>> synonyms;
    std::vector<HeldLink> links;
    // Comments (tag-1 pairs) and the record each stands before (null: the
    // end of the file); those not yet followed by a record.
    struct Comment {
        uint16_t kind;
        const void* record;
        std::string text;
    };
    std::vector<Comment> comments;
    std::vector<std::string> pending_comments;
    // The records made, in the order of the file.
    std::vector<Word*> words;
    std::vector<Object*> objects;
    std::vector<RecordLink> object_names; // each object's, in the order of `objects`
    std::vector<Attribute*> attributes;
    std::vector<Rule*> rules;
    std::vector<Goal*> goals;
};

// Holds the link of a field, which stays null until it is resolved; an
// optional link of 0 needs no holding.
inline void hold_link(KbLoad* load, Word** field, RecordLink link, bool required = false) {
    if (link || required) load->links.push_back({field, link, HeldLink::WORD, required});
}
inline void hold_link(KbLoad* load, Attribute** field, RecordLink link, bool required = false) {
    if (link || required) load->links.push_back({field, link, HeldLink::ATTRIBUTE, required});
}

enum StreamResult { STREAM_READ, STREAM_NOT_KB, STREAM_STOPPED };

// Reads the header and every block into records of the fresh knowledge base
// (kept in the KbLoad, not yet in the master lists nor indexed). keep_going, when given,
// is asked after each top-level pair; false stops the reading.
StreamResult kb_stream_read(FieldReader* reader, KbLoad* load, bool (*keep_going)());
// Notes a repair (the file then also counts as damaged by the caller).
void kb_load_repair(KbLoad* load, size_t field, int tag, const char* what);

// Resolves every held number, numbers the records, then has kb_reindex
// index them and make the where-used lists agree; sets the knowledge base's
// flags. Gives true when some rule's name came as text (tag 103), so the
// knowledge base counts as modified.
bool kb_resolve(KbLoad* load);
