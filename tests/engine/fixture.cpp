/*
 * Gives the engine tests a new knowledge base and a consultation that is played from a script.
 * SetUp installs two tables of operations with the test's Script as their context; when the engine
 * asks, writes or shows something, the operation reads its reply from that Script or records the
 * call there. The other helpers build objects, rules and values through the model's own
 * operations. TearDown puts back the services that SetUp saved.
 */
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
#include "platform/services.h"

namespace {

Script* of(void* context) {
    return static_cast<Script*>(context);
}

// The key has the form that answer() takes, such as "o|q". The question is noted in asked before
// anything else, so a cancelled one counts too, and cancelling wins over a scripted answer.
// Without an entry the rows stay untouched and the reply is Unknown.
int scripted_ask(void* context, Goal* goal, const List*, std::vector<AnswerRow>* rows) {
    Script* script = of(context);
    const Attribute* a = goal->goal_attribute;
    std::string key = object_name(a->owner) + "|" + attribute_name(a);
    script->asked.push_back(key);
    if (script->cancel_questions) return ASK_CANCELLED;
    auto it = script->answers.find(key);
    if (it == script->answers.end()) return ASK_UNKNOWN;
    *rows = it->second;
    return ASK_ACCEPTED;
}

// Closing the conclusions empties lines, so a test can only find what was written since then.
// Showing a text succeeds except for the name missing.txt.
const ConsultationIO SCRIPTED = {
    .ask = scripted_ask,
    .confirm_low_memory =
        [](void* context) {
            ++of(context)->low_memory_asked;
            return of(context)->low_memory_answer;
        },
    .conclusion_line = [](void* context,
                          const std::string& text) { of(context)->lines.push_back(text); },
    .conclusions_close = [](void* context) { of(context)->lines.clear(); },
    .show_text =
        [](void* context, const std::string& name) {
            of(context)->actions.push_back("TEXT " + name);
            return name != "missing.txt";
        },
    .show_picture = [](void* context,
                       const std::string& name) { of(context)->actions.push_back("SHOW " + name); },
    .run_command =
        [](void* context, const std::string& line) {
            of(context)->actions.push_back("RUN " + line);
            return true;
        },
};

// The Esc check of inference is the dialogs' one.
const KbDialogs SCRIPTED_DIALOGS = {
    .keep_going =
        [](void* context) {
            Script* script = of(context);
            ++script->keep_going_calls;
            // The call has already been counted: with keep_going_after at 1 the first check goes
            // on and the second stops. A negative value goes on for good.
            return script->keep_going_after < 0 ||
                   script->keep_going_calls <= script->keep_going_after;
        },
};

Services before;

} // namespace

void EngineTest::SetUp() {
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    // Closes the message file and drops cached messages, so that later lookups use the path just
    // set.
    msg_close();
    msg_cache_reset();
    ASSERT_TRUE(kb_new());
    options.chain_forward_after_goals = 0;
    before = services();
    // Starts from a copy, so services other than these two stay as they were.
    Services scripted = before;
    scripted.consultation = {&SCRIPTED, &script};
    scripted.dialogs = {&SCRIPTED_DIALOGS, &script};
    services_use(scripted);
}

void EngineTest::TearDown() {
    services_use(before);
}

Object* EngineTest::object(const char* name, Object* parent) {
    Object* o = object_new();
    EXPECT_TRUE(object_set_name(o, name));
    if (parent) {
        object_add_parent(o, parent);
        // Has to follow the linking: it gives the new object its copies of the parent's
        // attributes, which find() can then look up.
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
    // A failed ASSERT leaves only this helper; the test that called it goes on.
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
    // Goes through the value combining instead of overwriting: 0.5 and then 0.7 for the same word
    // leave one value with 0.70.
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
    // Appends, so several calls with one key make up a single answer of several rows.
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
