/*
 * Reads the global knowledge base once into the tables the checks share, and gives them a common
 * way to name records in findings. check_context_build lists the active rules, inverts the
 * attributes' rule lists, scans expressions for function calls and lastly has gather_families fold
 * the results into one record per inheritance root. That order matters: rule_index is what marks a
 * rule as active, and the SetValue and ObjectValue lists must be complete before families are
 * gathered. The tables keep pointers into the base, so they are good only while it stays loaded.
 */
#include "checks/check_context.h"

#include <algorithm>

#include "expr/helpers.h"
#include "expr/keywords.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/words.h"

namespace {

// Functions that only compute: nothing they do sets or seeks an attribute.
const char* const COMPUTING_FUNCTIONS[] = {"ObjectName", "AttributeName", "Any", "Between",
                                           "InferenceCount"};
// Built in, but they set or seek attributes named by their arguments.
const char* const REACHING_FUNCTIONS[] = {"SetValue", "ObjectValue"};

bool named_in(const std::string& name, const char* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (names_equal(name.c_str(), names[i])) return true;
    return false;
}

// The arguments of the call whose function term is nodes[k], each the
// word of its one literal, or null for any other argument: the argument
// list ends just before the term, and each argument is one operation group
// directly inside it.
std::vector<const Word*> call_arguments(const std::vector<const ListNode*>& nodes, size_t k) {
    std::vector<const Word*> arguments;
    if (k == 0 || node_kind(nodes[k - 1]) != NODE_MARK) return arguments;
    // Back to the opener of the argument list.
    size_t depth = 0, open = k - 1;
    // Walks backwards counting closers up and openers down, so the count returns to 0 at the
    // opener that pairs with the closer at k - 1. If none is found, open stays at k - 1 and the
    // next loop has nothing to read.
    for (size_t i = k; i-- > 0;) {
        if (node_kind(nodes[i]) != NODE_MARK) continue;
        depth += expression_mark_closes(nodes[i]) ? 1 : 0;
        if (!expression_mark_closes(nodes[i]) && --depth == 0) {
            open = i;
            break;
        }
    }
    const Word* literal = nullptr;
    size_t terms = 0;
    depth = 0;
    for (size_t i = open + 1; i + 1 < k; ++i) {
        const ListNode* n = nodes[i];
        if (node_kind(n) == NODE_MARK) {
            const bool closes = expression_mark_closes(n);
            // Adding size_t(-1) wraps round to subtract one. Depth 1 is inside an argument's own
            // group: its opener resets the count and its closer pushes a result. Groups holding
            // car, lights and a nested call give car, lights and null, so the size is still the
            // number of arguments.
            depth += closes ? size_t(-1) : 1;
            if (depth == 1 && !closes) literal = nullptr, terms = 0;
            if (depth == 0) arguments.push_back(terms == 1 ? literal : nullptr);
            continue;
        }
        const ExprTerm* t = expression_term(n);
        if (!t || depth != 1) {
            ++terms;
            continue;
        }
        ++terms;
        literal = t->term_kind == TERM_LITERAL ? static_cast<const Word*>(t->target) : nullptr;
    }
    return arguments;
}

// The attribute that SetValue or ObjectValue names by its first two
// arguments when both are words; null otherwise.
Attribute* named_attribute(const std::vector<const Word*>& arguments) {
    if (arguments.size() < 2 || !arguments[0] || !arguments[1]) return nullptr;
    return attribute_find_in(word_text(arguments[0]).c_str(), word_text(arguments[1]).c_str());
}

void note_functions(CheckContext* c, const List* expression, const FindingRecord& user) {
    // Copied to a vector so that call_arguments can step back from a function term by index. The
    // scan below reaches calls nested in arguments as well.
    std::vector<const ListNode*> nodes;
    for (const ListNode* n = list_first(expression); n; n = n->next)
        nodes.push_back(n);
    for (size_t k = 0; k < nodes.size(); ++k) {
        const ExprTerm* t = expression_term(nodes[k]);
        if (!t || t->term_kind != TERM_FUNCTION) continue;
        const std::string name = word_text(static_cast<const Word*>(t->target));
        if (named_in(name, COMPUTING_FUNCTIONS, std::size(COMPUTING_FUNCTIONS)) ||
            lookup_keyword(MathFunctions, name.c_str()) >= 0)
            continue;
        const bool sets = names_equal(name.c_str(), "SetValue");
        if (sets || names_equal(name.c_str(), "ObjectValue")) {
            // Named by words, the attribute is known; otherwise it could be
            // any.
            const std::vector<const Word*> arguments = call_arguments(nodes, k);
            Attribute* a = named_attribute(arguments);
            // Null arguments count too: SetValue with car, lights and a computed third argument
            // still has a known target, while a wrong number of arguments or names that match no
            // attribute make the context dynamic.
            if (!a || arguments.size() != (sets ? 3u : 2u))
                c->dynamic = true;
            else
                (sets ? c->set_by_expressions : c->read_by_expressions).push_back(a);
            continue;
        }
        c->dynamic = true;
        const bool known =
            std::any_of(c->external_functions.begin(), c->external_functions.end(),
                        [&](const auto& f) { return names_equal(f.first.c_str(), name.c_str()); });
        if (!known) c->external_functions.push_back({name, user});
    }
}

bool lists_active_rule(const CheckContext* c, const List* rules) {
    for (const Rule* r : items<const Rule>(rules))
        if (c->rule_index.count(r)) return true;
    return false;
}

void gather_families(CheckContext* c) {
    for (const Attribute* a : c->attributes) {
        // The family's record is created on first use. Flags are or-ed, so a copy without a
        // question, say, does not undo what its root or another copy has set.
        FamilyFacts& f = c->families[attribute_root(a)];
        f.concluded = f.concluded || lists_active_rule(c, a->conclusion_rules);
        f.computed = f.computed || attribute_expression_a(a);
        f.has_values = f.has_values || list_first(a->values);
        f.question = f.question || !word_text(attribute_question_text(a)).empty();
        f.sought = f.sought || lists_active_rule(c, a->premise_rules) ||
                   list_first(attribute_expression_users(a));
    }
    // What SetValue sets may take any value; what ObjectValue reads is sought.
    for (const Attribute* a : c->set_by_expressions) {
        FamilyFacts& f = c->families[attribute_root(a)];
        f.concluded = f.any_value = true;
    }
    for (const Attribute* a : c->read_by_expressions)
        c->families[attribute_root(a)].sought = true;
    for (const Rule* r : c->rules)
        for (int which = CLAUSES_CONCLUSIONS; which <= CLAUSES_CONCLUSIONS_C; ++which)
            for (const Clause* clause : items<const Clause>(rule_clause_list(r, which))) {
                if (!clause->attribute) continue;
                FamilyFacts& f = c->families[attribute_root(clause->attribute)];
                // Keys and not words are stored, so two synonyms concluded by different rules
                // count as one value.
                if (const Word* w = clause_word(clause))
                    f.concluded_words.insert(word_key(w));
                else
                    f.any_value = true;
            }
}

} // namespace

