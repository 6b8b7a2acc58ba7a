#include "engine/backward.h"

#include <algorithm>
#include <unordered_set>

#include "core/msg.h"
#include "engine/actions.h"
#include "engine/consult_io.h"
#include "engine/explain.h"
#include "engine/explain_record.h"
#include "engine/progress.h"
#include "engine/questions.h"
#include "engine/relation.h"
#include "expr/keywords.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/value_sources.h"
#include "model/values.h"
#include "model/words.h"
#include "platform/fresh_stack.h"
#include "platform/memory.h"

namespace {

// A rule and the key it is ordered by among its competitors.
struct Keyed {
    uint32_t key;
    Rule* rule;
};

// Lists the search and the ordering of rules overwrite on each call, kept
// from one to the next: the search's recursion keeps no list of its own in
// its frames, and a sweep over every rule pages in no fresh one each time.
struct Scratch {
    std::vector<Object*> all, with_children, classes; // binding_classes
    std::vector<Keyed> keyed, spare;                  // order_competing_rules
};
Scratch scratch;

bool has_value(const Attribute* a, InferenceRun* run) {
    run_keep_going(run);
    return list_first(a->values) != nullptr;
}

void add_once_object(std::vector<Object*>* objects, Object* o) {
    if (o && std::find(objects->begin(), objects->end(), o) == objects->end())
        objects->push_back(o);
}

void expression_owners(const List* expression, std::vector<Object*>* classes) {
    for (ListNode* n = list_first(expression); n; n = n->next) {
        const ExprTerm* t = expression_term(n);
        if (t && t->term_kind == TERM_ATTRIBUTE && t->target)
            add_once_object(classes, static_cast<Attribute*>(t->target)->owner);
    }
}

// The objects a rule's clauses are written on, each once.
void rule_classes(const Rule* rule, std::vector<Object*>* classes) {
    const List* lists[] = {rule->premises, rule->conclusions, rule->conclusions_b,
                           rule->conclusions_c};
    for (const List* l : lists)
        for (const Clause* c : items<const Clause>(l)) {
            if (c->attribute) add_once_object(classes, c->attribute->owner);
            expression_owners(c->value_expression, classes);
        }
}

// The classes a rule must be bound over when sought for the seed, in a
// scratch list that the next call overwrites: the search's recursion keeps
// no list of its own in its frames when, as mostly, there are none.
[[gnu::noinline]] const std::vector<Object*>& binding_classes(const Rule* rule,
                                                              const Object* seed) {
    std::vector<Object*>& all = scratch.all;
    std::vector<Object*>& with_children = scratch.with_children;
    std::vector<Object*>& classes = scratch.classes;
    all.clear();
    with_children.clear();
    classes.clear();
    rule_classes(rule, &all);
    // The seed is never a class of its own, so its record is not read: a
    // class below the seed (or above it) is left out by the test below.
    for (Object* o : all)
        if (o != seed && list_first(o->children)) with_children.push_back(o);
    for (Object* c : with_children) {
        bool below_another = seed && (is_ancestor(seed, c) || is_ancestor(c, seed));
        for (Object* d : with_children)
            if (d != c && is_ancestor(d, c)) below_another = true;
        if (!below_another) classes.push_back(c);
    }
    return classes;
}

bool word_is(const ListNode* node, const char* name) {
    const ExprTerm* t = expression_term(node);
    return t && t->term_kind == TERM_FUNCTION &&
           names_equal(word_text(static_cast<Word*>(t->target)).c_str(), name);
}

const ListNode* next_term(const ListNode* n) {
    for (n = n ? n->next : nullptr; n; n = n->next)
        if (expression_term(n)) return n;
    return nullptr;
}

bool refers_to_attributes(const List* expression) {
    for (ListNode* n = list_first(expression); n; n = n->next) {
        const ExprTerm* t = expression_term(n);
        if (t && t->term_kind == TERM_ATTRIBUTE) return true;
    }
    return false;
}

} // namespace

