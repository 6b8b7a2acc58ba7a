// What the file selector lists of a directory.
#pragma once

#include <string>
#include <vector>

#include "platform/directory.h"

struct FileEntry {
    std::string name; // whole, however much of it a list row shows
    bool directory;
};

// The files of the kind (model/dialogs.h), then the directories with ".."
// first (none at the root), each group in the order of sorts_before; names
// that begin with '.' are hidden and left out, and so is whatever is
// neither a file nor a directory. `out` is left empty unless the directory
// could be read.
DirectoryStatus list_directory(const std::string& directory, int kind, std::vector<FileEntry>* out);
