// The inference actions of the non-interactive mode: answers, Clear all,
// the goal commands, Backchain and Forwardchain, and the consultation
// interface they run with (answers from a file or standard input,
// conclusions on standard output, every confirmation answered "stop").
#pragma once

#include <string>
#include <vector>

#include "engine/consult_io.h"

// One line of an answers file: OBJECT|ATTRIBUTE: [RELATION] VALUE [@ CERTAINTY]
// or OBJECT|ATTRIBUTE: ? for Unknown.
struct AnswerLine {
    std::string object;
    std::string attribute;
    bool unknown;
    AnswerRow row;
};

// Reads an answer without its name ("[RELATION] VALUE [@ CERTAINTY]" or
// "?"); false when the text is not one.
bool parse_answer(const std::string& text, bool* unknown, AnswerRow* row);
// Reads a whole answers-file line; false when it is not one.
bool parse_answer_line(const std::string& line, AnswerLine* answer);

// Installs the non-interactive consultation interface.
void batch_consultation_begin();
