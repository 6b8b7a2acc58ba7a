// The status report: the open knowledge base, its options and the memory
// situation.
#pragma once

#include <string>

#include "reports/report_file.h"

// Writes the report to its scratch file "status.tmp"; *path is the file's
// full path.
ReportOutcome make_status_file(std::string* path);
// The command: 1 when the report was written and shown, 0 otherwise.
int status_report();
