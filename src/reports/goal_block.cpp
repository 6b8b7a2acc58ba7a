/*
 * Builds a goal's line from its attribute, if it has one, its priority and two optional remarks.
 */
#include "core/msg.h"
#include "model/attributes.h"
#include "model/objects.h"
#include "reports/blocks.h"

std::string goal_line(const Goal* goal) {
    std::string s;
    if (!goal) return s;
    if (const Attribute* a = goal->goal_attribute) {
        s += object_name(a->owner);
        s += ' ';
        s += attribute_name(a);
        s += ' ';
    }
    s += msg(Msg::goal_priority, int(goal->priority));
    // The two settings work in opposite senses: the first adds its remark when it is zero, the
    // second when it is not.
    if (goal->goal_setting_a == 0) s += msg(Msg::goal_not_reported);
    if (goal->goal_setting_b != 0) s += msg(Msg::goal_every_instance);
    return s;
}

void write_goal_block(ReportFile* out, const Goal* goal) {
    if (goal) report_line(out, goal_line(goal));
}
