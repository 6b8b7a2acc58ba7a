/*
 * Computes stored expressions, which are lists of terms in postfix order, on a stack of words.
 * evaluate_expression pushes literals and attribute values, while operators and functions take
 * their operands from the top and push what they yield. candidate_values wraps the outcome as the
 * values of a clause, and release_candidates lets go of the computed words once the caller has
 * finished with them. Evaluation can have effects beyond the stack: SetValue stores a value,
 * ObjectValue starts a search, and external calls run through the installed runner with
 * published_subject set for an expression's last term.
 */
#include "engine/eval.h"

#include <cmath>
#include <cstdio>

#include "core/msg.h"
#include "engine/backward.h"
#include "engine/certainty.h"
#include "engine/numeric.h"
#include "engine/run.h"
#include "expr/keywords.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/values.h"
#include "model/words.h"

Attribute* published_subject = nullptr;
namespace {
ExternalFunction external_function = nullptr;
}

ExternalFunction external_function_install(ExternalFunction runner) {
    const ExternalFunction previous = external_function;
    external_function = runner;
    return previous;
}

namespace {

// Compared by address throughout; it is static and not interned, so release_candidates takes care
// never to pass it to word_release.
Word unknown_record{};

// The longest text AttributeName builds.
constexpr size_t ATTRIBUTE_NAME_MAX = 599;
// How many arguments an external function is given.
constexpr size_t EXTERNAL_ARGS_MAX = 16;

enum Builtin {
    FN_OBJECT_NAME,
    FN_ATTRIBUTE_NAME,
    FN_SET_VALUE,
    FN_OBJECT_VALUE,
    FN_ANY,
    FN_BETWEEN,
    FN_INFERENCE_COUNT,
    FN_MATH,
    FN_EXTERNAL,
};

// The order must match the first enumerators of Builtin, because classify casts the index found
// here: "Between" at index 5 becomes FN_BETWEEN.
const char* const BUILTIN_NAMES[] = {"ObjectName", "AttributeName", "SetValue",      "ObjectValue",
                                     "Any",        "Between",       "InferenceCount"};

struct Evaluation {
    EvalStack* stack;
    const Binding* context;
    bool no_external;
    // The attribute of the latest reference term. ObjectName and AttributeName need it because the
    // stack holds only the attribute's value, not where it came from.
    Attribute* last_attribute;
};

void push(EvalStack* s, Word* w) {
    // Null is turned into the unknown word here, so only a between marker has an entry without a
    // word.
    s->push_back(EvalEntry{w ? w : &unknown_record, false});
}

// Takes the top entry as a word: the unknown word for an empty stack or the
// between marker.
Word* pop_word(EvalStack* s) {
    if (s->empty()) return &unknown_record;
    EvalEntry e = s->back();
    s->pop_back();
    return e.between || !e.word ? &unknown_record : e.word;
}

// Takes an operand: false when it is unknown (the number is then 0).
bool pop_number(EvalStack* s, double* x) {
    Word* w = pop_word(s);
    if (w == &unknown_record || !w->is_number || !std::isfinite(w->numeric_value)) {
        *x = 0;
        return false;
    }
    *x = w->numeric_value;
    return true;
}

void reject(int number) {
    conclusion_message(msg(number));
}

// Applies an operator; false when the evaluation must stop (a divisor that
// is zero, unknown or not a number).
bool apply_operator(EvalStack* s, int code) {
    double left = 0, right = 0;
    switch (code) {
    case 4: { // unary minus
        if (!pop_number(s, &right)) return push(s, nullptr), true;
        push(s, number_word(-right));
        return true;
    }
    case 0:
    case 1:
    case 2:
    case 3:
    case 5: {
        // The right operand was pushed last and comes off first: for 7 - 2 the stack holds 7 below
        // 2. Both are taken even if one is unknown, which keeps the stack balanced.
        const bool right_known = pop_number(s, &right);
        const bool left_known = pop_number(s, &left);
        if (code == 3) {
            if (!right_known || !left_known || right == 0)
                push(s, nullptr);
            else
                push(s, number_word(left / right));
            // pop_number leaves 0 for an unknown divisor, so this one test stops the evaluation
            // for zero and unknown alike. An unknown dividend over 2 merely gives unknown and the
            // evaluation goes on.
            return right != 0;
        }
        if (!right_known || !left_known) return push(s, nullptr), true;
        double r = code == 0   ? left + right
                   : code == 1 ? left - right
                   : code == 2 ? left * right
                               : std::pow(left, right);
        push(s, number_word(r));
        return true;
    }
    default:
        return true;
    }
}

Builtin classify(const std::string& name, int* math_code) {
    for (int i = 0; i < int(sizeof BUILTIN_NAMES / sizeof *BUILTIN_NAMES); ++i)
        if (names_equal(name.c_str(), BUILTIN_NAMES[i])) return Builtin(i);
    *math_code = lookup_keyword(MathFunctions, name.c_str());
    return *math_code >= 0 ? FN_MATH : FN_EXTERNAL;
}

void call_external(Evaluation* ev, const std::string& name, int arg_count) {
    EvalStack* s = ev->stack;
    std::vector<std::string> taken;
    for (int i = 0; i < arg_count; ++i) {
        // A between marker is left in place and ends the taking of arguments, as does an empty
        // stack.
        if (s->empty() || s->back().between) break;
        taken.push_back(word_text(pop_word(s)));
    }
    // Taken last first; the guest gets them in source order.
    std::vector<std::string> args(taken.rbegin(), taken.rend());
    // Only the list of texts is cut: a call with 20 arguments takes all 20 off the stack and
    // passes the first 16, while arg_count still says 20.
    if (args.size() > EXTERNAL_ARGS_MAX) args.resize(EXTERNAL_ARGS_MAX);
    Word* result = nullptr;
    if (!ev->no_external) {
        std::string answer;
        const bool ran = external_function && external_function(name, arg_count, args, &answer);
        // A runner that fails says why itself.
        if (!external_function)
            conclusion_message(msg(1151, name));
        else if (ran && answer.find_first_not_of(' ') != std::string::npos)
            result = word_intern(answer);
    }
    // One result is pushed whatever happened, since later terms count on it; a forbidden call, a
    // failed run or an answer of nothing but spaces gives unknown.
    push(s, result);
}

void call_function(Evaluation* ev, const ExprTerm* term) {
    EvalStack* s = ev->stack;
    const std::string name = word_text(static_cast<Word*>(term->target));
    const int argc = term->arg_count;
    int math = -1;
    switch (classify(name, &math)) {
    case FN_OBJECT_NAME:
        if (argc != 1 || !ev->last_attribute) break;
        // The argument's value is of no use here and is only taken off to make room for the name
        // of the attribute's owner.
        pop_word(s);
        push(s, ev->last_attribute->owner ? ev->last_attribute->owner->name : nullptr);
        return;
    case FN_ATTRIBUTE_NAME: {
        if (argc != 1 || !ev->last_attribute) {
            // This call reports its own message and goes straight to the external run, so the
            // second switch below has no case for it.
            reject(1154);
            return call_external(ev, name, argc);
        }
        pop_word(s);
        std::string text = object_name(ev->last_attribute->owner);
        if (ev->last_attribute->name) text += " | " + word_text(ev->last_attribute->name);
        if (text.size() > ATTRIBUTE_NAME_MAX) text.resize(ATTRIBUTE_NAME_MAX);
        push(s, word_intern(text));
        return;
    }
    case FN_SET_VALUE: {
        if (argc != 3) break;
        // Arguments come off in reverse order: value, attribute name, object.
        Word* value = pop_word(s);
        Word* attribute_name = pop_word(s);
        Word* object = pop_word(s);
        Attribute* a = nullptr;
        if (value != &unknown_record && attribute_name != &unknown_record &&
            object != &unknown_record)
            a = attribute_find_in(word_text(object).c_str(), word_text(attribute_name).c_str());
        if (!a) {
            reject(1150);
            return;
        }
        Value v{REL_IS, value, 1.0};
        // No result is pushed, so an expression made of this call alone yields no candidates.
        add_value(a, &v, 1.0);
        return;
    }
    case FN_OBJECT_VALUE: {
        if (argc != 2) break;
        Word* attribute_name = pop_word(s);
        Word* object = pop_word(s);
        Attribute* a = nullptr;
        if (attribute_name != &unknown_record && object != &unknown_record)
            a = attribute_find_in(word_text(object).c_str(), word_text(attribute_name).c_str());
        const Value* v = nullptr;
        if (a) {
            // The search can run rules and evaluate other expressions before it returns, so the
            // value is read only afterwards.
            pursue_attribute(a);
            v = current_value(a, false);
        }
        push(s, v ? v->word : nullptr);
        return;
    }
    case FN_ANY:
        // The arguments simply stay on the stack, and each known one becomes a candidate of its
        // own: Any(3, 5) gives 5 and 3.
        return;
    case FN_BETWEEN:
        if (argc != 2) {
            // Only two bounds make a range: anything else is unknown.
            for (int i = 0; i < argc; ++i)
                pop_word(s);
            push(s, nullptr);
            return;
        }
        // The bounds stay below the marker. Between(10, 20) leaves 10, 20 and the marker;
        // candidate_values reads from the top, so test_premise finds the marker at 0, 20 at 1 and
        // 10 at 2.
        s->push_back(EvalEntry{nullptr, true});
        return;
    case FN_INFERENCE_COUNT: {
        if (argc != 0) break;
        char text[24];
        std::snprintf(text, sizeof text, "%lu", (unsigned long)kb.inference_count);
        push(s, word_intern(text));
        return;
    }
    case FN_MATH: {
        if (math == MATH_RAND) return push(s, number_word(random_next()));
        double x = 0, r = 0;
        const bool known = pop_number(s, &x);
        if (math == MATH_SRAND) {
            if (!known) return push(s, nullptr);
            // The remainder keeps the number within the range of int64_t, outside which the
            // conversion would be undefined. 4294967301.7 becomes 5, and -1 wraps to 4294967295.
            random_seed(uint32_t(int64_t(std::trunc(std::fmod(x, 4294967296.0)))));
            return;
        }
        push(s, known && math_apply(math, x, &r) ? number_word(r) : nullptr);
        return;
    }
    case FN_EXTERNAL:
        return call_external(ev, name, argc);
    }
    // A built-in that rejects its call before taking any argument: the
    // call is then run as an external function of that name.
    switch (classify(name, &math)) {
    case FN_OBJECT_NAME:
        reject(1062);
        break;
    case FN_SET_VALUE:
        reject(1150);
        break;
    case FN_OBJECT_VALUE:
        reject(1039);
        break;
    case FN_INFERENCE_COUNT:
        reject(1153);
        break;
    default:
        break;
    }
    call_external(ev, name, argc);
}

} // namespace

