/*
 * Keeps one set of counters for the outermost run and hands them to the installed display when a
 * step finds the pace due. Nested runs only move the depth count, so the clock, the goal counts
 * and the shown flag span the whole outer run. Goal counts must be set after the outermost begin,
 * which zeroes them.
 */
#include "engine/progress.h"

#include "core/msg.h"
#include "model/attributes.h"
#include "model/objects.h"
#include "platform/clock.h"
#include "platform/pace.h"

namespace {

const ProgressDisplay* installed = nullptr;
int runs = 0;
bool shown = false;
uint64_t started_us = 0;
uint32_t goals_done = 0, goals_total = 0;
Pace pace{PROGRESS_INTERVAL_US};

const Goal* outermost_goal(const InferenceRun* run) {
    for (const ListNode* n = list_first(run->in_progress); n; n = node_next(n))
        if (node_tag(n) == PROGRESS_GOAL) return node_item<const Goal>(n);
    return run->current_goal;
}

} // namespace

const ProgressDisplay* progress_install(const ProgressDisplay* display) {
    const ProgressDisplay* previous = installed;
    installed = display;
    return previous;
}

void progress_begin() {
    if (runs++ > 0) return;
    started_us = monotonic_us();
    goals_done = goals_total = 0;
    shown = false;
    pace = Pace{PROGRESS_INTERVAL_US};
    pace.next_us = started_us + PROGRESS_DELAY_US;
}

void progress_end() {
    // An end without a begin is ignored. With two nested runs the first end takes the depth from 2
    // to 1 and returns; the second reaches 0 and clears the display, if anything was shown.
    if (runs == 0 || --runs > 0) return;
    if (shown && installed && installed->clear) installed->clear();
    shown = false;
}

void progress_goals(uint32_t done, uint32_t total) {
    goals_done = done;
    goals_total = total;
}

void progress_step(const InferenceRun* run) {
    // The display is tested first, so without one the pace is left untouched.
    if (!installed || !installed->show || !pace_due(&pace, monotonic_us)) return;
    Progress p;
    const Goal* g = outermost_goal(run);
    const Attribute* a = g ? g->goal_attribute : nullptr;
    p.goal = a ? object_name(a->owner) + " " + attribute_name(a) : std::string();
    p.goals_done = goals_done;
    p.goals_total = goals_total;
    p.bindings = run->rules_tested + run->silent_tests;
    p.elapsed = double(monotonic_us() - started_us) / 1e6;
    installed->show(p);
    shown = true;
}

std::string progress_text(const Progress& p) {
    std::string text = p.goal.empty() ? msg(2603) : msg(2604, p.goal);
    if (p.goals_total) text += msg(2605, unsigned(p.goals_done), unsigned(p.goals_total));
    text += msg(2606, std::to_string(p.bindings), p.elapsed);
    return text;
}
