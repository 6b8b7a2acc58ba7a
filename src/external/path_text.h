// Directory paths as the file dialogs show and build them: absolute, with
// '/' between names, no final '/' but for the root.
#pragma once

#include <string>

// The directory and a name in it, with one '/' between them.
std::string joined_path(const std::string& directory, const std::string& name);
// The directory above (the root is its own).
std::string parent_path(const std::string& directory);
// What the user typed, taken from `base` when it does not begin with '/',
// with "." and empty names dropped and ".." taking away the name before it,
// as a shell's cd does.
std::string normal_path(const std::string& base, const std::string& typed);
// Blanks at the end of a typed text are the field's padding, not the name's.
std::string without_trailing_blanks(const std::string& text);
