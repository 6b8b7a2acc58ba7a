// The choice values of an attribute: the values its premises test for,
// which the object listing prints, a question offers and guest programs ask
// for.
#pragma once

#include <vector>

#include "model/records.h"

struct ChoiceValue {
    uint16_t relation;
    Word* word;
};

// Fills the list (emptied first) with the attribute's choices, in order of
// discovery, each (relation, word) at most once. With `all` clear nothing
// is gathered unless offer_choices holds for the attribute. Any calls are
// evaluated with external functions forbidden, so gathering never starts a
// program. Words that the evaluation made and nothing else uses are
// collected in `made`; the caller releases them (release_choice_words) once
// it has used the list.
void choice_values(std::vector<ChoiceValue>* list, const Attribute* attribute, bool all,
                   std::vector<Word*>* made);
void release_choice_words(std::vector<Word*>* made);
