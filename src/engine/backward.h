// Backward chaining: seeking one attribute through its formula, the rules
// that conclude it, inherited values and finally a question; binding rules
// to object instances, testing and firing them.
#pragma once

#include <string>

#include "engine/certainty.h"
#include "engine/eval.h"
#include "engine/run.h"
#include "model/records.h"

// The most stack a nested search leaves free (less on a small stack, see
// stack_reserve): below it the search asks whether to go on without the
// attribute instead of going deeper.
constexpr size_t SEARCH_STACK_RESERVE = 256 * 1024;

// The attribute a reference means in the binding: the copy of it in the
// first object of the binding that descends from its owner (made when the
// object has none), else the attribute itself.
Attribute* resolve_in_binding(Attribute* attribute, const Binding* binding);

// Seeks one attribute: inside the current run it joins the run; otherwise
// it makes a run of its own for the search.
void pursue_attribute(Attribute* attribute);
// The search for one attribute of the run.
void seek_attribute(Goal* goal, InferenceRun* run);
// Pursues an attribute for a premise or an expression: the cycle and
// stack guards, then a search with a temporary goal.
void pursue_for_premise(Attribute* attribute, InferenceRun* run);
// Seeks every attribute the expression refers to (tag 700 in in_progress).
void seek_references(const List* expression, const Binding* binding, InferenceRun* run);

// The conclusions line of a value stored in the attribute with a certainty.
std::string conclusion_text(const Attribute* attribute, const Value& value, double certainty);
// Writes that line to the conclusions, as the record of a conclusion.
void conclusion_record(const Attribute* attribute, const Value& value, double certainty);

TruthCertainty test_rule(Rule* rule, const Binding* binding, bool pursue, InferenceRun* run);
bool fire_rule(Rule* rule, TruthCertainty result, const Binding* binding, InferenceRun* run);

// Binds the rule to instances with the seed (null: none) and tests and
// fires it for each binding; stops early when the run is aborted or, when
// `sought` is given and stop_when_known holds, once it has a value.
// pursue is the flag the rule is tested with. Gives true when some firing
// stored a value.
bool try_rule(Rule* rule, Object* seed, Attribute* sought, bool pursue, InferenceRun* run);

// The leaf objects (no children) below the object, depth first in list
// order, each once; the object itself when it has no children.
void leaf_instances(Object* object, std::vector<Object*>* leaves);

// Puts the rules from `from` on in the order in which they compete:
// priority highest first, then label lowest first, and rules equal in both
// in the reverse of the order given.
void order_competing_rules(std::vector<Rule*>* rules, size_t from = 0);

// Appends the rules that conclude the attribute or an attribute up its
// chain, in the order in which they compete; only the appended ones are
// ordered.
void competing_rules(const Attribute* attribute, std::vector<Rule*>* rules);

// The temporary goal of a search: kind 2 for an attribute a premise or an
// expression needs, 1 for an instance of a goal. It lives as long as the
// search, on the caller's stack, and stands in no list of the knowledge base.
Goal search_goal(Attribute* attribute, uint16_t kind);

// The Esc check of the engine: false (and the run aborted) when the user
// chose to stop.
bool run_keep_going(InferenceRun* run);
