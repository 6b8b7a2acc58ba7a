// Writes the rules and values of the open knowledge base as plain CLIPS
// rules and facts, the way a CLIPS user would encode them: a value is the
// fact (value OBJECT ATTRIBUTE WORD); a rule on a class matches any of its
// instances, (instance NAME CLASS); a goal is the fact (goal OBJECT
// ATTRIBUTE), and backward chaining is the usual goal-driven pattern (a
// goal with no value yet raises goals for the premises of the rules that
// conclude it).
#pragma once

#include <string>

enum ClipsEncoding { CLIPS_FORWARD, CLIPS_GOALS };

// The CLIPS text: the hierarchy as deffacts, the values (and goals) a
// consultation starts from asserted by the function (start), and the rules. With CLIPS_GOALS,
// goal_object and goal_attribute name the goal (a class name gives one goal per instance).
std::string kb_to_clips(ClipsEncoding encoding, const std::string& goal_object,
                        const std::string& goal_attribute);
