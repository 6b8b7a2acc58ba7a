#include "ui/explain_view.h"

#include "engine/consult_io.h"
#include "ui/viewer.h"

namespace {

ExplainWriter writer = nullptr;

void pick_and_explain(bool why_not) {
    Attribute* a = nullptr;
    if (io_pick_attribute(&a) && a) show_explanation(a, why_not);
}

} // namespace

ExplainWriter explain_writer_install(ExplainWriter w) {
    const ExplainWriter previous = writer;
    writer = w;
    return previous;
}

bool show_explanation(const Attribute* a, bool why_not) {
    std::string path;
    return a && writer && writer(a, why_not, &path) && viewer_open(SLOT_EXPLAIN, path);
}

void how_command() {
    pick_and_explain(false);
}

void why_not_command() {
    pick_and_explain(true);
}

bool explain_available() {
    const ConsultationIO* io = consultation_io();
    return writer && io && io->pick_attribute;
}