void conclusion_record(const Attribute* a, const Value& v, double certainty) {
    const std::string text = conclusion_text(a, v, certainty);
    ConclusionLine line;
    line.kind = LINE_CONCLUSION;
    line.text = &text;
    line.attribute = a;
    line.value = &v;
    line.certainty = certainty;
    io_conclusion(line);
}

std::string conclusion_text(const Attribute* a, const Value& v, double certainty) {
    std::string line = object_name(a->owner);
    line += ' ';
    line += attribute_name(a);
    line += ' ';
    line += msg(Msg::conclusion_value, keyword_name(Relations, v.relation), word_text(v.word));
    line += msg(Msg::conclusion_value_certainty, certainty);
    return line;
}

namespace {

bool try_rule_here(Rule* rule, Object* seed, Attribute* sought, bool pursue, InferenceRun* run);

[[gnu::noinline]] void trace_seeking(const Attribute* a) {
    trace_line(msg(Msg::trace_seeking, object_name(a->owner), attribute_name(a)));
}

[[gnu::noinline]] void trace_silent_test(const Rule* rule) {
    trace_line(msg(Msg::trace_checking_rule, int(rule->label)));
}

// "Premises false: rule 3 fires its ELSE list", the list named by its
// heading in the rule listing; a rule without that list is said to have
// none, so that the trace never shows a list the rule does not hold.
[[gnu::noinline]] void trace_firing(const Rule* rule, int truth, const List* clauses) {
    std::string heading = msg(truth == TRUTH_TRUE    ? Msg::rule_then
                              : truth == TRUTH_FALSE ? Msg::rule_else
                                                     : Msg::rule_if_unknown);
    heading.erase(0, heading.find_first_not_of(' '));
    const std::string premises = keyword_name(TruthValues, truth);
    if (!list_first(clauses))
        trace_line(msg(Msg::trace_rule_no_list, premises, int(rule->label), heading));
    else
        trace_line(msg(Msg::trace_rule_fires, premises, int(rule->label)) +
                   msg(Msg::its_list, heading));
}

[[gnu::noinline]] void trace_testing(const Rule* rule, const Binding* binding) {
    std::string line = msg(Msg::trace_testing_rule, int(rule->label));
    for (Object* o : *binding)
        line += "'" + object_name(o) + "' ";
    trace_line(line);
}

bool is_action(uint16_t relation) {
    return relation == REL_SHOW || relation == REL_TEXT || relation == REL_RUN;
}

// Stores the candidates of a conclusion clause (or a formula) on the
// attribute; gives how many values changed. A failed evaluation is counted
// in the run's statistics, and the conclusions say that an expression could
// not be evaluated.
int apply_conclusion(Attribute* a, uint16_t relation, const List* expression,
                     const Binding* binding, double factor, InferenceRun* run) {
    Candidates c;
    candidate_values(&c, relation, expression, binding, a);
    if (c.failed) {
        ++run->failed_evaluations;
        conclusion_message(msg(Msg::evaluation_failed));
        release_candidates(&c);
        return 0;
    }
    // Another attribute's values are copied first: storing may change the
    // very list they come from.
    std::vector<Value> copies;
    if (!c.computed) {
        copies.reserve(c.count);
        for (size_t i = 0; i < c.count; ++i)
            copies.push_back(*c.items[i]);
        c.list.clear();
        for (const Value& v : copies)
            c.list.push_back(&v);
        c.items = c.list.data();
    }
    const uint16_t stored_relation = is_action(relation) ? uint16_t(REL_IS) : relation;
    int stored = 0;
    for (size_t i = 0; i < c.count; ++i) {
        Value v = *c.items[i];
        if (!v.word) continue;
        if (v.certainty > 1.0) {
            v.certainty = 1.0;
            v.relation = stored_relation;
        }
        if (!add_value(a, &v, factor)) continue;
        ++stored;
        if (options.record_conclusions) conclusion_record(a, v, v.certainty * factor);
    }
    if (stored && is_action(relation) && c.count && c.items[0]->word)
        perform_action(relation, word_text(c.items[0]->word));
    release_candidates(&c);
    return stored;
}

void apply_formula(Attribute* a, InferenceRun* run) {
    const List* formula = property_get(a, PROP_FORMULA).expression;
    if (!formula) return;
    Binding binding{a->owner};
    seek_references(formula, &binding, run);
    if (run->aborted) return;
    ValueSourceScope source({SOURCE_FORMULA, a, nullptr, 0});
    apply_conclusion(a, REL_IS, formula, &binding, 1.0, run);
}

// The search recurses through seek_attribute, try_rule, test_rule and
// pursue_for_premise; work that is not on that path stays out of their
// frames, so that each nesting level takes little of the stack.
[[gnu::noinline]] void run_follow_up(Attribute* a, InferenceRun* run) {
    const List* follow_up = property_get(a, PROP_FOLLOW_UP).expression;
    if (!follow_up || run->aborted) return;
    Binding binding{a->owner};
    seek_references(follow_up, &binding, run);
    if (run->aborted) return;
    EvalStack stack;
    bool failed = false;
    {
        ValueSourceScope source({SOURCE_FOLLOW_UP, a, nullptr, 0});
        evaluate_expression(&stack, follow_up, &binding, &failed, false, nullptr);
    }
    if (!failed) return;
    ++run->failed_evaluations;
    if (options.report_goals && options.record_conclusions)
        io_conclusion_line(msg(Msg::evaluation_failed));
}

[[gnu::noinline]] void ask_attribute(Goal* goal, InferenceRun* run) {
    Attribute* a = goal->goal_attribute;
    if (trace_on()) trace_line(msg(Msg::trace_asking));
    list_append(run->asked, NODE_REF, PROGRESS_ASKED, a);
    run->asked_set.at(a, a->number) = 1;
    ++run->questions;
    ValueSourceScope source({SOURCE_ANSWER, a, nullptr, 0});
    if (!ask_user(goal, run->in_progress)) run->aborted = run->stopped_by_user = true;
}

// Notes how the rules of a search ended (`next` the index the loop stopped
// at) and, when nothing settled it, why the attribute was not asked.
[[gnu::noinline]] void note_search(const Attribute* a, const Goal* goal, size_t from, size_t next,
                                   size_t to, bool settled, bool asked, InferenceRun* run) {
    const Rule* known_by = nullptr;
    uint8_t end = RULES_ALL;
    if (next < to) {
        end = run->aborted ? RULES_STOPPED_RUN : RULES_STOPPED_KNOWN;
        for (size_t i = next; i-- > from;)
            if (run->rule_stack[i]->active) {
                known_by = run->rule_stack[i];
                break;
            }
    }
    const uint8_t outcome = asked                  ? (run->aborted            ? SEARCH_CANCELLED
                                                      : list_first(a->values) ? SEARCH_ANSWERED
                                                                              : SEARCH_ANSWERED_UNKNOWN)
                            : settled              ? SEARCH_FOUND
                            : run->aborted         ? SEARCH_STOPPED
                            : !run->pursue         ? SEARCH_NOT_PURSUED
                            : goal->temporary != 2 ? SEARCH_GOAL_NOT_ASKED
                                                   : SEARCH_ASKED_BEFORE;
    record_note(a, outcome, end, known_by);
}

} // namespace

