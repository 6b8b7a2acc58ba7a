// The one way the inference engine reaches the user, through the services
// record. The interactive program gives a table that uses the question
// form, the confirmation dialogs and the viewers; the non-interactive mode
// gives one that reads answers from a file or standard input and writes the
// conclusions to standard output; tests give scripted ones. Each operation
// is given the seam's context. With its operations left null the engine
// talks to nobody: questions are answered Unknown, the Esc check goes on, the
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
    int (*ask)(void* context, Goal* goal, const List* in_progress,
               std::vector<AnswerRow>* rows) = nullptr;
    // Asked when the stack is nearly used up, whether to go on without the
    // attribute: true goes on without it, false stops the run.
    bool (*confirm_low_memory)(void* context) = nullptr;
    // One line of the conclusions window (conclusions, trace, report).
    void (*conclusion_line)(void* context, const std::string& text) = nullptr;
    // Closes the conclusions window, so the next line starts afresh.
    void (*conclusions_close)(void* context) = nullptr;
    // The TEXT action: shows the text file and waits until it is closed;
    // false when the file cannot be opened.
    bool (*show_text)(void* context, const std::string& name) = nullptr;
    // The SHOW action: shows the picture of that name.
    void (*show_picture)(void* context, const std::string& name) = nullptr;
    // The RUN action: runs the command line; false when it could not run.
    bool (*run_command)(void* context, const std::string& line) = nullptr;
    // Backchain and attempt One goal: the user picks what to pursue; false
    // when nothing was picked.
    bool (*pick_attribute)(void* context, Attribute** attribute) = nullptr;
    bool (*pick_goal)(void* context, Goal** goal) = nullptr;
    // A line of the conclusions as a record; when set, it takes every line
    // in place of conclusion_line.
    void (*conclusion)(void* context, const ConclusionLine& line) = nullptr;
};

// The table of the services record in force.
const ConsultationIO* consultation_io();
// The table of nobody: every operation null.
extern const ConsultationIO NO_CONSULTATION;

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
