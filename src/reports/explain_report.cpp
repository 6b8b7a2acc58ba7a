/*
 * Opens the scratch file, has the engine's explanation turned into lines and copies them in; the
 * report is ended as complete because nothing here lets the user stop it.
 */
#include "reports/explain_report.h"

#include <vector>

#include "engine/explain.h"

ReportOutcome make_explain_file(const Attribute* attribute, bool why_not, std::string* path) {
    if (!attribute || !path) return REPORT_FAILED;
    ReportFile out;
    if (!report_begin(&out, VIEWER_EXPLAIN, "explain.tmp")) return REPORT_FAILED;
    std::vector<std::string> lines;
    explain_lines(why_not ? explain_why_not(attribute) : explain_attribute(attribute), &lines);
    for (const std::string& line : lines)
        report_line(&out, line);
    *path = out.path;
    return report_end(&out, true);
}
