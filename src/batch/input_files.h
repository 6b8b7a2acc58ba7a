// Why a file named on the command line cannot be read, as the messages of
// the mode say it.
#pragma once

#include <string>

// Why the file cannot be read, in the system's words ("No such file or
// directory", "Is a directory", "Permission denied"); empty when it can.
std::string input_file_problem(const std::string& path);
