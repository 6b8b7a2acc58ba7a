// Knowledge bases in their text language (suffix .kbs): the form an author
// writes, reviews and keeps under version control. Names stand where the
// .kb format has record numbers; every other thing a .kb holds is there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One load error: where, in which construct, what stood there and what was
// expected.
struct KbsError {
    uint32_t line = 0, column = 0;
    std::string construct, found, expected;
    std::string source_line; // the line as it stands in the file
};

// At most this many errors are reported from one file.
constexpr size_t KBS_ERRORS_MAX = 20;

struct KbsDiagnostics {
    std::vector<KbsError> errors;
    bool more = false; // errors past the bound were not reported
};

// True when the path names a text knowledge base (its suffix is .kbs, in
// any letter case).
bool kb_path_is_text(const std::string& path);

// Reads the text into the fresh, empty knowledge base (the caller has run
// kb_new). False when it holds an error; the knowledge base is then the
// empty one again and the diagnostics say what and where.
bool kbs_load_bytes(std::string_view text, KbsDiagnostics* diagnostics);
// Loads the file into the fresh knowledge base; its errors are shown as one
// warning ("not loaded: it holds errors"). False when it cannot be read or
// holds errors.
bool kbs_load(const std::string& path);
// The file's text with its errors, compiler style:
//   FILE:LINE:COLUMN: CONSTRUCT: found X, expected Y
//       the line
//       ^
std::string kbs_errors_text(const std::string& file, const KbsDiagnostics& diagnostics);

// The whole knowledge base as text, in the layout this program writes.
std::string kbs_text();
// Writes it to the path, replacing the file only once all was written;
// false (the old file untouched) otherwise. Clears the modified flags.
bool kbs_save(const std::string& path);
// Reads the file (false when it cannot be read, *error its errno), then
// loads it as kbs_load_bytes does.
bool kbs_read_file(const std::string& path, std::string* text, int* error);