void order_competing_rules(std::vector<Rule*>* rules, size_t from) {
    const size_t n = rules->size() - from;
    if (n < 2) return;
    // Each rule's key is read once: comparisons that read two rule records
    // each would miss the caches in a large knowledge base. Nothing here
    // calls back into the search, which keeps its own scratch apart.
    std::vector<Keyed>& keyed = scratch.keyed;
    std::vector<Keyed>& spare = scratch.spare;
    keyed.clear();
    for (size_t i = rules->size(); i-- > from;) {
        Rule* r = (*rules)[i];
        keyed.push_back({uint32_t(0x7FFF - r->priority) << 16 | r->label, r});
    }
    if (n <= 64) {
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const Keyed& x, const Keyed& y) { return x.key < y.key; });
    } else {
        // A stable radix sort, a byte at a time, in time linear in the
        // rules; a byte that every key shares is passed over.
        spare.resize(n);
        for (unsigned shift = 0; shift < 32; shift += 8) {
            size_t count[256] = {};
            for (const Keyed& k : keyed)
                ++count[(k.key >> shift) & 0xFF];
            if (count[(keyed[0].key >> shift) & 0xFF] == n) continue;
            size_t at = 0;
            for (size_t& c : count) {
                const size_t here = c;
                c = at;
                at += here;
            }
            for (const Keyed& k : keyed)
                spare[count[(k.key >> shift) & 0xFF]++] = k;
            keyed.swap(spare);
        }
    }
    for (size_t i = 0; i < n; ++i)
        (*rules)[from + i] = keyed[i].rule;
}

