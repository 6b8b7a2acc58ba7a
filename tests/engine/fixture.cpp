#include "fixture.h"

#include <cstdio>

#include "core/msg.h"
#include "expr/keywords.h"
#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/values.h"
#include "model/words.h"

#include "../support/clause.h"

namespace {

Script* active = nullptr;

int scripted_ask(Goal* goal, const List*, std::vector<AnswerRow>* rows) {
    const Attribute* a = goal->goal_attribute;
    std::string key = object_name(a->owner) + "|" + attribute_name(a);
    active->asked.push_back(key);
    if (active->cancel_questions) return ASK_CANCELLED;
    auto it = active->answers.find(key);
    if (it == active->answers.end()) return ASK_UNKNOWN;
    *rows = it->second;
    return ASK_ACCEPTED;
}

bool scripted_keep_going() {
    ++active->keep_going_calls;
    return active->keep_going_after < 0 || active->keep_going_calls <= active->keep_going_after;
}

bool scripted_low_memory() {
    ++active->low_memory_asked;
    return active->low_memory_answer;
}

void scripted_line(const std::string& text) {
    active->lines.push_back(text);
}
void scripted_close() {
    active->lines.clear();
}
bool scripted_text(const std::string& name) {
    active->actions.push_back("TEXT " + name);
    return name != "missing.txt";
}
void scripted_picture(const std::string& name) {
    active->actions.push_back("SHOW " + name);
}
bool scripted_run(const std::string& line) {
    active->actions.push_back("RUN " + line);
    return true;
}

const ConsultationIO SCRIPTED = {
    scripted_ask,     scripted_low_memory, scripted_line, scripted_close, scripted_text,
    scripted_picture, scripted_run,        nullptr,       nullptr,        nullptr};

// The Esc check of inference is the dialogs' one.
KbDialogs scripted_dialogs() {
    KbDialogs d{};
    d.keep_going = scripted_keep_going;
    return d;
}
const KbDialogs SCRIPTED_DIALOGS = scripted_dialogs();

} // namespace

void EngineTest::SetUp() {
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    msg_close();
    msg_cache_reset();
    ASSERT_TRUE(kb_new());
    options.chain_forward_after_goals = 0;
    active = &script;
    consultation_io_install(&SCRIPTED);
    kb_dialogs_install(&SCRIPTED_DIALOGS);
}

void EngineTest::TearDown() {
    consultation_io_install(nullptr);
    kb_dialogs_install(nullptr);
    active = nullptr;
}

Object* EngineTest::object(const char* name, Object* parent) {
    Object* o = object_new();
    EXPECT_TRUE(object_set_name(o, name));
    if (parent) {
        object_add_parent(o, parent);
        propagate(o);
    }
    return o;
}

Attribute* EngineTest::attribute(Object* owner, const char* name) {
    Attribute* a = attribute_new(owner);
    EXPECT_TRUE(attribute_set_name(a, name));
    return a;
}

Attribute* EngineTest::find(const char* object, const char* attribute) {
    return attribute_find_in(object, attribute);
}

Rule* EngineTest::rule(int16_t priority) {
    Rule* r = rule_new();
    rule_set_priority(r, priority);
    return r;
}

void EngineTest::premise(Rule* r, Attribute* a, uint16_t relation, const char* value, double level,
                         uint16_t connective) {
    Clause c = clause_on(a, relation, value, level, connective);
    ASSERT_NE(rule_add_clause(r, CLAUSES_PREMISES, &c), nullptr);
}

void EngineTest::conclude(Rule* r, Attribute* a, uint16_t relation, const char* value,
                          double certainty, int which) {
    Clause c = clause_on(a, relation, value, certainty);
    ASSERT_NE(rule_add_clause(r, which, &c), nullptr);
}

Goal* EngineTest::goal(Attribute* a, int16_t priority) {
    Goal* g = goal_new();
    goal_set_attribute(g, a);
    goal_set_priority(g, priority);
    return g;
}

void EngineTest::set_value(Attribute* a, const char* word, double certainty, uint16_t relation) {
    Value v{relation, word_intern(word), certainty};
    add_value(a, &v, 1.0);
}

std::string EngineTest::values(const Attribute* a) {
    std::string out;
    for (ListNode* n = list_first(a->values); n; n = n->next) {
        const Value* v = static_cast<const Value*>(n->data);
        char c[32];
        std::snprintf(c, sizeof c, " (%.2f)", v->certainty);
        if (!out.empty()) out += ", ";
        out += std::string(keyword_name(Relations, v->relation)) + " " + word_text(v->word) + c;
    }
    return out;
}

void EngineTest::answer(const char* key, const char* value, double certainty, uint16_t relation) {
    script.answers[key].push_back(AnswerRow{relation, value, certainty});
}

bool EngineTest::has_line(const std::string& text) const {
    for (const auto& l : script.lines)
        if (l == text) return true;
    return false;
}

std::string EngineTest::all_lines() const {
    std::string out;
    for (const auto& l : script.lines)
        out += l + "\n";
    return out;
}
