/*
 * Turns a file name into a path by trying it behind a numbered list of directory prefixes.
 * search_directory works each prefix out anew from the three global paths, and find_on_search_path
 * walks them and leaves the choice to an accept callback. To open a file, that callback does the
 * opening itself, and the stream comes back through its context. The globals must be set before
 * the first search, and a change of current_kb_path changes the list at once.
 */
#include "core/search_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/paths.h"
#include "platform/services.h"

std::string start_dir;
std::string program_dir;
std::string current_kb_path;

namespace {

bool blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equal_folded(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    // Both must end together, so "kb" does not match "kbs".
    return i == a.size() && !b[i];
}

// The entry of directory `dir` ("" for the working directory) named like
// `component` without regard to case; the exact name when it exists.
bool match_component(const std::string& dir, const std::string& component, std::string* out) {
    if (component == "." || component == ".." || path_exists(dir + component)) {
        *out = component;
        return true;
    }
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool found = false;
    while (const dirent* e = readdir(d)) {
        // Of several entries that differ in case alone, the first that readdir gives wins, and
        // that order is the file system's.
        if (equal_folded(component, e->d_name)) {
            *out = e->d_name;
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

// prefix + name with each component of name matched case-blind.
bool resolve_case_blind(const std::string& prefix, const std::string& name, std::string* out) {
    std::string path = prefix;
    size_t at = 0;
    // For prefix "/kb/" and name "TEXT/Info.txt", path can grow to "/kb/text/" and then
    // "/kb/text/info.txt", each component looked up in the directory already resolved. Empty
    // components, as in "a//b", keep their slash without a lookup.
    while (at <= name.size()) {
        size_t end = name.find('/', at);
        if (end == std::string::npos) end = name.size();
        const std::string component = name.substr(at, end - at);
        if (!component.empty()) {
            std::string actual;
            if (!match_component(path, component, &actual)) return false;
            path += actual;
        }
        if (end < name.size()) path += '/';
        at = end + 1;
    }
    *out = path;
    return true;
}

struct OpenTry {
    const char* mode;
    FILE* stream;
};

bool try_open(const std::string& path, void* context) {
    OpenTry* t = static_cast<OpenTry*>(context);
    struct stat st;
    // fopen can open a directory for reading, so one is refused here. A failing stat is no
    // refusal, because a writing mode may yet create the file.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    t->stream = std::fopen(path.c_str(), (std::string(t->mode) + "e").c_str());
    return t->stream != nullptr;
}

} // namespace

bool search_directory(int k, std::string* out) {
    if (!out) return false;
    out->clear();
    // Without a knowledge base file the numbers shift by one: k = 1 gives wlibrary/, k = 5 the
    // last prefix, and k = 6 becomes 7 and ends the walk.
    if (blank(current_kb_path)) ++k;
    switch (k) {
    case 1:
        *out = directory_part(current_kb_path);
        return true;
    case 2:
        *out = program_dir + "wlibrary/";
        return true;
    case 3:
        *out = program_dir;
        return true;
    case 4:
        *out = start_dir;
        return true;
    case 5:
        // An empty prefix is a valid answer, so callers must find the end of the list by the
        // result alone.
        return true;
    case 6:
        *out = program_dir + "../share/wyndrell/";
        return true;
    default:
        return false;
    }
}

int search_directory_count() {
    // Must agree with the cases of search_directory and its shift.
    return blank(current_kb_path) ? 5 : 6;
}

bool find_on_search_path(const std::string& name, bool case_blind,
                         bool (*accept)(const std::string& path, void* context), void* context,
                         std::string* found) {
    if (name.empty() || !accept) return false;
    if (name[0] == '/') {
        if (!accept(name, context)) return false;
        if (found) *found = name;
        return true;
    }
    std::string prefix;
    for (int k = 1; search_directory(k, &prefix); ++k) {
        const std::string candidate = prefix + name;
        if (accept(candidate, context)) {
            if (found) *found = candidate;
            return true;
        }
    }
    if (!case_blind) return false;
    // This pass starts only after the exact name failed everywhere, so an exact match in the last
    // directory beats a case variant in the first. accept may be given a path again that it
    // refused before.
    for (int k = 1; search_directory(k, &prefix); ++k) {
        std::string candidate;
        if (resolve_case_blind(prefix, name, &candidate) && accept(candidate, context)) {
            if (found) *found = candidate;
            return true;
        }
    }
    return false;
}

FILE* open_on_search_path(std::string* name, const char* mode, bool case_blind) {
    if (!name || !mode) return nullptr;
    OpenTry t{mode, nullptr};
    std::string path;
    if (!find_on_search_path(*name, case_blind, try_open, &t, &path)) return nullptr;
    *name = path;
    return t.stream;
}

FILE* open_on_search_path_or_synonyms(std::string* name, const char* mode) {
    if (!name || !mode) return nullptr;
    if (FILE* f = open_on_search_path(name, mode, true)) return f;
    std::vector<std::string> synonyms;
    const Seam<SynonymLookup>& seam = services().synonyms;
    const SynonymLookup* lookup = services_need(seam, "synonyms");
    if (!lookup || !lookup->names || !lookup->names(seam.context, *name, &synonyms)) return nullptr;
    for (const std::string& synonym : synonyms) {
        // The search works on a copy, so *name still holds the name asked for when no synonym
        // opens.
        std::string candidate = synonym;
        if (FILE* f = open_on_search_path(&candidate, mode, true)) {
            *name = candidate;
            return f;
        }
    }
    return nullptr;
}

bool scratch_file_path(std::string* name) {
    if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." ||
        *name == "..")
        return false;
    if (scratch_dir().empty()) return false;
    const std::string path = scratch_dir() + *name;
    FILE* f = std::fopen(path.c_str(), "we");
    if (!f) return false;
    const bool closed = std::fclose(f) == 0;
    if (closed) *name = path;
    return closed;
}

std::string file_name_part(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string directory_part(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The slash stays with the directory: "/a/b.kb" gives "/a/" here and "b.kb" from
    // file_name_part, so the two joined make the path again.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
