// The one way the inference engine reaches the user. The interactive program
// installs a table that uses the question form, the confirmation dialogs and
// the viewers; the non-interactive mode installs one that reads answers from
// a file or standard input and writes the conclusions to standard output;
// tests install scripted ones. With no table installed the engine talks to
// nobody: questions are answered Unknown, the Esc check goes on, the
// low-memory confirmation answers No (stop), and output goes nowhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"

enum AskOutcome : int { ASK_ACCEPTED = 0, ASK_UNKNOWN = 1, ASK_CANCELLED = 2 };

// One answer row of a question: a relation code 0-7, the value's text and
// its certainty (0 to 1).
struct AnswerRow {
    uint16_t relation;
    std::string value;
    double certainty;
};

// What a line of the conclusions window holds, for a table that takes them
// as records rather than text (the non-interactive mode's JSON).
enum ConclusionKind : uint8_t {
    LINE_TEXT = 0,   // any other line (a message among them)
    LINE_CONCLUSION, // a value stored: attribute, value, certainty
    LINE_TRACE,      // a trace line; indent is its indentation
    LINE_REPORT,     // a line of the goal report: attribute, for a goal's block
    LINE_STATISTICS, // a line of a run's statistics: run is the run's record
};

struct ConclusionLine {
    uint8_t kind = LINE_TEXT;
    const std::string* text = nullptr; // the line as the window shows it
    const Attribute* attribute = nullptr;
    const Value* value = nullptr;
    double certainty = 0;
    int indent = 0;
    const struct InferenceRun* run = nullptr;
};

struct ConsultationIO {
    // Asks the user for the goal's attribute. On ASK_ACCEPTED, rows are the
    // answer rows in the order shown; the engine makes them the values.
    // in_progress is the run's list of what is being worked on ("Why?").
    int (*ask)(Goal* goal, const List* in_progress, std::vector<AnswerRow>* rows);
    // Asked when the stack is nearly used up, whether to go on without the
    // attribute: true goes on without it, false stops the run.
    bool (*confirm_low_memory)();
    // One line of the conclusions window (conclusions, trace, report).
    void (*conclusion_line)(const std::string& text);
    // Closes the conclusions window, so the next line starts afresh.
    void (*conclusions_close)();
    // The TEXT action: shows the text file and waits until it is closed;
    // false when the file cannot be opened.
    bool (*show_text)(const std::string& name);
    // The SHOW action: shows the picture of that name.
    void (*show_picture)(const std::string& name);
    // The RUN action: runs the command line; false when it could not run.
    bool (*run_command)(const std::string& line);
    // Backchain and attempt One goal: the user picks what to pursue; false
    // when nothing was picked.
    bool (*pick_attribute)(Attribute** attribute);
    bool (*pick_goal)(Goal** goal);
    // A line of the conclusions as a record; when set, it takes every line
    // in place of conclusion_line.
    void (*conclusion)(const ConclusionLine& line);
};

// Installs the table (null: none); gives the previous one. Null entries
// behave as with no table.
const ConsultationIO* consultation_io_install(const ConsultationIO* io);
const ConsultationIO* consultation_io();

int io_ask(Goal* goal, const List* in_progress, std::vector<AnswerRow>* rows);
// The Esc check of long work is the dialogs' (model/dialogs.h): one check
// serves inference, listings and the file commands alike.
bool io_keep_going();
bool io_confirm_low_memory();
void io_conclusion_line(const std::string& text);
void io_conclusion(const ConclusionLine& line);
void io_conclusions_close();
bool io_show_text(const std::string& name);
void io_show_picture(const std::string& name);
bool io_run_command(const std::string& line);
bool io_pick_attribute(Attribute** attribute);
bool io_pick_goal(Goal** goal);
