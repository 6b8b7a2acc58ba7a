/*
 * Turns a name into a list of candidates and tries each along the search path until the caller's
 * test takes a file, so a synonym counts only once the name itself has failed everywhere.
 */
#include "engine/named_files.h"

#include "core/search_path.h"
#include "model/list.h"
#include "model/words.h"

namespace {

using Accept = bool (*)(const std::string& path);

bool accept_with(const std::string& path, void* context) {
    return (*static_cast<Accept*>(context))(path);
}

} // namespace

std::vector<std::string> named_file_candidates(const std::string& name) {
    std::vector<std::string> names;
    // No candidates means find_named_file returns false without searching.
    if (name.empty()) return names;
    names.push_back(name);
    if (const Word* word = word_find_by_name(name))
        for (const std::string& other : word_synonym_texts(word))
            names.push_back(other);
    return names;
}

bool find_file_named(const std::string& name, bool (*accept)(const std::string& path),
                     std::string* path) {
    // The address of the parameter travels as the context, so it is good only until this call
    // returns.
    return find_on_search_path(name, true, accept_with, &accept, path);
}

bool find_named_file(const std::string& name, bool (*accept)(const std::string& path),
                     std::string* path) {
    for (const std::string& candidate : named_file_candidates(name))
        if (find_file_named(candidate, accept, path)) return true;
    return false;
}
