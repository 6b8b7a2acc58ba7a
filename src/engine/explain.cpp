/*
 * Turns what inference recorded into trees of ExplainNode: how an attribute got its values, or how
 * the rules competing for it fared. explain_how and explain_why_not make a root, let start fill a
 * Context, and then descend from values to their contributions, from rules to premises, and from
 * premises and formulas to the values of the attributes they use. The Context is shared by the
 * whole descent, and its set of values already told, a depth limit and a stack check end the
 * recursion. explain_lines flattens a finished tree, and attribute_on_line goes the other way,
 * from a printed line to its attribute.
 */
#include "engine/explain.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <tuple>
#include <unordered_set>

#include "core/msg.h"
#include "engine/backward.h"
#include "engine/explain_record.h"
#include "engine/questions.h"
#include "engine/relation.h"
#include "expr/keywords.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/value_sources.h"
#include "model/words.h"
#include "platform/memory.h"

namespace {

// Indexed by ExplainKind, so the order must follow the enum. The assertion below compares only the
// counts.
const char* const KIND_NAMES[] = {
    "how",       "why_not",   "value",    "combined",  "rule",   "premise", "answer", "facts",
    "formula",   "follow_up", "guest",    "inherited", "kept",   "seen",    "untold", "no_rules",
    "not_tried", "tested",    "inactive", "fired",     "reason", "off"};

static_assert(std::size(KIND_NAMES) == EXPLAIN_OFF + 1, "a name for every kind");

// Deeper steps of a derivation are left out of a tree: a chain of
// thousands of rules is explained to that depth, and the stack is spared.
constexpr int DEPTH_MAX = 64;
constexpr size_t EXPLAIN_STACK_RESERVE = 128 * 1024;

// Records the explanation may name; anything else the record holds was
// deleted since, and is not read.
struct Live {
    // Only addresses are held, so a pointer from the record can be looked up here without reading
    // what it points at.
    std::unordered_set<const void*> rules, attributes;
};

void collect(const List* list, std::unordered_set<const void*>* into) {
    for (ListNode* n = list_first(list); n; n = n->next)
        into->insert(n->data);
}

// The state of one explanation. `seen` covers the whole tree and not just the current path: a
// value that two premises rely on is expanded under the first and only marked as seen under the
// second.
struct Context {
    Live live;
    RecordIndex index;
    std::set<std::tuple<const Attribute*, int, const Word*>> seen;
};

// A contribution that no rule made carries UINT32_MAX as its test, which lies past the end of the
// log and gives null here. The pointer holds only until the log grows or is cleared.
const TestEntry* test_at(uint32_t i) {
    return i < explain_record->tests.size() ? &explain_record->tests[i] : nullptr;
}

bool live_attribute(const Context& c, const Attribute* a) {
    return a && c.live.attributes.count(a);
}

// Compares addresses with the premises the rule has now, so a clause taken out since the test is
// found missing without being read.
bool clause_in(const Rule* rule, const Clause* clause) {
    for (ListNode* n = list_first(rule->premises); n; n = n->next)
        if (n->data == clause) return true;
    return false;
}

std::string reason_text(uint8_t why) {
    switch (why) {
    case SEARCH_ANSWERED_UNKNOWN:
        return msg(2125);
    case SEARCH_CANCELLED:
        return msg(2126);
    case SEARCH_ASKED_BEFORE:
        return msg(2127);
    case SEARCH_GOAL_NOT_ASKED:
        return msg(2128);
    case SEARCH_NOT_PURSUED:
        return msg(2129);
    case SEARCH_CYCLE:
        return msg(2130);
    case SEARCH_LOW_MEMORY:
        return msg(2131);
    case SEARCH_BELOW_LEVEL:
        return msg(2132);
    case SEARCH_EVAL_FAILED:
        return msg(2133);
    case SEARCH_STOPPED:
        return msg(2134);
    case SEARCH_NEVER:
        return msg(2135);
    default:
        return msg(2136);
    }
}

// Indexed by the outcome codes of a search, in their order. SEARCH_SEE_NOTES comes right after the
// last entry and has no code of its own.
const char* const REASON_CODES[] = {
    "never_sought", "known",        "found",          "answered",         "answered_unknown",
    "cancelled",    "asked_before", "goal_not_asked", "not_pursued",      "stopped",
    "cycle",        "low_memory",   "below_level",    "evaluation_failed"};

// A certainty the record keeps as a float, as the tests printed it.
double kept_certainty(float c) {
    // Six decimals drop the noise of widening: a float 0.7 becomes about 0.699999988 as a double
    // and comes out as 0.7.
    return std::round(double(c) * 1e6) / 1e6;
}

static_assert(std::size(REASON_CODES) == SEARCH_SEE_NOTES, "a code for every reason");

// `text` is the sentence for the reader, `detail` the fixed code for programs. A reason outside
// the table leaves the code empty.
ExplainNode reason_node(uint8_t why) {
    ExplainNode n;
    n.kind = EXPLAIN_REASON;
    n.text = reason_text(why);
    n.detail = why < std::size(REASON_CODES) ? REASON_CODES[why] : "";
    return n;
}

// The objects the rule was bound to as instances of its classes: those
// that none of its clauses names itself.
std::vector<Object*> binding_of(const TestEntry& test) {
    const std::vector<Object*>& objects = explain_record->objects;
    // The end is cut to the size of the log: with 10 objects held, a binding at 8 with a count of
    // 4 gives objects 8 and 9. A count of zero gives an empty binding.
    const size_t end = std::min(objects.size(), size_t(test.binding_at) + test.binding_count);
    if (test.binding_at >= end) return {};
    return std::vector<Object*>(objects.begin() + test.binding_at, objects.begin() + end);
}

// Leaves out the objects that own an attribute used in the rule's premises or in one of its three
// conclusion lists; the rest keep the order of the binding. It reads the rule, so callers must
// come with a test whose rule still exists.
std::vector<std::string> bound_instances(const TestEntry& test) {
    std::vector<std::string> names;
    for (const Object* o : binding_of(test)) {
        bool named = false;
        const List* lists[] = {test.rule->premises, test.rule->conclusions,
                               test.rule->conclusions_b, test.rule->conclusions_c};
        for (const List* l : lists)
            for (const Clause* c : items<const Clause>(l)) {
                // This leaves only the inner loop. The lists that follow stop here too, at their
                // first clause, so a later clause can't overwrite the match.
                if (named) break;
                named = c->attribute && c->attribute->owner == o;
            }
        if (!named) names.push_back(object_name(o));
    }
    return names;
}

// The names A and B become 'A' 'B' inside the message. No names give an empty string, so the
// caller's sentence simply goes without that part.
std::string binding_text(const std::vector<std::string>& names) {
    if (names.empty()) return "";
    std::string s;
    for (const std::string& name : names)
        s += (s.empty() ? "'" : " '") + name + "'";
    return msg(2138, s);
}

// The attribute a reference of the owner's formula means, without making
// a copy that is not there.
const Attribute* existing_in(const Attribute* reference, const Object* owner) {
    // The owner's own attributes are searched only if the reference belongs to an ancestor of the
    // owner. In the other cases, and when the search finds nothing, the reference itself is the
    // answer.
    if (!reference || !owner || reference->owner == owner || !is_ancestor(reference->owner, owner))
        return reference;
    for (const Attribute* a : items<const Attribute>(owner->attributes_of)) {
        if (in_chain(reference, a)) return a;
    }
    return reference;
}

void add_values(ExplainNode* parent, const Attribute* a, Context* c, int depth);

// Certainties computed along two paths may differ in their last bits.
bool close(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

// Two bindings that differ only by the attribute's own object (the seed a
// backward search binds, which forward chaining leaves out) are the same.
bool same_binding_but(const std::vector<Object*>& a, const std::vector<Object*>& b,
                      const Object* own) {
    // The order of the objects that remain counts: with A as the own object, [A, B] equals [B],
    // but [B, C] differs from [C, B].
    std::vector<Object*> x, y;
    std::copy_if(a.begin(), a.end(), std::back_inserter(x), [own](Object* o) { return o != own; });
    std::copy_if(b.begin(), b.end(), std::back_inserter(y), [own](Object* o) { return o != own; });
    return x == y;
}

// Compares what gave the value, not its effect: the certainties before and after are left out. For
// rules the tests must also agree in rule, truth and binding, since one rule may give a value from
// several bindings.
bool same_source(const Contribution& a, const Contribution& b, const Object* own) {
    if (a.kind != b.kind || !close(a.given, b.given) || a.record != b.record || a.name != b.name)
        return false;
    const TestEntry* x = a.kind == SOURCE_RULE ? test_at(a.test) : nullptr;
    const TestEntry* y = b.kind == SOURCE_RULE ? test_at(b.test) : nullptr;
    // Sources other than rules have no test on either side and are equal by now. A test missing on
    // one side only makes them different.
    if (!x || !y) return x == y;
    return x->rule == y->rule && x->truth == y->truth &&
           same_binding_but(binding_of(*x), binding_of(*y), own);
}

ExplainNode value_node(const Attribute* a, const Value* v, Context* c, int depth);

// Why a premise's attribute was unknown when the premise was judged: how
// its last search before then ended; a question not put again says how the
// one put before was answered.
uint8_t premise_reason(const RecordIndex& index, const Attribute* a, uint32_t before) {
    // `before` is a position in the notes log, so searches made after the premise was judged don't
    // count.
    const SearchNote* note = record_note_of(index, a, before);
    if (!note) return SEARCH_NEVER;
    if (note->outcome != SEARCH_ASKED_BEFORE) return note->outcome;
    // Each step takes the position of the note just read as the new bound, so it finds a strictly
    // earlier one and the loop ends. With a cancelled question at 3 and one asked before at 7, a
    // bound of 10 finds 7, then 3, and returns the cancellation.
    for (const SearchNote* up = note; up;
         up = record_note_of(index, a, uint32_t(up - explain_record->notes.data())))
        if (up->outcome == SEARCH_ANSWERED_UNKNOWN || up->outcome == SEARCH_CANCELLED)
            return up->outcome;
    return SEARCH_ASKED_BEFORE;
}

// Reads the clause, so it must still belong to the rule; premises_of sees to that. The attribute
// may be gone, and is then used only as a key to the notes.
ExplainNode premise_node(const Rule* rule, const PremiseTrace& p, Context* c, int depth) {
    ExplainNode n;
    n.kind = EXPLAIN_PREMISE;
    const Attribute* a = live_attribute(*c, p.attribute) ? p.attribute : nullptr;
    const std::string text = render_clause(p.clause, a);
    // A premise after the first says how it joins the ones before.
    const ListNode* first = list_first(rule->premises);
    const std::string joint =
        first && first->data != p.clause
            ? std::string(keyword_name(Connectives, p.clause->connective)) + " "
            : "";
    n.text = msg(2105, joint + text, keyword_name(TruthValues, p.truth), p.certainty);
    // The recorded attribute is preferred while it lives; otherwise the node names the one the
    // clause refers to.
    n.attribute = a ? a : p.clause->attribute;
    n.relation = p.clause->relation;
    n.value = p.clause->value_word ? word_text(p.clause->value_word)
                                   : render_expression(p.clause->value_expression);
    n.truth = p.truth;
    n.certainty = kept_certainty(p.certainty);
    // The bare clause, without the connective that `text` may carry in front.
    n.detail = text;
    // An unknown premise is explained by a reason, any other by the values of its attribute, one
    // step deeper.
    if (p.truth == TRUTH_UNKNOWN) {
        uint8_t why = p.why;
        // SEARCH_SEE_NOTES says that the trace holds no reason itself. The notes are then searched
        // up to where they stood when the premise was judged.
        if (why == SEARCH_SEE_NOTES) why = premise_reason(c->index, p.attribute, p.notes_at);
        n.children.push_back(reason_node(why));
    } else if (a)
        add_values(&n, a, c, depth + 1);
    return n;
}

// The premises of the test, as it judged them.
std::vector<const PremiseTrace*> premises_of(const Context& c, uint32_t test) {
    // Keeps the order of the log and skips clauses the rule no longer has. The rule is read here,
    // so it must be live.
    std::vector<const PremiseTrace*> found;
    auto at = c.index.premises.find(test);
    if (at == c.index.premises.end()) return found;
    const TestEntry* t = test_at(test);
    for (uint32_t i : at->second) {
        const PremiseTrace& p = explain_record->premises[i];
        if (t && clause_in(t->rule, p.clause)) found.push_back(&p);
    }
    return found;
}

void rule_premises(ExplainNode* n, uint32_t test, Context* c, int depth) {
    for (const PremiseTrace* p : premises_of(*c, test))
        n->children.push_back(premise_node(test_at(test)->rule, *p, c, depth));
}

void fill_rule(ExplainNode* n, const TestEntry& test) {
    n->rule_label = test.rule->label;
    n->binding = bound_instances(test);
    n->truth = test.truth;
    n->list = conclusion_list_name(test.truth);
    // A rule whose truth is unknown is shown with certainty 1, whatever the test kept.
    n->rule_certainty = test.truth == TRUTH_UNKNOWN ? 1.0 : kept_certainty(test.certainty);
}

// Tells where one contribution came from. `depth` passes unchanged to a rule's premises and grows
// only where the descent reaches the values of another attribute.
ExplainNode contribution_node(const Attribute* a, const Contribution& k, Context* c, int depth) {
    ExplainNode n;
    n.certainty = k.given;
    n.before = k.before;
    // A negative `before` means there was no older certainty to join, so the sentence on combining
    // is left out.
    const std::string joined =
        k.before < 0 ? "" : msg(2104, keyword_name(CombiningMethods, k.method), k.before, k.after);
    // A case that can name its source returns. One whose rule or owner was deleted since breaks
    // out instead, before reading it, and ends as a kept value below.
    switch (k.kind) {
    case SOURCE_RULE:
        if (const TestEntry* t = test_at(k.test); t && c->live.rules.count(t->rule)) {
            n.kind = EXPLAIN_RULE;
            fill_rule(&n, *t);
            n.text = msg(2103, n.rule_label, binding_text(n.binding), n.list, n.rule_certainty,
                         k.given) +
                     joined;
            rule_premises(&n, k.test, c, depth);
            return n;
        }
        break;
    case SOURCE_ANSWER: {
        // What `record` points at depends on the kind; here it is the attribute the question was
        // about, which may differ from `a`. If it is gone, the question of `a` is shown.
        const Attribute* asked = static_cast<const Attribute*>(k.record);
        n.kind = EXPLAIN_ANSWER;
        n.detail = question_text(live_attribute(*c, asked) ? asked : a);
        n.text = msg(2106, n.detail, k.given) + joined;
        return n;
    }
    case SOURCE_FACTS:
        n.kind = EXPLAIN_FACTS;
        // The name is a position in the record's list. A source without a name has UINT32_MAX,
        // which fails this check and leaves the detail empty.
        if (k.name < explain_record->names.size()) n.detail = explain_record->names[k.name];
        n.text = msg(2107, n.detail, k.given) + joined;
        return n;
    case SOURCE_FORMULA: {
        n.kind = EXPLAIN_FORMULA;
        // The formula is read from the attribute as it stands now; the record keeps only the
        // certainty it gave.
        const List* formula = property_get(a, PROP_FORMULA).expression;
        n.detail = render_expression(formula);
        n.text = msg(2108, n.detail, k.given) + joined;
        // An attribute that the formula uses more than once is told once: A, B and A again give
        // the values of A and of B. The check comes after existing_in, so two references that mean
        // the same attribute count as one.
        std::vector<const Attribute*> done;
        for (ListNode* t = list_first(formula); t; t = t->next) {
            const ExprTerm* term = expression_term(t);
            if (!term || term->term_kind != TERM_ATTRIBUTE || !term->target) continue;
            const Attribute* ref =
                existing_in(static_cast<const Attribute*>(term->target), a->owner);
            if (std::find(done.begin(), done.end(), ref) != done.end()) continue;
            done.push_back(ref);
            add_values(&n, ref, c, depth + 1);
        }
        return n;
    }
    case SOURCE_FOLLOW_UP: {
        const Attribute* owner = static_cast<const Attribute*>(k.record);
        if (!live_attribute(*c, owner)) break;
        n.kind = EXPLAIN_FOLLOW_UP;
        n.detail = render_expression(property_get(owner, PROP_FOLLOW_UP).expression);
        n.text = msg(2109, object_name(owner->owner), attribute_name(owner), k.given) + joined;
        return n;
    }
    case SOURCE_GUEST:
        n.kind = EXPLAIN_GUEST;
        n.text = msg(2110, k.given) + joined;
        return n;
    case SOURCE_INHERITED: {
        n.kind = EXPLAIN_INHERITED;
        // Bounds the climb by the number of attributes, so that a loop in the inherited_from links
        // can't run on forever.
        size_t steps = kb_count_attributes();
        for (const Attribute* up = a->inherited_from; up && steps--; up = up->inherited_from)
            for (const Value* value : items<const Value>(up->values)) {
                // The nearest ancestor holding the same word with the same relation is taken as
                // the source, and its value is explained in turn.
                if (value->word != k.word || value->relation != k.relation) continue;
                n.detail = object_name(up->owner) + ' ' + attribute_name(up);
                n.text = msg(2111, object_name(up->owner), attribute_name(up), k.given) + joined;
                n.children.push_back(value_node(up, value, c, depth + 1));
                return n;
            }
        // No ancestor holds the value any more, so the line goes without names and the node has no
        // children.
        n.text = msg(2111, "", "", k.given) + joined;
        return n;
    }
    default:
        break;
    }
    n.kind = EXPLAIN_KEPT;
    n.text = msg(2112);
    return n;
}

// Gives a value its line and then its sources: a single contribution hangs right under it, several
// hang under a combined node, and none at all is told as kept.
ExplainNode value_node(const Attribute* a, const Value* v, Context* c, int depth) {
    ExplainNode n;
    n.kind = EXPLAIN_VALUE;
    n.attribute = a;
    n.relation = v->relation;
    n.value = word_text(v->word);
    n.certainty = v->certainty;
    n.text = conclusion_text(a, *v, v->certainty);
    // Worked out once, at the first call, and used by all later ones.
    static const size_t reserve = stack_reserve(EXPLAIN_STACK_RESERVE);
    // The insert comes first, so a value counts as told even if depth or stack stops it here. A
    // value that rests on itself ends at its second visit. Depth 64 is still expanded, 65 is not;
    // the three cases give the same line.
    if (!c->seen.insert({a, v->relation, v->word}).second || depth > DEPTH_MAX ||
        !stack_has_room(reserve)) {
        ExplainNode seen;
        seen.kind = EXPLAIN_SEEN;
        seen.text = msg(2113);
        n.children.push_back(seen);
        return n;
    }
    std::vector<const Contribution*> mine;
    if (auto at = c->index.contributions.find(a); at != c->index.contributions.end())
        for (uint32_t i : at->second) {
            const Contribution& k = explain_record->contributions[i];
            // The index is by attribute alone, so contributions to its other values are passed
            // over here.
            if (k.relation != v->relation || k.word != v->word) continue;
            // The same source giving the same again changed nothing and
            // tells nothing new (a rule tried again by a later goal, or by
            // forward chaining).
            const bool repeat = k.before >= 0 && close(k.after, k.before) &&
                                std::any_of(mine.begin(), mine.end(), [&](const Contribution* m) {
                                    return same_source(*m, k, a->owner);
                                });
            // A first contribution has a negative `before` and is kept. So is one from another
            // source that left the certainty as it was, since it still supports the value.
            if (!repeat) mine.push_back(&k);
        }
    ExplainNode* into = &n;
    if (mine.size() > 1) {
        ExplainNode combined;
        combined.kind = EXPLAIN_COMBINED;
        // The method the attribute has now, while each contribution below names the one recorded
        // when it was joined.
        const uint16_t method = property_combining(a, PROP_COMBINING_A);
        combined.detail = keyword_name(CombiningMethods, method);
        combined.text = msg(2102, combined.detail, int(mine.size()));
        combined.certainty = v->certainty;
        n.children.push_back(std::move(combined));
        // The pointer stays good only while n.children doesn't grow. With several contributions
        // nothing more is added to it below.
        into = &n.children.back();
    }
    for (const Contribution* k : mine)
        into->children.push_back(contribution_node(a, *k, c, depth));
    if (mine.empty()) {
        ExplainNode kept;
        kept.kind = EXPLAIN_KEPT;
        kept.text = msg(2112);
        n.children.push_back(kept);
    }
    return n;
}

// The values are those the attribute has now; the record only tells where they came from. Without
// values the parent gets no children.
void add_values(ExplainNode* parent, const Attribute* a, Context* c, int depth) {
    for (const Value* v : items<const Value>(a->values))
        parent->children.push_back(value_node(a, v, c, depth));
}

// Must run before the tree is built, since the live sets, the index and so each lookup depend on
// it. It reads explain_record, so callers check explain_recording first. The note on a full record
// comes ahead of what is added later.
void start(Context* c, ExplainNode* root) {
    collect(kb.rules, &c->live.rules);
    collect(kb.attributes, &c->live.attributes);
    record_index(&c->index);
    if (explain_record->full) {
        ExplainNode full;
        full.kind = EXPLAIN_UNTOLD;
        full.text = msg(2114);
        root->children.push_back(full);
    }
}

// Makes the heading even with recording off, and then hangs the notice under it. Callers test for
// recording again and return the root as it is.
ExplainNode root(uint8_t kind, const Attribute* a, int number) {
    ExplainNode n;
    n.kind = kind;
    n.attribute = a;
    n.text = msg(number, object_name(a->owner), attribute_name(a));
    if (!explain_recording()) {
        ExplainNode off;
        off.kind = EXPLAIN_OFF;
        off.text = msg(2137);
        n.children.push_back(off);
    }
    return n;
}

// The latest test of the rule in each binding that bears on the
// attribute: those of its searches, else those bound to its object, else
// those bound to no instance (forward chaining of a rule about objects).
std::vector<uint32_t> tests_for(const Context& c, const Rule* rule, const Attribute* a) {
    std::vector<uint32_t> all, found;
    if (auto at = c.index.tests.find(rule); at != c.index.tests.end()) all = at->second;
    auto pick = [&](auto bears) {
        // Runs from the newest test back and keeps the first one met for each binding. Tests 2, 5
        // and 9 with bindings A, B and A give 9 and 5, which the reversal turns into 5 and 9.
        for (auto i = all.rbegin(); i != all.rend(); ++i) {
            const TestEntry& t = explain_record->tests[*i];
            if (!bears(t)) continue;
            const std::vector<Object*> binding = binding_of(t);
            const bool newer = std::any_of(found.begin(), found.end(), [&](uint32_t f) {
                return binding_of(explain_record->tests[f]) == binding;
            });
            if (!newer) found.push_back(*i);
        }
        // `found` is empty whenever a pass begins, as the later passes run only after one that
        // found nothing. The reversal therefore touches this pass alone.
        std::reverse(found.begin(), found.end());
    };
    pick([&](const TestEntry& t) { return t.sought == a; });
    if (found.empty())
        pick([&](const TestEntry& t) {
            const std::vector<Object*> b = binding_of(t);
            return std::find(b.begin(), b.end(), a->owner) != b.end();
        });
    if (found.empty()) pick([&](const TestEntry& t) { return bound_instances(t).empty(); });
    return found;
}

// The order of the checks matters: the first two deal with a null note, which the later ones read.
// A known rule label is told before the general outcomes.
std::string never_tried_reason(const SearchNote* note, const Attribute* a) {
    if (!note && list_first(a->values)) return msg(2121);
    if (!note || note->outcome == SEARCH_NEVER) return msg(2120);
    if (note->rules_end == RULES_STOPPED_KNOWN && note->known_by)
        return msg(2122, int(note->known_by->label));
    if (note->rules_end == RULES_STOPPED_RUN || note->outcome == SEARCH_STOPPED) return msg(2123);
    if (note->outcome == SEARCH_KNOWN) return msg(2121);
    return msg(2124);
}

ExplainNode tested_node(uint32_t test, Context* c) {
    const TestEntry& t = explain_record->tests[test];
    ExplainNode n;
    n.kind = EXPLAIN_TESTED;
    fill_rule(&n, t);
    n.text = msg(2117, n.rule_label, binding_text(n.binding), keyword_name(TruthValues, n.truth));
    // Only the first premise that was not true is shown: with true, false and unknown, the false
    // one. Depth starts at 0 since this node hangs right under the root, but `seen` is still
    // shared with the other rules.
    for (const PremiseTrace* p : premises_of(*c, test))
        if (p->truth != TRUTH_TRUE) {
            n.children.push_back(premise_node(t.rule, *p, c, 0));
            break;
        }
    // A rule can fire without being true. The list then follows from the truth, so a false one
    // shows its ELSE heading.
    if (t.fired) {
        ExplainNode fired;
        fired.kind = EXPLAIN_FIRED;
        fired.list = n.list;
        fired.text = msg(2118, n.list);
        n.children.push_back(fired);
    }
    return n;
}

} // namespace

const char* explain_kind_name(uint8_t kind) {
    return kind < std::size(KIND_NAMES) ? KIND_NAMES[kind] : "";
}

std::string conclusion_list_name(int truth) {
    std::string heading = msg(truth == TRUTH_TRUE ? 1025 : truth == TRUTH_FALSE ? 1097 : 1098);
    // Leading blanks of the heading are cut off; a heading of nothing but blanks becomes empty.
    heading.erase(0, heading.find_first_not_of(' '));
    return heading;
}

ExplainNode explain_how(const Attribute* a) {
    // Without an attribute the result is a default node, with no text and no children.
    if (!a) return {};
    ExplainNode n = root(EXPLAIN_HOW, a, 2100);
    if (!explain_recording()) return n;
    Context c;
    start(&c, &n);
    add_values(&n, a, &c, 0);
    return n;
}

ExplainNode explain_why_not(const Attribute* a) {
    if (!a) return {};
    // An attribute that has values gets another heading, as its rules are listed all the same.
    ExplainNode n = root(EXPLAIN_WHY_NOT, a, list_first(a->values) ? 2153 : 2101);
    if (!explain_recording()) return n;
    Context c;
    start(&c, &n);
    const SearchNote* note = record_note_of(c.index, a);
    // These three outcomes mean that the attribute did get a value, so they are no reason for a
    // missing one.
    if (note && note->outcome != SEARCH_FOUND && note->outcome != SEARCH_KNOWN &&
        note->outcome != SEARCH_ANSWERED)
        n.children.push_back(reason_node(note->outcome));
    std::vector<Rule*> rules;
    competing_rules(a, &rules);
    if (rules.empty()) {
        ExplainNode none;
        none.kind = EXPLAIN_NO_RULES;
        none.text = msg(2115);
        n.children.push_back(none);
    }
    // Each competing rule ends in one of three ways: inactive, tested (one node for each test
    // chosen) or never tried. An inactive rule isn't looked up in the record, so earlier tests of
    // it don't show.
    for (const Rule* rule : rules) {
        if (!rule->active) {
            ExplainNode off;
            off.kind = EXPLAIN_INACTIVE;
            off.rule_label = rule->label;
            off.text = msg(2119, int(rule->label));
            n.children.push_back(off);
            continue;
        }
        const std::vector<uint32_t> tests = tests_for(c, rule, a);
        for (uint32_t t : tests)
            n.children.push_back(tested_node(t, &c));
        if (!tests.empty()) continue;
        ExplainNode never;
        never.kind = EXPLAIN_NOT_TRIED;
        never.rule_label = rule->label;
        never.detail = never_tried_reason(note, a);
        never.text = msg(2116, int(rule->label), "", never.detail);
        n.children.push_back(never);
    }
    return n;
}

// Null goes on to explain_why_not, which returns a default node for it.
ExplainNode explain_attribute(const Attribute* a) {
    if (a && list_first(a->values)) return explain_how(a);
    return explain_why_not(a);
}

void explain_lines(const ExplainNode& node, std::vector<std::string>* lines, int level) {
    // Iterative, so that a deep tree takes no stack.
    std::vector<std::pair<const ExplainNode*, int>> pending{{&node, level}};
    while (!pending.empty()) {
        // The pair is copied out before the pop removes it. The pointers lead into the tree, which
        // must not change meanwhile.
        auto [n, at] = pending.back();
        pending.pop_back();
        lines->push_back(std::string(size_t(at) * 2, ' ') + n->text);
        // Pushed in reverse, so that the first child is popped first and its whole subtree is
        // printed before the next child. A node at level 2 gets four blanks.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            pending.push_back({&*it, at + 1});
    }
}

namespace {

// The attribute whose "OBJECT ATTRIBUTE" the text starts with, followed by
// `after`; the longest such name wins, since names may hold blanks.
const Attribute* named_at_start(const std::string& text, const std::string& after) {
    const Attribute* best = nullptr;
    size_t best_length = 0;
    for (const Attribute* a : items<const Attribute>(kb.attributes)) {
        const std::string name = object_name(a->owner) + ' ' + attribute_name(a) + after;
        // With attributes PUMP STATE and PUMP STATE NOW, a line starting with "PUMP STATE NOW is"
        // matches both, and the longer one is kept. Of equal names the first in the list stays.
        if (name.size() > best_length && text.compare(0, name.size(), name) == 0) {
            best = a;
            best_length = name.size();
        }
    }
    return best;
}

std::string without_indentation(const std::string& line) {
    const size_t at = line.find_first_not_of(' ');
    return at == std::string::npos ? "" : line.substr(at);
}

} // namespace

// Tries the line as a heading, then as a conclusion, and last as a value line that belongs to a
// heading above it.
const Attribute* attribute_on_line(const std::string& line, const std::vector<std::string>& above) {
    const std::string text = without_indentation(line);
    if (text.empty()) return nullptr;
    // The 2 stands for the blank between the names and the colon: "PUMP STATE:" has 4 + 5 + 2 = 11
    // characters. Text after the colon makes the sizes differ, so the line is no heading.
    if (const Attribute* a = named_at_start(text, ":");
        a && text.size() == object_name(a->owner).size() + attribute_name(a).size() + 2)
        return a;
    if (const Attribute* a = named_at_start(text, " ")) return a;
    // A value line of the goal report: its heading is the nearest line
    // above that ends the block's run of value lines.
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        const std::string up = without_indentation(*it);
        // An empty line ends the block, so a heading beyond it doesn't count. A line ending in a
        // colon that names no attribute is passed over.
        if (up.empty()) return nullptr;
        if (!up.empty() && up.back() == ':')
            if (const Attribute* a = named_at_start(up, ":")) return a;
    }
    return nullptr;
}