[[gnu::noinline]] void competing_rules(const Attribute* attribute, std::vector<Rule*>* rules) {
    const size_t from = rules->size();
    size_t steps = kb_count_attributes() + 1;
    for (const Attribute* a = attribute; a && steps--; a = a->inherited_from)
        for (Rule* r : items<Rule>(a->conclusion_rules))
            rules->push_back(r);
    order_competing_rules(rules, from);
}

Goal search_goal(Attribute* attribute, uint16_t kind) {
    Goal goal{};
    goal.priority = 50;
    goal.goal_setting_a = 1;
    goal.temporary = kind;
    goal.goal_attribute = attribute;
    return goal;
}

bool run_keep_going(InferenceRun* run) {
    progress_step(run);
    if (!run->aborted && !io_keep_going()) run->aborted = run->stopped_by_user = true;
    return !run->aborted;
}

Attribute* resolve_in_binding(Attribute* attribute, const Binding* binding) {
    if (!attribute || !binding || binding->empty()) return attribute;
    Object* owner = attribute->owner;
    for (Object* o : *binding)
        if (o == owner) return attribute;
    Object* instance = nullptr;
    for (Object* o : *binding)
        if (is_ancestor(owner, o)) {
            instance = o;
            break;
        }
    if (!instance) return attribute;
    for (Attribute* a : items<Attribute>(instance->attributes_of)) {
        if (in_chain(attribute, a)) return a;
    }
    Attribute* copy = attribute_new(instance);
    if (!copy) return attribute;
    if (attribute->name) attribute_set_name(copy, attribute_name(attribute));
    attribute_set_origin(copy, attribute);
    return copy;
}

void leaf_instances(Object* object, std::vector<Object*>* leaves) {
    if (!object) return;
    std::unordered_set<const Object*> seen;
    std::vector<ListNode*> stack; // the next child to visit, per level
    if (!list_first(object->children)) {
        leaves->push_back(object);
        return;
    }
    seen.insert(object);
    stack.push_back(list_first(object->children));
    while (!stack.empty()) {
        ListNode* n = stack.back();
        if (!n) {
            stack.pop_back();
            continue;
        }
        stack.back() = n->next;
        Object* child = node_item<Object>(n);
        if (!seen.insert(child).second) continue;
        if (list_first(child->children))
            stack.push_back(list_first(child->children));
        else
            leaves->push_back(child);
    }
}

void seek_references(const List* expression, const Binding* binding, InferenceRun* run) {
    if (!refers_to_attributes(expression) || run->aborted) return;
    ListNode* entry = list_append(run->in_progress, NODE_REF, PROGRESS_EXPRESSION, expression);
    for (ListNode* n = list_first(expression); n && !run->aborted; n = n->next) {
        const ExprTerm* t = expression_term(n);
        if (!t || t->term_kind != TERM_ATTRIBUTE) continue;
        const ListNode* next = next_term(n);
        if (word_is(next, "ObjectName") || word_is(next, "AttributeName")) continue;
        pursue_for_premise(resolve_in_binding(static_cast<Attribute*>(t->target), binding), run);
    }
    list_remove(run->in_progress, entry);
}

