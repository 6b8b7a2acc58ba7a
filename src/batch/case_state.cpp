// The state each case starts from: what a consultation changes (values,
// the options a case may set, the counters and flags that follow them),
// taken once before the first case and put back before every other, so a
// case sees the knowledge base as a fresh run would.
#include <vector>

#include "batch/cases.h"
#include "engine/certainty.h"
#include "engine/explain_record.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/values.h"
#include "model/words.h"

namespace {

struct HeldValue {
    uint16_t relation;
    std::string word; // by text: the case may release the word itself
    double certainty;
};

struct HeldAttribute {
    Attribute* attribute;
    std::vector<HeldValue> values; // oldest first, the order they go back in
};

struct State {
    bool taken = false;
    std::vector<HeldAttribute> attributes; // those that held values
    Options options;
    decltype(kb.word_counter) word_counter;
    bool kb_modified, facts_modified;
    std::string field_separator, current_fact_path;
};

State state;

bool held_before(const Attribute* a, size_t* at) {
    // Both lists are in the master list's order, so one pointer walks them.
    if (*at < state.attributes.size() && state.attributes[*at].attribute == a) {
        ++*at;
        return true;
    }
    return false;
}

} // namespace

void case_state_take() {
    state = State{};
    state.taken = true;
    for (Attribute* a : items<Attribute>(kb.attributes)) {
        if (!list_first(a->values)) continue;
        HeldAttribute held{a, {}};
        for (const Value* value : items<const Value>(a->values)) {
            held.values.push_back({value->relation, word_text(value->word), value->certainty});
        }
        std::vector<HeldValue>(held.values.rbegin(), held.values.rend()).swap(held.values);
        state.attributes.push_back(std::move(held));
    }
    state.options = options;
    state.word_counter = kb.word_counter;
    state.kb_modified = kb.kb_modified;
    state.facts_modified = kb.facts_modified;
    state.field_separator = kb.field_separator;
    state.current_fact_path = kb.current_fact_path;
}

void case_state_restore() {
    if (!state.taken) return;
    size_t at = 0;
    for (Attribute* a : items<Attribute>(kb.attributes)) {
        const size_t held = at;
        if (held_before(a, &at)) {
            clear_values(a);
            for (const HeldValue& h : state.attributes[held].values) {
                const Value value{h.relation, word_intern(h.word), h.certainty};
                if (value.word) add_value(a, &value, 1.0);
            }
        } else if (list_first(a->values)) {
            clear_values(a);
        }
    }
    discard_pending_words();
    clear_changed();
    // What the case before did is no explanation of this one.
    explain_record_clear();
    options = state.options;
    // The words a case made are gone with its values; once no word holds a
    // number above the counter's earlier place, those numbers are free again,
    // so a million cases never use the counter up.
    bool numbers_free = true;
    for (auto n = kb.word_counter; n > state.word_counter && numbers_free; --n)
        numbers_free = !word_find(n);
    if (numbers_free) kb.word_counter = state.word_counter;
    kb.kb_modified = state.kb_modified;
    kb.facts_modified = state.facts_modified;
    kb.field_separator = state.field_separator;
    kb.current_fact_path = state.current_fact_path;
}
