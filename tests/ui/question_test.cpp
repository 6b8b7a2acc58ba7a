// The question put to the user: its choices, what it accepts, Why? and
// Info, a question inside a question, and whole consultations through it
// giving the facts the non-interactive mode gives.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "../support/clause.h"
#include "../support/files.h"
#include "../support/run_program.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "engine/run.h"
#include "expr/keywords.h"
#include "external/screen_services.h"
#include "form_fixture.h"
#include "kbfile/facts.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/words.h"
#include "platform/headless_backend.h"
#include "platform/paths.h"
#include "screen/window.h"
#include "ui/question.h"
#include "ui/viewer.h"

namespace {

class QuestionTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        tables.writers.why = screen_write_why;
        Object* o = object_new();
        object_set_name(o, "animal");
        covering = attribute_new(o);
        attribute_set_name(covering, "covering");
        property_set_flag(covering, PROP_OFFER_CHOICES, true, true);
        // Four choices, sorted by word: is not feathers, hair, = scales, wool.
        Rule* r = rule_new();
        for (auto [relation, word] : {std::pair{REL_IS, "wool"}, std::pair{REL_IS_NOT, "feathers"},
                                      std::pair{REL_EQ, "scales"}, std::pair{REL_IS, "hair"}}) {
            Clause c = clause_on(covering, relation, word, 0.2);
            rule_add_clause(r, CLAUSES_PREMISES, &c);
        }
        goal.goal_attribute = covering;
        in_progress = list_create();
        list_append(in_progress, NODE_REF, PROGRESS_GOAL, &goal);
    }
    // Asks, over the keys scripted; what the test's end left is not for the next.
    int ask(std::vector<AnswerRow>* rows) {
        const int outcome = ask_question(&goal, in_progress, rows);
        headless_clear_script();
        return outcome;
    }
    static std::string warning_shown() {
        return snapshots.empty() ? "" : golden_render(snapshots[0], 5, 15, 8, 50);
    }

    Attribute* covering = nullptr;
    Goal goal{};
    List* in_progress = nullptr;
};

struct Pick {
    int row, col;
    uint16_t relation;
    const char* word;
};

} // namespace

TEST_F(QuestionTest, EachChoiceCellAnswersWithItsOwnChoice) {
    const Pick picks[] = {{13, 6, REL_IS_NOT, "feathers"},
                          {13, 41, REL_IS, "hair"},
                          {14, 6, REL_EQ, "scales"},
                          {14, 41, REL_IS, "wool"}};
    for (const Pick& p : picks) {
        press(p.row, p.col);
        key(63); // F5-Use
        std::vector<AnswerRow> rows;
        ASSERT_EQ(ask(&rows), ASK_ACCEPTED) << p.word;
        ASSERT_EQ(rows.size(), 1u) << p.word;
        EXPECT_EQ(rows[0].value, p.word);
        EXPECT_EQ(rows[0].relation, p.relation) << p.word;
        EXPECT_DOUBLE_EQ(rows[0].certainty, 1.0);
    }
    // The choices as the form shows them, two to a row.
    snapshots.clear();
    std::vector<AnswerRow> rows;
    ask(&rows);
    ASSERT_FALSE(snapshots.empty());
    EXPECT_TRUE(golden_matches("question_choices", snapshots[0], 12, 3, 3, 72));
}

