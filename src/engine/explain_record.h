// The record of where every value came from, kept while inference works:
// each rule's test with its premises as they were evaluated, each
// contribution to a value (rule, answer, fact file, formula, follow-up,
// guest, parent) with the certainties combined, and how each search for an
// attribute ended. How? and Why not? are read from it (explain.h).
//
// Inference tests a rule in a few tens of nanoseconds, so the record is a
// set of append-only logs of plain entries, indexed only when an
// explanation reads them. Its size follows the work done, up to a bound
// per log (past it, later work goes unrecorded and explanations say so);
// Clear all and a new knowledge base start it afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/certainty.h"
#include "engine/eval.h"
#include "engine/relation.h"
#include "model/list.h"
#include "model/records.h"

// How a search for an attribute ended, and why an unknown premise was
// unknown.
enum SearchOutcome : uint8_t {
    SEARCH_NEVER = 0,        // never sought
    SEARCH_KNOWN,            // known already, so nothing was tried
    SEARCH_FOUND,            // a rule, the formula or the parent gave a value
    SEARCH_ANSWERED,         // the user's answer was stored
    SEARCH_ANSWERED_UNKNOWN, // the user answered Unknown (or left every row empty)
    SEARCH_CANCELLED,        // the user cancelled the question
    SEARCH_ASKED_BEFORE,     // not asked again in the same run
    SEARCH_GOAL_NOT_ASKED,   // sought as a goal, which is never asked
    SEARCH_NOT_PURSUED,      // the run tests premises against what is known only
    SEARCH_STOPPED,          // the run was stopped
    SEARCH_CYCLE,            // refused: it was being sought further up
    SEARCH_LOW_MEMORY,       // refused: the stack ran low
    // Reasons of an unknown premise whose attribute has values:
    SEARCH_BELOW_LEVEL, // its values miss the premise's level or do not compare
    SEARCH_EVAL_FAILED, // the premise's value expression failed
    // A premise's reason still to be read from the notes of its attribute.
    SEARCH_SEE_NOTES,
};

// How the rules of a search ended.
enum RulesEnd : uint8_t {
    RULES_NOT_REACHED = 0, // the search did not come to its rules
    RULES_ALL,             // every active rule was tried
    RULES_STOPPED_KNOWN,   // stop_when_known held once a rule gave a value
    RULES_STOPPED_RUN,     // the run was stopped among them
};

// Premises of nested tests come between those of the test around them,
// so each names its test.
// Certainties are kept as floats: explanations print two decimals, and
// the entries stay small.
struct PremiseTrace {
    const Clause* clause;
    Attribute* attribute; // resolved in the binding
    float certainty;
    uint32_t test;
    uint32_t notes_at; // the notes written before it was judged
    int8_t truth;
    uint8_t why; // SearchOutcome, for an unknown premise
};

struct TestEntry {
    Rule* rule;
    Attribute* sought; // the attribute of the search that tried it, or null
    float certainty;
    uint32_t binding_at; // in the object log
    uint16_t binding_count;
    int8_t truth;
    bool pursue;
    bool fired; // the list for its truth stored a value
};

// The kind of a contribution entry that says a value left its attribute.
constexpr uint16_t CONTRIBUTION_DROPPED = 0xFFFF;

struct Contribution {
    Attribute* attribute;
    const Word* word;
    const void* record;          // the attribute asked, or whose formula or follow-up it is
    double given, before, after; // before < 0: the value was new
    uint32_t test;               // a rule's test, in the test log
    uint32_t name;               // a fact file, in the names
    uint16_t kind;               // ValueSourceKind, or CONTRIBUTION_DROPPED
    uint16_t relation;
    uint16_t method; // value combining, when it joined an older value
};

struct SearchNote {
    const Attribute* attribute;
    const Rule* known_by; // the rule after which stop_when_known stopped
    uint8_t outcome;
    uint8_t rules_end;
};

// The entries a log has room for from the start, and the most it holds.
constexpr size_t RECORD_LOG_START = size_t(1) << 15;
constexpr size_t RECORD_LOG_MAX = size_t(1) << 20;

