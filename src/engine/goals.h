// Goals: the commands that start backward chaining and the report of the
// goals' values written afterwards.
#pragma once

#include <vector>

#include "engine/run.h"
#include "model/records.h"

// Pursues one goal inside the run (every leaf instance of its class when
// goal_setting_b is 1); false when the run was aborted.
bool attempt_goal(Goal* goal, InferenceRun* run);
// One run over the goals, in the order given; false when aborted.
bool attempt_goals(const std::vector<Goal*>& goals);
bool attempt_one_goal(Goal* goal);
// The goal on the attribute, or else the goal on an attribute it inherits
// from (a class's goal, which the report shows under each instance's name);
// null when there is none.
Goal* goal_covering(const Attribute* attribute);
// The attributes whose values the report of the goal shows, in its order
// (none for a goal that is not reported).
void goal_reported_attributes(const Goal* goal, std::vector<Attribute*>* out);
// The report lines of one goal; false when the user stopped the report.
bool report_goal(Goal* goal);

// The goals in the order "Attempt all goals" takes them.
void goals_in_order(std::vector<Goal*>* goals);

// Backchain: seeks the attribute (null: the user picks one).
bool backchain_command(Attribute* attribute = nullptr);
// Attempt all goals: every goal of the knowledge base.
bool attempt_all_command();
// Attempt one goal: one goal (null: the user picks one).
bool attempt_one_command(Goal* goal = nullptr);

// Outcome of the last goal or forward command: true when its run was
// aborted (the non-interactive mode exits 1 then).
bool last_run_aborted();
