// Files that a knowledge base names by a word (a guest program, a picture):
// the name along the whole search path, as written and then case-blind,
// and failing that the names of the other words of that word's synonym
// group, in group order, each the same way.
#pragma once

#include <string>
#include <vector>

// The names to look for, in order: the name, then its word's synonyms.
std::vector<std::string> named_file_candidates(const std::string& name);
// One name along the search path: the first path that `accept` takes.
bool find_file_named(const std::string& name, bool (*accept)(const std::string& path),
                     std::string* path);
// The first candidate path that `accept` takes; false when none does.
bool find_named_file(const std::string& name, bool (*accept)(const std::string& path),
                     std::string* path);