Word* unknown_word() {
    return &unknown_record;
}

Word* number_word(double x) {
    std::string text;
    if (!number_text(x, &text)) return &unknown_record;
    Word* w = word_intern(text);
    return w ? w : &unknown_record;
}

void evaluate_expression(EvalStack* stack, const List* expression, const Binding* context,
                         bool* failed, bool no_external, Attribute* subject) {
    Evaluation ev{stack, context, no_external, nullptr};
    if (failed) *failed = false;
    for (ListNode* n = list_first(expression); n; n = n->next) {
        const ExprTerm* term = expression_term(n);
        if (!term) continue;
        switch (term->term_kind) {
        case TERM_LITERAL:
            push(stack, static_cast<Word*>(term->target));
            break;
        case TERM_OPERATOR:
            if (!apply_operator(stack, term->operator_code)) {
                // Everything on the stack goes, including entries the caller had there before;
                // values already stored by SetValue in earlier terms remain.
                stack->clear();
                if (failed) *failed = true;
                return;
            }
            break;
        case TERM_FUNCTION: {
            // In postfix order the outermost call comes last, so only that one publishes the
            // subject. The previous subject is put back because a call can lead to further
            // evaluations that publish their own.
            const bool last = n->next == nullptr;
            Attribute* previous = published_subject;
            if (last) published_subject = subject;
            call_function(&ev, term);
            if (last) published_subject = previous;
            break;
        }
        case TERM_ATTRIBUTE: {
            Attribute* a = resolve_in_binding(static_cast<Attribute*>(term->target), context);
            const Value* v = current_value(a, false);
            push(stack, v ? v->word : nullptr);
            ev.last_attribute = a;
            break;
        }
        default:
            break;
        }
    }
}

