// The "Why?" listing of a question: what inference is working on, outermost
// first, down to the attribute being asked.
#pragma once

#include <string>

#include "model/list.h"
#include "reports/report_file.h"

// Writes the listing to its scratch file "why.tmp" (its viewer closed
// first); *path is the file's full path.
ReportOutcome make_why_file(const List* in_progress, std::string* path);
