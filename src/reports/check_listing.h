// The check listing: the findings of the checks, written to "check.tmp"
// and shown in the " CHECK " viewer, or copied out by the non-interactive
// mode.
#pragma once

#include <cstddef>
#include <string>

#include "reports/report_file.h"

// Runs the checks and writes their findings (headed by the knowledge
// base's path when `heading`) to the scratch file, whose full path goes to
// *path; *errors is the number of error findings.
ReportOutcome make_check_file(bool heading, std::string* path, size_t* errors);

// Rules: cHeck all: 1 when the listing was written and shown.
int check_listing();
