// Writing a knowledge-base or fact file: pairs go to a new file beside the
// old one, which is replaced only when every byte was written, flushed and
// closed; a stopped or failed save leaves the old file exactly as it was.
#pragma once

#include <string>

#include "kbfile/fields.h"
#include "platform/safe_save.h"

struct SaveFile {
    SafeSave safe;
    FieldWriter writer;
};

// Opens the new file with the knowledge base's field separator; a file that
// may not be written is refused, its reason in errno.
bool save_file_begin(SaveFile* save, const std::string& path);
// The Esc check between blocks: false when the user asked to stop and
// confirmed that saving stops.
bool save_file_keep_going();
// Puts the file in place; false (and the new file removed) when any write,
// the flush or the close failed or a text could not be written.
bool save_file_commit(SaveFile* save);
void save_file_abort(SaveFile* save);

// What a failed save says: the file and the system's reason (`error`, an
// errno), or the plain message when no system call gave one.
enum SaveKind { SAVE_KB, SAVE_FACTS };
std::string save_failure_text(SaveKind kind, const std::string& path, int error);
