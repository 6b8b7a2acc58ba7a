// Files that a knowledge base names by a word (a guest program, a picture):
// the name along the whole search path, as written and then case-blind,
// and failing that the names of the other words of that word's synonym
// group, in group order, each the same way.
#pragma once

#include <string>

// The first candidate path that `accept` takes; false when none does.
bool find_named_file(const std::string& name, bool (*accept)(const std::string& path),
                     std::string* path);
