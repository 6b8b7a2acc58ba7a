// The file-name prompt: the name of a file to be written.
#pragma once

#include <string>

// True with the file's full path in *path: the name typed (taken in the
// working directory when it does not begin with '/'), with the kind's
// suffix (file_kinds.h). A file that cannot be written is reported and the
// prompt goes on; a file that exists is replaced only when the user
// confirms it (No gives false). False, with *path left as it was, when the
// user cancelled (F3, Esc, Quit) or the window could not be made.
bool ask_file_name(const std::string& title, int kind, std::string* path);
// The full path the prompt gives for a typed name, or the empty text when
// the name has no file name after its directory.
std::string prompted_path(const std::string& typed, int kind);
