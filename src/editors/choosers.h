// What the editors' choose actions offer in their pick lists, and how a
// choice or an edited text gets back into the form.
#pragma once

#include <string>
#include <vector>

#include "core/resource.h"
#include "ui/form.h"

// Every object's name, sorted (the unnamed ones are left out).
std::vector<std::string> object_names();
// The names of the attributes of the object of that name, sorted, the
// unnamed one as "(general)"; when no object has the name, the names of
// every attribute of the knowledge base, each name once.
std::vector<std::string> attribute_names(const std::string& object_name);
// Every word's text, sorted.
std::vector<std::string> word_texts();
// The eight tests, and with actions the three actions after them.
std::vector<std::string> relation_names(bool actions);
std::vector<std::string> connective_names();

// The field a value button serves, when it may be changed; -1 otherwise.
int served_field(const Form* form, int button);
// Offers the texts for the field the button serves; a choice replaces its text.
void pick_into(Form* form, int button, const std::vector<std::string>& texts);
// Edits a text field in the text window; an accepted text replaces its text.
void edit_in_window(Form* form, int field);
// "yes" and "no" alternate in the field.
void toggle_yes_no(Form* form, int field);
// The field the choose action acts on, or null.
const FormField* chosen_field(const Form* form);
// The number of a field (0 for none).
uint16_t field_number(const Form* form, int field);
// The text of a field of the same row as `field` (a single field: of the
// single fields).
std::string row_text(Form* form, int field, uint16_t number);
