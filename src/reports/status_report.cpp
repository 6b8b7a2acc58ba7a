/*
 * Writes the state of the open knowledge base between two copies of the title: warnings and
 * unsaved changes, record counts, the fact file, the options and the memory lines. The values are
 * read from the global kb and options at the moment of writing, so the report is a snapshot.
 * make_status_file opens and closes the scratch file around write_status, and the command then
 * shows the file or warns that it could not be made.
 */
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
    // Points to a member rather than a value, so the constant tables below always lead to the
    // current setting in options.
    uint16_t Options::*option;
    int message;
};

// The order of the rows is the order of the lines in the report.
const OptionLine RUN_OPTIONS[] = {
    {&Options::trace_inference, Msg::status_trace},
    {&Options::chain_forward_after_goals, Msg::status_forward_after_goals},
    {&Options::report_goals, Msg::status_report_goals},
    {&Options::record_conclusions, Msg::status_record_conclusions},
    {&Options::show_statistics, Msg::status_show_statistics},
    {&Options::clear_before_goals, Msg::status_clear_before_goals},
};
const OptionLine DEFAULT_OPTIONS[] = {
    {&Options::default_check_known_first, Msg::status_check_known_first},
    {&Options::default_stop_when_known, Msg::status_stop_when_known},
    {&Options::default_premise_shortcut, Msg::status_premise_shortcut},
};

// An option that is off leaves no line, so the reader takes a missing line as "off". Any value but
// 0 counts as on.
void option_lines(ReportFile* out, const OptionLine* lines, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (options.*lines[i].option) report_line(out, msg(lines[i].message));
}

// Needs a report that report_begin has opened, since the memory lines use its stream directly.
// Parts that may be absent bring their own blank line with them, so that leaving one out does not
// leave two blank lines in a row.
void write_status(ReportFile* out) {
    report_line(out, msg(Msg::status_title, current_kb_path));
    report_line(out, "");
    if (kb.missing_references) {
        report_line(out, msg(Msg::status_missing_links));
        report_line(out, "");
    }
    report_line(out, msg(Msg::status_file_version, int(kb.file_version)));
    report_line(out, "");
    if (kb.kb_modified) report_line(out, msg(Msg::status_kb_modified));
    if (kb.facts_modified) report_line(out, msg(Msg::status_facts_modified));
    // One blank line closes the pair, whether one or both of the lines above were written.
    if (kb.kb_modified || kb.facts_modified) report_line(out, "");

    // The counts are 32-bit: a knowledge base may hold more than 65,535 of
    // some records (attributes of many instances).
    report_line(out, msg(Msg::status_rules, static_cast<unsigned long>(kb_count_rules())));
    report_line(out, msg(Msg::status_objects, static_cast<unsigned long>(kb_count_objects())));
    report_line(out,
                msg(Msg::status_attributes, static_cast<unsigned long>(kb_count_attributes())));
    report_line(out, msg(Msg::status_words, static_cast<unsigned long>(kb_count_words())));
    report_line(out, msg(Msg::status_goals, static_cast<unsigned long>(kb_count_goals())));
    report_line(out, "");

    if (!kb.current_fact_path.empty()) {
        report_line(out, msg(Msg::status_fact_file, kb.current_fact_path));
        report_line(out, "");
    }

    option_lines(out, RUN_OPTIONS, std::size(RUN_OPTIONS));
    // The forward order is a choice among several names, not a yes/no option, so it is printed
    // whatever its value.
    report_line(out,
                msg(Msg::status_forward_order, keyword_name(ForwardOrder, options.forward_order)));
    report_line(out, "");
    report_line(out, msg(Msg::status_tolerance, options.certainty_tolerance));
    option_lines(out, DEFAULT_OPTIONS, std::size(DEFAULT_OPTIONS));
    report_line(
        out, msg(Msg::status_value_combining, combining_name(options.default_combining_a, true)));
    report_line(
        out, msg(Msg::status_premise_combining, combining_name(options.default_combining_b, true)));
    report_line(out, msg(Msg::status_conclusion_combining,
                         combining_name(options.default_combining_c, true)));
    report_line(out, "");

    // These lines go straight to the stream, not through report_line. They keep their place
    // because both write to the same stream, and a failed write is still noticed, since report_end
    // checks the stream's error state.
    memory_status_lines(out->stream);
    report_line(out, msg(Msg::status_title, current_kb_path));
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
    // Only a failure needs the warning. The report has no point at which the user can stop it, so
    // REPORT_WRITTEN is the other outcome here.
    if (made == REPORT_FAILED) report_failure_warning();
    if (made != REPORT_WRITTEN) return 0;
    return report_show(VIEWER_STATUS, path) ? 1 : 0;
}