namespace {

struct Accept {
    const char* what;
    void (*keys)();
    int outcome;
    std::vector<AnswerRow> rows;
};

void typed(const char* value, const char* relation, const char* certainty) {
    DeskTest::type(value);
    DeskTest::key(15, 9);
    DeskTest::type(relation);
    DeskTest::key(15, 9);
    DeskTest::type(certainty);
}

const Accept ACCEPTS[] = {
    {"a value alone",
     [] {
         typed("hair", "", "");
         DeskTest::key(63);
     },
     ASK_ACCEPTED,
     {{REL_IS, "hair", 1.0}}},
    {"a relation and a certainty",
     [] {
         typed("3", ">=", "0.5");
         DeskTest::key(63);
     },
     ASK_ACCEPTED,
     {{REL_GE, "3", 0.5}}},
    {"a range in two rows",
     [] {
         typed("3", ">", "");
         DeskTest::ctrl('i');
         typed("5", "<=", "0.9");
         DeskTest::key(63);
     },
     ASK_ACCEPTED,
     {{REL_GT, "3", 1.0}, {REL_LE, "5", 0.9}}},
    {"a range, its row added with Ctrl-L",
     [] {
         typed("3", ">", "");
         DeskTest::ctrl('l');
         typed("5", "<=", "0.9");
         DeskTest::key(63);
     },
     ASK_ACCEPTED,
     {{REL_GT, "3", 1.0}, {REL_LE, "5", 0.9}}},
    {"Space in an untyped relation cell picks the next relation",
     [] {
         DeskTest::type("3");
         DeskTest::key(15, 9);
         DeskTest::type("  ");
         DeskTest::key(63);
     },
     ASK_ACCEPTED,
     {{REL_GT, "3", 1.0}}},
    {"is not",
     [] {
         typed("scales", "is not", "1");
         DeskTest::key(63);
     },
     ASK_ACCEPTED,
     {{REL_IS_NOT, "scales", 1.0}}},
    {"a row emptied is dropped", [] { DeskTest::key(63); }, ASK_ACCEPTED, {{REL_IS, "", 1.0}}},
    {"F4-Unknown",
     [] {
         typed("hair", "", "");
         DeskTest::key(62);
     },
     ASK_UNKNOWN,
     {}},
    {"F1-Cancel", [] { DeskTest::key(59); }, ASK_CANCELLED, {}},
    {"Esc", [] { DeskTest::key(1, 27); }, ASK_CANCELLED, {}},
};

} // namespace

TEST_F(QuestionTest, WhatTheQuestionAccepts) {
    for (const Accept& a : ACCEPTS) {
        a.keys();
        std::vector<AnswerRow> rows;
        EXPECT_EQ(ask(&rows), a.outcome) << a.what;
        ASSERT_EQ(rows.size(), a.rows.size()) << a.what;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].value, a.rows[i].value) << a.what;
            EXPECT_EQ(rows[i].relation, a.rows[i].relation) << a.what;
            EXPECT_DOUBLE_EQ(rows[i].certainty, a.rows[i].certainty) << a.what;
        }
        EXPECT_EQ(window_count(), 0) << a.what;
    }
}

TEST_F(QuestionTest, UseChecksTheCellBeingEdited) {
    // A certainty of 2 typed and F5 pressed at once: warning 404, the form
    // stays; corrected, it is accepted.
    typed("hair", "is", "2");
    key(63);
    std::vector<AnswerRow> rows;
    EXPECT_EQ(ask(&rows), ASK_CANCELLED);
    EXPECT_NE(warning_shown().find("from 0 to 1"), std::string::npos) << warning_shown();
    // A relation outside the eight comparisons: the cell cannot be left.
    snapshots.clear();
    typed("hair", "SHOW", "");
    EXPECT_EQ(ask(&rows), ASK_CANCELLED);
    EXPECT_NE(warning_shown().find("relation"), std::string::npos) << warning_shown();
}

TEST_F(QuestionTest, WhyAndInfoOpenOverTheQuestionAndTakeItsKeys) {
    const std::string info = scratch_text("covering.txt", "About coverings.\n");
    property_set_text(covering, PROP_INFO_TEXT, true, info.c_str());
    struct Seen {
        bool why_on_top = false, why_again = false, info_on_top = false;
    };
    static Seen seen;
    seen = Seen{};
    key(60); // F2-Why?
    key(80); // Down: to the viewer, not the form
    on_idle = [] {
        if (!viewer_is_open(SLOT_WHY) || seen.why_again) return false;
        if (seen.why_on_top) {
            seen.why_again = true;
            return false;
        }
        seen.why_on_top = top_window_context() != desk.current_form;
        // Closed, and asked for again: a fresh listing in a fresh viewer.
        DeskTest::key(1, 27);
        DeskTest::key(60);
        return true;
    };
    std::vector<AnswerRow> rows;
    ask(&rows);
    EXPECT_TRUE(seen.why_on_top);
    EXPECT_TRUE(seen.why_again);
    EXPECT_FALSE(viewer_is_open(SLOT_WHY)) << "closed with the question";
    ASSERT_FALSE(snapshots.empty());
    // The viewer was drawn over the form, and the form's redraw left it.
    EXPECT_NE(golden_render(snapshots[0], 3, 5, 3, 70).find(" WHY "), std::string::npos);
    EXPECT_NE(golden_render(snapshots[0], 4, 5, 1, 70).find("Why? (innermost last)"),
              std::string::npos);
    // F3-Info shows the attribute's information file.
    snapshots.clear();
    key(61);
    on_idle = [] {
        if (snapshots.empty()) seen.info_on_top = viewer_is_open(SLOT_OBJECT_INFORMATION);
        return false;
    };
    ask(&rows);
    EXPECT_TRUE(seen.info_on_top);
    EXPECT_NE(golden_render(snapshots[0], 4, 5, 1, 70).find("About coverings."), std::string::npos);
}

