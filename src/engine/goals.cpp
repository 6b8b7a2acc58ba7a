/*
 * Runs goals by backward chaining and writes the report of their values. The commands first settle
 * which goals to take, clear the values if the options ask for it, and hand over to
 * finish_goal_command. That opens one InferenceRun, in which attempt_goal turns each goal into
 * calls of seek_attribute; unless the run was aborted, forward chaining and the report may follow.
 * An abort travels in run.aborted, comes back as false from the attempt functions and is kept in
 * aborted_last.
 */
#include "engine/goals.h"

#include <algorithm>

#include "core/msg.h"
#include "engine/backward.h"
#include "engine/certainty.h"
#include "engine/consult_io.h"
#include "engine/forward.h"
#include "engine/progress.h"
#include "expr/keywords.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

namespace {

// Set by finish_goal_command alone: a command given up while picking returns false but leaves the
// former outcome here.
bool aborted_last = false;

// A line of the goal report: of the attribute's block, or (null) of the
// report's frame.
void report_line(const std::string& text, const Attribute* a) {
    ConclusionLine line;
    line.kind = LINE_REPORT;
    line.text = &text;
    line.attribute = a;
    io_conclusion(line);
}

// The report of one attribute; false when the user stopped it.
bool report_attribute(const Attribute* a, bool* first_line) {
    auto line = [first_line, a](const std::string& text) {
        // The first line of a goal is written without asking; before each later one the user may
        // stop, and the false returned then ends the whole report.
        if (!*first_line && !io_keep_going()) return false;
        *first_line = false;
        report_line(text, a);
        return true;
    };
    if (!line(msg(1037, object_name(a->owner), attribute_name(a)))) return false;
    bool any = false;
    for (const Value* v : items<const Value>(a->values)) {
        std::string text = msg(1040, keyword_name(Relations, v->relation), word_text(v->word));
        text += msg(1041, v->certainty);
        if (!line(text)) return false;
        any = true;
    }
    if (!any && !line(msg(1109))) return false;
    return line("");
}

// The goal's attribute resolved in each leaf instance below its owner.
void instance_attributes(const Attribute* attribute, std::vector<Attribute*>* out) {
    std::vector<Object*> leaves;
    leaf_instances(attribute->owner, &leaves);
    for (Object* o : leaves) {
        // The owner is no instance of itself, so an object with nothing below it adds nothing.
        if (o == attribute->owner) continue;
        Binding binding{o};
        out->push_back(resolve_in_binding(const_cast<Attribute*>(attribute), &binding));
    }
}

// Runs the goals, then the forward chaining and the report that follow a
// goal command that was not aborted.
bool finish_goal_command(const std::vector<Goal*>& goals, bool all) {
    const bool done =
        all ? attempt_goals(goals) : attempt_one_goal(goals.empty() ? nullptr : goals[0]);
    aborted_last = !done;
    if (done) {
        if (options.chain_forward_after_goals) {
            bool aborted = false;
            // Without pursuit the rules work from known values, so no further search or question
            // arises here. An abort at this point marks the command as aborted, yet the report is
            // still written.
            forward_chain(false, &aborted);
            if (aborted) aborted_last = true;
        }
        if (options.record_conclusions) io_conclusion_line("");
        if (options.report_goals) {
            report_line(msg(1036), nullptr);
            report_line("", nullptr);
        }
        for (Goal* g : goals)
            if (!report_goal(g)) break;
        if (options.report_goals) report_line(msg(1036), nullptr);
    }
    discard_pending_words();
    return !aborted_last;
}

} // namespace

bool attempt_goal(Goal* goal, InferenceRun* run) {
    // A goal without an attribute counts as done, so it does not end a run over several goals.
    if (!goal || !goal->goal_attribute) return !run->aborted;
    if (!goal->goal_setting_b) {
        seek_attribute(goal, run);
        return !run->aborted;
    }
    std::vector<Attribute*> copies;
    instance_attributes(goal->goal_attribute, &copies);
    for (Attribute* a : copies) {
        // A temporary goal stands in for each instance, since the goal itself names the attribute
        // of the class.
        Goal instance = search_goal(a, 1);
        instance.goal_setting_a = goal->goal_setting_a;
        seek_attribute(&instance, run);
        if (run->aborted) return false;
    }
    return !run->aborted;
}

