// The Tools selection on F10: the tool programs the tools file lists, one
// of which the user picks and the shell runs as a guest.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Looked for along the search path, without regard to case (WTOOLS too).
constexpr const char* TOOLS_FILE = "wtools";

struct Tool {
    std::string name;        // the guest program (characters 1 to 8 of its line)
    std::string description; // what the selection shows (from character 10)
};

// The tools of the file in its order: each line of at least 10 characters,
// its line end included (at most 511 are read as one line; a longer one is
// read as several).
std::vector<Tool> read_tools(FILE* file);
// F10: the selection, then the chosen tool run without arguments. A tools
// file that is missing or lists nothing makes it do nothing.
void choose_tool();
