// Evaluation of stored expressions and the candidate values of a clause.
// Every result is a word, so a computed number is a word exactly like a
// number typed by the user; the unknown value spreads through arithmetic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/small_list.h"
#include "model/records.h"

// The objects chosen for a rule's classes; attribute references resolve
// through it.
using Binding = SmallList<Object*, 3>;

// The word that stands for no value at all; outside the knowledge base's
// words and recognised by identity.
Word* unknown_word();

// One entry of the evaluation stack: a word, or the mark of a Between call.
struct EvalEntry {
    Word* word; // null for the between marker
    bool between;
};
// The stack; its last element is the top.
using EvalStack = std::vector<EvalEntry>;

// Evaluates the expression onto the stack. References resolve in context;
// *failed is set (and the stack emptied) when a division had to stop the
// evaluation; no_external forbids guest programs (their calls give unknown);
// subject is the attribute the value is computed for (none: null).
void evaluate_expression(EvalStack* stack, const List* expression, const Binding* context,
                         bool* failed, bool no_external, Attribute* subject);

// The values a clause's expression stands for: items[0 .. count). When
// `computed` is false they point into an attribute's own values (which stay
// its own); otherwise at candidates made here with the certainty mark (the
// one of a literal is held in place, without allocating). A between marker
// is a built candidate without a word.
struct Candidates {
    const Value* const* items;
    size_t count;
    bool computed;
    bool failed;
    Value literal;
    const Value* literal_item;
    std::vector<Value> built;
    std::vector<const Value*> list;
};
void candidate_values(Candidates* out, uint16_t relation, const List* expression,
                      const Binding* context, Attribute* subject);
// Lets go of the words computed for the candidates that nothing else uses.
void release_candidates(Candidates* candidates);

// The attribute a guest program asks about as "the subject" while the
// outermost call of an expression runs (null: none).
extern Attribute* published_subject;

// External functions: how a call of a function no table knows is run. The
// guest-program module gives the runner through the services record; with
// none every call is a failed run. Gets the name, the argument count and
// the first 16 arguments as texts; true with the answer when the call
// succeeded. A runner that fails writes why into the conclusions itself.
struct ExternalFunction {
    bool (*run)(void* context, const std::string& name, int arg_count,
                const std::vector<std::string>& args, std::string* answer) = nullptr;
};
// The table without a runner: every call is a failed run.
extern const ExternalFunction NO_EXTERNAL_FUNCTION;
// A function the expressions compute themselves (a call of any other runs a
// guest program).
bool function_builtin(const std::string& name);

// The word a computed number becomes; the unknown word when the number is
// not finite or cannot be stored.
Word* number_word(double x);