namespace {

[[gnu::noinline]] void trace_cycle() {
    trace_indent(8);
    if (trace_on()) trace_line(msg(Msg::already_sought));
    trace_indent(-8);
}

[[gnu::always_inline]] inline void search_here(Attribute* attribute, InferenceRun* run) {
    Goal goal = search_goal(attribute, 2);
    ++run->searches;
    seek_attribute(&goal, run);
}

struct Continuation {
    Attribute* attribute;
    InferenceRun* run;
};

void continue_search(void* context) {
    const Continuation* c = static_cast<const Continuation*>(context);
    search_here(c->attribute, c->run);
}

// Inlined where the search recurses, so that a nesting level has one frame
// fewer.
[[gnu::always_inline]] inline void pursue_here(Attribute* attribute, InferenceRun* run) {
    if (!attribute || run->aborted) return;
    if (run->seeking.get(attribute, attribute->number)) {
        ++run->cycles;
        trace_cycle();
        if (explain_record) record_note(attribute, SEARCH_CYCLE);
        return;
    }
    // The search recurses on the native stack: it must never run out. Near
    // its end the search goes on, on a fresh stack, until memory is the
    // limit. The reserve follows the process's stack limit, which does not
    // change.
    static const size_t reserve = stack_reserve(SEARCH_STACK_RESERVE);
    if (!stack_has_room(reserve)) {
        Continuation c{attribute, run};
        if (run_on_fresh_stack(continue_search, &c)) return;
        if (explain_record) record_note(attribute, SEARCH_LOW_MEMORY);
        if (!io_confirm_low_memory()) run->aborted = true;
        return;
    }
    search_here(attribute, run);
}

} // namespace

void pursue_for_premise(Attribute* attribute, InferenceRun* run) {
    pursue_here(attribute, run);
}

void pursue_attribute(Attribute* attribute) {
    if (current_run) {
        pursue_for_premise(attribute, current_run);
        return;
    }
    InferenceRun run;
    run_begin(&run, true);
    trace_start(Msg::trace_one_goal);
    pursue_for_premise(attribute, &run);
    run_statistics(&run);
    run_end(&run);
}

void seek_attribute(Goal* goal, InferenceRun* run) {
    Attribute* a = goal ? goal->goal_attribute : nullptr;
    if (!a) return;
    const bool saved_shortcut = run->premise_shortcut, saved_stop = run->stop_when_known,
               saved_check = run->check_known_first;
    const uint16_t saved_b = run->combining_b, saved_c = run->combining_c;
    Goal* saved_goal = run->current_goal;
    run->current_goal = goal;
    run->check_known_first = property_flag(a, PROP_CHECK_KNOWN_FIRST);
    if (trace_on() && !run->aborted) trace_seeking(a);
    const bool formula_first = property_flag(a, PROP_FORMULA_FIRST);
    if (run->check_known_first && !formula_first && has_value(a, run)) {
        // Known already, and nothing is tried: the search ends at once.
        // Nothing can look at in_progress meanwhile, so it is left alone.
        // Not noted either: a known attribute's rules are explained as not
        // tried because it had a value, note or none.
        if (run->depth + 1 > run->max_depth) run->max_depth = run->depth + 1;
        run->check_known_first = saved_check;
        run->current_goal = saved_goal;
        return;
    }
    ListNode* entry = list_append(run->in_progress, NODE_REF, PROGRESS_GOAL, goal);
    ++run->seeking.at(a, a->number);
    if (++run->depth > run->max_depth) run->max_depth = run->depth;

    bool tried = false, settled = false, asked = false;
    if (formula_first) {
        apply_formula(a, run);
        tried = true;
    }
    if (run->check_known_first && has_value(a, run)) {
        settled = true;
        if (explain_record) record_note(a, SEARCH_KNOWN);
    } else if (!run->aborted) {
        // The other settings matter only to the rules, so they are looked
        // up when the rules are tried.
        run->premise_shortcut = property_flag(a, PROP_PREMISE_SHORTCUT);
        run->stop_when_known = property_flag(a, PROP_STOP_WHEN_KNOWN);
        run->combining_b = property_combining(a, PROP_COMBINING_B);
        run->combining_c = property_combining(a, PROP_COMBINING_C);
        // This search's rules lie on the run's rule stack from `from` to
        // `to`; nested searches put theirs above and take them off again.
        const size_t from = run->rule_stack.size();
        competing_rules(a, &run->rule_stack);
        const size_t to = run->rule_stack.size();
        trace_indent(4);
        size_t next = from;
        for (; next < to; ++next) {
            if (run->aborted || (run->stop_when_known && has_value(a, run))) break;
            Rule* rule = run->rule_stack[next];
            if (rule->active) try_rule_here(rule, a->owner, a, true, run);
        }
        trace_indent(-4);
        settled = has_value(a, run);
        if (!settled && !run->aborted && run->pursue && !formula_first) {
            apply_formula(a, run);
            tried = true;
            settled = has_value(a, run);
        }
        if (!settled && !run->aborted) {
            ValueSourceScope source({SOURCE_INHERITED, a, nullptr, 0});
            inherit_values(a);
            tried = true;
            settled = has_value(a, run);
        }
        if (!settled && !run->aborted && run->pursue && goal->temporary == 2 &&
            !run->asked_set.get(a, a->number)) {
            ask_attribute(goal, run);
            asked = true;
        }
        if (explain_record) note_search(a, goal, from, next, to, settled, asked, run);
        run->rule_stack.resize(from);
    }
    if ((settled && tried) || asked) run_follow_up(a, run);

    list_remove(run->in_progress, entry);
    --run->seeking.at(a, a->number);
    --run->depth;
    run->premise_shortcut = saved_shortcut;
    run->stop_when_known = saved_stop;
    run->check_known_first = saved_check;
    run->combining_b = saved_b;
    run->combining_c = saved_c;
    run->current_goal = saved_goal;
}

