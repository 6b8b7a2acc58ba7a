#include "batch/batch.h"

#include <cstdio>

#include "batch/batch_dialogs.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "core/startup.h"
#include "kbfile/kb_file.h"
#include "model/kb.h"

namespace {

// The options of the interactive program, which the mode accepts and ignores.
bool is_screen_option(const std::string& a) {
    return a == "--mono" || a == "--no-mouse" || a == "/B" || a == "/b" ||
           (a.size() >= 2 && a[0] == '-' && (a[1] == 'B' || a[1] == 'b'));
}

struct Step {
    const BatchAction* action;
    std::string value;
};

} // namespace

void batch_error(const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "wyndrell: %s\n", text.c_str());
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
        if (a == "--batch" || a == "--help" || a == "--version" || batch_find_action(a))
            return true;
    return false;
}

int batch_main(const std::vector<std::string>& arguments) {
    if (batch_print_information(arguments)) return BATCH_OK;
    batch_dialogs_install();
    std::string kb_name;
    std::vector<Step> steps;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--batch" || is_screen_option(a)) continue;
        if (const BatchAction* action = batch_find_action(a)) {
            Step step{action, {}};
            if (action->value_name) {
                if (i + 1 >= arguments.size()) {
                    batch_error(msg(2053, a));
                    return BATCH_USAGE;
                }
                step.value = arguments[++i];
            }
            steps.push_back(step);
        } else if (!a.empty() && a[0] == '-') {
            batch_error(msg(2052, a));
            return BATCH_USAGE;
        } else if (!kb_name.empty()) {
            batch_error(msg(2057, a));
            return BATCH_USAGE;
        } else {
            kb_name = a;
        }
    }
    if (kb_name.empty()) {
        batch_error(msg(2056));
        return BATCH_USAGE;
    }
    std::string path;
    if (!find_knowledge_base(kb_name, &path)) {
        batch_error(msg(2055, kb_name));
        return BATCH_INPUT;
    }
    kb_new();
    if (!kb_load(path)) {
        if (batch_was_interrupted()) return BATCH_ABORTED;
        batch_error(msg(2066, path));
        return BATCH_INPUT;
    }
    current_kb_path = path;
    for (const Step& step : steps) {
        const int status = step.action->run(step.value);
        if (batch_was_interrupted()) return BATCH_ABORTED;
        if (status != BATCH_OK) return status;
    }
    std::fflush(stdout);
    return BATCH_OK;
}
