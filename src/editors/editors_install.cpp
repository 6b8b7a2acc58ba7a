#include "editors/editors.h"

#include "editors/kinds.h"
#include "model/records.h"
#include "ui/dispatch.h"

namespace {

bool pick_attribute(void*, Attribute** attribute) {
    void* chosen = nullptr;
    if (!select_only(ATTRIBUTE_EDITOR, &chosen)) return false;
    *attribute = static_cast<Attribute*>(chosen);
    return true;
}

bool pick_goal(void*, Goal** goal) {
    void* chosen = nullptr;
    if (!select_only(GOAL_EDITOR, &chosen)) return false;
    *goal = static_cast<Goal*>(chosen);
    return true;
}

} // namespace

void editors_services(ScreenTables* tables) {
    CommandRow* rows = tables->commands.rows;
    rows[10] = {.run = [](void*) { return create_and_edit(RULE_EDITOR); }};
    rows[11] = {.run = [](void*) { return select_and_edit(RULE_EDITOR); }};
    rows[14] = {.run = [](void*) { return create_and_edit(ATTRIBUTE_EDITOR); }};
    rows[15] = {.run = [](void*) { return select_and_edit(ATTRIBUTE_EDITOR); }};
    rows[18] = {.run = [](void*) { return create_and_edit(WORD_EDITOR); }};
    rows[19] = {.run = [](void*) { return select_and_edit(WORD_EDITOR); }};
    rows[25] = {.run = [](void*) { return create_and_edit(GOAL_EDITOR); }};
    rows[26] = {.run = [](void*) { return select_and_edit(GOAL_EDITOR); }};
    rows[39] = {.run = [](void*) { return select_and_edit(OBJECT_EDITOR); }};
    rows[40] = {.run = [](void*) { return create_and_edit(OBJECT_EDITOR); }};
    tables->consultation.pick_attribute = pick_attribute;
    tables->consultation.pick_goal = pick_goal;
}
