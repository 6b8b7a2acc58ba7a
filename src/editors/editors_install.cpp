/*
 * Ties the five kinds of editor to the desk. Each kind gets a Create command, which starts the
 * shared dialogue on a new entity, and an Edit command, which starts it on the criteria form. Two
 * pickers run the same dialogue in its selecting form and hand the accepted record back through a
 * pointer.
 */
#include "editors/editors.h"

#include "editors/kinds.h"
#include "model/records.h"
#include "ui/dispatch.h"
#include "ui/screen_dialogs.h"

namespace {

// Leaves *attribute untouched when the dialogue ends without a choice, so the result must be
// looked at first. The cast holds because ATTRIBUTE_EDITOR's matches are attributes.
bool pick_attribute(Attribute** attribute) {
    void* chosen = nullptr;
    if (!select_only(ATTRIBUTE_EDITOR, &chosen)) return false;
    *attribute = static_cast<Attribute*>(chosen);
    return true;
}

bool pick_goal(Goal** goal) {
    void* chosen = nullptr;
    if (!select_only(GOAL_EDITOR, &chosen)) return false;
    *goal = static_cast<Goal*>(chosen);
    return true;
}

} // namespace

void editors_install() {
    command_install(COMMAND_CREATE_RULE, {[] { return create_and_edit(RULE_EDITOR); }, nullptr});
    command_install(COMMAND_EDIT_RULE, {[] { return select_and_edit(RULE_EDITOR); }, nullptr});
    command_install(COMMAND_CREATE_ATTRIBUTE,
                    {[] { return create_and_edit(ATTRIBUTE_EDITOR); }, nullptr});
    command_install(COMMAND_EDIT_ATTRIBUTE,
                    {[] { return select_and_edit(ATTRIBUTE_EDITOR); }, nullptr});
    command_install(COMMAND_CREATE_WORD, {[] { return create_and_edit(WORD_EDITOR); }, nullptr});
    command_install(COMMAND_EDIT_WORD, {[] { return select_and_edit(WORD_EDITOR); }, nullptr});
    command_install(COMMAND_CREATE_GOAL, {[] { return create_and_edit(GOAL_EDITOR); }, nullptr});
    command_install(COMMAND_EDIT_GOAL, {[] { return select_and_edit(GOAL_EDITOR); }, nullptr});
    command_install(COMMAND_EDIT_OBJECT, {[] { return select_and_edit(OBJECT_EDITOR); }, nullptr});
    command_install(COMMAND_CREATE_OBJECT,
                    {[] { return create_and_edit(OBJECT_EDITOR); }, nullptr});
    pickers_install(pick_attribute, pick_goal);
}
