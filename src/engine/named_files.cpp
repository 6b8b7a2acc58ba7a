/*
 * Tries the name as given first and turns to the synonyms only when no candidate on the search
 * path is accepted, so a direct hit wins over them.
 */
#include "engine/named_files.h"

#include <vector>

#include "core/search_path.h"
#include "model/list.h"
#include "model/words.h"

namespace {

using Accept = bool (*)(const std::string& path);

// The context is the address of find_one's own parameter, so it must not be used after find_one
// returns.
bool accept_with(const std::string& path, void* context) {
    return (*static_cast<Accept*>(context))(path);
}

bool find_one(const std::string& name, Accept accept, std::string* path) {
    return find_on_search_path(name, true, accept_with, &accept, path);
}

} // namespace

bool find_named_file(const std::string& name, bool (*accept)(const std::string& path),
                     std::string* path) {
    if (name.empty()) return false;
    if (find_one(name, accept, path)) return true;
    const Word* word = word_find_by_name(name);
    if (!word) return false;
    for (const std::string& other : word_synonym_texts(word))
        if (find_one(other, accept, path)) return true;
    return false;
}
