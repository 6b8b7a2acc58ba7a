/*
 * Passes the engine's requests to the user through the table of operations in the services record.
 * Each wrapper that uses the table fetches it anew for the call, checks both table and operation
 * for null, and hands over the consultation's context. Where something is missing it falls back to
 * a neutral result, so callers need no checks of their own.
 */
#include "engine/consult_io.h"

#include "model/dialogs.h"
#include "platform/services.h"

namespace {

void* context() {
    return services().consultation.context;
}

} // namespace

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file.
const ConsultationIO NO_CONSULTATION = {};

const ConsultationIO* consultation_io() {
    return services_need(services().consultation, "consultation");
}

int io_ask(Goal* goal, const List* in_progress, std::vector<AnswerRow>* rows) {
    const ConsultationIO* io = consultation_io();
    if (!io || !io->ask) return ASK_UNKNOWN;
    return io->ask(context(), goal, in_progress, rows);
}

bool io_keep_going() {
    return dialog_keep_going();
}

bool io_confirm_low_memory() {
    const ConsultationIO* io = consultation_io();
    return io && io->confirm_low_memory && io->confirm_low_memory(context());
}

void io_conclusion_line(const std::string& text) {
    // The record and its text pointer are borrowed for the length of the call; a table that wants
    // the line later must copy it.
    ConclusionLine line;
    line.text = &text;
    io_conclusion(line);
}

void io_conclusion(const ConclusionLine& line) {
    const ConsultationIO* io = consultation_io();
    // A record without text is dropped even when the table takes records, so an operation can rely
    // on the text being there.
    if (!io || !line.text) return;
    if (io->conclusion)
        io->conclusion(context(), line);
    else if (io->conclusion_line)
        io->conclusion_line(context(), *line.text);
}

void io_conclusions_close() {
    const ConsultationIO* io = consultation_io();
    if (io && io->conclusions_close) io->conclusions_close(context());
}

bool io_show_text(const std::string& name) {
    const ConsultationIO* io = consultation_io();
    return io && io->show_text && io->show_text(context(), name);
}

void io_show_picture(const std::string& name) {
    const ConsultationIO* io = consultation_io();
    if (io && io->show_picture) io->show_picture(context(), name);
}

bool io_run_command(const std::string& line) {
    const ConsultationIO* io = consultation_io();
    return io && io->run_command && io->run_command(context(), line);
}

bool io_pick_attribute(Attribute** attribute) {
    const ConsultationIO* io = consultation_io();
    return io && io->pick_attribute && io->pick_attribute(context(), attribute);
}

bool io_pick_goal(Goal** goal) {
    const ConsultationIO* io = consultation_io();
    return io && io->pick_goal && io->pick_goal(context(), goal);
}
