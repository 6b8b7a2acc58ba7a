// The file selector: the files of one kind in a directory and its
// subdirectories, browsed with the keys and the mouse, until a file is
// chosen.
#pragma once

#include <string>

// The directory every selector starts in: the working directory at the
// selector's first use, kept for the rest of the run. Empty until then.
extern std::string picker_start_dir;

// True with the chosen file's full path in *path, or with *is_new set when
// New was chosen (offered only with offer_new; *path is then left as it
// was). False, with *path left as it was, when the user cancelled (F3, Esc,
// Quit) or the window could not be made. A directory is never given as the
// chosen file.
bool select_file(const std::string& title, int kind, bool offer_new, std::string* path,
                 bool* is_new);
