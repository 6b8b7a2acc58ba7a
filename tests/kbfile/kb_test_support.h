// Shared helpers of the knowledge-base file tests: scripted dialogs, a
// knowledge base with one of everything, and file helpers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/records.h"

#include "../support/files.h"

struct ScriptedDialogs {
    std::vector<int> notices;
    std::vector<int> warnings;
    std::vector<std::string> warning_texts; // as shown, one for each warning
    std::vector<int> confirmations;
    std::map<int, bool> answers;    // confirmation number -> Yes
    int save_answer = 0;            // confirm_save: 1 save, 0 discard, -1 cancel
    int keep_going_calls_left = -1; // -1: never stop
    std::vector<std::string> files; // what the selector and the prompt give, in turn
    bool choose_new = false;
    std::vector<std::string> titles;
};

// Installs a fresh script (and the catalogue of the build directory).
ScriptedDialogs& script_dialogs();
bool warned(int number);

// An empty knowledge base, its pools reset.
void fresh_kb();
// A knowledge base with every kind of record, link, property, expression,
// value and a changed option, built through the model's operations.
void build_rich_kb();

void write_bytes(const std::string& path, const std::string& bytes);
// A fresh directory for one test's files.
std::string temp_dir();
std::string test_data(const std::string& name);

// Loads the bytes into a fresh knowledge base, saves it, and gives the saved
// bytes ("" when loading or saving failed).
std::string load_and_save(const std::string& bytes, const std::string& dir);
