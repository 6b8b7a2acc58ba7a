// Directories and files as the operating system knows them: the working
// directory, the program's own directory, existence and readability, and the
// private scratch directory that holds the program's temporary files.
#pragma once

#include <string>

// The working directory with a final '/'; empty when it cannot be read.
std::string working_directory();
// The directory of the running program with a final '/', from /proc/self/exe
// (else from argv0 made absolute); empty when neither tells.
std::string executable_directory(const char* argv0);
// A file (anything but a directory) exists at path, whatever its permissions.
bool file_exists(const std::string& path);
// A file exists at path and this process may read it.
bool file_readable(const std::string& path);
// An entry of any kind exists at path.
bool path_exists(const std::string& path);

// Creates the private scratch directory (mode 0700, under $TMPDIR when that
// is an absolute path, else under /tmp) unless it exists, and registers its
// removal with the cleanup registry. False when it cannot be made.
bool scratch_dir_create();
// The scratch directory with a final '/'; empty before scratch_dir_create.
const std::string& scratch_dir();
// Removes the scratch directory and the files in it. Uses only
// async-signal-safe calls, so the signal handlers may run it.
void scratch_dir_remove();
