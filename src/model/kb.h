// The process-wide state of the open knowledge base: the master lists, the
// counters, the flags, and the indexes that find records by number and by
// name without walking a master list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "model/records.h"

// Where a comment of a knowledge-base file stood: before the record of that
// kind (its master list's tag, or 0 for the end of the file) and number,
// at that line of the record (0: before the record itself).
struct CommentPlace {
    uint16_t kind;
    uint32_t number;
    uint32_t line;
    bool operator<(const CommentPlace& o) const {
        if (kind != o.kind) return kind < o.kind;
        if (number != o.number) return number < o.number;
        return line < o.line;
    }
};

struct KbState {
    // The master lists (NODE_REF nodes tagged 100, 200, 203, 300, 400).
    // They are changed only through the operations of this module, which
    // keep the indexes in step.
    List* rules;
    List* objects;
    List* attributes;
    List* words;
    List* goals;
    List* changed_attributes; // attributes whose values changed (tag 0)
    List* pending_words;      // words made but not yet used (tag 300)
    RecordNumber word_counter, rule_counter, object_counter, attribute_counter, goal_counter;
    RecordNumber current_word, current_object, current_attribute, current_rule, current_goal;
    bool kb_modified;
    bool facts_modified;
    bool missing_references;
    bool propagation_enabled;
    uint16_t file_version;
    std::string field_separator; // 1 to 4 characters
    uint32_t inference_count;
    std::string current_fact_path;
    // The comment lines read with the file, kept for the next save; one
    // whose record is gone is not written.
    std::map<CommentPlace, std::string> comments;
};

extern KbState kb;

// Forgets the previous knowledge base (its pools have been reset by the
// caller, or its records are simply left behind), makes the pools and lists
// of an empty one, and sets every counter, flag and option to its default;
// current_kb_path and current_fact_path are cleared.
// Gives true when every list and pool exists.
bool kb_new();
// Run at the start of every kb_new, so that what lives only as long as a
// knowledge base (guest programs that stay running) ends with it; the
// services record gives it (null: nothing ends).
struct KbClosing {
    void (*close)(void* context) = nullptr;
};

// For readers that build records directly (setting numbers, names and
// forward links in the records rather than through the operations below;
// every forward link and list member must be a record of the master lists):
// rebuilds every index from the master lists and the forward links, and
// makes every where-used list, every `children` list, each attribute's
// `owner` and each synonym group agree with the forward links (entries that
// are right keep their order, missing ones are appended, wrong ones removed).
// Gives the number of repairs it made; 0 when everything agreed. Of those,
// *rebuilt (when given) counts the ones that only added what the records
// imply: a where-used entry or a child that was missing, a counter below
// the numbers in use. A hand-written file may leave all of those out.
size_t kb_reindex(size_t* rebuilt = nullptr);

// Number of records of each kind (the master lists' lengths, kept counted).
size_t kb_count_words();
size_t kb_count_objects();
size_t kb_count_attributes();
size_t kb_count_rules();
size_t kb_count_goals();
