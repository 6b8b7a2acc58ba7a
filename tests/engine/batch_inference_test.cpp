// The inference actions of the non-interactive mode: the answer syntax,
// questions on standard input, bad names and files, and a search too deep
// for the stack.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The texts the program prints, read from the catalogue of the build, so
// that msg() gives them here too.
class Catalogue : public ::testing::Environment {
    void SetUp() override {
        msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
        msg_close();
        msg_cache_reset();
    }
};
const ::testing::Environment* const CATALOGUE = ::testing::AddGlobalTestEnvironment(new Catalogue);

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
         msg(2036, dir + "missing.answers", "No such file or directory")},
        {{"--batch", kb, "--answers", dir, "--goals"}, 3, msg(2036, dir, "Is a directory")},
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

// Standard input as a person types it: each line is counted, a line that
// is no answer or that the attribute cannot take is refused with the reason
// and the question is put again; the question shows its choices, and an
// attribute without a question text of its own is asked in its own words,
// followed by the syntax of the answer.
TEST(BatchInference, StandardInputIsAskedAgainAfterARefusedLine) {
    TempTree tree;
    const std::string& dir = tree.root;
    const char lines[] = "lots\n"         // 1: debt takes numbers only
                         "40000 @ much\n" // 2: not an answer
                         "1\0"
                         "2\n"     // 3: a NUL cannot be stored
                         "10000\n" // 4: debt
                         "40000\n" // 5: income
                         "3\n";    // 6: years employed
    const std::string input(lines, sizeof lines - 1);
    ProgramOutcome o = run_wyndrell({"--batch", SAMPLES + "loan.kb", "--goals"}, dir, input);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string ask = "How much is owed?\n" + msg(2033, "applicant|debt") + "\n";
    const std::string expected =
        ask + "wyndrell: " + msg(2044, "Standard input", 1, "applicant|debt", "lots") + "\n" + ask +
        "wyndrell: " + msg(2043, 2) + "\n" + ask + "wyndrell: " + msg(2045, "Standard input", 3) +
        "\n" + ask + "What is the yearly income?\n" + msg(2048) + "\n  < 12000\n";
    EXPECT_EQ(o.err.rfind(expected, 0), 0u) << o.err;
    EXPECT_NE(o.out.find("applicant decision is approve"), std::string::npos) << o.out;

    // The words of message 1144 once, then the hint (never the question twice).
    o = run_wyndrell({"--batch", SAMPLES + "animals.kb", "--goals"}, dir, "?\n?\n");
    EXPECT_NE(o.err.find("\n" + msg(1144, "pet", "kind") + "\n" + msg(2048) + "\n  bird, mammal\n" +
                         msg(2033, "pet|kind") + "\n"),
              std::string::npos)
        << o.err;
}

// An answers file names its lines: a line for an attribute the knowledge
// base lacks is reported and left out; a value its attribute cannot take
// (a word where numbers are wanted, a NUL, the field separator) fails the
// action with status 3; an answers file that no action after it uses is
// said to be unused.
TEST(BatchInference, AnswersFileLinesAreCheckedAgainstTheKnowledgeBase) {
    TempTree tree;
    const std::string& dir = tree.root;
    const std::string kb = SAMPLES + "loan.kb";
    write(dir + "strangers.answers", "applicant|debt: 10000\nlender|debt: 5\napplicant|wealth: 9\n"
                                     "applicant|income: 40000\napplicant|years employed: 3\n");
    ProgramOutcome o =
        run_wyndrell({"--batch", kb, "--answers", dir + "strangers.answers", "--goals"}, dir);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "wyndrell: " + msg(2086, dir + "strangers.answers", 2, "lender|debt") +
                         "\nwyndrell: " +
                         msg(2086, dir + "strangers.answers", 3, "applicant|wealth") + "\n");
    EXPECT_NE(o.out.find("applicant decision is approve"), std::string::npos) << o.out;

    // The same knowledge base with another field separator (record separator, 30).
    std::string other = file_bytes(kb);
    for (size_t at = 0; (at = other.find("\r\n", at)) != std::string::npos;)
        other.replace(at, 2, "\x1e");
    write(dir + "rs.kb", other);
    const struct {
        std::string kb, lines, error;
    } refused[] = {
        {kb, "applicant|income: 40000\napplicant|debt: lots\n",
         msg(2044, dir + "refused.answers", 2, "applicant|debt", "lots")},
        {kb, std::string("applicant|decision: yes\0no\n", 27),
         msg(2045, dir + "refused.answers", 1)},
        {dir + "rs.kb", "applicant|decision: yes\x1eno\n", msg(2045, dir + "refused.answers", 1)},
        {kb, std::string(ANSWER_LINE_MAX + 1, 'x') + "\n",
         msg(2046, dir + "refused.answers", 1, int(ANSWER_LINE_MAX))},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.error);
        write(dir + "refused.answers", r.lines);
        o = run_wyndrell({"--batch", r.kb, "--answers", dir + "refused.answers", "--goals"}, dir);
        EXPECT_EQ(o.status, 3);
        EXPECT_EQ(o.err, "wyndrell: " + r.error + "\n");
        EXPECT_EQ(o.out, "");
    }

    o = run_wyndrell({"--batch", kb, "--goals", "--answers", dir + "strangers.answers"}, dir, "");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err.rfind("wyndrell: " + msg(2069, dir + "strangers.answers") + "\n", 0), 0u)
        << o.err;
}

