// The editors in a real terminal: a knowledge base built from an empty one
// through the editors alone (two objects, one the other's parent, three
// attributes, two rules, a goal), saved, listed by the non-interactive
// mode as expected, and consulted on the screen.
#include <sys/stat.h>

#include <fstream>

#include "../support/files.h"
#include "../support/run_program.h"
#include "kbfile/kb_file.h"
#include "model/kb.h"
#include "model/list.h"
#include "tmux_support.h"

using namespace tmux_support;

namespace {

// Drives the built program in a tmux pane through its menus and forms, then checks the outcome
// twice: from the saved file and from the screen of a consultation. Keys go out in small groups,
// and a wait for a text on the pane separates most groups, so typing does not run ahead of the
// program. The steps depend on their order: rules and the goal use the objects' attributes, and
// the save comes before the listings, which read the file by its path.
const std::string PROGRAM = "LC_ALL=C.UTF-8 " + std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";

// Sends the keys, then waits for the text to show.
::testing::AssertionResult step(const Tmux& t, const std::string& keys, const std::string& shown) {
    // The shell splits the keys into words: tmux sends a word such as Tab or F5 as that key and
    // other words letter by letter, and the spaces between them are not typed.
    t.keys(keys);
    // The whole pane is searched, so a text already showing ends the wait at once; the caller has
    // to pass one that the keys bring up.
    if (t.wait_for(shown)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after " << keys << ", no " << shown << ":\n"
                                         << t.capture(false);
}

// Sends Esc, then waits for the form to go.
::testing::AssertionResult leave(const Tmux& t, const std::string& title) {
    t.keys("Escape");
    for (int i = 0; i < 200; ++i) {
        // Terminals send Alt with a key as Esc and that key, so the next menu key waits until the
        // form is gone. 200 rounds of 50 ms give it at least ten seconds.
        if (t.capture(false).find(title) == std::string::npos) return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionFailure() << title << " is still there:\n" << t.capture(false);
}

std::string listing(const std::string& kind, const std::string& kb, const std::string& dir) {
    const ProgramOutcome o = run_wyndrell({"--batch", kb, "--list", kind}, dir);
    // A failed status is recorded without stopping, so the caller's comparison still shows what
    // was printed.
    EXPECT_EQ(o.status, 0) << o.err;
    return o.out;
}

} // namespace

TEST(EditorsEndToEnd, AKnowledgeBaseBuiltThroughTheEditorsIsSavedListedAndConsulted) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    const std::string dir = t.file("dir") + "/";
    mkdir(dir.c_str(), 0700);
    const std::string kb_path = dir + "zoo.kb";
    lists_init();
    ASSERT_TRUE(kb_new());
    ASSERT_TRUE(kb_save(kb_path));
    // The echo runs once the program has ended and puts its status on the pane; the sleep keeps
    // the session alive so that this can still be read.
    ASSERT_TRUE(t.start_ok(PROGRAM + " " + kb_path + "\necho EXIT=$?\nsleep 30\n"));
    ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);

    // Objects, Create: animal with covering; F3-New from the browse: dog,
    // child of animal, with sound and (a row added through Edit, Add) kind.
    ASSERT_TRUE(step(t, "M-o", "Display objects"));
    ASSERT_TRUE(step(t, "c", "Modify Object"));
    // The second Tab passes the parent field, left empty here and filled with animal for dog
    // below.
    ASSERT_TRUE(step(t, "animal Tab Tab covering F5", "Select Object (1 of 1)"));
    ASSERT_TRUE(step(t, "F3", "Modify Object"));
    t.keys("dog Tab animal Tab sound");
    ASSERT_TRUE(step(t, "M-e", "Add"));
    // Two words: a picks Add from the menu, then kind is typed into the new row.
    t.keys("a kind");
    ASSERT_TRUE(step(t, "F5", "Select Object (2 of 2)"));
    ASSERT_TRUE(leave(t, "Select Object"));

    // Rules, Create: if dog sound is woof then dog kind is barker; F3-New:
    // if dog kind is barker then dog covering is fur, certainty 0.9.
    ASSERT_TRUE(step(t, "M-r", "Display rules"));
    ASSERT_TRUE(step(t, "c", "Modify Rule"));
    // The doubled Tabs skip fields that keep their defaults, such as the one between attribute and
    // value, which the listing shows as "is".
    t.keys("Tab Tab Tab Tab Tab dog Tab sound Tab Tab woof Tab Tab dog Tab kind Tab Tab barker");
    ASSERT_TRUE(step(t, "F5", "Select Rule (1 of 1)"));
    ASSERT_TRUE(step(t, "F3", "Modify Rule"));
    // A single Tab after fur stops at the certainty, which the first rule left alone.
    t.keys("Tab Tab Tab Tab Tab dog Tab kind Tab Tab barker Tab Tab dog Tab covering Tab Tab fur "
           "Tab 0.9");
    ASSERT_TRUE(step(t, "F5", "Select Rule (2 of 2)"));
    ASSERT_TRUE(leave(t, "Select Rule"));

    // Goals, Create: dog kind.
    ASSERT_TRUE(step(t, "M-g", "Display goals"));
    ASSERT_TRUE(step(t, "c", "Modify Goal"));
    ASSERT_TRUE(step(t, "dog Tab kind F5", "Select Goal (1 of 1)"));
    ASSERT_TRUE(leave(t, "Select Goal"));
    ASSERT_TRUE(step(t, "C-s", "Knowledge base saved."));

