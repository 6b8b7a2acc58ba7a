/*
 * Builds and cleans directory paths purely as text: the disk is not consulted, so a name need not
 * exist and links are not followed.
 */
#include "external/path_text.h"

#include <vector>

std::string joined_path(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

std::string parent_path(const std::string& directory) {
    const size_t slash = directory.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return directory.substr(0, slash);
}

// With base "/a/b" and typed "../c", whole is "/a/b/../c"; names grows to a, b, loses b at "..",
// then gains c, giving "/a/c".
std::string normal_path(const std::string& base, const std::string& typed) {
    const std::string whole = !typed.empty() && typed[0] == '/' ? typed : base + "/" + typed;
    std::vector<std::string> names;
    // The <= lets a final '/' yield one last empty name, which is dropped; end + 1 then passes the
    // size and ends the loop.
    for (size_t at = 0; at <= whole.size();) {
        size_t end = whole.find('/', at);
        if (end == std::string::npos) end = whole.size();
        const std::string name = whole.substr(at, end - at);
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string& name : names)
        out += "/" + name;
    return out.empty() ? "/" : out;
}

std::string without_trailing_blanks(const std::string& text) {
    const size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}