struct ExplainRecord {
    std::vector<TestEntry> tests;
    std::vector<PremiseTrace> premises;
    std::vector<Object*> objects;
    std::vector<Contribution> contributions;
    std::vector<SearchNote> notes;
    std::vector<std::string> names;
    // The tests under way, innermost last, as indexes in the test log.
    std::vector<uint32_t> open;
    uint32_t last_test = UINT32_MAX;
    size_t limit = RECORD_LOG_MAX; // the most entries a log takes
    // The tests whose rules are firing, innermost last.
    std::vector<uint32_t> firing;
    bool full = false; // some work went unrecorded
};

// The record in force; null while recording is off.
extern std::unique_ptr<ExplainRecord> explain_record;

// Turns recording on (a fresh, empty record) or off (the record dropped).
void explain_recording_set(bool on);
bool explain_recording();
// Forgets everything recorded.
void explain_record_clear();

// Appends unless the log is full; false (and the record marked) when full.
template <class T> inline bool record_room(std::vector<T>& log) {
    if (log.size() < explain_record->limit) return true;
    explain_record->full = true;
    return false;
}

// The engine's notes, called only while explain_record is set. They sit
// on the engine's hot path, so they are kept here to be inlined.
inline void record_note(const Attribute* a, uint8_t outcome, uint8_t rules_end = RULES_NOT_REACHED,
                        const Rule* known_by = nullptr) {
    ExplainRecord* r = explain_record.get();
    if (record_room(r->notes)) r->notes.push_back(SearchNote{a, known_by, outcome, rules_end});
}

inline void record_test_begin(Rule* rule, const Binding* binding, Attribute* sought, bool pursue) {
    ExplainRecord* r = explain_record.get();
    if (!record_room(r->tests) || r->objects.size() + binding->size() > r->limit) {
        r->full = true;
        r->open.push_back(UINT32_MAX);
        return;
    }
    r->open.push_back(uint32_t(r->tests.size()));
    r->tests.push_back(TestEntry{rule, sought, 1.0f, uint32_t(r->objects.size()),
                                 uint16_t(binding->size() < UINT16_MAX ? binding->size() : 0),
                                 TRUTH_UNKNOWN, pursue, false});
    for (Object* o : *binding)
        r->objects.push_back(o);
}

inline void record_premise(const Clause* clause, Attribute* a, TruthCertainty result, bool failed,
                           bool pursue) {
    ExplainRecord* r = explain_record.get();
    if (r->open.empty() || r->open.back() == UINT32_MAX || !record_room(r->premises)) return;
    uint8_t why = SEARCH_NEVER;
    if (result.truth == TRUTH_UNKNOWN)
        why = failed                  ? SEARCH_EVAL_FAILED
              : list_first(a->values) ? SEARCH_BELOW_LEVEL
              : !pursue               ? SEARCH_NOT_PURSUED
                                      : SEARCH_SEE_NOTES;
    r->premises.push_back(PremiseTrace{clause, a, float(result.certainty), r->open.back(),
                                       uint32_t(r->notes.size()), int8_t(result.truth), why});
}

inline void record_test_end(TruthCertainty result) {
    ExplainRecord* r = explain_record.get();
    if (r->open.empty()) return;
    const uint32_t test = r->open.back();
    r->open.pop_back();
    r->last_test = test;
    if (test >= r->tests.size()) return;
    r->tests[test].truth = int8_t(result.truth);
    r->tests[test].certainty = float(result.certainty);
}

// The firing of the test just ended: the values stored meanwhile are its.
inline void record_firing_begin() {
    explain_record->firing.push_back(explain_record->last_test);
}

inline void record_firing_end(bool stored) {
    ExplainRecord* r = explain_record.get();
    if (r->firing.empty()) return;
    const uint32_t test = r->firing.back();
    r->firing.pop_back();
    if (stored && test < r->tests.size()) r->tests[test].fired = true;
}

// The record indexed for reading; made for each explanation.
struct RecordIndex {
    // The contributions to each attribute's values still held, in order.
    std::unordered_map<const Attribute*, std::vector<uint32_t>> contributions;
    std::unordered_map<uint32_t, std::vector<uint32_t>> premises; // by test
    std::unordered_map<const Rule*, std::vector<uint32_t>> tests; // by rule, in order
    std::unordered_map<const Attribute*, std::vector<uint32_t>> notes;
};
void record_index(RecordIndex* index);
// The latest note of the attribute written before `before` (all: UINT32_MAX), or null.
const SearchNote* record_note_of(const RecordIndex& index, const Attribute* attribute,
                                 uint32_t before = UINT32_MAX);
