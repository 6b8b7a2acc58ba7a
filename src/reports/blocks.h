// The blocks of the knowledge-base listings: one per goal, rule, object and
// word, written line by line to a report file.
#pragma once

#include <string>

#include "model/records.h"
#include "reports/report_file.h"

// The goal's line (the "Why?" listing prints it too).
std::string goal_line(const Goal* goal);
void write_goal_block(ReportFile* out, const Goal* goal);
// Every line carries the marker when the rule is inactive.
void write_rule_block(ReportFile* out, const Rule* rule);
void write_object_block(ReportFile* out, const Object* object);
void write_word_block(ReportFile* out, const Word* word);
