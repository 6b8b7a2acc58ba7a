// The question put to the user when inference needs an attribute's value:
// the question form with Why?, Info, Unknown and the choices.
#pragma once

#include <string>
#include <vector>

#include "engine/consult_io.h"

// The form's place in the resource file.
constexpr uint16_t QUESTION_FORM = 48;

// Asks for the goal's attribute (the consultation's ask operation).
int ask_question(Goal* goal, const List* in_progress, std::vector<AnswerRow>* rows);

// The attribute the open question asks for (the innermost), or null.
Attribute* question_attribute();

// "Why?": the chain of what inference works on, in the " WHY " viewer; with
// no list given, that of the open question.
void explain_why(const List* in_progress);
// The information file of the attribute being asked, in its viewer.
void show_info();
