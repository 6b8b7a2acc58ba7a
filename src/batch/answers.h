// The answers of a consultation without a screen: the answers file, and
// the questions it does not answer, put on standard error and answered by
// lines of standard input.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/consult_io.h"
#include "model/records.h"

// The longest line of an answers file or of standard input that is taken,
// and the most an answers file may hold; more fails the action (status 3),
// so that an endless input (a device, a pipe) never fills the memory.
constexpr size_t ANSWER_LINE_MAX = 4096;
constexpr size_t ANSWERS_FILE_MAX = 16 << 20;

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

// The consultation interface of the mode: questions through answers_ask,
// conclusions on standard output. Its context is batch_answers().
ConsultationIO batch_consultation_io();
// The goal the latest consultation action attempted alone (--goal), as
// named; empty after any other.
extern std::string batch_last_goal;

// Reads the answers file that serves the questions from now on; gives a
// BatchStatus. It may be a pipe or a FIFO (process substitution gives one),
// read within the bounds above. A line that is not an answer, is too long,
// or holds a value its attribute cannot take fails the reading (status 3)
// with the file and line; a line naming an attribute the knowledge base
// lacks is reported and left out.
int answers_read(const std::string& path);
// The question of the consultation interface: the answers file's rows for
// the goal's attribute, else the question on standard error and a line of
// standard input (asked again after a line that is no answer or that the
// attribute cannot take; end of input answers Unknown). SIGINT during the
// wait ends it at once: the question is cancelled.
// The context is the AnswersState the questions are answered from.
int answers_ask(void* context, Goal* goal, const List* in_progress, std::vector<AnswerRow>* rows);
// A question the consultation put and how it was answered: the rows, or
// none for Unknown; `given` when the answers (a file or a test case) held
// it, not standard input.
struct AskedQuestion {
    const Attribute* attribute;
    std::vector<AnswerRow> rows;
    bool given;
};

// Where the answers come from: lines of an answers file or a test case,
// and, when `input`, standard input for a question they do not answer
// (else it is answered Unknown).
struct AnswerSource {
    std::vector<AnswerLine> lines;
    bool input;
};
// Makes the source the one questions are answered from; gives the one
// before, for a test case to put back.
AnswerSource answers_replace(AnswerSource source);
// The attribute an answer line names (the first whose object is the named
// one or one below it), or null.
const Attribute* answer_attribute(const AnswerLine& line);
// True when the answer line answers the question for the attribute.
bool answer_names(const AnswerLine& line, const Attribute* a);
// Why the attribute cannot take the row's value, as a test case's result
// says it; empty when it can.
std::string answer_unfit(const Attribute* a, const AnswerRow& row);
// "object|attribute", as answers name attributes.
std::string answer_reference(const Attribute* a);
// The questions put since the list was last cleared, in order.
const std::vector<AskedQuestion>& answers_asked();
void answers_asked_clear();

// Gives the attributes the facts name those values, as a fact file would
// (lines for Unknown are passed by); false when a value's word could not be
// made.
bool answers_set_facts(const std::vector<AnswerLine>& facts);
// The answers of one case of a case file (`--cases`), in place of any
// answers file: a question they do not answer is taken as unknown, never
// put on standard input. The questions asked before are forgotten.
void answers_use_case(std::vector<AnswerLine> lines);
// Why the knowledge base cannot take the line, as the message to give for
// it (as line `line` of `source`); empty when it can. The attribute it
// names is given in *attribute.
std::string answer_line_problem(const AnswerLine& answer, const std::string& source, int line,
                                const Attribute** attribute);
enum InputOutcome { INPUT_LINE, INPUT_END, INPUT_TOO_LONG, INPUT_INTERRUPTED };
// The next line of standard input, without its line end; a line longer
// than max is refused (INPUT_TOO_LONG), and with skip_too_long it is read
// to its end and dropped, so that the next read takes the line after it.
InputOutcome input_line_read(std::string* line, size_t max, bool skip_too_long);
// The number of the last line of standard input read.
int input_line_number();
// Why the attribute cannot take the row's value (a text naming the source
// and line), or "" when it can.
std::string answer_refusal(const Attribute* attribute, const AnswerRow& row,
                           const std::string& source, int line);

// What the mode's questions are answered from and what they asked: the
// context its consultation tables give answers_ask.
struct AnswersState {
    std::vector<AnswerLine> lines;
    bool from_input = true;
    std::vector<AskedQuestion> asked;
    int input_line = 0; // lines of standard input read so far
    bool input_failed = false;
    int question_count = 0; // the questions of the run, numbered for the events
    // Standard input read but not yet taken as lines, whether it ended, and
    // whether the rest of a line too long to take is being dropped.
    std::string pending;
    bool ended = false, skipping = false;
};
// The mode's record.
AnswersState* batch_answers();

// True once standard input failed as answers (a line over the bound): the
// action then ends with status 3.
bool answers_input_failed();
