// The inference actions of the non-interactive mode: the answer syntax,
// questions on standard input, bad names and files, and a search too deep
// for the stack.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/answers.h"
#include "core/msg.h"
#include "expr/parser.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/words.h"
#include "run_program.h"
#include "temp_tree.h"

namespace {

const std::string SAMPLES = std::string(WYNDRELL_SOURCE_DIR) + "/samples/";

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(AnswerSyntax, Rows) {
    const struct {
        const char* text;
        bool ok, unknown;
        uint16_t relation;
        const char* value;
        double certainty;
    } cases[] = {
        {"red", true, false, REL_IS, "red", 1.0},
        {"  is red car @ 0.5 ", true, false, REL_IS, "red car", 0.5},
        {"is not red", true, false, REL_IS_NOT, "red", 1.0},
        {"IS NOT red", true, false, REL_IS_NOT, "red", 1.0},
        {"island", true, false, REL_IS, "island", 1.0},
        {">= 5 @ 1", true, false, REL_GE, "5", 1.0},
        {">5", true, false, REL_GT, "5", 1.0},
        {"<> 3", true, false, REL_NE, "3", 1.0},
        {"= 7@0.25", true, false, REL_EQ, "7", 0.25},
        {"?", true, true, REL_IS, "", 1.0},
        {"", false, false, 0, "", 0},
        {"red @ 1.5", false, false, 0, "", 0},
        {"red @ much", false, false, 0, "", 0},
        {"red @", false, false, 0, "", 0},
        {"is", false, false, 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool unknown = false;
        AnswerRow row{};
        ASSERT_EQ(parse_answer(c.text, &unknown, &row), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(unknown, c.unknown);
        if (c.unknown) continue;
        EXPECT_EQ(row.relation, c.relation);
        EXPECT_EQ(row.value, c.value);
        EXPECT_DOUBLE_EQ(row.certainty, c.certainty);
    }
    AnswerLine line;
    ASSERT_TRUE(parse_answer_line("big dog | colour: brown", &line));
    EXPECT_EQ(line.object, "big dog");
    EXPECT_EQ(line.attribute, "colour");
    ASSERT_TRUE(parse_answer_line("lamp: on", &line));
    EXPECT_EQ(line.object, "lamp");
    EXPECT_EQ(line.attribute, "");
    EXPECT_FALSE(parse_answer_line("no colon here", &line));
    EXPECT_FALSE(parse_answer_line(": red", &line));
}

TEST(BatchInference, QuestionsNotInTheFileAreAskedOnStandardInput) {
    TempTree tree;
    const std::string& dir = tree.root;
    write(dir + "partial.answers", "applicant|age: 42\napplicant|income: 48000\n");
    ProgramOutcome o =
        run_wyndrell({"--batch", SAMPLES + "credit.kb", "--answers", dir + "partial.answers",
                      "--goals", "--save-facts", dir + "out.fct"},
                     dir, "24000\n2\n> 5000\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("How much has the applicant saved?"), std::string::npos) << o.err;
    EXPECT_EQ(file_bytes(dir + "out.fct"), file_bytes(SAMPLES + "credit.fct"));
    // End of input answers Unknown: no decision, but the run is not stopped.
    o = run_wyndrell({"--batch", SAMPLES + "credit.kb", "--goals"}, dir, "");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find(msg(1109)), std::string::npos) << o.out;
}

TEST(BatchInference, BadNamesAndFiles) {
    TempTree tree;
    const std::string& dir = tree.root;
    const std::string kb = SAMPLES + "car.kb";
    write(dir + "bad.answers", "# fine\ncar|lights: dim\ncar|radio silent\n");
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string error;
    } cases[] = {
        {{"--batch", kb, "--goal", "car|lights"}, 2, msg(2034, "car|lights")},
        {{"--batch", kb, "--backchain", "lorry|fault"}, 2, msg(2035, "lorry|fault")},
        {{"--batch", kb, "--answers", dir + "missing.answers"},
         3,
         msg(2036, dir + "missing.answers")},
        {{"--batch", kb, "--answers", dir + "bad.answers", "--goals"},
         3,
         msg(2032, dir + "bad.answers", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        ProgramOutcome o = run_wyndrell(c.arguments, dir);
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.err.find(c.error), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
}

TEST(BatchInference, ClearBackchainAndForward) {
    TempTree tree;
    const std::string& dir = tree.root;
    ProgramOutcome o =
        run_wyndrell({"--batch", SAMPLES + "car.kb", "--answers", SAMPLES + "car.answers",
                      "--option", "clear_before_goals=no", "--backchain", "car|advice", "--clear",
                      "--forward", "--save-facts", dir + "out.fct"},
                     dir);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("car advice is charge or replace the battery"), std::string::npos)
        << o.out;
    // Cleared, then forward chaining asked again (the answers still hold).
    EXPECT_NE(file_bytes(dir + "out.fct").find("flat battery"), std::string::npos);
}

// A chain as deep as record numbers allow cannot be sought on an 8 MB
// stack: the search ends with confirmation 305, answered "stop", and the
// program exits 1 instead of crashing.
TEST(BatchInference, TooDeepASearchStopsTheRun) {
    TempTree tree;
    const std::string& dir = tree.root;
    ASSERT_TRUE(kb_new());
    const int depth = 65000;
    std::vector<Attribute*> a;
    for (int i = 0; i <= depth; ++i) {
        Object* o = object_new();
        ASSERT_TRUE(object_set_name(o, "a" + std::to_string(i)));
        a.push_back(attribute_new(o));
        ASSERT_TRUE(attribute_set_name(a.back(), "v"));
    }
    for (int i = 1; i <= depth; ++i) {
        Rule* r = rule_new();
        ASSERT_NE(r, nullptr);
        for (int which : {CLAUSES_PREMISES, CLAUSES_CONCLUSIONS}) {
            Clause c{};
            c.relation = REL_IS;
            c.attribute = a[size_t(which == CLAUSES_PREMISES ? i - 1 : i)];
            c.value_expression = list_create();
            parse_expression(c.value_expression, "yes");
            c.certainty = which == CLAUSES_PREMISES ? 0.2 : 1.0;
            rule_add_clause(r, which, &c);
        }
    }
    ASSERT_TRUE(kb_save(dir + "deep.kb"));
    write(dir + "deep.answers", "a0|v: yes\n");
    ProgramOutcome o = run_wyndrell({"--batch", dir + "deep.kb", "--answers", dir + "deep.answers",
                                     "--backchain", "a65000|v", "--save-facts", dir + "never.fct"},
                                    dir);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(msg(305)), std::string::npos) << o.err;
    EXPECT_EQ(file_bytes(dir + "never.fct"), ""); // the first failing action ends the run
}

// RUN starts its program without a shell, split at blanks: nothing in the
// line can chain another command. A line too long for it fails the action
// (and says so) instead of running a cut-down command.
TEST(BatchInference, RunActionNeedsNoShell) {
    TempTree tree;
    const std::string& dir = tree.root;
    ASSERT_TRUE(kb_new());
    Object* o = object_new();
    ASSERT_TRUE(object_set_name(o, "job"));
    Attribute* a = attribute_new(o);
    ASSERT_TRUE(attribute_set_name(a, "done"));
    const std::string lines[] = {"echo hello; touch " + dir + "injected",
                                 "echo " + std::string(700, 'x')};
    Rule* r = rule_new();
    for (const std::string& line : lines) {
        Clause c{};
        c.relation = REL_RUN;
        c.attribute = a;
        c.value_expression = list_create();
        parse_expression(c.value_expression, line);
        c.certainty = 1.0;
        ASSERT_NE(rule_add_clause(r, CLAUSES_CONCLUSIONS, &c), nullptr);
    }
    ASSERT_TRUE(kb_save(dir + "run.kb"));
    ProgramOutcome out = run_wyndrell({"--batch", dir + "run.kb", "--backchain", "job|done"}, dir);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_NE(out.out.find("hello; touch " + dir + "injected\n"), std::string::npos) << out.out;
    EXPECT_FALSE(std::ifstream(dir + "injected").good());
    EXPECT_NE(out.out.find(msg(2031, lines[1])), std::string::npos) << out.out;
}

} // namespace
