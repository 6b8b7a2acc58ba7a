// The functions file: beside the guests, `wfunctions` declares each
// external function a knowledge base may call, with its number of
// arguments and a description, one a line:
//
//     # name   arguments  description
//     average  *          The mean of its arguments that are numbers
//     median   3          The median of three numbers
//
// Blank lines and lines that begin with # say nothing; "*" takes any number
// of arguments. Loading a knowledge base checks its calls against it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Looked for along the search path, without regard to case.
constexpr const char* FUNCTIONS_FILE = "wfunctions";
constexpr int ANY_ARGUMENTS = -1;

struct FunctionEntry {
    std::string name;
    int arguments = ANY_ARGUMENTS;
    std::string description;
};

// The entries of the file in its order; a line that does not parse is
// skipped (its number added to *bad_lines when given).
std::vector<FunctionEntry> read_functions(FILE* file, std::vector<int>* bad_lines = nullptr);
// The functions file along the search path (none: empty).
std::vector<FunctionEntry> load_functions();
// The entry of that name (names compare without case and blanks), or null.
const FunctionEntry* find_function(const std::vector<FunctionEntry>& entries,
                                   const std::string& name);
// What the open knowledge base calls that cannot work: a function that is
// neither built in, nor declared, nor a guest program found along the
// search path; a call whose number of arguments differs from the
// declaration. One warning each, as texts.
std::vector<std::string> external_call_warnings();
