// What the checks share: the knowledge base read once into tables (the
// active rules, what each tests and concludes, the functions expressions
// call), the simple form of a clause, and how findings name records.
#pragma once

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "checks/checks.h"
#include "model/records.h"

// The records of a master list in the order of their numbers.
template <class Record> std::vector<Record*> by_number(const List* list) {
    std::vector<Record*> records;
    for (Record* record : items<Record>(list))
        records.push_back(record);
    std::stable_sort(records.begin(), records.end(),
                     [](const Record* a, const Record* b) { return a->number < b->number; });
    return records;
}

// A clause's value when its expression is one literal word; null for any
// other expression.
Word* clause_word(const Clause* clause);
// The key under which words_match words are one: the synonym group, or the
// word itself when it stands alone.
const void* word_key(const Word* word);
// True when a premise is a plain comparison of its attribute with one word
// (a relation 0-7), the form the checks reason about.
bool simple_premise(const Clause* clause);

// What the attributes of one root's family (attribute_root) hold and how
// they are used, gathered over the whole family.
struct FamilyFacts {
    bool concluded = false; // an active rule concludes one of them
    bool computed = false;  // one of them has a formula
    bool has_values = false;
    bool question = false;  // one of them holds a question text
    bool sought = false;    // an active rule's premise or an expression reads one of them
    bool any_value = false; // a conclusion of one of them is an expression, not a word
    std::unordered_set<const void*> concluded_words; // word_key of each word concluded
};

struct CheckContext {
    std::vector<Rule*> rules; // the active rules, by number
    // For each active rule (by its index in `rules`), the attributes that
    // list it in premise_rules: what its premises test and its expressions
    // read.
    std::vector<std::vector<Attribute*>> tested;
    std::unordered_map<const Rule*, size_t> rule_index;
    std::vector<Attribute*> attributes; // by number
    // Some expression calls an external function, or SetValue or
    // ObjectValue with an attribute not named by two words: they set or
    // seek attributes that no record names, so what is concluded, sought or
    // never found cannot be decided then.
    bool dynamic;
    // The attributes that SetValue calls set, and that ObjectValue calls
    // seek, where words name them.
    std::vector<Attribute*> set_by_expressions, read_by_expressions;
    // The names of the external functions called, each once, with the
    // first record that calls it.
    std::vector<std::pair<std::string, FindingRecord>> external_functions;
    std::unordered_map<const Attribute*, FamilyFacts> families; // by root
};

// The facts of the attribute's family.
const FamilyFacts& family_facts(const CheckContext& context, const Attribute* attribute);

void check_context_build(CheckContext* context);

// The attribute at the top of the attribute's inherited_from chain. The
// attributes of one root (the root and every copy below it) are the ones a
// premise or a goal on any of them may stand for once rules are bound to
// instances, so what the checks need to know of an attribute's sources they
// gather for its root's whole family.
const Attribute* attribute_root(const Attribute* attribute);

std::string attribute_text(const Attribute* attribute); // "object|attribute"
FindingRecord rule_record(const Rule* rule);
FindingRecord attribute_record(const Attribute* attribute);
FindingRecord object_record(const Object* object);
FindingRecord word_record(const Word* word);
FindingRecord goal_record(const Goal* goal);

void add_finding(std::vector<Finding>* findings, FindingKind kind, FindingSeverity severity,
                 std::vector<FindingRecord> records, std::string advice);

// The checks of each kind, run in this order by check_knowledge_base.
void check_redundancy(const CheckContext& context, std::vector<Finding>* findings);
void check_conflict(const CheckContext& context, std::vector<Finding>* findings);
void check_circularity(const CheckContext& context, std::vector<Finding>* findings);
void check_deficiency(const CheckContext& context, std::vector<Finding>* findings);
void check_reachability(const CheckContext& context, std::vector<Finding>* findings);
void check_unused(const CheckContext& context, std::vector<Finding>* findings);
void check_named_files(const CheckContext& context, std::vector<Finding>* findings);

// "car|lights is dim": the clause as a listing shows it.
std::string clause_text(const Clause* clause);
