// Stored expressions: lists of ExprTerm references and group marks in
// postfix order, and the where-used links of their owners.
#pragma once

#include "model/records.h"

// A new term (null when no storage or for a kind that is no TermKind).
// Operators have no target; other kinds have operator_code -1.
ExprTerm* expr_term_new(int16_t kind, void* target, int16_t arg_count, int16_t operator_code);
// Appends a term node / a group mark (opener false, closer true).
ListNode* expression_append_term(List* expression, ExprTerm* term);
ListNode* expression_append_mark(List* expression, uint16_t group, bool closer);
// The term of a node, or null for a mark.
ExprTerm* expression_term(const ListNode* node);

// A group mark's node holds one of two of these: whether it closes its
// group or opens one.
struct GroupMark {
    bool closes;
};
// True for a mark that closes its group; false for an opener or a term.
inline bool expression_mark_closes(const ListNode* node) {
    const GroupMark* mark =
        node_kind(node) == NODE_MARK ? node_item<const GroupMark>(node) : nullptr;
    return mark && mark->closes;
}

// A rule, for the value expression of one of its clauses: word terms enter
// the rule in clause_users (304), attribute terms in premise_rules (214).
void register_expression_uses(Rule* owner, const List* expression);
// An attribute, for its formula or follow-up: expression_users of words
// (310) and of attributes (227).
void register_expression_uses(Attribute* owner, const List* expression);
// The reverse of registering, then releases the words, frees the terms and
// the list.
void release_expression(Rule* owner, List* expression);
void release_expression(Attribute* owner, List* expression);
// Frees an expression that no owner registered.
void release_expression(List* expression);
