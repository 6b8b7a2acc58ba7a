#include "engine/progress.h"

#include "core/msg.h"
#include "model/attributes.h"
#include "model/objects.h"
#include "platform/clock.h"
#include "platform/pace.h"
#include "platform/services.h"

namespace {

// Where the outermost run stands, for the display.
struct ProgressState {
    int runs = 0;
    bool shown = false;
    uint64_t started_us = 0;
    uint32_t goals_done = 0, goals_total = 0;
    Pace pace{PROGRESS_INTERVAL_US};
};
ProgressState state;

const Goal* outermost_goal(const InferenceRun* run) {
    for (const ListNode* n = list_first(run->in_progress); n; n = node_next(n))
        if (node_tag(n) == PROGRESS_GOAL) return node_item<const Goal>(n);
    return run->current_goal;
}

} // namespace

const ProgressDisplay NO_PROGRESS = {.show = nullptr, .clear = nullptr};

void progress_begin() {
    if (state.runs++ > 0) return;
    state.started_us = monotonic_us();
    state.goals_done = state.goals_total = 0;
    state.shown = false;
    state.pace = Pace{PROGRESS_INTERVAL_US};
    state.pace.next_us = state.started_us + PROGRESS_DELAY_US;
}

void progress_end() {
    if (state.runs == 0 || --state.runs > 0) return;
    const Seam<ProgressDisplay>& seam = services().progress;
    const ProgressDisplay* display = services_need(seam, "progress");
    if (state.shown && display && display->clear) display->clear(seam.context);
    state.shown = false;
}

void progress_goals(uint32_t done, uint32_t total) {
    state.goals_done = done;
    state.goals_total = total;
}

void progress_step(const InferenceRun* run) {
    const Seam<ProgressDisplay>& seam = services().progress;
    const ProgressDisplay* display = services_need(seam, "progress");
    if (!display || !display->show || !pace_due(&state.pace, monotonic_us)) return;
    Progress p;
    const Goal* g = outermost_goal(run);
    const Attribute* a = g ? g->goal_attribute : nullptr;
    p.goal = a ? object_name(a->owner) + " " + attribute_name(a) : std::string();
    p.goals_done = state.goals_done;
    p.goals_total = state.goals_total;
    p.bindings = run->rules_tested + run->silent_tests;
    p.elapsed = double(monotonic_us() - state.started_us) / 1e6;
    display->show(seam.context, p);
    state.shown = true;
}

std::string progress_text(const Progress& p) {
    std::string text =
        p.goal.empty() ? msg(Msg::progress_inferring) : msg(Msg::progress_seeking, p.goal);
    if (p.goals_total)
        text += msg(Msg::progress_goals_done, unsigned(p.goals_done), unsigned(p.goals_total));
    text += msg(Msg::progress_bindings, std::to_string(p.bindings), p.elapsed);
    return text;
}
