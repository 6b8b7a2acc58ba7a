// Fact files: the values of a knowledge base's attributes, named by object,
// attribute and value texts so that they read into any knowledge base with
// attributes of those names.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

struct FactsLoadResult {
    bool opened = false;   // the file could be read from the disk
    bool readable = false; // it is a fact file (not necessarily read to its end)
    bool stopped = false;  // the user stopped the reading
    int found = 0;         // fact blocks that found their attribute
    int missing = 0;       // fact blocks that did not
    int repaired = 0;      // relations and certainties that took their defaults
};

// Reads the fact file and adds its values (add_value, factor 1.0); sets
// current_fact_path. True when it was read and every fact found its
// attribute. Warns when the file is not a fact file, when the reading was
// stopped, when some fact found no attribute and when a relation or
// certainty could not be and took its default. The
// details go to *result when it is given.
bool facts_load(const std::string& path, FactsLoadResult* result = nullptr);
// The same from bytes, without warnings or current_fact_path.
FactsLoadResult facts_load_bytes(std::string_view bytes, bool (*keep_going)());
// Writes every value of every attribute, replacing any file of that name
// only when all was written; clears facts_modified on success.
bool facts_save(const std::string& path);
// Writes the same pairs to an open stream (tests and fuzzing).
bool facts_write_stream(FILE* stream);
