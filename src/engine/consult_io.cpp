#include "engine/consult_io.h"

#include "model/dialogs.h"

namespace {
const ConsultationIO* installed = nullptr;
}

const ConsultationIO* consultation_io_install(const ConsultationIO* io) {
    const ConsultationIO* previous = installed;
    installed = io;
    return previous;
}

const ConsultationIO* consultation_io() {
    return installed;
}

int io_ask(Goal* goal, const List* in_progress, std::vector<AnswerRow>* rows) {
    if (!installed || !installed->ask) return ASK_UNKNOWN;
    return installed->ask(goal, in_progress, rows);
}

bool io_keep_going() {
    return dialog_keep_going();
}

bool io_confirm_low_memory() {
    return installed && installed->confirm_low_memory && installed->confirm_low_memory();
}

void io_conclusion_line(const std::string& text) {
    ConclusionLine line;
    line.text = &text;
    io_conclusion(line);
}

void io_conclusion(const ConclusionLine& line) {
    if (!installed || !line.text) return;
    if (installed->conclusion)
        installed->conclusion(line);
    else if (installed->conclusion_line)
        installed->conclusion_line(*line.text);
}

void io_conclusions_close() {
    if (installed && installed->conclusions_close) installed->conclusions_close();
}

bool io_show_text(const std::string& name) {
    return installed && installed->show_text && installed->show_text(name);
}

void io_show_picture(const std::string& name) {
    if (installed && installed->show_picture) installed->show_picture(name);
}

bool io_run_command(const std::string& line) {
    return installed && installed->run_command && installed->run_command(line);
}

bool io_pick_attribute(Attribute** attribute) {
    return installed && installed->pick_attribute && installed->pick_attribute(attribute);
}

bool io_pick_goal(Goal** goal) {
    return installed && installed->pick_goal && installed->pick_goal(goal);
}