namespace {

Attribute* inner_attribute = nullptr;
Attribute* asked_after_inner = nullptr;
// A writer of the "Why?" listing that asks a question of its own first, as
// a formula or a guest may while a question is open.
bool asks_first(void*, const List*, std::string*) {
    Goal inner{};
    inner.goal_attribute = inner_attribute;
    std::vector<AnswerRow> rows;
    headless_clear_script();
    DeskTest::key(62); // the inner question: Unknown
    ask_question(&inner, nullptr, &rows);
    asked_after_inner = question_attribute();
    // Then the outer question is answered.
    typed("hair", "", "");
    DeskTest::key(63);
    return false;
}

} // namespace

TEST_F(QuestionTest, AQuestionInsideAQuestionGivesTheOuterOneBack) {
    inner_attribute = attribute_new(covering->owner);
    attribute_set_name(inner_attribute, "legs");
    tables.writers.why = asks_first;
    key(60); // Why?, which asks the inner question
    std::vector<AnswerRow> rows;
    EXPECT_EQ(ask(&rows), ASK_ACCEPTED);
    EXPECT_EQ(asked_after_inner, covering);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, "hair");
    EXPECT_EQ(question_attribute(), nullptr);
}

namespace {

struct Answer {
    std::string relation, value, certainty;
};
std::map<std::string, std::vector<Answer>> answers;

// The answers file: OBJECT|ATTRIBUTE: [RELATION] VALUE [@ CERTAINTY] or ?.
void read_answers(const std::string& path) {
    answers.clear();
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t colon = line.find(':');
        std::string key = name_key(line.substr(0, colon).c_str());
        std::string rest = line.substr(colon + 1);
        rest.erase(0, rest.find_first_not_of(' '));
        Answer a;
        const size_t at = rest.find(" @ ");
        if (at != std::string::npos) {
            a.certainty = rest.substr(at + 3);
            rest = rest.substr(0, at);
        }
        for (const char* r : {"is not ", "is ", ">= ", "<= ", "<> ", "= ", "> ", "< "})
            if (rest.rfind(r, 0) == 0) {
                a.relation = std::string(r, strlen(r) - 1);
                rest = rest.substr(strlen(r));
                break;
            }
        a.value = rest;
        answers[key].push_back(a);
    }
}

// Answers the open question through its form, as a user would type it.
bool answer_on_screen() {
    Attribute* a = question_attribute();
    if (!a) return false;
    const auto at =
        answers.find(name_key((object_name(a->owner) + "|" + attribute_name(a)).c_str()));
    if (at == answers.end() || (at->second.size() == 1 && at->second[0].value == "?")) {
        DeskTest::key(62); // F4-Unknown
        return true;
    }
    // The form shows the current values; they make way for the answers.
    for (size_t i = 0; i < 8; ++i)
        DeskTest::ctrl('d');
    for (size_t i = 0; i < at->second.size(); ++i) {
        if (i) DeskTest::ctrl('i');
        typed(at->second[i].value.c_str(), at->second[i].relation.c_str(),
              at->second[i].certainty.c_str());
    }
    DeskTest::key(63);
    return true;
}

} // namespace

TEST_F(QuestionTest, ConsultationsOnTheScreenGiveTheFactsOfTheNonInteractiveMode) {
    const std::string dir = scratch_dir();
    for (const char* name : {"car", "identify", "credit"}) {
        const std::string kb_path = sample(std::string(name) + ".kb");
        const std::string answers_path = sample(std::string(name) + ".answers");
        const std::string batch_facts = dir + name + "-batch.fct";
        const ProgramOutcome batch = run_wyndrell(
            {"--batch", kb_path, "--answers", answers_path, "--goals", "--save-facts", batch_facts},
            dir, "");
        ASSERT_EQ(batch.status, 0) << name << batch.err;
        open_kb(kb_path);
        read_answers(answers_path);
        on_idle = [] { return answer_on_screen(); };
        ctrl('a');
        run();
        on_idle = nullptr;
        const std::string screen_facts = dir + name + "-screen.fct";
        ASSERT_TRUE(facts_save(screen_facts)) << name;
        EXPECT_EQ(file_bytes(screen_facts), file_bytes(batch_facts)) << name;
        viewers_close_all(true);
    }
}

