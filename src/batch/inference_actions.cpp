// The inference actions of the non-interactive mode: answers, Clear all,
// the goal commands, Backchain and Forwardchain, and the consultation
// interface they run with (answers from a file or standard input,
// conclusions on standard output, every confirmation answered "stop").
#include <cstdio>

#include "batch/answers.h"
#include "batch/batch.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "engine/certainty.h"
#include "engine/forward.h"
#include "engine/goals.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/kb.h"
#include "platform/process.h"

namespace {

// Confirmation 305 is answered "stop", and the run says so in its terms.
bool batch_low_memory() {
    batch_error(msg(2089));
    return false;
}

void batch_line(const std::string& text) {
    std::printf("%s\n", text.c_str());
}

bool batch_text(const std::string& name) {
    std::string path = name;
    FILE* f = open_on_search_path_or_synonyms(&path, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool batch_run(const std::string& line) {
    std::fflush(stdout);
    return run_program(line) != 0;
}

const ConsultationIO BATCH_IO = {answers_ask, batch_low_memory, batch_line, nullptr, batch_text,
                                 nullptr,     batch_run,        nullptr,    nullptr};

int finished(bool done) {
    std::fflush(stdout);
    if (answers_input_failed()) return BATCH_INPUT;
    return done ? BATCH_OK : BATCH_ABORTED;
}

const ConsultationIO* mode_io = &BATCH_IO;

void batch_consultation_begin() {
    consultation_io_install(mode_io);
    batch_last_goal.clear();
}

int read_answers(const std::string& path) {
    batch_consultation_begin();
    return answers_read(path);
}

int clear_all(const std::string&) {
    clear_all_values();
    return BATCH_OK;
}

int all_goals(const std::string&) {
    batch_consultation_begin();
    return finished(attempt_all_command());
}

int one_goal(const std::string& name) {
    batch_consultation_begin();
    batch_last_goal = name;
    Attribute* a = attribute_find_by_reference(name.c_str());
    Goal* goal = a ? goal_covering(a) : nullptr;
    if (!goal) {
        batch_error(msg(2034, name));
        return BATCH_USAGE;
    }
    if (goal->goal_attribute == a) return finished(attempt_one_command(goal));
    // The class's goal, pursued and reported for this instance alone.
    Goal* instance = goal_new();
    if (!instance) return finished(false);
    goal_set_attribute(instance, a);
    goal_set_priority(instance, goal->priority);
    goal_set_setting_a(instance, goal->goal_setting_a);
    goal_set_setting_b(instance, 0);
    const bool done = attempt_one_command(instance);
    goal_delete(instance);
    return finished(done);
}

int backchain(const std::string& name) {
    batch_consultation_begin();
    Attribute* a = attribute_find_by_reference(name.c_str());
    if (!a) {
        batch_error(msg(2035, name));
        return BATCH_USAGE;
    }
    return finished(backchain_command(a));
}

int forward(const std::string&) {
    batch_consultation_begin();
    return finished(forwardchain_command());
}

const BatchAction INFERENCE_ACTIONS[] = {
    {"--answers", "FILE",
     "answer the questions of the actions that follow from FILE, a line each: "
     "OBJECT|ATTRIBUTE: [RELATION] VALUE [@ CERTAINTY], or OBJECT|ATTRIBUTE: ? "
     "for unknown",
     read_answers, ACTION_GIVES_ANSWERS},
    {"--clear", nullptr, "clear every value", clear_all},
    {"--goals", nullptr, "attempt all goals and report them", all_goals, ACTION_ASKS},
    {"--goal", "OBJECT|ATTRIBUTE",
     "attempt the goal on that attribute, or the goal of its class for that "
     "instance",
     one_goal, ACTION_ASKS},
    {"--backchain", "OBJECT|ATTRIBUTE", "seek the value of that attribute", backchain, ACTION_ASKS},
    {"--forward", nullptr, "chain forward from the values known", forward, ACTION_ASKS},
};

} // namespace

const ConsultationIO* batch_consultation_io_use(const ConsultationIO* io) {
    const ConsultationIO* previous = mode_io;
    mode_io = io ? io : &BATCH_IO;
    return previous;
}

ConsultationIO batch_consultation_io() {
    return BATCH_IO;
}

std::string batch_last_goal;

extern const BatchActionTable batch_inference_actions = {
    INFERENCE_ACTIONS, sizeof INFERENCE_ACTIONS / sizeof INFERENCE_ACTIONS[0]};
