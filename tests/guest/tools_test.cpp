// The tools file and the Tools selection on F10.
#include <unistd.h>

#include <fstream>

#include "../support/temp_tree.h"
#include "basket_kb.h"
#include "core/search_path.h"
#include "core/startup.h"
#include "external/tools.h"
#include "guest_desk_fixture.h"
#include "kbfile/file_commands.h"
#include "model/objects.h"
#include "screen/window.h"

namespace {

// Puts the text in a temporary file because read_tools takes an open stream, not a string; the
// stream stays the caller's to close.
std::vector<Tool> tools_of(const std::string& text) {
    TempTree tree;
    const std::string path = tree.file("wtools", text);
    FILE* f = std::fopen(path.c_str(), "r");
    std::vector<Tool> tools = read_tools(f);
    std::fclose(f);
    return tools;
}

// The length counts the line end. The name is the first eight columns without trailing blanks, the
// ninth column is passed over and the description starts at the tenth. NINECHARS with its line end
// is ten characters: the name is NINECHAR, the S is dropped and the description is empty. In the
// last case nine characters and 502 x fill one read of 511; what is left, "rest of it", gives the
// name "rest of", loses its i and leaves t.
TEST(ToolsFile, LinesOfTenCharactersOrMoreAreTools) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<std::string, std::string>> tools;
    };
    const Case cases[] = {
        {"a name, blanks and a description",
         "CALC     Pocket calculator\n",
         {{"CALC", "Pocket calculator"}}},
        {"nine characters and a line end: no description", "NINECHARS\n", {{"NINECHAR", ""}}},
        {"eight characters and a line end: skipped", "EIGHTCHR\n", {}},
        {"a line end written on DOS counts as one",
         "EIGHTCHR\r\nTOOLNAME Desc\r\n",
         {{"TOOLNAME", "Desc"}}},
        {"the last line without its end", "A        x", {{"A", "x"}}},
        {"a final Ctrl-Z", "B        y\n\x1a", {{"B", "y"}}},
        {"the order of the file", "one      1\ntwo      2\n", {{"one", "1"}, {"two", "2"}}},
        {"a line over 511 characters reads as two",
         "LONG     " + std::string(502, 'x') + "rest of it\n",
         {{"LONG", std::string(502, 'x')}, {"rest of", "t"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Tool> tools = tools_of(c.text);
        // This check is fatal because the loop below uses positions in the list read to index the
        // expected one.
        ASSERT_EQ(tools.size(), c.tools.size());
        for (size_t i = 0; i < tools.size(); ++i) {
            EXPECT_EQ(tools[i].name, c.tools[i].first);
            EXPECT_EQ(tools[i].description, c.tools[i].second);
        }
    }
}

// Sets the knowledge base path inside a temporary directory and links three guests beside it, so
// the tools file and the programs it names are found there. Only the path is set; no knowledge
// base is written.
class ToolsTest : public GuestDeskTest {
  protected:
    void SetUp() override {
        GuestDeskTest::SetUp();
        for (const char* guest : {"census", "pycensus", "probe"})
            symlink((guests_dir() + guest).c_str(), (tree.root + guest).c_str());
        current_kb_path = tree.root + "tools.kb";
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test presses F10. A second call replaces the text.
    void tools(const std::string& text) { std::ofstream(tree.root + "WTOOLS") << text; }
    // The line end after each row keeps a search from matching text that runs over from one row to
    // the next.
    static std::string whole_screen() {
        std::string text;
        for (int r = 1; r <= 25; ++r)
            text += row(r) + "\n";
        return text;
    }
    TempTree tree;
};

// It stands at namespace scope so that the on_idle callbacks, which capture nothing, can reach it.
// It outlives a test, so each test that uses it clears it first.
std::vector<std::string> seen;

TEST_F(ToolsTest, F10OffersTheToolsAndRunsTheChosenOne) {
    tools("census   Census in C\npycensus Census in Python\nnothere  A tool that is not there\n");
    object_set_name(object_new(), "garage");
    seen.clear();
    // The first idle call finds the selection open, keeps three of its rows and queues the keys
    // that choose the entry below the first; true goes back because there is new input. Later
    // calls queue nothing and return false.
    on_idle = [] {
        if (seen.empty()) {
            seen.push_back(row(5) + "\n" + row(8) + "\n" + row(9));
            key(K_DOWN);
            key(K_ENTER);
            return true;
        }
        return false;
    };
    key(K_F10);
    run();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find(" Select a TOOL - ESC to cancel "), std::string::npos) << seen[0];
    EXPECT_NE(seen[0].find("Census in C"), std::string::npos) << seen[0];
    EXPECT_NE(seen[0].find("Census in Python"), std::string::npos) << seen[0];
    EXPECT_NE(conclusions().find("Census: "), std::string::npos) << conclusions();
    EXPECT_EQ(window_count(), 1) << "only the conclusions are left";
}

// Once a guest has written something, the last entry of the selection
// shows the guests' log, without a tools file too.
TEST_F(ToolsTest, TheLastEntryShowsTheGuestsLog) {
    key(K_F10);
    run();
    EXPECT_EQ(window_count(), 0) << "nothing is logged yet";
    // In this mode the probe writes to both standard output and standard error while its reply
    // stays empty. That output gives the log its first content.
    ASSERT_EQ(probe({"mode:say"}), "");
    tools("census   Census in C\n");
    seen.clear();
    // At the first idle call the selection is open, and Down passes the single tool to reach the
    // log's entry. At the second the log is open and Esc closes it. Further calls only record the
    // screen, hence the check for at least two.
    on_idle = [] {
        seen.push_back(whole_screen());
        if (seen.size() == 1) {
            key(K_DOWN);
            key(K_ENTER);
            return true;
        }
        if (seen.size() == 2) {
            key(K_ESC);
            return true;
        }
        return false;
    };
    key(K_F10);
    run();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_NE(seen[0].find("Census in C"), std::string::npos) << seen[0];
    EXPECT_NE(seen[0].find("The guests' log"), std::string::npos) << seen[0];
    EXPECT_NE(seen[1].find("said on standard error"), std::string::npos) << seen[1];
    EXPECT_NE(seen[1].find("said on standard output"), std::string::npos) << seen[1];
}

// A tool whose line has no description shows the one of the functions file.
TEST_F(ToolsTest, AToolWithoutADescriptionShowsTheFunctionsFiles) {
    // Six letters, three blanks and the line end make ten characters, just enough for a tool with
    // an empty description.
    tools("census   \n");
    std::ofstream(tree.root + "wfunctions") << "census 0 Counts the objects\n";
    seen.clear();
    on_idle = [] {
        seen.push_back(whole_screen());
        key(K_ESC);
        return seen.size() == 1;
    };
    key(K_F10);
    run();
    ASSERT_FALSE(seen.empty());
    // Only the first sixteen characters of the description are looked for, so a selection that
    // cuts it after them still passes.
    EXPECT_NE(seen[0].find("Counts the objec"), std::string::npos) << seen[0];
}

// Opening a knowledge base on the screen says in the conclusions what it
// calls that nothing can serve.
TEST_F(ToolsTest, OpeningAKnowledgeBaseWarnsOfCallsNothingServes) {
    const std::string kb = write_basket_kb(tree.root, "missing");
    ASSERT_FALSE(kb.empty());
    // command_open takes no argument; the path reaches it through startup_choices.
    startup_choices.kb_path = kb;
    ASSERT_TRUE(command_open());
    EXPECT_NE(conclusions().find("calls the function missing, which is neither"), std::string::npos)
        << conclusions();
}

TEST_F(ToolsTest, EscRunsNothingAndLeavesNoWindow) {
    tools("census   Census in C\n");
    key(K_F10);
    key(K_ESC);
    run();
    EXPECT_EQ(window_count(), 0);
    EXPECT_EQ(conclusions(), "");
}

TEST_F(ToolsTest, AMissingToolsFileDoesNothingAndAMissingToolSaysWhy) {
    key(K_F10);
    run();
    EXPECT_EQ(window_count(), 0);
    // EIGHTCHR and its line end are nine characters, one short of a tool, so nothere is the only
    // entry and Enter chooses it without a Down.
    tools("nothere  A tool that is not there\nEIGHTCHR\n");
    key(K_F10);
    key(K_ENTER);
    run();
    EXPECT_NE(conclusions().find("The guest program nothere failed: no program of that name is in"),
              std::string::npos)
        << conclusions();
}

} // namespace