namespace {

// Tests one premise against what is known now; its candidates stay out of
// the frame that the search recurses through.
[[gnu::noinline]] TruthCertainty judge_premise(const Clause* p, Attribute* a,
                                               const Binding* binding, bool pursue,
                                               InferenceRun* run) {
    Candidates candidates;
    candidate_values(&candidates, p->relation, p->value_expression, binding, a);
    if (candidates.failed) {
        if (trace_on()) trace_line(msg(Msg::premise_not_computed));
        ++run->failed_evaluations;
    }
    TruthCertainty t =
        test_premise(a->values, p->relation, p->certainty, candidates.items, candidates.count);
    if (explain_record) record_premise(p, a, t, candidates.failed, pursue);
    release_candidates(&candidates);
    return t;
}

// Inlined where the search recurses, so that a nesting level has one frame
// fewer.
[[gnu::always_inline]] inline TruthCertainty test_rule_here(Rule* rule, const Binding* binding,
                                                            bool pursue, InferenceRun* run) {
    ListNode* entry = nullptr;
    if (pursue) {
        if (trace_on() && !run->aborted) trace_testing(rule, binding);
        entry = list_append(run->in_progress, NODE_REF, PROGRESS_RULE, rule);
        ++run->rules_tested;
    } else {
        if (trace_on() && !run->aborted) trace_silent_test(rule);
        ++run->silent_tests;
    }
    trace_indent(4);
    if (explain_record)
        record_test_begin(rule, binding,
                          run->current_goal ? run->current_goal->goal_attribute : nullptr, pursue);
    RuleCertainty rc;
    rule_certainty_begin(&rc, run->combining_b, run->combining_c, pursue, run->premise_shortcut);
    bool first = true;
    for (ListNode* n = list_first(rule->premises); n && !run->aborted; n = n->next) {
        const Clause* p = node_item<const Clause>(n);
        if (!first && p->connective == CONNECTIVE_OR && rule_certainty_new_group(&rc)) break;
        first = false;
        if (rc.group_done) continue;
        Attribute* a = resolve_in_binding(p->attribute, binding);
        if (!a) continue;
        if (pursue) {
            pursue_here(a, run);
            seek_references(p->value_expression, binding, run);
        }
        rule_certainty_premise(&rc, judge_premise(p, a, binding, pursue, run));
    }
    TruthCertainty result = rule_certainty_end(&rc);
    if (explain_record) record_test_end(result);
    if (entry) list_remove(run->in_progress, entry);
    trace_indent(-4);
    return result;
}

} // namespace

