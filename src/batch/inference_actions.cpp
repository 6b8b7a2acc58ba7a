// The inference actions of the non-interactive mode: answers, Clear all,
// the goal commands, Backchain and Forwardchain, and the consultation
// interface they run with (answers from a file or standard input,
// conclusions on standard output, every confirmation answered "stop").
#include <unistd.h>

#include <cstdio>

#include "batch/answers.h"
#include "batch/batch.h"
#include "batch/json_events.h"
#include "batch/progress_line.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "engine/certainty.h"
#include "engine/explain.h"
#include "engine/explain_record.h"
#include "engine/forward.h"
#include "engine/goals.h"
#include "engine/run.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/kb.h"
#include "model/names.h"
#include "platform/process.h"
#include "platform/services.h"

namespace {

// "Go on without the attribute?" is answered "stop", and the run says so in
// its terms.
// Deep in a chain, the depth says why memory ran short.
bool batch_low_memory(void*) {
    if (current_run && current_run->depth > 0)
        batch_error(msg(Msg::chain_too_deep, unsigned(current_run->depth)));
    else
        batch_error(msg(Msg::memory_low_run_stops));
    return false;
}

void batch_line(const std::string& text) {
    progress_line_clear();
    std::printf("%s\n", text.c_str());
}

bool batch_text(void*, const std::string& name) {
    std::string path = name;
    FILE* f = open_on_search_path_or_synonyms(&path, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool batch_run(void*, const std::string& line) {
    if (!batch_programs_allowed()) return false;
    std::fflush(stdout);
    if (!json_format()) return run_program(line) != 0;
    // Standard output carries only events: the program writes to standard
    // error instead.
    const int saved = dup(1);
    if (saved < 0 || dup2(2, 1) < 0) {
        if (saved >= 0) close(saved);
        return false;
    }
    const bool ran = run_program(line) != 0;
    dup2(saved, 1);
    close(saved);
    return ran;
}

void batch_conclusion(void*, const ConclusionLine& line) {
    if (json_format())
        json_conclusion(line);
    else
        batch_line(*line.text);
}

const ConsultationIO BATCH_IO = {
    .ask = answers_ask,
    .confirm_low_memory = batch_low_memory,
    .conclusion_line = [](void*, const std::string& text) { batch_line(text); },
    .conclusions_close = nullptr,
    .show_text = batch_text,
    .show_picture = nullptr,
    .run_command = batch_run,
    .pick_attribute = nullptr,
    .pick_goal = nullptr,
    .conclusion = batch_conclusion,
};

int finished(bool done) {
    std::fflush(stdout);
    if (answers_input_failed()) return BATCH_INPUT;
    return done ? BATCH_OK : BATCH_ABORTED;
}

// The mode's table comes into the record with the first action that
// consults (until then conclusions go nowhere); the table a case run put in
// for its actions stays.
void batch_consultation_begin() {
    if (services().consultation.ops == &NO_CONSULTATION)
        services_use(services_with(&Services::consultation, &BATCH_IO, batch_answers()));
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
        batch_error(msg(Msg::no_goal_on_attribute, name));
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
        batch_error(msg(Msg::no_attribute_named, name));
        return BATCH_USAGE;
    }
    return finished(backchain_command(a));
}

int forward(const std::string&) {
    batch_consultation_begin();
    return finished(forwardchain_command());
}

// How? for the attribute's values (Why not? when it has none), or Why not?
// whatever it has.
int explain_named(const std::string& name, bool why_not) {
    const Attribute* a = attribute_find_by_reference(name.c_str());
    if (!a) {
        batch_error(msg(Msg::no_attribute_named, name));
        return BATCH_USAGE;
    }
    const ExplainNode tree = why_not ? explain_why_not(a) : explain_attribute(a);
    if (json_format()) {
        nlohmann::json e = json_place(a);
        e["type"] = "explanation";
        e["tree"] = json_explanation(tree);
        json_emit(e);
        return BATCH_OK;
    }
    std::vector<std::string> lines;
    explain_lines(tree, &lines);
    for (const std::string& line : lines)
        batch_line(line);
    std::fflush(stdout);
    return BATCH_OK;
}

int explain(const std::string& name) {
    return explain_named(name, false);
}

int why_not(const std::string& name) {
    return explain_named(name, true);
}

// --format and --dialog were taken before anything ran.
int output_format_taken(const std::string&) {
    return BATCH_OK;
}

int recording(const std::string& value) {
    const bool yes = names_equal(value.c_str(), "yes") || value == "1";
    if (!yes && !names_equal(value.c_str(), "no") && value != "0") {
        batch_error(msg(Msg::recording_option_invalid, value));
        return BATCH_USAGE;
    }
    explain_recording_set(yes);
    return BATCH_OK;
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
    {"--explain", "OBJECT|ATTRIBUTE",
     "explain that attribute: how each of its values was reached, or why it has none", explain},
    {"--why-not", "OBJECT|ATTRIBUTE",
     "the rules that could have concluded that attribute and what stopped each, whatever "
     "values it has",
     why_not},
    {"--format", "json|text",
     "write every action's output as JSON Lines events on standard output (json), or as "
     "text (the default); it holds for the whole run, wherever it stands",
     output_format_taken},
    {"--dialog", "json",
     "put the questions no answers file answers as JSON events on standard output and "
     "take each answer as a JSON line from standard input (implies --format json; see "
     "docs/json.md)",
     output_format_taken},
    {"--recording", "yes|no",
     "record where values come from for --explain (yes, the default) or not, which saves "
     "its time and memory",
     recording},
};

} // namespace

ConsultationIO batch_consultation_io() {
    return BATCH_IO;
}

std::string batch_last_goal;

extern const BatchActionTable batch_inference_actions = {
    INFERENCE_ACTIONS, sizeof INFERENCE_ACTIONS / sizeof INFERENCE_ACTIONS[0]};
