// Small knowledge bases built through the model's operations, and a
// scripted consultation interface that records what the engine writes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/consult_io.h"
#include "model/records.h"

struct Script {
    std::vector<std::string> lines;                        // conclusions window
    std::map<std::string, std::vector<AnswerRow>> answers; // "object|attribute" -> rows
    std::vector<std::string> asked;                        // in order
    bool cancel_questions = false;
    int keep_going_after = -1; // Esc check answers stop after this many calls (-1: never)
    int keep_going_calls = 0;
    bool low_memory_answer = false;
    int low_memory_asked = 0;
    std::vector<std::string> actions;
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    Object* object(const char* name, Object* parent = nullptr);
    Attribute* attribute(Object* owner, const char* name);
    // The attribute of that name in the object (an inherited copy included).
    Attribute* find(const char* object, const char* attribute);
    Rule* rule(int16_t priority = 50);
    void premise(Rule* r, Attribute* a, uint16_t relation, const char* value, double level = 0.2,
                 uint16_t connective = 0);
    // which: 2 then, 3 else, 4 unknown.
    void conclude(Rule* r, Attribute* a, uint16_t relation, const char* value,
                  double certainty = 1.0, int which = 2);
    Goal* goal(Attribute* a, int16_t priority = 50);
    void set_value(Attribute* a, const char* word, double certainty = 1.0, uint16_t relation = 6);
    // "is red (0.90)" style summary of the values, newest first.
    std::string values(const Attribute* a);
    void answer(const char* key, const char* value, double certainty = 1.0, uint16_t relation = 6);
    bool has_line(const std::string& text) const;
    std::string all_lines() const;

    Script script;
};
