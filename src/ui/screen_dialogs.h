// How the model, the file commands and inference reach the user on the
// screen: the dialogs table, the consultation table, and the seams the
// later parts of the program fill (the file selector and prompt, the
// question form, the pick lists, pictures).
#pragma once

#include <string>
#include <vector>

#include "engine/consult_io.h"

// Installs the screen's dialogs and consultation tables over whatever was
// installed before.
void screen_dialogs_install();

using SelectFile = bool (*)(const std::string& title, int kind, bool offer_new, std::string* path,
                            bool* is_new);
using AskFileName = bool (*)(const std::string& title, int kind, std::string* path);
void file_choosers_install(SelectFile select, AskFileName ask);

using AskQuestion = int (*)(Goal* goal, const List* in_progress, std::vector<AnswerRow>* rows);
using PickAttribute = bool (*)(Attribute** attribute);
using PickGoal = bool (*)(Goal** goal);
using ShowPicture = void (*)(const std::string& name);
void question_install(AskQuestion ask);
void pickers_install(PickAttribute attribute, PickGoal goal);
void picture_install(ShowPicture show);