Word* clause_word(const Clause* clause) {
    // The engine reads the expression; the value word only shows it.
    return clause ? single_literal(clause->value_expression) : nullptr;
}

const void* word_key(const Word* word) {
    const List* group = word_synonyms(word);
    return group ? static_cast<const void*>(group) : word;
}

// The test relies on the numeric order of the relation constants, with REL_IS_NOT as the upper end
// of the plain comparisons.
bool simple_premise(const Clause* clause) {
    return clause && clause->attribute && clause->relation <= REL_IS_NOT && clause_word(clause);
}

// The first assignment empties tables left from an earlier build and sets dynamic, which has no
// initialiser of its own, to false.
void check_context_build(CheckContext* c) {
    *c = CheckContext{};
    for (Rule* r : by_number<Rule>(kb.rules))
        if (r->active) c->rules.push_back(r);
    for (size_t i = 0; i < c->rules.size(); ++i)
        c->rule_index[c->rules[i]] = i;
    c->tested.resize(c->rules.size());
    c->attributes = by_number<Attribute>(kb.attributes);
    for (Attribute* a : c->attributes) {
        // Turns lists of rules by attribute into lists of attributes by rule: if two attributes
        // list the rule that stands second in rules, tested[1] gets both, in order of attribute
        // number. Inactive rules are missing from rule_index and are passed over.
        for (const Rule* r : items<const Rule>(a->premise_rules)) {
            auto at = c->rule_index.find(r);
            if (at != c->rule_index.end()) c->tested[at->second].push_back(a);
        }
    }
    // Rules are scanned before attributes, so an external function called from both is recorded
    // with a rule.
    for (Rule* r : c->rules)
        for (int which = CLAUSES_PREMISES; which <= CLAUSES_CONCLUSIONS_C; ++which)
            for (const Clause* clause : items<const Clause>(rule_clause_list(r, which)))
                note_functions(c, clause->value_expression, rule_record(r));
    for (const Attribute* a : c->attributes) {
        note_functions(c, attribute_expression_a(a), attribute_record(a));
        note_functions(c, attribute_expression_b(a), attribute_record(a));
    }
    gather_families(c);
}

