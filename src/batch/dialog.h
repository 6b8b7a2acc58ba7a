// --dialog json: a consultation driven by a program. Each question the
// answers file does not answer is put as a "question" event with its id;
// the program answers with one JSON line on standard input: a value, rows,
// unknown, cancel, or a request for Why?, How? or Info, which is answered
// with its event before the question is put again. A line that is no
// answer gets an "error" event saying what is wrong, and the question is
// put again; end of input answers Unknown. docs/json.md describes it.
#pragma once

#include <string>
#include <vector>

#include "engine/consult_io.h"
#include "model/records.h"

// The longest line of the dialogue that is read.
constexpr size_t DIALOG_LINE_MAX = 64 * 1024;

bool dialog_json();
void dialog_json_set(bool on);

// After the actions before it, a consultation's program may go on asking
// How? of its values and Why not? of attributes without them: a "ready"
// event, then a request a line ({"request": "how", "object": O,
// "attribute": A}), each answered by its event and "ready" again, until the
// end of input.
void dialog_take_requests();
// What a line of the dialogue is.
enum DialogLine : int {
    DIALOG_BAD = 0, // no answer: *problem says why (its code, then its text)
    DIALOG_ROWS,    // an answer of rows, in *rows
    DIALOG_UNKNOWN,
    DIALOG_CANCEL,
    DIALOG_REQUEST, // a request for Why?, How? or Info: *request names it
};
// Reads one line as the answer to question `id` on the attribute; never
// throws, whatever the line holds.
DialogLine dialog_read_line(const std::string& line, const Attribute* attribute, int id,
                            std::vector<AnswerRow>* rows, std::string* problem,
                            std::string* request);

// Puts the question (id) and takes the program's answer: ASK_ACCEPTED
// with the rows, ASK_UNKNOWN or ASK_CANCELLED.
int dialog_answer(const Attribute* attribute, const List* in_progress, int id,
                  std::vector<AnswerRow>* rows);
