/*
 * Runs the checks to the end before a file is opened, then writes the findings one by one, with a
 * blank line after each, and closes with a summary. The user may stop between findings; report_end
 * then removes the file, and the command shows nothing.
 */
#include "reports/check_listing.h"

#include <vector>

#include "checks/checks.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "model/dialogs.h"

ReportOutcome make_check_file(bool heading, std::string* path, size_t* errors) {
    if (!path || !errors) return REPORT_FAILED;
    std::vector<Finding> findings;
    check_knowledge_base(&findings);
    *errors = count_findings(findings, SEVERITY_ERROR);
    // The errors are counted by now, so *errors is set even when the file cannot be made or the
    // user stops.
    ReportFile out;
    if (!report_begin(&out, VIEWER_CHECK, "check.tmp")) return REPORT_FAILED;
    if (heading) {
        report_line(&out, msg(Msg::check_title, current_kb_path));
        report_line(&out, "");
    }
    bool going = true;
    for (size_t i = 0; going && i < findings.size(); ++i) {
        for (const std::string& line : finding_lines(findings[i]))
            report_line(&out, line);
        report_line(&out, "");
        going = dialog_keep_going();
    }
    if (going) {
        report_line(&out, findings_summary(findings));
        if (heading) {
            report_line(&out, "");
            report_line(&out, msg(Msg::check_title, current_kb_path));
        }
    }
    *path = out.path;
    return report_end(&out, going);
}

int check_listing() {
    std::string path;
    size_t errors = 0;
    if (make_check_file(true, &path, &errors) != REPORT_WRITTEN) return 0;
    return report_show(VIEWER_CHECK, path) ? 1 : 0;
}
