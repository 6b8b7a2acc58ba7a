#include "batch/batch.h"

#include <cstdio>

#include "batch/batch_dialogs.h"
#include "batch/dialog.h"
#include "batch/input_files.h"
#include "batch/json_events.h"
#include "batch/progress_line.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "core/startup.h"
#include "engine/guest_manifest.h"
#include "kbfile/kb_file.h"
#include "model/kb.h"
#include "platform/paths.h"
#include "platform/safe_save.h"
#include "platform/services.h"

namespace {

// The options of the interactive program, which the mode accepts and ignores.
bool is_screen_option(const std::string& a) {
    return a == "--mono" || a == "--no-mouse" || a == "/B" || a == "/b" ||
           (a.size() >= 2 && a[0] == '-' && (a[1] == 'B' || a[1] == 'b'));
}

} // namespace

void batch_error(const std::string& text) {
    if (json_format()) {
        json_message(msg_number_of(text), "error", text);
        return;
    }
    batch_error_detail("wyndrell: " + text);
}

void batch_warning(int number, const std::string& text) {
    if (json_format()) {
        json_message(number, "warning", text);
        return;
    }
    batch_error_detail("wyndrell: " + text);
}

void batch_error_detail(const std::string& text) {
    progress_line_clear();
    if (json_format()) {
        json_message(msg_number_of(text), "detail", text);
        return;
    }
    // What went to standard output before comes first, however the two
    // streams are joined.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text.c_str());
}

const BatchAction* batch_find_action(const std::string& name) {
    for (size_t t = 0; t < batch_action_table_count; ++t)
        for (size_t i = 0; i < batch_action_tables[t]->count; ++i)
            if (name == batch_action_tables[t]->rows[i].name)
                return &batch_action_tables[t]->rows[i];
    return nullptr;
}

bool batch_requested(const std::vector<std::string>& arguments) {
    for (const std::string& a : arguments)
        if (a == "--batch" || a == "--quiet" || a == "--help" || a == "--version" ||
            batch_find_action(a))
            return true;
    return false;
}

namespace {

// An answers file serves the actions after it that ask questions; one that
// none follows is said to be unused.
void warn_unused_answers(const std::vector<BatchStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].action->role != ACTION_GIVES_ANSWERS) continue;
        bool used = false;
        for (size_t k = i + 1; k < steps.size() && !used; ++k)
            used = steps[k].action->role == ACTION_ASKS;
        if (!used) batch_error(msg(Msg::answers_file_unused, steps[i].value));
    }
}

// Finds and loads the knowledge base; a BatchStatus.
int load_knowledge_base(const std::string& name) {
    std::string path;
    if (!find_knowledge_base(name, &path)) {
        // A directory is never taken as a knowledge base; when the user
        // named one, say so.
        const std::string problem = path_exists(name) ? input_file_problem(name) : "";
        batch_error(problem.empty() ? msg(Msg::kb_not_found, name)
                                    : msg(Msg::kb_not_loaded_because, name, problem));
        return BATCH_INPUT;
    }
    kb_new();
    batch_warning_file(path);
    const bool loaded = kb_load(path);
    batch_warning_file("");
    if (batch_was_interrupted()) {
        batch_error(msg(Msg::kb_loading_interrupted, path));
        return BATCH_ABORTED;
    }
    if (!loaded) {
        // A file that could be read but is not a knowledge base was named
        // in the reader's warning.
        const std::string problem = input_file_problem(path);
        if (!problem.empty()) batch_error(msg(Msg::kb_not_loaded_because, path, problem));
        return BATCH_INPUT;
    }
    current_kb_path = path;
    for (const std::string& warning : external_call_warnings())
        batch_error(warning);
    return BATCH_OK;
}

} // namespace

namespace {

int run_steps(const std::vector<std::string>& arguments);

// --format and --dialog take effect before anything is written, wherever
// they stand;
// false (and the message written) when its value is neither of its two.
bool output_format(const std::vector<std::string>& arguments) {
    for (size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "--format") {
            const std::string& value = arguments[i + 1];
            if (value != "json" && value != "text") {
                batch_error(msg(Msg::format_option_invalid, value));
                return false;
            }
            json_format_set(value == "json");
        } else if (arguments[i] == "--dialog") {
            if (arguments[i + 1] != "json") {
                batch_error(msg(Msg::dialog_option_invalid));
                return false;
            }
            // The dialogue's questions are events among the others.
            dialog_json_set(true);
            json_format_set(true);
        }
    return true;
}

} // namespace

int batch_main(const std::vector<std::string>& arguments) {
    if (batch_print_information(arguments)) return BATCH_OK;
    if (!output_format(arguments)) return BATCH_USAGE;
    if (json_format())
        json_emit({{"type", "start"},
                   {"version", JSON_EVENTS_VERSION},
                   {"program", "wyndrell"},
                   {"program_version", WYNDRELL_VERSION}});
    const int status = run_steps(arguments);
    if (json_format()) json_emit({{"type", "end"}, {"status", status}});
    return status;
}

namespace {

int run_steps(const std::vector<std::string>& arguments) {
    batch_take_interrupt();
    // A script names exactly where its files go: "-", a pipe or a device.
    safe_save_allow_streams(true);
    bool quiet = false;
    std::string kb_name;
    std::vector<BatchStep> steps;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--batch" || is_screen_option(a)) continue;
        if (a == "--quiet") {
            quiet = true;
            continue;
        }
        if (const BatchAction* action = batch_find_action(a)) {
            BatchStep step{action, {}};
            if (action->value_name) {
                if (i + 1 >= arguments.size()) {
                    batch_error(msg(Msg::option_needs_value, a));
                    return BATCH_USAGE;
                }
                step.value = arguments[++i];
            }
            steps.push_back(step);
        } else if (!a.empty() && a[0] == '-') {
            batch_error(msg(Msg::unknown_option, a));
            return BATCH_USAGE;
        } else if (!kb_name.empty()) {
            batch_error(msg(Msg::kb_one_too_many, a));
            return BATCH_USAGE;
        } else {
            kb_name = a;
        }
    }
    if (kb_name.empty()) {
        batch_error(msg(Msg::kb_name_needed));
        return BATCH_USAGE;
    }
    warn_unused_answers(steps);
    Services record = services();
    record.progress = {progress_line(quiet)};
    const ServicesScope with_progress(record);
    if (const int status = load_knowledge_base(kb_name); status != BATCH_OK) return status;
    for (size_t i = 0; i < steps.size(); ++i) {
        const BatchStep& step = steps[i];
        if (step.action->role == ACTION_CASES)
            return cases_run(step.value,
                             std::vector<BatchStep>(steps.begin() + long(i) + 1, steps.end()));
        const int status = step.action->run(step.value);
        if (batch_was_interrupted()) {
            batch_error(msg(Msg::action_interrupted, step.action->name));
            return BATCH_ABORTED;
        }
        if (status != BATCH_OK) return status;
    }
    std::fflush(stdout);
    return BATCH_OK;
}

} // namespace
