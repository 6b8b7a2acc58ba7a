/*
 * Connects the five editor kinds to the desk. Each kind gets one command that opens on an empty
 * form and one that opens on the criteria, both running the shared dialogue with that kind's
 * table. The two pickers run the same dialogue without its modify form and hand back a typed
 * pointer.
 */
#include "editors/editors.h"

#include "editors/kinds.h"
#include "model/records.h"
#include "ui/dispatch.h"
#include "ui/screen_dialogs.h"

namespace {

bool pick_attribute(Attribute** attribute) {
    void* chosen = nullptr;
    // When the user leaves without choosing, the caller's pointer is left as it was.
    if (!select_only(ATTRIBUTE_EDITOR, &chosen)) return false;
    *attribute = static_cast<Attribute*>(chosen);
    return true;
}

bool pick_goal(Goal** goal) {
    void* chosen = nullptr;
    // The cast below holds because GOAL_EDITOR collects Goal pointers; a different kind named here
    // would still compile.
    if (!select_only(GOAL_EDITOR, &chosen)) return false;
    *goal = static_cast<Goal*>(chosen);
    return true;
}

} // namespace

void editors_install() {
    command_install(10, {[] { return create_and_edit(RULE_EDITOR); }, nullptr});
    command_install(11, {[] { return select_and_edit(RULE_EDITOR); }, nullptr});
    command_install(14, {[] { return create_and_edit(ATTRIBUTE_EDITOR); }, nullptr});
    command_install(15, {[] { return select_and_edit(ATTRIBUTE_EDITOR); }, nullptr});
    command_install(18, {[] { return create_and_edit(WORD_EDITOR); }, nullptr});
    command_install(19, {[] { return select_and_edit(WORD_EDITOR); }, nullptr});
    command_install(25, {[] { return create_and_edit(GOAL_EDITOR); }, nullptr});
    command_install(26, {[] { return select_and_edit(GOAL_EDITOR); }, nullptr});
    command_install(39, {[] { return select_and_edit(OBJECT_EDITOR); }, nullptr});
    command_install(40, {[] { return create_and_edit(OBJECT_EDITOR); }, nullptr});
    pickers_install(pick_attribute, pick_goal);
}
