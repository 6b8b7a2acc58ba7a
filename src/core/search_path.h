// Where the program's files are found: the directories of the search path,
// opening a file along it, and the scratch files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The working directory at start-up and the program's own directory, each
// with a final '/'.
extern std::string start_dir;
extern std::string program_dir;
// Full path of the open knowledge base's file; blank when it has none.
extern std::string current_kb_path;

// The k-th directory prefix of the search path (k from 1): the open
// knowledge base's directory (only while it has a file), program_dir +
// "wlibrary/", program_dir, start_dir, the empty prefix (the working
// directory of the moment), program_dir + "../share/wyndrell/". A prefix is
// empty or ends in '/'. False, with *out empty, when there is no k-th one.
bool search_directory(int k, std::string* out);
// How many prefixes search_directory gives at the moment.
int search_directory_count();

// Calls accept with each candidate path for name along the search path and
// stops at the first it takes, whose path goes to *found. A name beginning
// with '/' is tried as it stands only. With case_blind, a name not taken as
// written is looked for again in each directory with its components matched
// without regard to ASCII case, for names written on DOS.
bool find_on_search_path(const std::string& name, bool case_blind,
                         bool (*accept)(const std::string& path, void* context), void* context,
                         std::string* found);

// Opens name along the search path with the fopen mode; on success *name
// becomes the full path that opened. Directories are never taken.
FILE* open_on_search_path(std::string* name, const char* mode, bool case_blind = false);
// The form for the information texts named in a knowledge base: the name,
// then the names of its word's synonyms in group order, each along the whole
// search path and case-blind.
FILE* open_on_search_path_or_synonyms(std::string* name, const char* mode);
// Given by the knowledge-base model through the services record: the names
// of the other words of the synonym group of the word whose name is `name`,
// in group order (null: no synonyms).
struct SynonymLookup {
    bool (*names)(void* context, const std::string& name, std::vector<std::string>* out) = nullptr;
};

// Creates the empty scratch file `name` (a plain name, no '/') in the
// scratch directory; *name becomes its full path. False when it cannot be.
bool scratch_file_path(std::string* name);

// The part of path behind its last '/' (all of it when it has none).
std::string file_name_part(const std::string& path);
// The path less its file_name_part: empty or ending in '/'.
std::string directory_part(const std::string& path);
