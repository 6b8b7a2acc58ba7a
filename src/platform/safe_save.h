// Saving that never loses the previous file: the new contents go to a new
// file in the same directory, which replaces the old one only once it was
// written, flushed and closed without error.
#pragma once

#include <cstdio>
#include <string>

struct SafeSave {
    FILE* stream;
    std::string path;      // the file to replace
    std::string temp_path; // the new file while it is written
};

// Opens the new file ("w" or "wb"); false when it cannot be created.
bool safe_save_begin(SafeSave* save, const std::string& path, const char* mode);
// Flushes, syncs, closes and renames the new file over the old one. On any
// failure the new file is removed, the old one is kept, and false is given.
bool safe_save_commit(SafeSave* save);
// Gives up: closes and removes the new file; the old one stays as it was.
void safe_save_abort(SafeSave* save);