    // Priority 50 and the certainties 0.20 and 1.00 were never typed, so this also checks the
    // defaults; the 0.9 typed is listed as 0.90.
    EXPECT_EQ(listing("rules", kb_path, dir), "Rules of the knowledge base " + kb_path +
                                                  "\n"
                                                  "\n"
                                                  "RULE 1   priority 50   \n"
                                                  "  IF\n"
                                                  "      1.      dog sound is woof  (certainty at "
                                                  "least 0.20)\n"
                                                  "  THEN\n"
                                                  "      1.      dog kind is barker  (certainty "
                                                  "1.00)\n"
                                                  "\n"
                                                  "RULE 2   priority 50   \n"
                                                  "  IF\n"
                                                  "      1.      dog kind is barker  (certainty "
                                                  "at least 0.20)\n"
                                                  "  THEN\n"
                                                  "      1.      dog covering is fur  (certainty "
                                                  "0.90)\n"
                                                  "\n"
                                                  "Rules of the knowledge base " +
                                                  kb_path + "\n");
    // Dog's covering comes from animal alone, kind is listed before sound though entered after it,
    // and the choices barker and woof come from the rules.
    EXPECT_EQ(listing("objects", kb_path, dir), "Objects of the knowledge base " + kb_path +
                                                    "\n"
                                                    "\n"
                                                    "animal\n"
                                                    "   children:\n"
                                                    "          dog\n"
                                                    "\n"
                                                    "     covering     \n"
                                                    "\n"
                                                    "dog\n"
                                                    "   parents:\n"
                                                    "          animal\n"
                                                    "\n"
                                                    "     covering     (inherited from animal)\n"
                                                    "\n"
                                                    "     kind     \n"
                                                    "             choices offered when asked:\n"
                                                    "                    is barker\n"
                                                    "\n"
                                                    "     sound     \n"
                                                    "             choices offered when asked:\n"
                                                    "                    is woof\n"
                                                    "\n"
                                                    "Objects of the knowledge base " +
                                                    kb_path + "\n");

    // Ctrl-A consults: the question about dog's sound is answered woof.
    ASSERT_TRUE(step(t, "C-a", "What is the value of dog sound?"));
    ASSERT_TRUE(step(t, "woof F5", "Report of goals"));
    const std::string conclusions = t.capture(false);
    EXPECT_NE(conclusions.find("dog kind is barker"), std::string::npos) << conclusions;
    // Covering is not a goal: it follows from rule 2 once kind is barker.
    EXPECT_NE(conclusions.find("dog covering is fur"), std::string::npos) << conclusions;

    // Quit: the facts found are not kept.
    ASSERT_TRUE(step(t, "C-q", "Please Confirm"));
    ASSERT_TRUE(step(t, "F1", "EXIT=0"));
}

// A knowledge base's text edited on the screen: one rule changed in the
// rule editor and saved changes only that rule's line; every comment stays.
TEST(EditorsEndToEnd, EditingOneRuleOfATextChangesOnlyItsLines) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    const std::string dir = t.file("dir") + "/";
    mkdir(dir.c_str(), 0700);
    const std::string kbs = dir + "plants.kbs";
    const std::string before = file_bytes(std::string(WYNDRELL_SOURCE_DIR) + "/samples/plants.kbs");
    ASSERT_NE(before.find("# Watering.\nrule 1 priority 60 \"soggy soil\"\n"), std::string::npos);
    {
        std::ofstream out(kbs, std::ios::binary);
        out << before;
    }
    ASSERT_TRUE(t.start_ok(PROGRAM + " " + kbs + "\necho EXIT=$?\nsleep 30\n"));
    ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);
    // Rules, Edit: every rule (no criteria), on to the third, select it,
    // and give it priority 65.
    ASSERT_TRUE(step(t, "M-r", "Display rules"));
    ASSERT_TRUE(step(t, "e", "Enter Rule Selection"));
    ASSERT_TRUE(step(t, "F5", "Select Rule (1 of 23)"));
    ASSERT_TRUE(step(t, "F5", "Select Rule (2 of 23)"));
    ASSERT_TRUE(step(t, "F5", "Select Rule (3 of 23)"));
    ASSERT_TRUE(step(t, "F6", "Modify Rule"));
    t.keys("Tab Tab Tab 65");
    ASSERT_TRUE(step(t, "F5", "Select Rule (3 of 23)"));
    ASSERT_TRUE(leave(t, "Select Rule"));
    ASSERT_TRUE(step(t, "C-s", "Knowledge base saved."));
    std::string expected = before;
    const std::string old_line = "rule 3 priority 60\n";
    expected.replace(expected.find(old_line), old_line.size(), "rule 3 priority 65\n");
    EXPECT_EQ(file_bytes(kbs), expected);
    ASSERT_TRUE(step(t, "C-q", "EXIT=0"));
}

// A text with errors opened on the screen: the warning says it was not
// loaded, and the conclusions window lists each error with its line.
TEST(EditorsEndToEnd, ATextWithErrorsListsThemInTheConclusions) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    const std::string kbs = t.file("bad.kbs");
    {
        std::ofstream out(kbs, std::ios::binary);
        out << "object lamp\n  attribute switch\nrule 1\n  IF lamp|swich is on\n";
    }
    ASSERT_TRUE(t.start_ok(PROGRAM + " " + kbs + "\necho EXIT=$?\nsleep 30\n"));
    ASSERT_TRUE(t.wait_for("Each is listed in the conclusions")) << t.capture(false);
    ASSERT_TRUE(step(t, "F1", "empty knowledge base is open instead."));
    // The file's name is long: the viewer shows the line and the caret.
    ASSERT_TRUE(step(t, "F1", "IF lamp|swich is on"));
    EXPECT_NE(t.capture(false).find("The knowledge base was not loaded: it holds errors."),
              std::string::npos);
    EXPECT_NE(t.capture(false).find("│              ^"), std::string::npos) << t.capture(false);
}