const FamilyFacts& family_facts(const CheckContext& context, const Attribute* attribute) {
    // Static, because a reference to it is returned. The lookup uses find since operator[] would
    // add an entry, which a const context does not allow.
    static const FamilyFacts NONE;
    auto at = context.families.find(attribute_root(attribute));
    return at == context.families.end() ? NONE : at->second;
}

const Attribute* attribute_root(const Attribute* attribute) {
    // A damaged file may hold a loop of inherited_from links: the walk
    // stops after as many steps as there are attributes.
    size_t steps = kb_count_attributes();
    const Attribute* a = attribute;
    // A chain without a loop among n attributes has at most n - 1 links, so the limit does not cut
    // it short; with three attributes the longest takes two steps. A null attribute gives null.
    while (a && a->inherited_from && steps--)
        a = a->inherited_from;
    return a;
}

std::string attribute_text(const Attribute* attribute) {
    if (!attribute) return "";
    const std::string object = object_name(attribute->owner);
    return attribute->name ? object + "|" + attribute_name(attribute) : object;
}

FindingRecord rule_record(const Rule* rule) {
    return {TAG_RULE, rule->number, rule_name(rule)};
}
FindingRecord attribute_record(const Attribute* attribute) {
    return {TAG_ATTRIBUTE, attribute->number, attribute_text(attribute)};
}
FindingRecord object_record(const Object* object) {
    return {TAG_OBJECT, object->number, object_name(object)};
}
FindingRecord word_record(const Word* word) {
    return {TAG_WORD, word->number, word_text(word)};
}
// The number is the goal's but the text is its attribute's; a goal without an attribute gets an
// empty text.
FindingRecord goal_record(const Goal* goal) {
    return {TAG_GOAL, goal->number, attribute_text(goal->goal_attribute)};
}

void add_finding(std::vector<Finding>* findings, FindingKind kind, FindingSeverity severity,
                 std::vector<FindingRecord> records, std::string advice) {
    findings->push_back({kind, severity, std::move(records), std::move(advice)});
}

// A value that is not a single word is rendered from its expression. The clause must not be null,
// although clause_word accepts that.
std::string clause_text(const Clause* clause) {
    const Word* w = clause_word(clause);
    return attribute_text(clause->attribute) + " " + keyword_name(Relations, clause->relation) +
           " " + (w ? word_text(w) : render_expression(clause->value_expression));
}
