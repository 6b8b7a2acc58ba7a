/*
 * Makes, finds, edits and deletes the rules of the knowledge base and keeps the links back to them
 * in step. A rule enters the master list, the number index and the rule count together, and leaves
 * all three together. Adding a clause or setting a name also enters the rule in the where-used
 * lists of the words and attributes concerned; clearing, renaming and deleting take those entries
 * out before a word is released.
 */
#include "model/rules.h"

#include "core/pool.h"
#include "model/bounded.h"
#include "model/expression.h"
#include "model/index.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/uses.h"
#include "model/words.h"

namespace {

// Indexed by the CLAUSES_ code, so the order here must follow those codes; entry 0 belongs to no
// clause list.
constexpr uint16_t LIST_TAGS[] = {0, TAG_PREMISE, TAG_CONCLUSION, TAG_CONCLUSION_B,
                                  TAG_CONCLUSION_C};

// The three conclusion lists share one where-used list, so a rule that sets an attribute in two of
// them counts twice there.
List** attribute_users(Attribute* a, int which) {
    return which == CLAUSES_PREMISES ? &a->premise_rules : &a->conclusion_rules;
}

} // namespace

Rule* rule_new() {
    RecordNumber number;
    // Tested before the allocation because the result of take_number is not checked below; a
    // failed allocation uses up no number.
    if (kb.rule_counter >= RECORD_NUMBER_MAX) return nullptr;
    Rule* r = static_cast<Rule*>(kb_alloc(POOL_RULES));
    if (!r) return nullptr;
    take_number(&kb.rule_counter, &number);
    r->number = number;
    r->active = 1;
    r->label = options.label_new_rules ? number : 0;
    r->priority = 50;
    r->seq = kb_index.next_seq++;
    r->premises = r->conclusions = r->conclusions_b = r->conclusions_c = nullptr;
    r->rule_name = nullptr;
    add_once(kb.rules, r, TAG_RULE);
    kb_index.rules_by_number.insert(number, r);
    ++kb_index.rule_count;
    kb.kb_modified = true;
    return r;
}

Rule* rule_find(RecordNumber number) {
    return number ? kb_index.rules_by_number.first(number) : nullptr;
}

// Blank text removes the name. The new word is obtained first, so a failure there leaves the old
// name and its links as they were.
bool rule_set_name(Rule* rule, const char* text) {
    if (!rule) return false;
    Word* w = nullptr;
    if (!is_blank(text)) {
        w = word_intern(text);
        if (!w) return false;
    }
    Word* old = rule->rule_name;
    if (w == old) return true;
    if (w) link_use(w, list_ensure(word_list_slot(w, TAG_RULE_USERS)), rule, TAG_RULE_USERS);
    rule->rule_name = w;
    if (old) {
        unlink_use(word_list(old, TAG_RULE_USERS), rule);
        word_release(old);
    }
    kb.kb_modified = true;
    return true;
}

std::string rule_name(const Rule* rule) {
    return rule ? word_text(rule->rule_name) : std::string();
}

void rule_set_number(Rule* rule, RecordNumber number) {
    renumber_record(rule, number, kb_index.rules_by_number);
}

void rule_set_active(Rule* rule, uint16_t active) {
    if (!rule) return;
    rule->active = active;
    kb.kb_modified = true;
}

void rule_set_priority(Rule* rule, int16_t priority) {
    if (!rule) return;
    rule->priority = priority;
    kb.kb_modified = true;
}

void rule_set_label(Rule* rule, uint16_t label) {
    if (!rule) return;
    rule->label = label;
    kb.kb_modified = true;
}

// Gives the address of the field, not the list, so that rule_add_clause can make a list that is
// still null.
List** rule_clause_slot(Rule* rule, int which) {
    if (!rule) return nullptr;
    switch (which) {
    case CLAUSES_PREMISES:
        return &rule->premises;
    case CLAUSES_CONCLUSIONS:
        return &rule->conclusions;
    case CLAUSES_CONCLUSIONS_B:
        return &rule->conclusions_b;
    case CLAUSES_CONCLUSIONS_C:
        return &rule->conclusions_c;
    default:
        return nullptr;
    }
}

List* rule_clause_list(const Rule* rule, int which) {
    List** slot = rule_clause_slot(const_cast<Rule*>(rule), which);
    return slot ? *slot : nullptr;
}

// A null clause empties the list and also returns null, so null alone does not mean failure. The
// record is copied but its expression is not: the stored clause shares the caller's pointer.
Clause* rule_add_clause(Rule* rule, int which, const Clause* clause) {
    List** slot = rule_clause_slot(rule, which);
    if (!slot) return nullptr;
    kb.kb_modified = true;
    if (!clause) {
        rule_clear_clauses(rule, which);
        return nullptr;
    }
    List* list = list_ensure(slot);
    if (!list) return nullptr;
    Clause* c = static_cast<Clause*>(kb_alloc(POOL_CLAUSES));
    if (!c) return nullptr;
    *c = *clause;
    // Only a later premise keeps its connective: premises added as OR, OR are stored as AND, OR,
    // and a conclusion is always AND.
    if (which != CLAUSES_PREMISES || !list_first(list)) c->connective = CONNECTIVE_AND;
    // Uses are linked only after this succeeds, so a failure has just the clause record to give
    // back.
    if (!list_append(list, NODE_REF, LIST_TAGS[which], c)) {
        kb_free(c, POOL_CLAUSES);
        return nullptr;
    }
    if (c->attribute)
        link_use(nullptr, list_ensure(attribute_users(c->attribute, which)), rule,
                 which == CLAUSES_PREMISES ? TAG_PREMISE_RULES : TAG_CONCLUSION_RULES);
    if (c->value_word)
        link_use(c->value_word, list_ensure(&c->value_word->clause_users), rule, TAG_CLAUSE_USERS);
    register_expression_uses(rule, c->value_expression);
    return c;
}

void rule_clear_clauses(Rule* rule, int which) {
    List* list = rule_clause_list(rule, which);
    if (!list) return;
    for (Clause* c : items<Clause>(list)) {
        if (c->attribute) unlink_use(*attribute_users(c->attribute, which), rule);
        release_expression(rule, c->value_expression);
        if (Word* w = c->value_word) {
            unlink_use(w->clause_users, rule);
            word_release(w);
        }
        kb_free(c, POOL_CLAUSES);
    }
    // The nodes point at freed clauses by now, so they must go too; the empty list itself stays
    // for reuse.
    list_clear(list);
}

void rule_delete(Rule* rule) {
    if (!rule) return;
    if (kb.current_rule == rule->number) kb.current_rule = 0;
    remove_member(kb.rules, rule);
    kb_index.rules_by_number.erase(rule->number, rule);
    --kb_index.rule_count;
    for (int which = CLAUSES_PREMISES; which <= CLAUSES_CONCLUSIONS_C; ++which) {
        rule_clear_clauses(rule, which);
        list_destroy(rule_clause_list(rule, which));
    }
    if (Word* w = rule->rule_name) {
        rule->rule_name = nullptr;
        unlink_use(word_list(w, TAG_RULE_USERS), rule);
        word_release(w);
    }
    kb_free(rule, POOL_RULES);
    kb.kb_modified = true;
}
