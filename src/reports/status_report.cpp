#include "reports/status_report.h"

#include "core/msg.h"
#include "core/pool.h"
#include "core/search_path.h"
#include "expr/keywords.h"
#include "model/kb.h"
#include "model/options.h"
#include "reports/report_file.h"

namespace {

// The yes/no options the report names when they are on, in its order.
struct OptionLine {
    uint16_t Options::*option;
    int message;
};

const OptionLine RUN_OPTIONS[] = {
    {&Options::trace_inference, 1053}, {&Options::chain_forward_after_goals, 1054},
    {&Options::report_goals, 1095},    {&Options::record_conclusions, 1099},
    {&Options::show_statistics, 1100}, {&Options::clear_before_goals, 1104},
};
const OptionLine DEFAULT_OPTIONS[] = {
    {&Options::default_check_known_first, 1055},
    {&Options::default_stop_when_known, 1056},
    {&Options::default_premise_shortcut, 1057},
};

void option_lines(ReportFile* out, const OptionLine* lines, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (options.*lines[i].option) report_line(out, msg(lines[i].message));
}

void write_status(ReportFile* out) {
    report_line(out, msg(1042, current_kb_path));
    report_line(out, "");
    if (kb.missing_references) {
        report_line(out, msg(1043));
        report_line(out, "");
    }
    report_line(out, msg(1044, int(kb.file_version)));
    report_line(out, "");
    if (kb.kb_modified) report_line(out, msg(1045));
    if (kb.facts_modified) report_line(out, msg(1064));
    if (kb.kb_modified || kb.facts_modified) report_line(out, "");

    // The counts are 32-bit: a knowledge base may hold more than 65,535 of
    // some records (attributes of many instances).
    report_line(out, msg(1046, static_cast<unsigned long>(kb_count_rules())));
    report_line(out, msg(1047, static_cast<unsigned long>(kb_count_objects())));
    report_line(out, msg(1048, static_cast<unsigned long>(kb_count_attributes())));
    report_line(out, msg(1049, static_cast<unsigned long>(kb_count_words())));
    report_line(out, msg(1050, static_cast<unsigned long>(kb_count_goals())));
    report_line(out, "");

    if (!kb.current_fact_path.empty()) {
        report_line(out, msg(1051, kb.current_fact_path));
        report_line(out, "");
    }

    option_lines(out, RUN_OPTIONS, std::size(RUN_OPTIONS));
    report_line(out, msg(1101, keyword_name(ForwardOrder, options.forward_order)));
    report_line(out, "");
    report_line(out, msg(1052, options.certainty_tolerance));
    option_lines(out, DEFAULT_OPTIONS, std::size(DEFAULT_OPTIONS));
    report_line(out, msg(1059, combining_name(options.default_combining_a, true)));
    report_line(out, msg(1060, combining_name(options.default_combining_b, true)));
    report_line(out, msg(1061, combining_name(options.default_combining_c, true)));
    report_line(out, "");

    memory_status_lines(out->stream);
    report_line(out, msg(1042, current_kb_path));
}

} // namespace

ReportOutcome make_status_file(std::string* path) {
    if (!path) return REPORT_FAILED;
    ReportFile out;
    if (!report_begin(&out, VIEWER_STATUS, "status.tmp")) return REPORT_FAILED;
    write_status(&out);
    *path = out.path;
    return report_end(&out, true);
}

int status_report() {
    std::string path;
    const ReportOutcome made = make_status_file(&path);
    if (made == REPORT_FAILED) report_failure_warning();
    if (made != REPORT_WRITTEN) return 0;
    return report_show(VIEWER_STATUS, path) ? 1 : 0;
}