bool attempt_goals(const std::vector<Goal*>& goals) {
    InferenceRun run;
    run_begin(&run, true);
    trace_start(1091);
    // The run is shared, so an abort in one goal leaves the later ones untried.
    for (size_t i = 0; i < goals.size() && !run.aborted; ++i) {
        progress_goals(uint32_t(i), uint32_t(goals.size()));
        attempt_goal(goals[i], &run);
    }
    run_statistics(&run);
    const bool done = !run.aborted;
    run_end(&run);
    return done;
}

bool attempt_one_goal(Goal* goal) {
    InferenceRun run;
    run_begin(&run, true);
    trace_start(1092);
    attempt_goal(goal, &run);
    run_statistics(&run);
    const bool done = !run.aborted;
    run_end(&run);
    return done;
}

namespace {

Goal* goal_on(const Attribute* a) {
    return find_item<Goal>(kb.goals, [a](const Goal* g) { return g->goal_attribute == a; });
}

} // namespace

Goal* goal_covering(const Attribute* a) {
    // The bound ends the walk even if the inheritance links form a circle.
    size_t steps = kb_count_attributes() + 1;
    for (const Attribute* x = a; x && steps--; x = x->inherited_from)
        if (Goal* g = goal_on(x)) return g;
    return nullptr;
}

void goal_reported_attributes(const Goal* goal, std::vector<Attribute*>* out) {
    out->clear();
    if (!goal || goal->goal_setting_a != 1 || !goal->goal_attribute) return;
    if (!goal->goal_setting_b) out->push_back(goal->goal_attribute);
    // Instances are added either way: with two leaf instances the report has three blocks when
    // goal_setting_b is 0, and two when it is set.
    instance_attributes(goal->goal_attribute, out);
}

bool report_goal(Goal* goal) {
    if (!options.report_goals) return true;
    std::vector<Attribute*> reported;
    goal_reported_attributes(goal, &reported);
    bool first = true;
    for (Attribute* a : reported)
        if (!report_attribute(a, &first)) return false;
    return true;
}

void goals_in_order(std::vector<Goal*>* goals) {
    goals->clear();
    for (Goal* g : items<Goal>(kb.goals))
        goals->push_back(g);
    // Reversing before a stable sort puts equal priorities in reverse list order: A(5), B(9), C(5)
    // become B, C, A.
    std::reverse(goals->begin(), goals->end());
    std::stable_sort(goals->begin(), goals->end(),
                     [](const Goal* x, const Goal* y) { return x->priority > y->priority; });
}

bool backchain_command(Attribute* attribute) {
    io_conclusions_close();
    if (!attribute && !io_pick_attribute(&attribute)) return false;
    if (!attribute) return false;
    Goal* goal = goal_new();
    if (!goal) return false;
    goal_set_attribute(goal, attribute);
    if (options.clear_before_goals) clear_all_values();
    const bool done = finish_goal_command({goal}, false);
    // Deleted only now, because the report still reads the goal after the run.
    goal_delete(goal);
    return done;
}

bool attempt_all_command() {
    io_conclusions_close();
    std::vector<Goal*> goals;
    goals_in_order(&goals);
    if (options.clear_before_goals) clear_all_values();
    // Emptied before the run, so that forward chaining by attribute starts from what the goals
    // change, not from older changes.
    clear_changed();
    return finish_goal_command(goals, true);
}

bool attempt_one_command(Goal* goal) {
    io_conclusions_close();
    if (!goal && !io_pick_goal(&goal)) return false;
    if (!goal) return false;
    if (options.clear_before_goals) clear_all_values();
    clear_changed();
    return finish_goal_command({goal}, false);
}

bool last_run_aborted() {
    return aborted_last;
}
