// The knowledge-base listings: goals, objects, rules and words, each written
// to its scratch file and shown in its viewer.
#pragma once

#include <string>

#include "reports/report_file.h"

enum ListingKind : int {
    LISTING_GOALS,
    LISTING_OBJECTS,
    LISTING_RULES,
    LISTING_WORDS,
    LISTING_KINDS
};

// Writes the listing to its scratch file; *path is the file's full path.
// A listing the user stopped is removed.
ReportOutcome make_listing_file(ListingKind kind, std::string* path);

// The commands: 1 when the listing was written and shown, 0 otherwise.
int goal_listing();
int object_listing();
int rule_listing();
int word_listing();
