/*
 * Makes, finds, changes and deletes goals while keeping the master list, the number index and the
 * goals-on list of the wanted attribute in step. Both ways of making a goal share one helper, and
 * a goal numbered 0 stays out of the number index. Setting the attribute, priority or settings
 * marks the knowledge base modified, unless the goal is temporary.
 */
#include "model/goals.h"

#include "core/pool.h"
#include "model/attributes.h"
#include "model/index.h"
#include "model/kb.h"
#include "model/uses.h"

namespace {

Goal* make(RecordNumber number, uint16_t temporary) {
    Goal* g = static_cast<Goal*>(kb_alloc(POOL_GOALS));
    if (!g) return nullptr;
    g->number = number;
    g->priority = 50;
    g->goal_setting_a = 1;
    g->temporary = temporary;
    g->goal_setting_b = 0;
    // Taken before the index insert below, which orders goals of one number by seq.
    g->seq = kb_index.next_seq++;
    g->goal_attribute = nullptr;
    add_once(kb.goals, g, TAG_GOAL);
    if (number) kb_index.goals_by_number.insert(number, g);
    ++kb_index.goal_count;
    return g;
}

void modified(const Goal* g) {
    if (!g->temporary) kb.kb_modified = true;
}

} // namespace

Goal* goal_new() {
    if (kb.goal_counter >= RECORD_NUMBER_MAX) return nullptr;
    Goal* g = make(kb.goal_counter + 1, 0);
    if (!g) return nullptr;
    // Advanced after make has succeeded, so a failed allocation uses up no number; from counter 0
    // the first goal gets 1.
    ++kb.goal_counter;
    kb.kb_modified = true;
    return g;
}

Goal* goal_new_temporary(int kind) {
    return make(0, kind ? 1 : 2);
}

Goal* goal_find(RecordNumber number) {
    return number ? kb_index.goals_by_number.first(number) : nullptr;
}

void goal_set_number(Goal* goal, RecordNumber number) {
    if (!goal || goal->number == number) return;
    // The index entry is found by the old number, so it goes before the number is overwritten.
    if (goal->number) kb_index.goals_by_number.erase(goal->number, goal);
    goal->number = number;
    if (number) kb_index.goals_by_number.insert(number, goal);
}

void goal_set_attribute(Goal* goal, Attribute* attribute) {
    if (!goal || goal->goal_attribute == attribute) return;
    if (goal->goal_attribute) unlink_use(attribute_goals_on(goal->goal_attribute), goal);
    goal->goal_attribute = attribute;
    if (attribute)
        link_use(nullptr, list_ensure(&attribute_extras(attribute)->goals_on), goal, TAG_GOALS_ON);
    modified(goal);
}

void goal_set_priority(Goal* goal, int16_t priority) {
    if (!goal) return;
    goal->priority = priority;
    modified(goal);
}

void goal_set_setting_a(Goal* goal, uint16_t setting) {
    if (!goal) return;
    goal->goal_setting_a = setting;
    modified(goal);
}

void goal_set_setting_b(Goal* goal, uint16_t setting) {
    if (!goal) return;
    goal->goal_setting_b = setting;
    modified(goal);
}

void goal_delete(Goal* goal) {
    if (!goal) return;
    if (goal->number && kb.current_goal == goal->number) kb.current_goal = 0;
    remove_member(kb.goals, goal);
    if (goal->number) kb_index.goals_by_number.erase(goal->number, goal);
    --kb_index.goal_count;
    if (goal->goal_attribute) remove_member(attribute_goals_on(goal->goal_attribute), goal);
    // Reads goal->temporary, so it has to come before the goal goes back to the pool.
    modified(goal);
    kb_free(goal, POOL_GOALS);
}
