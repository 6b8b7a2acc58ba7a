/*
 * Logs where values come from while inference runs, and indexes the logs for the explanations. The
 * watcher is called when a value is stored or dropped, which appends a contribution, and when all
 * is forgotten, which clears the record. Entries refer to one another by position in the logs, so
 * a drop is logged as an entry of its own and takes effect only in record_index. The record exists
 * just while recording is on.
 */
#include "engine/explain_record.h"

#include <algorithm>
#include <memory>

#include "model/value_sources.h"

std::unique_ptr<ExplainRecord> explain_record;

namespace {

// Compares with the last name only, so a run of values from one source shares an entry: A, A, B, A
// give 0, 0, 1 and 2. A null name gives UINT32_MAX.
uint32_t name_index(const char* name) {
    std::vector<std::string>& names = explain_record->names;
    if (!name) return UINT32_MAX;
    if (names.empty() || names.back() != name) names.push_back(name);
    return uint32_t(names.size() - 1);
}

void on_stored(Attribute* a, const Value* v, double given, double before, double after,
               uint16_t method, const ValueSource& source) {
    ExplainRecord* r = explain_record.get();
    if (!r || !record_room(r->contributions)) return;
    // A value stored while a rule fires, with no other source named (a
    // formula or a question on the way names itself), is the rule's.
    uint16_t kind = source.kind;
    // Stays UINT32_MAX unless a rule is the source, and so matches no test.
    uint32_t test = UINT32_MAX;
    if (kind == SOURCE_NONE && !r->firing.empty()) {
        kind = SOURCE_RULE;
        // The last entry is the rule that began firing most recently.
        test = r->firing.back();
    }
    r->contributions.push_back(Contribution{a, v->word, source.record, given, before, after, test,
                                            name_index(source.name), kind, v->relation, method});
}

// Earlier contributions are left in place, because erasing them would shift the positions of the
// others.
void on_dropped(Attribute* a, uint16_t relation, const Word* word) {
    ExplainRecord* r = explain_record.get();
    if (!r || !record_room(r->contributions)) return;
    r->contributions.push_back(Contribution{a, word, nullptr, 0, 0, 0, UINT32_MAX, UINT32_MAX,
                                            CONTRIBUTION_DROPPED, relation, 0});
}

void on_forget() {
    explain_record_clear();
}

// Handed over by address, so it has to last as long as recording can be on.
const ValueWatcher WATCHER = {on_stored, on_dropped, on_forget};

// Recording is on from the start; an option turns it off.
const bool recording_from_start = (explain_recording_set(true), true);

} // namespace

void explain_recording_set(bool on) {
    // Asking for the state already in force does nothing, so turning recording on twice keeps what
    // was recorded.
    if (on == (explain_record != nullptr)) return;
    if (on) {
        explain_record = std::make_unique<ExplainRecord>();
        // Room for a consultation of some size, so that growing the logs
        // (copying them) is rare; untouched room costs no memory.
        explain_record->tests.reserve(RECORD_LOG_START);
        explain_record->premises.reserve(RECORD_LOG_START);
        explain_record->contributions.reserve(RECORD_LOG_START);
        explain_record->notes.reserve(RECORD_LOG_START);
        // Installed last, once there is a record to write to; turning off goes in the reverse
        // order.
        value_watcher_install(&WATCHER);
    } else {
        value_watcher_install(nullptr);
        explain_record.reset();
    }
}

bool explain_recording() {
    return explain_record != nullptr;
}

void explain_record_clear() {
    ExplainRecord* r = explain_record.get();
    if (!r) return;
    // A run under way keeps its open tests; what they point at goes.
    r->tests.clear();
    r->premises.clear();
    r->objects.clear();
    r->contributions.clear();
    r->notes.clear();
    r->names.clear();
    r->open.clear();
    // These are positions in the tests log and must go with it, or a value stored later would be
    // credited to the wrong test.
    r->firing.clear();
    r->last_test = UINT32_MAX;
    r->full = false;
}

void record_index(RecordIndex* index) {
    *index = RecordIndex();
    const ExplainRecord* r = explain_record.get();
    if (!r) return;
    // Runs in the order of the log, so a drop removes only what came before it: a store at 0, a
    // drop at 1 and the same store at 2 leave just 2.
    for (uint32_t i = 0; i < r->contributions.size(); ++i) {
        const Contribution& c = r->contributions[i];
        std::vector<uint32_t>& held = index->contributions[c.attribute];
        if (c.kind != CONTRIBUTION_DROPPED) {
            held.push_back(i);
            continue;
        }
        held.erase(std::remove_if(held.begin(), held.end(),
                                  [&](uint32_t k) {
                                      const Contribution& old = r->contributions[k];
                                      return old.relation == c.relation && old.word == c.word;
                                  }),
                   held.end());
    }
    for (uint32_t i = 0; i < r->premises.size(); ++i)
        index->premises[r->premises[i].test].push_back(i);
    for (uint32_t i = 0; i < r->tests.size(); ++i)
        index->tests[r->tests[i].rule].push_back(i);
    // Positions go in ascending, which the binary search in record_note_of relies on.
    for (uint32_t i = 0; i < r->notes.size(); ++i)
        index->notes[r->notes[i].attribute].push_back(i);
}

const SearchNote* record_note_of(const RecordIndex& index, const Attribute* a, uint32_t before) {
    auto at = index.notes.find(a);
    if (at == index.notes.end()) return nullptr;
    const std::vector<uint32_t>& notes = at->second;
    // Finds the first position not below `before`; the one ahead of it is the latest earlier note.
    // With notes at 3 and 7, a bound of 7 gives 3, and a bound of 3 gives null.
    auto past = std::lower_bound(notes.begin(), notes.end(), before);
    if (past == notes.begin()) return nullptr;
    return &explain_record->notes[*(past - 1)];
}
