// Knowledge-base files: the reader that rebuilds a knowledge base from its
// file, and the writer that stores one.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Reads the file into the freshly made, empty knowledge base (the caller has
// run kb_new). False when the file cannot be read, is not a knowledge-base
// file (a warning says so) or the user stopped the loading; the knowledge
// base is then still the empty one. Whatever the file holds, what is loaded
// is a consistent knowledge base: links that make no sense are left out and
// a warning says so.
bool kb_load(const std::string& path);
// A file that numbers a record above RECORD_NUMBER_MAX, or holds more
// records of a kind than that, is refused (a warning names the kind, the
// number and the limit) rather than loaded without them.
// The same from bytes in memory, without warnings (tests and fuzzing). A
// load that does not succeed leaves the empty knowledge base.
enum KbLoadResult { KB_LOADED, KB_NOT_A_KB, KB_LOAD_STOPPED, KB_UNREADABLE, KB_OVER_LIMIT };
KbLoadResult kb_load_bytes(std::string_view bytes, bool (*keep_going)());

// Writes the whole knowledge base to the path, replacing any file of that
// name only when everything was written. False when the file cannot be
// written, a text holds the field separator, or the user stopped the save;
// the previous file is then untouched.
bool kb_save(const std::string& path);
// Writes the same pairs to an open stream, leaving the flags alone (tests
// and fuzzing). False when a write failed or a text could not be written.
bool kb_write_stream(FILE* stream);
