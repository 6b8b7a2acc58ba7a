#include "external/file_kinds.h"

#include <algorithm>

#include "core/search_path.h"
#include "model/dialogs.h"

namespace {

struct Kind {
    const char* suffix; // empty: every name, nothing forced
    const char* other;  // a second suffix the kind takes as it stands, or null
};

// A knowledge base is a .kb or its text, a .kbs; a name with neither is
// given .kb.
const Kind KINDS[] = {
    {".kb", ".kbs"},   // FILE_KIND_KB
    {".fct", nullptr}, // FILE_KIND_FACTS
    {"", nullptr},     // FILE_KIND_ANY
};

const Kind& kind_of(int kind) {
    return kind == FILE_KIND_KB || kind == FILE_KIND_FACTS ? KINDS[kind] : KINDS[FILE_KIND_ANY];
}

char folded(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Suffixes are lower case; the name's end may be in either case.
bool ends_with_folded(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), name.end() - std::ptrdiff_t(suffix.size()),
                      [](char s, char n) { return s == folded(n); });
}

} // namespace

bool kind_matches(const std::string& name, int kind) {
    const Kind& k = kind_of(kind);
    for (const char* s : {k.suffix, k.other}) {
        if (!s) continue;
        const std::string suffix = s;
        if (suffix.empty() || (name.size() > suffix.size() && ends_with_folded(name, suffix)))
            return true;
    }
    return false;
}

std::string with_kind_suffix(const std::string& path, int kind) {
    const std::string suffix = kind_of(kind).suffix;
    if (suffix.empty()) return path;
    const std::string name = file_name_part(path);
    if (kind_matches(name, kind)) return path;
    const size_t dot = name.rfind('.');
    // With the suffix .kb, "rules.txt" has its dot at 5 and becomes "rules.kb", while ".profile"
    // has it at 0 and becomes ".profile.kb".
    const size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return directory_part(path) + name.substr(0, stem) + suffix;
}
