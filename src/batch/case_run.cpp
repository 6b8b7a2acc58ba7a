// Consulting one case: the state put back, the case's facts and answers in
// place, the actions after --cases run, and the values of what they sought
// gathered as the goal report would show them.
#include <cstring>

#include "batch/cases.h"
#include "batch/json_events.h"
#include "core/msg.h"
#include "engine/consult_io.h"
#include "engine/explain.h"
#include "engine/goals.h"
#include "expr/keywords.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/values.h"
#include "model/words.h"
#include "platform/process.h"

namespace {

bool low_memory = false;

bool case_low_memory() {
    low_memory = true;
    return false;
}

bool case_run_command(const std::string& line) {
    return run_program(line) != 0;
}

// Questions come from the case alone; conclusion lines are not part of the
// results, and programs a rule runs write to standard error, which standard
// output was pointed at for the run.
const ConsultationIO CASE_IO = {answers_ask, case_low_memory,  nullptr, nullptr, nullptr,
                                nullptr,     case_run_command, nullptr, nullptr, nullptr};

std::string reference_of(const Attribute* a) {
    return a->name ? object_name(a->owner) + "|" + attribute_name(a) : object_name(a->owner);
}

bool is_action(const BatchStep& step, const char* name) {
    return std::strcmp(step.action->name, name) == 0;
}

// What the step sought, in the order the goal report shows it.
void sought_by(const BatchStep& step, std::vector<Attribute*>* out) {
    std::vector<Attribute*> reported;
    if (is_action(step, "--goals")) {
        std::vector<Goal*> goals;
        goals_in_order(&goals);
        for (Goal* g : goals) {
            goal_reported_attributes(g, &reported);
            out->insert(out->end(), reported.begin(), reported.end());
        }
        return;
    }
    Attribute* a = attribute_find_by_reference(step.value.c_str());
    if (!a) return;
    if (is_action(step, "--goal")) {
        const Goal* g = goal_covering(a);
        if (g && g->goal_attribute == a) {
            goal_reported_attributes(g, &reported);
            out->insert(out->end(), reported.begin(), reported.end());
        } else {
            out->push_back(a);
        }
    } else if (is_action(step, "--backchain")) {
        out->push_back(a);
    }
}

bool explains(const BatchStep& step) {
    return is_action(step, "--explain") || is_action(step, "--why-not");
}

// How? (or Why not?) of the step's attribute, as the results carry it: the
// text the step would write is for people, the tree is for the results.
std::string explanation_of(const BatchStep& step) {
    const Attribute* a = attribute_find_by_reference(step.value.c_str());
    if (!a) return std::string();
    nlohmann::json e = json_place(a);
    e["tree"] =
        json_explanation(is_action(step, "--why-not") ? explain_why_not(a) : explain_attribute(a));
    return e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void gather(const std::vector<Attribute*>& sought, CaseResult* result) {
    for (const Attribute* a : sought) {
        CaseAttribute out{reference_of(a), {}};
        for (const Value* v : items<const Value>(a->values)) {
            out.values.push_back({v->relation, word_text(v->word), v->certainty});
        }
        result->goals.push_back(std::move(out));
    }
}

} // namespace

bool case_actions_check(const std::vector<BatchStep>& per_case) {
    bool any = false;
    for (const BatchStep& step : per_case) {
        if (step.action->role == ACTION_CASE_SETTING) continue;
        const bool per_case_action = step.action->role == ACTION_ASKS ||
                                     is_action(step, "--clear") || is_action(step, "--option") ||
                                     explains(step);
        if (!per_case_action) {
            batch_error(msg(2519, step.action->name));
            return false;
        }
        any = any || step.action->role == ACTION_ASKS;
        // A name that finds nothing would fail every case alike: say it once.
        if ((is_action(step, "--goal") || is_action(step, "--backchain") || explains(step)) &&
            !attribute_find_by_reference(step.value.c_str())) {
            batch_error(msg(is_action(step, "--goal") ? 2034 : 2035, step.value));
            return false;
        }
    }
    if (!any) batch_error(msg(2520));
    return any;
}

void case_columns(const std::vector<BatchStep>& per_case, std::vector<std::string>* out) {
    std::vector<Attribute*> sought;
    for (const BatchStep& step : per_case)
        sought_by(step, &sought);
    for (const Attribute* a : sought)
        out->push_back(reference_of(a));
}

void case_consult(const Case& c, const std::vector<BatchStep>& per_case, CaseResult* result) {
    *result = CaseResult{c.sequence, c.id, CASE_DONE, {}, {}, {}};
    case_state_restore();
    if (!c.problem.empty()) {
        result->status = CASE_FAILED;
        result->reason = c.problem;
        return;
    }
    if (!answers_set_facts(c.facts)) {
        result->status = CASE_FAILED;
        result->reason = msg(2045, c.file, c.line);
        return;
    }
    answers_use_case(c.answers);
    const ConsultationIO* previous = batch_consultation_io_use(&CASE_IO);
    low_memory = false;
    std::vector<Attribute*> sought;
    for (const BatchStep& step : per_case) {
        if (step.action->role == ACTION_CASE_SETTING) continue;
        if (explains(step)) {
            result->explanations.push_back(explanation_of(step));
            continue;
        }
        const int status = step.action->run(step.value);
        if (batch_was_interrupted()) {
            result->status = CASE_INTERRUPTED;
            result->reason = msg(2523);
            break;
        }
        if (status != BATCH_OK) {
            result->status = CASE_FAILED;
            result->reason = msg(low_memory ? 2524 : 2529);
            break;
        }
        sought_by(step, &sought);
    }
    batch_consultation_io_use(previous);
    if (result->status == CASE_DONE) gather(sought, result);
}
