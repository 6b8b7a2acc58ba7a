// A user's text file as a viewer shows it: its long lines wrapped at the
// viewer's width, in a scratch copy.
#pragma once

#include <cstdio>
#include <string>

// Writes the stream's lines to `out_path`, each longer than `width`
// characters (code points when utf8) broken at its last blank within the
// width, or at the width when it has none. False when the copy could not be
// written (it is removed then).
bool write_wrapped_copy(FILE* in, bool utf8, int width, const std::string& out_path);
