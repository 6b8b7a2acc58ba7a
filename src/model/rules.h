// Rules and their clauses.
#pragma once

#include <string>

#include "model/records.h"

enum ClauseList : int {
    CLAUSES_PREMISES = 1,
    CLAUSES_CONCLUSIONS = 2,
    CLAUSES_CONCLUSIONS_B = 3,
    CLAUSES_CONCLUSIONS_C = 4
};

Rule* rule_new(); // null when the rule counter is used up
Rule* rule_find(RecordNumber number);
// A blank text clears the name. False when the text cannot be stored.
bool rule_set_name(Rule* rule, const char* text);
std::string rule_name(const Rule* rule);
void rule_set_number(Rule* rule, RecordNumber number);
void rule_set_active(Rule* rule, uint16_t active);
void rule_set_priority(Rule* rule, int16_t priority);
void rule_set_label(Rule* rule, uint16_t label);
// The clause list by number 1-4, or null (also while it has no clauses).
List* rule_clause_list(const Rule* rule, int which);
// The field that holds it (for readers that fill it, with list_ensure);
// null for another number.
List** rule_clause_slot(Rule* rule, int which);
// Copies the clause into a new Clause appended to list `which`, links its
// attribute, value word and value expression (which passes to the rule).
// A null clause empties the list instead. Gives the new clause.
Clause* rule_add_clause(Rule* rule, int which, const Clause* clause);
void rule_clear_clauses(Rule* rule, int which);
void rule_delete(Rule* rule);
