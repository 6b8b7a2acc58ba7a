/*
 * Recognises simple shapes of stored expressions by their terms. The tests let one walk over the
 * list collect the first, second and last term with the count, then look at term kinds; nodes that
 * hold no term are skipped and do not count.
 */
#include "expr/helpers.h"

#include "model/expression.h"
#include "model/names.h"
#include "model/words.h"

namespace {

// The first two terms and how many there are.
size_t terms(const List* expression, const ExprTerm** first, const ExprTerm** second,
             const ExprTerm** last) {
    size_t count = 0;
    *first = *second = *last = nullptr;
    for (ListNode* n = list_first(expression); n; n = node_next(n)) {
        const ExprTerm* t = expression_term(n);
        if (!t) continue;
        if (count == 0) *first = t;
        if (count == 1) *second = t;
        *last = t;
        ++count;
    }
    return count;
}

bool calls(const ExprTerm* t, const char* name) {
    // A null term is allowed, which covers the empty expression in is_any_call. The target is read
    // as a Word only once the kind is known to be a function.
    return t && t->term_kind == TERM_FUNCTION &&
           names_equal(word_text(static_cast<const Word*>(t->target)).c_str(), name);
}

} // namespace

Word* single_literal(const List* expression) {
    const ExprTerm *a, *b, *z;
    // The count is tested first, since a is null when there are no terms.
    if (terms(expression, &a, &b, &z) != 1 || a->term_kind != TERM_LITERAL) return nullptr;
    return static_cast<Word*>(a->target);
}

Attribute* single_attribute(const List* expression) {
    const ExprTerm *a, *b, *z;
    if (terms(expression, &a, &b, &z) != 1 || a->term_kind != TERM_ATTRIBUTE) return nullptr;
    return static_cast<Attribute*>(a->target);
}

Object* object_name_target(const List* expression) {
    const ExprTerm *a, *b, *z;
    // Functions are stored after their arguments, so ObjectName(<tank|level>) is an attribute
    // followed by the call, and the answer is the owner of level.
    if (terms(expression, &a, &b, &z) != 2 || a->term_kind != TERM_ATTRIBUTE ||
        !calls(b, "ObjectName") || !a->target)
        return nullptr;
    return static_cast<Attribute*>(a->target)->owner;
}

bool is_any_call(const List* expression) {
    const ExprTerm *a, *b, *z;
    terms(expression, &a, &b, &z);
    return calls(z, "Any");
}
