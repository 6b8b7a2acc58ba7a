/*
 * Has the installed report writer produce an explanation of one attribute and opens the result in
 * the explanation viewer. The menu commands differ only in picking the attribute first; with no
 * explain writer, nothing is shown.
 */
#include "ui/explain_view.h"

#include "engine/consult_io.h"
#include "ui/report_writers.h"
#include "ui/viewer.h"

namespace {

bool can_write() {
    const ReportWriters* w = report_writers();
    return w && w->explain;
}

void pick_and_explain(bool why_not) {
    Attribute* a = nullptr;
    if (io_pick_attribute(&a) && a) show_explanation(a, why_not);
}

} // namespace

bool show_explanation(const Attribute* a, bool why_not) {
    std::string path;
    // The writer must run before the viewer, because it fills in path.
    return a && can_write() &&
           report_writers()->explain(services().report_writers.context, a, why_not, &path) &&
           viewer_open(SLOT_EXPLAIN, path);
}

void how_command() {
    pick_and_explain(false);
}

void why_not_command() {
    pick_and_explain(true);
}

bool explain_available() {
    const ConsultationIO* io = consultation_io();
    return can_write() && io && io->pick_attribute;
}