// Takes one of three routes: a lone literal is held in place, a lone attribute lends its own
// values, and everything else is evaluated. The first two skip the stack.
void candidate_values(Candidates* out, uint16_t relation, const List* expression,
                      const Binding* context, Attribute* subject) {
    out->built.clear();
    out->list.clear();
    out->items = nullptr;
    out->count = 0;
    out->computed = true;
    out->failed = false;
    ListNode* first = list_first(expression);
    const ExprTerm* only = first && !first->next ? expression_term(first) : nullptr;
    if (only && only->term_kind == TERM_LITERAL) {
        const bool word_relation = relation == REL_IS || relation == REL_IS_NOT ||
                                   relation == REL_SHOW || relation == REL_TEXT ||
                                   relation == REL_RUN;
        out->literal = Value{uint16_t(word_relation ? REL_IS : REL_EQ),
                             static_cast<Word*>(only->target), CERTAINTY_MARK};
        // items now points into the structure itself, so a filled Candidates must not be copied or
        // moved: the copy would still refer to the original.
        out->literal_item = &out->literal;
        out->items = &out->literal_item;
        out->count = 1;
        return;
    }
    if (only && only->term_kind == TERM_ATTRIBUTE) {
        Attribute* a = resolve_in_binding(static_cast<Attribute*>(only->target), context);
        out->computed = false;
        // All the attribute's own values are taken, with their relations and certainties, and the
        // inheritance chain is not climbed. Within a larger expression the same reference gives a
        // single word through current_value, which does climb.
        for (const Value* v : items<const Value>(a ? a->values : nullptr))
            out->list.push_back(v);
    } else {
        EvalStack stack;
        evaluate_expression(&stack, expression, context, &out->failed, false, subject);
        out->built.reserve(stack.size());
        for (size_t i = stack.size(); i-- > 0;) {
            const EvalEntry& e = stack[i];
            // Unknown results are dropped, so an expression that comes out unknown leaves count at
            // 0.
            if (!e.between && e.word == &unknown_record) continue;
            out->built.push_back(Value{REL_IS, e.between ? nullptr : e.word, CERTAINTY_MARK});
        }
        // Pointers are taken only once built is complete, because growth of the vector would move
        // its elements.
        for (const Value& v : out->built)
            out->list.push_back(&v);
    }
    out->items = out->list.data();
    out->count = out->list.size();
}

void release_candidates(Candidates* candidates) {
    // A literal's word belongs to its clause; computed words may be free.
    for (const Value& v : candidates->built)
        if (v.word && v.word != &unknown_record) word_release(v.word);
    candidates->built.clear();
    candidates->list.clear();
    candidates->items = nullptr;
    candidates->count = 0;
}

bool function_builtin(const std::string& name) {
    int math = -1;
    // Using the same classify as call_function keeps this answer in step with what an evaluation
    // does; mathematical functions count as built in.
    return classify(name, &math) != FN_EXTERNAL;
}
