// The kinds of file the user names from the screen: which files the
// selector lists for each, and which suffix the prompt gives a name.
#pragma once

#include <string>

// FILE_KIND_KB, FILE_KIND_FACTS and FILE_KIND_ANY (model/dialogs.h); any
// other number is taken as FILE_KIND_ANY.
// The name has the kind's suffix, in either case (every name for ANY); a
// knowledge base's is .kb or .kbs.
bool kind_matches(const std::string& name, int kind);
// The path with the kind's suffix on its last component: a suffix that is
// already the kind's, in whatever case, stays as typed; another one (from
// the last '.' that does not begin the name) is replaced; without one the
// suffix is added in lower case. A '.' in a directory's name is never taken
// for a suffix.
std::string with_kind_suffix(const std::string& path, int kind);
