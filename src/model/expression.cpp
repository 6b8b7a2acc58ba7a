/*
 * Builds the lists of terms and marks that form expressions, and keeps the where-used lists of the
 * words and attributes they name in step. Terms come from expr_term_new and are appended in order;
 * the list is then registered for its owner, a rule or an attribute. release_expression with the
 * same owner undoes this by unlinking the uses, freeing the terms and releasing the words.
 */
#include "model/expression.h"

#include <unordered_set>
#include <vector>

#include "core/pool.h"
#include "model/attributes.h"
#include "model/index.h"
#include "model/uses.h"
#include "model/words.h"

namespace {

bool names_word(const ExprTerm* t) {
    return t->term_kind == TERM_LITERAL || t->term_kind == TERM_FUNCTION;
}

// Marks and operator terms are passed over: a mark gives no term, and an operator's target is
// null.
template <class Visit> void for_each_term(const List* expression, Visit visit) {
    for (ListNode* n = list_first(expression); n; n = node_next(n))
        if (ExprTerm* t = expression_term(n); t && t->target) visit(t);
}

// Unlinks nothing; frees the terms and the list, then releases each word once.
void free_expression(List* expression) {
    if (!expression) return;
    std::vector<Word*> words;
    std::unordered_set<Word*> seen;
    for (ListNode* n = list_first(expression); n; n = node_next(n)) {
        ExprTerm* t = expression_term(n);
        if (!t) continue;
        // The target is read before the term goes back to its pool; the words themselves wait
        // until the list is gone.
        if (names_word(t) && t->target && seen.insert(static_cast<Word*>(t->target)).second)
            words.push_back(static_cast<Word*>(t->target));
        kb_free(t, POOL_EXPRESSIONS);
    }
    list_destroy(expression);
    for (Word* w : words)
        word_release(w);
}

} // namespace

ExprTerm* expr_term_new(int16_t kind, void* target, int16_t arg_count, int16_t operator_code) {
    if (kind < TERM_LITERAL || kind > TERM_ATTRIBUTE) return nullptr;
    ExprTerm* t = static_cast<ExprTerm*>(kb_alloc(POOL_EXPRESSIONS));
    if (!t) return nullptr;
    t->term_kind = kind;
    // Fields that do not apply to the kind get fixed values: an operator drops the target passed
    // in, and other kinds get operator_code -1.
    t->arg_count = kind == TERM_FUNCTION ? arg_count : 0;
    t->operator_code = kind == TERM_OPERATOR ? operator_code : -1;
    t->target = kind == TERM_OPERATOR ? nullptr : target;
    return t;
}

ListNode* expression_append_term(List* expression, ExprTerm* term) {
    return term ? list_append(expression, NODE_REF, 0, term) : nullptr;
}

namespace {
// Mark nodes point at these two shared constants, which come from no pool. free_expression skips
// them because expression_term gives null for a mark.
constexpr GroupMark OPENER{false}, CLOSER{true};
} // namespace

ListNode* expression_append_mark(List* expression, uint16_t group, bool closer) {
    return list_append(expression, NODE_MARK, group, closer ? &CLOSER : &OPENER);
}

ExprTerm* expression_term(const ListNode* node) {
    return node_kind(node) == NODE_REF ? node_item<ExprTerm>(node) : nullptr;
}

namespace {

// Where an owner's expression enters the words and attributes it names.
// The tags of the word's and the attribute's lists.
struct UseLists {
    uint16_t word_tag;
    uint16_t attribute_tag;
};
constexpr UseLists RULE_USES{TAG_CLAUSE_USERS, TAG_PREMISE_RULES};
constexpr UseLists ATTRIBUTE_USES{TAG_WORD_EXPRESSION_USERS, TAG_ATTRIBUTE_EXPRESSION_USERS};

void link_terms(void* owner, const UseLists& lists, const List* expression) {
    if (!owner) return;
    for_each_term(expression, [owner, &lists](ExprTerm* t) {
        if (names_word(t)) {
            Word* w = static_cast<Word*>(t->target);
            // The slot is needed here, since the list may not exist yet and list_ensure has to
            // store it there. unlink_terms only reads the list.
            link_use(w, list_ensure(word_list_slot(w, lists.word_tag)), owner, lists.word_tag);
        } else if (t->term_kind == TERM_ATTRIBUTE) {
            Attribute* a = static_cast<Attribute*>(t->target);
            link_use(nullptr, list_ensure(attribute_list_slot(a, lists.attribute_tag)), owner,
                     lists.attribute_tag);
        }
    });
}

void unlink_terms(void* owner, const UseLists& lists, List* expression) {
    if (!owner) return;
    for_each_term(expression, [owner, &lists](ExprTerm* t) {
        if (names_word(t))
            unlink_use(word_list(static_cast<Word*>(t->target), lists.word_tag), owner);
        else if (t->term_kind == TERM_ATTRIBUTE)
            unlink_use(attribute_list(static_cast<Attribute*>(t->target), lists.attribute_tag),
                       owner);
    });
}

} // namespace

void register_expression_uses(Rule* owner, const List* expression) {
    link_terms(owner, RULE_USES, expression);
}

void register_expression_uses(Attribute* owner, const List* expression) {
    link_terms(owner, ATTRIBUTE_USES, expression);
}

void release_expression(Rule* owner, List* expression) {
    // Unlinking comes first because it walks the terms that free_expression gives back.
    unlink_terms(owner, RULE_USES, expression);
    free_expression(expression);
}

void release_expression(Attribute* owner, List* expression) {
    unlink_terms(owner, ATTRIBUTE_USES, expression);
    free_expression(expression);
}

// Meant for an expression that was registered for no owner: nothing is unlinked, so a registered
// owner would stay in the where-used lists.
void release_expression(List* expression) {
    free_expression(expression);
}
