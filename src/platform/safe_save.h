// Saving that never loses the previous file: the new contents go to a new
// file in the same directory, which replaces the old one only once it was
// written, flushed and closed without error.
#pragma once

#include <cstdio>
#include <string>

enum SafeSaveRefusal {
    SAVE_NOT_REFUSED,
    SAVE_READ_ONLY,     // the file exists and may not be written
    SAVE_NOT_A_FILE,    // what the name leads to is a directory, a device, a pipe
    SAVE_LINK_LOOP,     // the chain of symbolic links does not end
    SAVE_CANNOT_CREATE, // no new file can be made in the target's directory
    SAVE_NAME_TOO_LONG  // the name is longer than the file system takes
};

struct SafeSave {
    FILE* stream;
    std::string path;      // the file to replace: where the name's links lead
    std::string temp_path; // the new file while it is written
    SafeSaveRefusal refusal;
    int slot;      // where the new file's name is kept for removal on a signal
    bool direct;   // written where the name leads, without a new file
    bool borrowed; // one of the process's own standard streams, left open
};

// Whether saves may go where no file can be replaced: "-" for standard
// output, and character devices, pipes and sockets (/dev/stdout, a FIFO),
// which are written directly. Off, as for every save the screen makes, they
// are refused as not files.
void safe_save_allow_streams(bool allowed);

// Opens the new file ("w" or "wb") beside the file the path names, after
// its symbolic links, with that file's permission bits and, where allowed,
// its owner and group. False (and the reason in refusal) when the file may
// not be written or no new file can be made. While the save is open, the
// cleanup registry removes the new file if the process is ended by a
// signal.
bool safe_save_begin(SafeSave* save, const std::string& path, const char* mode);
// What safe_save_begin would refuse, found without making anything: the
// user can be told before anything is written.
SafeSaveRefusal safe_save_check(const std::string& path);
// Flushes, syncs, closes and renames the new file over the old one. On any
// failure the new file is removed, the old one is kept, and false is given.
// A file with other hard links keeps them on its old contents: the name
// saved to is the only one that takes the new contents.
bool safe_save_commit(SafeSave* save);
// Gives up: closes and removes the new file; the old one stays as it was.
void safe_save_abort(SafeSave* save);