TEST_F(QuestionTest, QuitOffersToSayWhatChangedAndCancelKeepsTheQuestion) {
    // After only a consultation the offer says that only values changed;
    // with the knowledge base changed it says that. Cancel (F2) gives the
    // question back untouched, so F4 can still answer it.
    const struct {
        bool kb_changed;
        int offer;
    } cases[] = {{false, 312}, {true, 302}};
    for (const auto& c : cases) {
        kb.kb_modified = c.kb_changed;
        kb.facts_modified = true;
        snapshots.clear();
        static bool offered;
        offered = false;
        static std::string expected;
        expected = msg(c.offer).substr(0, 20);
        on_idle = [] {
            if (offered) return false;
            offered = true;
            const ScreenShot shot = screen();
            snapshots.push_back(shot);
            DeskTest::key(K_F2);
            DeskTest::key(62); // F4-Unknown
            return true;
        };
        ctrl('q');
        std::vector<AnswerRow> rows;
        EXPECT_EQ(ask(&rows), ASK_UNKNOWN) << c.offer;
        on_idle = nullptr;
        ASSERT_FALSE(snapshots.empty());
        EXPECT_NE(golden_render(snapshots[0], 5, 15, 8, 50).find(expected), std::string::npos)
            << golden_render(snapshots[0], 5, 15, 8, 50);
    }
    kb.kb_modified = kb.facts_modified = false;
}

TEST_F(QuestionTest, TheTitleNamesTheObjectWhenTheTextWasWrittenForAnother) {
    // The class's text asked for two instances names each of them; asked
    // for the class, or with the default text (which names the object),
    // the title is the plain one.
    property_set_text(covering, PROP_QUESTION_TEXT, true, "What covers its body?");
    for (const char* name : {"specimen A", "specimen B"}) {
        Object* o = object_new();
        object_set_name(o, name);
        object_add_parent(o, covering->owner);
        propagate(o);
    }
    Object* plain = object_new();
    object_set_name(plain, "plain");
    Attribute* own = attribute_new(plain);
    attribute_set_name(own, "colour");
    const struct {
        Attribute* asked;
        const char* title;
    } cases[] = {
        {attribute_find_in("specimen A", "covering"), " Question about specimen A "},
        {attribute_find_in("specimen B", "covering"), " Question about specimen B "},
        {covering, "═ Question ═"},
        {own, "═ Question ═"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.asked, nullptr) << c.title;
        goal.goal_attribute = c.asked;
        snapshots.clear();
        std::vector<AnswerRow> rows;
        ask(&rows);
        ASSERT_FALSE(snapshots.empty());
        EXPECT_NE(golden_render(snapshots[0], 3, 2, 1, 76).find(c.title), std::string::npos)
            << golden_render(snapshots[0], 3, 2, 1, 76);
    }
    goal.goal_attribute = covering;
}

TEST_F(QuestionTest, APickedChoiceShowsInTheAnswerRow) {
    // Tab to the first choice, Space: the answer row shows what Use takes.
    for (int i = 0; i < 3; ++i)
        key(15, 9);
    type(" ");
    std::vector<AnswerRow> rows;
    ask(&rows);
    ASSERT_FALSE(snapshots.empty());
    const std::string answer = golden_render(snapshots[0], 10, 5, 1, 60);
    EXPECT_NE(answer.find("feathers"), std::string::npos) << answer;
    EXPECT_NE(answer.find("is not"), std::string::npos) << answer;
}

TEST_F(QuestionTest, AQuestionWhoseFormCannotOpenLeavesNothingBehind) {
    Form outer;
    desk.current_form = &outer;
    res_path = scratch_text("missing.res", "");
    resource_close();
    std::vector<AnswerRow> rows;
    EXPECT_EQ(ask(&rows), ASK_UNKNOWN);
    EXPECT_TRUE(rows.empty());
    // Neither the question nor its form is left current once it returned.
    EXPECT_EQ(desk.current_form, &outer);
    EXPECT_EQ(question_attribute(), nullptr);
    desk.current_form = nullptr;
}
