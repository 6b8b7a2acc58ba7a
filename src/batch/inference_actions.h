// The inference actions of the non-interactive mode: answers, Clear all,
// the goal commands, Backchain and Forwardchain, and the consultation
// interface they run with (answers from a file or standard input,
// conclusions on standard output, every confirmation answered "stop").
#pragma once

#include <string>
#include <vector>

#include "engine/consult_io.h"

// Exit statuses of the non-interactive mode that these actions give.
enum BatchStatus : int {
    BATCH_DONE = 0,
    BATCH_ABORTED = 1,
    BATCH_USAGE = 2,
    BATCH_UNREADABLE = 3,
};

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

// Installs the non-interactive consultation interface (once) and makes
// SIGINT act as Esc.
void batch_consultation_begin();

// The actions; each gives its exit status.
int batch_answers(const std::string& path);
int batch_clear();
int batch_goals();
int batch_goal(const std::string& name);
int batch_backchain(const std::string& name);
int batch_forward();
