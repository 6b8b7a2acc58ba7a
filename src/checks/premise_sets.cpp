#include "checks/premise_sets.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "checks/check_context.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/words.h"

namespace {

// What the premises ask of one attribute.
struct Asked {
    std::vector<const Clause*> is, is_not;
    bool numeric = false; // some premise compares it with a number
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    bool low_open = false, high_open = false;
    std::vector<double> excluded; // "<>" numbers
};

void raise_low(Asked* a, double limit, bool open) {
    if (limit > a->low || (limit == a->low && open)) {
        a->low = limit;
        a->low_open = open;
    }
}
void lower_high(Asked* a, double limit, bool open) {
    if (limit < a->high || (limit == a->high && open)) {
        a->high = limit;
        a->high_open = open;
    }
}

// Adds one premise; false when it is of a form left to the engine.
bool ask(Asked* a, const Clause* c) {
    const Word* w = clause_word(c);
    if (c->relation == REL_IS) {
        a->is.push_back(c);
        return true;
    }
    if (c->relation == REL_IS_NOT) {
        a->is_not.push_back(c);
        return true;
    }
    // A comparison with a word that is no number is never true; the
    // deficiency checks report it.
    if (!w->is_number) return false;
    const double b = w->numeric_value;
    a->numeric = true;
    switch (c->relation) {
    case REL_EQ:
        raise_low(a, b, false);
        lower_high(a, b, false);
        break;
    case REL_GT:
        raise_low(a, b, true);
        break;
    case REL_GE:
        raise_low(a, b, false);
        break;
    case REL_LT:
        lower_high(a, b, true);
        break;
    case REL_LE:
        lower_high(a, b, false);
        break;
    case REL_NE:
        a->excluded.push_back(b);
        break;
    default:
        return false;
    }
    return true;
}

bool inside(const Asked& a, double x) {
    if (x < a.low || (x == a.low && a.low_open)) return false;
    if (x > a.high || (x == a.high && a.high_open)) return false;
    return std::find(a.excluded.begin(), a.excluded.end(), x) == a.excluded.end();
}

// Some number meets every comparison: the range is not empty, and when it
// is one point that point is not excluded.
bool some_number(const Asked& a) {
    if (a.low > a.high) return false;
    if (a.low == a.high) return !a.low_open && !a.high_open && inside(a, a.low);
    return true;
}

const Word* word_of(const Clause* c) {
    return clause_word(c);
}

// With one value, every premise must be met by that value: "is" names it,
// "is not" names another, and it meets every comparison. With several,
// "is a" and "is not a" exclude each other only when "is not a" looks at
// every value "is a" may have found: its level is not above the other's
// (a value of "a" below the level of "is not a" would leave that premise to
// the other values).
bool never_together(const Asked& a, bool one_value) {
    for (const Clause* p : a.is)
        for (const Clause* n : a.is_not)
            if (words_match(word_of(p), word_of(n)) && (one_value || n->certainty <= p->certainty))
                return true;
    if (!one_value) return false;
    for (const Clause* p : a.is)
        if (!words_match(word_of(p), word_of(a.is.front()))) return true;
    if (!a.numeric) return false;
    if (!a.is.empty()) {
        const Word* v = word_of(a.is.front());
        return !v->is_number || !inside(a, v->numeric_value);
    }
    return !some_number(a);
}

// Premises that some values certainly meet all at once. With one value,
// when they do not exclude each other. With several, each premise may be
// met by a value of its own, unless "<>" (met only when no value is that
// number) meets a number another premise asks for; such mixtures are left
// undecided.
bool surely_together(const Asked& a, bool one_value) {
    if (one_value) return true;
    if (a.excluded.empty()) return true;
    if (a.low != -std::numeric_limits<double>::infinity() ||
        a.high != std::numeric_limits<double>::infinity())
        return false;
    for (const Clause* p : a.is)
        if (word_of(p)->is_number) return false;
    return true;
}

} // namespace

void single_valued_build(SingleValued* single, const std::vector<Attribute*>& attributes) {
    single->not_everywhere.clear();
    const size_t steps = kb_count_attributes();
    for (const Attribute* a : attributes) {
        if (property_flag(a, PROP_SINGLE_VALUED)) continue;
        size_t left = steps;
        for (const Attribute* up = a->inherited_from; up && left--; up = up->inherited_from)
            if (!single->not_everywhere.insert(up).second) break;
    }
}

bool holds_one_value(const SingleValued& single, const Attribute* attribute) {
    return property_flag(attribute, PROP_SINGLE_VALUED) && !single.not_everywhere.count(attribute);
}

PremiseVerdict judge_premises(const SingleValued& single,
                              const std::vector<const Clause*>& premises) {
    std::unordered_map<const Attribute*, Asked> asked;
    std::vector<const Attribute*> order;
    bool unsure = false;
    for (const Clause* c : premises) {
        // A level above the certainty any value can have is never reached.
        if (!simple_premise(c) || c->certainty > 1.0) {
            unsure = true;
            continue;
        }
        auto [at, fresh] = asked.try_emplace(c->attribute);
        if (fresh) order.push_back(c->attribute);
        if (!ask(&at->second, c)) unsure = true;
    }
    for (const Attribute* a : order) {
        const Asked& x = asked[a];
        const bool one_value = holds_one_value(single, a);
        if (never_together(x, one_value)) return PREMISES_NEVER_HOLD;
        if (!surely_together(x, one_value)) unsure = true;
        // A word that an attribute taking numbers only cannot hold.
        if (property_flag(a, PROP_NUMERIC_ONLY))
            for (const Clause* p : x.is)
                if (!word_of(p)->is_number) unsure = true;
    }
    return unsure ? PREMISES_UNSURE : PREMISES_CAN_HOLD;
}

std::vector<std::vector<const Clause*>> premise_groups(const Rule* rule) {
    std::vector<std::vector<const Clause*>> groups;
    for (const Clause* c : items<const Clause>(rule->premises)) {
        if (groups.empty() || c->connective == CONNECTIVE_OR) groups.emplace_back();
        groups.back().push_back(c);
    }
    return groups;
}
