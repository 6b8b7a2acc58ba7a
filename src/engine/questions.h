// What a question needs from the engine: its text, the choices it offers,
// and turning the user's answer rows into the attribute's values.
#pragma once

#include <string>
#include <vector>

#include "model/records.h"

// A choice of a question: a relation and a word.
struct Choice {
    uint16_t relation;
    Word* word;
};

// The question text of the attribute, else "What is the value of OBJECT
// ATTRIBUTE?" built from its object's and its own name.
std::string question_text(const Attribute* attribute);

// The choices of the attribute (when offer_choices holds, or whatever it
// says with `all`), without repeats, in the order the active rules'
// premises give them. "Any" calls are evaluated with external functions
// forbidden, so that gathering choices (for a question, a listing or a
// guest) never starts a program.
void choice_values(const Attribute* attribute, std::vector<Choice>* choices, bool all = false);
// The same sorted by the word's text, as a question offers them.
void question_choices(const Attribute* attribute, std::vector<Choice>* choices, bool all = false);

// Asks the user for the goal's attribute through the consultation
// interface and stores an accepted answer; false when the user cancelled.
bool ask_user(Goal* goal, const List* in_progress);
