// The progress of a long run in the non-interactive mode: on a terminal's
// standard error it shows, is redrawn in place and is taken away at the
// end; with --quiet, or when standard error is a file, nothing of it shows.
#include <sys/stat.h>

#include <fstream>

#include "../support/files.h"
#include "../support/run_program.h"
#include "expr/parser.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/list.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/values.h"
#include "model/words.h"
#include "tmux_support.h"

using namespace tmux_support;

namespace {

const std::string PROGRAM = "LC_ALL=C.UTF-8 " + std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";
const char* const SHOWN = "bindings tried";

// Instances of each class: a run of a second or so, built and run at the
// sanitizers' pace too.
#if defined(__SANITIZE_ADDRESS__)
constexpr int INSTANCES = 1000;
#else
constexpr int INSTANCES = 3000;
#endif

void set_value(Attribute* a, const char* word) {
    const Value v{REL_IS, word_intern(word), 1.0};
    add_value(a, &v, 1.0);
}

void add_clause(Rule* r, int which, Attribute* a, const char* word) {
    Clause c{};
    c.relation = REL_IS;
    c.attribute = a;
    c.value_expression = list_create();
    parse_expression(c.value_expression, word);
    c.certainty = which == CLAUSES_PREMISES ? 0.2 : 1.0;
    rule_add_clause(r, which, &c);
}

Object* named(const std::string& name, Object* parent) {
    Object* o = object_new();
    object_set_name(o, name);
    if (parent) {
        object_add_parent(o, parent);
        propagate(o);
    }
    return o;
}

// One rule over two classes of n instances each, which never fires: a goal
// in every instance of the first class tries all n * n bindings, a second
// or so of work.
void write_slow_kb(const std::string& path, int n) {
    lists_init();
    ASSERT_TRUE(kb_new());
    options.clear_before_goals = 0; // the values given below stand
    Object* a = named("a", nullptr);
    Object* b = named("b", nullptr);
    Attribute* x = attribute_new(a);
    attribute_set_name(x, "x");
    Attribute* z = attribute_new(a);
    attribute_set_name(z, "z");
    Attribute* y = attribute_new(b);
    attribute_set_name(y, "y");
    Rule* r = rule_new();
    add_clause(r, CLAUSES_PREMISES, x, "yes");
    add_clause(r, CLAUSES_PREMISES, y, "yes");
    add_clause(r, CLAUSES_CONCLUSIONS, z, "yes");
    for (int i = 1; i <= n; ++i) {
        named("a" + std::to_string(i), a);
        set_value(attribute_find_in(("a" + std::to_string(i)).c_str(), "x"), "yes");
        named("b" + std::to_string(i), b);
        set_value(attribute_find_in(("b" + std::to_string(i)).c_str(), "y"), "no");
    }
    Goal* g = goal_new();
    goal_set_attribute(g, z);
    goal_set_setting_b(g, 1);
    ASSERT_TRUE(kb_save(path));
}

} // namespace

TEST(ProgressEndToEnd, ShowsOnATerminalAndNotWithQuietOrWhenStandardErrorIsAFile) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    const std::string dir = t.file("dir") + "/";
    mkdir(dir.c_str(), 0700);
    const std::string kb = dir + "slow.kb";
    write_slow_kb(kb, INSTANCES);

    // Standard error a file: the run says nothing but what it must.
    const ProgramOutcome o = run_wyndrell({"--batch", kb, "--goals"}, dir);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err.find(SHOWN), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find('\r'), std::string::npos);

    // On a terminal, everything it writes is logged: first with --quiet,
    // then without.
    const std::string go = dir + "go", log = dir + "pane.log";
    ASSERT_TRUE(t.start_ok("while [ ! -e " + go + " ]; do sleep 0.05; done\n" + PROGRAM +
                           " --quiet " + kb + " --goals >/dev/null\necho QUIET=$?\n" + PROGRAM +
                           " --batch " + kb + " --goals >/dev/null\necho EXIT=$?\nsleep 30\n"));
    run(t.tmux() + " pipe-pane -t e2e -o 'cat >> " + log + "'");
    std::ofstream(go) << "";
    ASSERT_TRUE(t.wait_for(SHOWN)) << t.capture(false);
    ASSERT_TRUE(t.wait_for("EXIT=0") || t.wait_for("EXIT=0")) << t.capture(false);
    // Taken away once the run is over.
    EXPECT_EQ(t.capture(false).find(SHOWN), std::string::npos) << t.capture(false);
    const std::string logged = file_bytes(log);
    const size_t quiet_end = logged.find("QUIET=0");
    ASSERT_NE(quiet_end, std::string::npos) << logged;
    EXPECT_EQ(logged.substr(0, quiet_end).find(SHOWN), std::string::npos) << logged;
    const std::string shown = logged.substr(quiet_end);
    EXPECT_NE(shown.find("Seeking a"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" z, 0 of 1 goals done, "), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\033[K"), std::string::npos);
}

// On the screen the same run names its goal and the bindings tried on the
// menu bar, before the Working indicator, and the cells are blank again
// once it is over.
TEST(ProgressEndToEnd, TheScreenShowsTheGoalAndTheCountBesideWorking) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    const std::string dir = t.file("dir") + "/";
    mkdir(dir.c_str(), 0700);
    const std::string kb = dir + "slow.kb";
    write_slow_kb(kb, INSTANCES);
    ASSERT_TRUE(t.start_ok(PROGRAM + " " + kb + "\necho EXIT=$?\nsleep 30\n"));
    ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);
    t.keys("C-a");
    auto bar = [&t] {
        const std::string screen = t.capture(false);
        return screen.substr(0, screen.find('\n'));
    };
    std::string shown;
    for (int i = 0; i < 400 && shown.empty(); ++i) {
        const std::string row = bar();
        if (row.size() >= 76 && row.compare(66, 7, "Working") == 0 &&
            row.substr(55, 10).find_first_of("0123456789") != std::string::npos)
            shown = row;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_FALSE(shown.empty()) << t.capture(false);
    const std::string cells = shown.substr(55, 10);
    EXPECT_NE(cells.find("a"), std::string::npos) << cells; // the goal, "aN z", cut short
    EXPECT_EQ(cells.find_first_not_of("0123456789", cells.find_last_of(' ') + 1), std::string::npos)
        << cells;
    ASSERT_TRUE(t.wait_for("Report of goals") || t.wait_for("Report of goals")) << t.capture(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string after = bar();
    EXPECT_EQ(after.size() > 55
                  ? after.substr(55, std::min<size_t>(10, after.size() - 55)).find_first_not_of(' ')
                  : std::string::npos,
              std::string::npos)
        << after;
}
