// How? and Why not? as a report: the explanation's tree, indented, in its
// scratch file "explain.tmp" for its viewer.
#pragma once

#include <string>

#include "model/records.h"
#include "reports/report_file.h"

// The viewer slot of explanations.
constexpr int VIEWER_EXPLAIN = 10;

// Writes How? for the attribute (Why not? when it has no value, or when
// why_not is set); *path is the file's full path.
ReportOutcome make_explain_file(const Attribute* attribute, bool why_not, std::string* path);
