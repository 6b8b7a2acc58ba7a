// Reading a directory: the names it holds and what each of them leads to.
#pragma once

#include <string>
#include <vector>

enum EntryType { ENTRY_FILE, ENTRY_DIRECTORY, ENTRY_OTHER };

struct DirectoryEntry {
    std::string name;
    EntryType type; // after symbolic links: a link to a directory is a directory
};

enum DirectoryStatus {
    DIRECTORY_READ,
    DIRECTORY_MISSING, // nothing there, or not a directory
    DIRECTORY_DENIED,  // there, but this user may not read it
    DIRECTORY_FAILED,  // any other error while reading
};

// Fills `out` with the entries of the directory but "." and "..", in the
// order the system gives them; a link that leads nowhere is ENTRY_OTHER.
// On any status but DIRECTORY_READ `out` is left empty.
DirectoryStatus read_directory(const std::string& path, std::vector<DirectoryEntry>* out);
// The path leads to a directory (after symbolic links).
bool is_directory(const std::string& path);
