// Fact files: the values of a knowledge base's attributes, named by object,
// attribute and value texts so that they read into any knowledge base with
// attributes of those names.
#pragma once

#include <string>
#include <string_view>

struct FactsLoadResult {
    bool readable = false; // a fact file was read (not necessarily all of it)
    bool stopped = false;  // the user stopped the reading
    int found = 0;         // fact blocks that found their attribute
    int missing = 0;       // fact blocks that did not
};

// Reads the fact file and adds its values (add_value, factor 1.0); sets
// current_fact_path. True when it was read and every fact found its
// attribute. Shows warning 421 for a file that is not a fact file, 432 when
// the reading was stopped and 409 when some fact found no attribute.
bool facts_load(const std::string& path);
// The same from bytes, without warnings or current_fact_path.
FactsLoadResult facts_load_bytes(std::string_view bytes, bool (*keep_going)());
// Writes every value of every attribute, replacing any file of that name
// only when all was written; clears facts_modified on success.
bool facts_save(const std::string& path);