// Endless inputs are read within bounds and fail cleanly.
TEST(BatchInference, EndlessInputsFailCleanly) {
    TempTree tree;
    const std::string& dir = tree.root;
    const std::string kb = SAMPLES + "loan.kb";
    ProgramOutcome o = run_wyndrell({"--batch", kb, "--answers", "/dev/zero", "--goals"}, dir);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.err, "wyndrell: " + msg(2046, "/dev/zero", 1, int(ANSWER_LINE_MAX)) + "\n");
    o = run_wyndrell({"--batch", kb, "--answers", "/dev/urandom", "--goals"}, dir);
    EXPECT_EQ(o.status, 3);
    // Standard input: a line over the bound ends the action.
    o = run_wyndrell({"--batch", kb, "--goals", "--save-facts", dir + "never.fct"}, dir,
                     std::string(3 * ANSWER_LINE_MAX, '\0'));
    EXPECT_EQ(o.status, 3);
    EXPECT_NE(o.err.find("wyndrell: " + msg(2046, "Standard input", 1, int(ANSWER_LINE_MAX))),
              std::string::npos)
        << o.err;
    EXPECT_EQ(file_bytes(dir + "never.fct"), "");
}

// With both streams on one pipe, every line comes in the order it was
// made: what went to standard output comes before the next question.
TEST(BatchInference, ConclusionsComeBeforeTheNextQuestion) {
    TempTree tree;
    const std::string both = tree.root + "both";
    const std::string program = std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";
    const std::string kb = SAMPLES + "identify.kb";
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        const int fd = open(both.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        exec_program(program, {"--batch", kb, "--goals"});
    }
    close(in[0]);
    const std::string answers = "hair\nno\ngrass\nfeathers\nno\n";
    ASSERT_EQ(::write(in[1], answers.data(), answers.size()), ssize_t(answers.size()));
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string text = file_bytes(both);
    const size_t concluded = text.find("specimen A group is mammal");
    const size_t next = text.find("Can it fly?");
    ASSERT_NE(concluded, std::string::npos) << text;
    EXPECT_LT(concluded, next) << text;
}

// The goal report names a class's goal by each instance ("specimen B
// identity"): that name pursues the class's goal for that instance alone.
TEST(BatchInference, AGoalNamedForOneInstanceOfItsClass) {
    TempTree tree;
    ProgramOutcome o = run_wyndrell({"--batch", SAMPLES + "identify.kb", "--answers",
                                     SAMPLES + "identify.answers", "--goal", "specimen B|identity"},
                                    tree.root);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("specimen B identity:\nis ostrich  (certainty 0.77)\n"), std::string::npos)
        << o.out;
    EXPECT_EQ(o.out.find("specimen A"), std::string::npos) << o.out;
    o = run_wyndrell({"--batch", SAMPLES + "identify.kb", "--goal", "specimen B|legs"}, tree.root);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "wyndrell: " + msg(2034, "specimen B|legs") + "\n");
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

// A chain deeper than an 8 MB stack allows is followed to its end; where
// memory is the limit (here the address space, too small for a fresh stack)
// the search ends with confirmation 305, answered "stop" and said so with
// the depth reached, and the program exits 1 instead of crashing.
TEST(BatchInference, ADeepChainIsFollowedUntilMemoryIsTheLimit) {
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
    const std::vector<std::string> args = {
        "--batch",     dir + "deep.kb", "--answers",    dir + "deep.answers",
        "--backchain", "a65000|v",      "--save-facts", dir + "out.fct"};
    ProgramOutcome o = run_wyndrell(args, dir);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(file_bytes(dir + "out.fct").find("a65000"), std::string::npos);

#if !defined(__SANITIZE_ADDRESS__)
    std::remove((dir + "out.fct").c_str());
    o = run_wyndrell(args, dir, "", [] {
        const rlimit limit{200u << 20, 200u << 20};
        setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("The chain of rules is too deep: "), std::string::npos) << o.err;
    EXPECT_EQ(file_bytes(dir + "out.fct"), ""); // the first failing action ends the run
#endif
}

// RUN starts its program without a shell, split at blanks: nothing in the
// line can chain another command. A line too long for it fails the action
// (and says so) instead of running a cut-down command.
// A knowledge base whose one rule RUNs each line, saved as dir/run.kb.
void save_run_kb(const std::string& dir, const std::vector<std::string>& lines) {
    ASSERT_TRUE(kb_new());
    Object* o = object_new();
    ASSERT_TRUE(object_set_name(o, "job"));
    Attribute* a = attribute_new(o);
    ASSERT_TRUE(attribute_set_name(a, "done"));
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
}

TEST(BatchInference, RunActionNeedsNoShell) {
    TempTree tree;
    const std::string& dir = tree.root;
    const std::vector<std::string> lines = {"echo hello; touch " + dir + "injected",
                                            "echo " + std::string(700, 'x')};
    save_run_kb(dir, lines);
    ProgramOutcome out = run_wyndrell({"--batch", dir + "run.kb", "--backchain", "job|done"}, dir);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_NE(out.out.find("hello; touch " + dir + "injected\n"), std::string::npos) << out.out;
    EXPECT_FALSE(std::ifstream(dir + "injected").good());
    EXPECT_NE(out.out.find(msg(2031, lines[1])), std::string::npos) << out.out;
}

// Under --format json standard output holds only events: what a RUN
// action's program writes goes to standard error.
TEST(BatchInference, UnderJsonARunActionWritesToStandardError) {
    TempTree tree;
    save_run_kb(tree.root, {"echo hello"});
    ProgramOutcome out = run_wyndrell(
        {"--batch", tree.root + "run.kb", "--format", "json", "--backchain", "job|done"},
        tree.root);
    EXPECT_EQ(out.status, 0) << out.out;
    EXPECT_EQ(out.err, "hello\n");
    std::istringstream lines(out.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.front(), '{') << line;
    EXPECT_NE(out.out.find(R"("type":"end")"), std::string::npos) << out.out;
}

} // namespace