TruthCertainty test_rule(Rule* rule, const Binding* binding, bool pursue, InferenceRun* run) {
    return test_rule_here(rule, binding, pursue, run);
}

[[gnu::noinline]] bool fire_rule(Rule* rule, TruthCertainty result, const Binding* binding,
                                 InferenceRun* run) {
    const List* clauses = result.truth == TRUTH_TRUE    ? rule->conclusions
                          : result.truth == TRUTH_FALSE ? rule->conclusions_b
                                                        : rule->conclusions_c;
    if (trace_on() && !run->aborted) trace_firing(rule, result.truth, clauses);
    const double rule_certainty = result.truth == TRUTH_UNKNOWN ? 1.0 : result.certainty;
    bool stored = false;
    const bool recorded = explain_record && list_first(clauses);
    if (recorded) record_firing_begin();
    for (ListNode* n = list_first(clauses); n && !run->aborted; n = n->next) {
        const Clause* c = node_item<const Clause>(n);
        seek_references(c->value_expression, binding, run);
        if (run->aborted) break;
        Attribute* a = resolve_in_binding(c->attribute, binding);
        if (!a) continue;
        if (apply_conclusion(a, c->relation, c->value_expression, binding,
                             c->certainty * rule_certainty, run) > 0) {
            stored = true;
            run_follow_up(a, run);
        }
    }
    if (recorded) record_firing_end(stored);
    if (stored) ++run->rules_fired;
    return stored;
}

namespace {

// Tests the rule in the binding and fires it unless the run was stopped;
// false when the caller should try no further binding.
[[gnu::always_inline]] inline bool test_and_fire(Rule* rule, const Binding* binding,
                                                 Attribute* sought, bool pursue, InferenceRun* run,
                                                 bool* fired) {
    TruthCertainty t = test_rule_here(rule, binding, pursue, run);
    if (run_keep_going(run) && fire_rule(rule, t, binding, run)) *fired = true;
    return !run->aborted && !(sought && run->stop_when_known && list_first(sought->values));
}

// Every choice of a leaf instance for each class, no object twice. The
// classes are its own copy: testing the rule may bind other rules.
[[gnu::noinline]] bool try_bindings(Rule* rule, Object* seed, const std::vector<Object*> classes,
                                    Attribute* sought, bool pursue, InferenceRun* run) {
    Binding binding;
    if (seed) binding.push_back(seed);
    bool fired = false;
    std::vector<std::vector<Object*>> choices(classes.size());
    for (size_t i = 0; i < classes.size(); ++i)
        leaf_instances(classes[i], &choices[i]);
    std::vector<size_t> at(classes.size(), 0);
    size_t level = 0;
    while (true) {
        if (level == classes.size()) {
            if (!test_and_fire(rule, &binding, sought, pursue, run, &fired)) break;
            --level;
            binding.pop_back();
            ++at[level];
            continue;
        }
        if (at[level] >= choices[level].size()) {
            if (level == 0) break;
            at[level] = 0;
            --level;
            binding.pop_back();
            ++at[level];
            continue;
        }
        Object* o = choices[level][at[level]];
        if (std::find(binding.begin(), binding.end(), o) != binding.end()) {
            ++at[level];
            continue;
        }
        binding.push_back(o);
        ++level;
    }
    return fired;
}

// Inlined where the search recurses, so that a nesting level has one frame
// fewer.
[[gnu::always_inline]] inline bool try_rule_here(Rule* rule, Object* seed, Attribute* sought,
                                                 bool pursue, InferenceRun* run) {
    const std::vector<Object*>& classes = binding_classes(rule, seed);
    if (!classes.empty()) return try_bindings(rule, seed, classes, sought, pursue, run);
    Binding binding;
    if (seed) binding.push_back(seed);
    bool fired = false;
    test_and_fire(rule, &binding, sought, pursue, run, &fired);
    return fired;
}

} // namespace

bool try_rule(Rule* rule, Object* seed, Attribute* sought, bool pursue, InferenceRun* run) {
    return try_rule_here(rule, seed, sought, pursue, run);
}
