// The requests that need the screen: writing and drawing clipped to it,
// menu commands, the user's turn, and what inference shows.
#include <sys/stat.h>

#include <fstream>

#include "../support/temp_tree.h"
#include "core/search_path.h"
#include "engine/guest_run.h"
#include "expr/parser.h"
#include "external/guest_requests_screen.h"
#include "external/screen_services.h"
#include "guest_desk_fixture.h"
#include "kbfile/file_commands.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/values.h"
#include "model/words.h"
#include "platform/headless_backend.h"
#include "platform/paths.h"
#include "screen/video.h"
#include "ui/desk.h"
#include "ui/question.h"
#include "ui/viewer.h"

namespace {

// Each reply is a status and a result, in the order of the requests. Rows 1 to 25 and columns 1 to
// 80 are on the screen, so a start at row 0 or 26 or at column 81 or -3 is refused. A start at
// column 76 leaves five cells, which hold "hello".
TEST_F(GuestDeskTest, TextAndBoxesAreClippedToTheScreen) {
    EXPECT_EQ(probe({"94~n:3~n:76~n:30~t:hello world", "94~n:0~n:1~n:7~t:x", "94~n:26~n:1~n:7~t:x",
                     "94~n:1~n:81~n:7~t:x", "94~n:5~n:-3~n:7~t:x"}),
              "0 0 ; 1 0 ; 1 0 ; 1 0 ; 1 0");
    EXPECT_EQ(text_at(3, 76, 5), "hello");
    EXPECT_EQ(attr(3, 76), 30);
    // A box that runs off the screen is cut at its edges; one under 2 by 2,
    // or one that starts off the screen, is not drawn.
    EXPECT_EQ(probe({"95~n:22~n:75~n:10~n:20~n:7~n:7~n:2", "95~n:10~n:10~n:1~n:5~n:7~n:7~n:2",
                     "95~n:0~n:10~n:5~n:5~n:7~n:7~n:2", "95~n:10~n:10~n:4~n:4~n:31~n:31~n:99"}),
              "0 0 ; 1 0 ; 1 0 ; 0 0");
    // Requests count columns from 1 and the row's string from 0, so index 74 is column 75. The
    // cast is needed because a plain char may be signed and would then compare as negative.
    EXPECT_EQ(uint8_t(row(22)[74]), 0xDA) << "the top-left corner of style 2";
    EXPECT_EQ(uint8_t(row(22)[79]), 0xBF) << "cut at the right edge";
    EXPECT_EQ(uint8_t(row(25)[79]), 0xD9) << "cut at the bottom";
    // A style outside 0 to 10 draws no border: the box is filled only.
    EXPECT_EQ(text_at(10, 10, 4), "    ");
    EXPECT_EQ(attr(10, 10), 31);
}

TEST_F(GuestDeskTest, MenuCommandsRunAtOnceOrWaitForTheTopLevel) {
    record_command(2);
    EXPECT_EQ(probe({"97~n:7", "97~n:2", "97~n:3", "97~n:0", "97~n:43", "97~n:-1"}),
              "0 0 ; 0 0 ; 1 0 ; 1 0 ; 1 0 ; 1 0");
    EXPECT_TRUE(viewer_is_open(SLOT_RULES)) << "the rule listing came at once";
    // The four refused requests have not replaced the command that was already waiting.
    EXPECT_EQ(desk.pending_command, 2);
    // The queued command must not run while the guest does; it takes the loop in run() to start
    // it.
    EXPECT_EQ(runs(2), 0);
    run();
    EXPECT_EQ(runs(2), 1) << "the queued command ran when the loop was idle";
    // Command 0 would empty the knowledge base without the offer to save.
    EXPECT_EQ(probe({"97~n:0"}), "1 0");
    EXPECT_EQ(desk.pending_command, NO_COMMAND);
}

TEST_F(GuestDeskTest, FactCommandsTakeTheGuestsFileName) {
    TempTree tree;
    Attribute* a = attribute_new(object_new());
    object_set_name(a->owner, "car");
    attribute_set_name(a, "colour");
    Value v{6, word_intern("red"), 1.0};
    add_value(a, &v, 1.0);
    const std::string facts = tree.root + "saved.fct";
    // The first request writes the facts to the named file. The second names none and is refused,
    // so the earlier name was not kept.
    EXPECT_EQ(probe({"97~n:6~t:" + facts, "97~n:6"}), "0 0 ; 1 0");
    EXPECT_NE(read_file_text(facts).find("red"), std::string::npos);
    EXPECT_TRUE(guest_fact_path.empty()) << "the name is forgotten afterwards";
    // With the values gone, one found after the next request can only have come from the file.
    clear_values(a);
    EXPECT_EQ(probe({"97~n:5~t:" + facts}), "0 0");
    EXPECT_NE(a->values->head, nullptr);
}

// Shared with the idle hooks, which capture nothing. Each test that uses them has to reset them
// first.
bool turn_seen = false;
std::string inner_replies;

TEST_F(GuestDeskTest, AUserTurnComesAfterTheGuestAndEndsThroughItsOwnFlag) {
    turn_seen = false;
    inner_replies.clear();
    on_idle = [] {
        if (turn_seen || !user_turn_active()) return false;
        // Set before the inner probe runs, so that a further idle call returns false at once and
        // does not start another guest.
        turn_seen = true;
        // A guest run during the turn: another turn cannot begin, and 99
        // ends this one.
        inner_replies = probe({"98", "99"});
        return true;
    };
    // Without a turn 99 has nothing to end and is refused; 98 then begins one. The inner run gets
    // the opposite answers because the turn is active.
    EXPECT_EQ(probe({"99", "98"}), "1 0 ; 0 0");
    EXPECT_TRUE(turn_seen);
    EXPECT_EQ(inner_replies, "1 0 ; 0 0");
    EXPECT_FALSE(user_turn_active());
    EXPECT_EQ(probe({"99"}), "1 0");
}

// A turn is begun in two ways, by a guest run directly and by a tool chosen from the menu. Both
// times the idle hook ends it by choosing the endturn tool.
TEST_F(GuestDeskTest, ATurnEndsFromAToolRunDuringIt) {
    TempTree tree;
    // The order of the lines matters: Enter alone takes the first tool, endturn, and Down is
    // needed to reach turn.
    std::ofstream(tree.root + "wtools") << "endturn  End the turn\nturn     Ask for a turn\n";
    // A tool that asks for a turn: the menus (and F10) work during it.
    std::ofstream(tree.root + "turn") << "#!/usr/bin/env python3\nimport sys\nsys.path.insert(0, '"
                                      << guests_dir() << "')\nimport wyndrell_guest as wg\n"
                                      << "g = wg.start()\ng.finish(str(g.request(98).status))\n";
    // A file written through ofstream is not executable, so the script could not be started
    // without this.
    chmod((tree.root + "turn").c_str(), 0755);
    const std::string tool = tree.root + "endturn";
    std::ofstream(tool) << "#!/usr/bin/env python3\nimport sys\nsys.path.insert(0, '"
                        << guests_dir() << "')\nimport wyndrell_guest as wg\n"
                        << "g = wg.start()\ng.finish(str(g.request(99).status))\n";
    chmod(tool.c_str(), 0755);
    // The knowledge base path moves to this tree on the next line and guests are looked for beside
    // it, so probe has to be found here too.
    symlink((guests_dir() + "probe").c_str(), (tree.root + "probe").c_str());
    current_kb_path = tree.root + "turn.kb";
    turn_seen = false;
    on_idle = [] {
        if (turn_seen || !user_turn_active()) return false;
        turn_seen = true;
        key(K_F10);
        key(K_ENTER);
        return true;
    };
    EXPECT_EQ(probe({"98"}), "0 0");
    EXPECT_TRUE(turn_seen);
    EXPECT_FALSE(user_turn_active());
    // Without this reset the hook would stay idle and nothing would end the second turn.
    turn_seen = false;
    key(K_F10);
    key(K_DOWN);
    key(K_ENTER);
    run();
    EXPECT_TRUE(turn_seen);
    EXPECT_FALSE(user_turn_active());
}

// The object basket must exist already. The requests come with their own quotes, so "108" makes
// the formula probe("108").
Attribute* pursued_by_probe(const char* name, const char* requests) {
    Attribute* a = attribute_new(object_find_by_name("basket"));
    attribute_set_name(a, name);
    List* formula = list_create();
    EXPECT_TRUE(parse_expression(formula, std::string("probe(") + requests + ")"));
    property_set_expression(a, PROP_FORMULA, true, formula);
    return a;
}

TEST_F(GuestDeskTest, WhyAndInformationOfTheRunningInference) {
    tables.writers.why = screen_write_why;
    // No conclusions viewer, which would close the others as it opens.
    options.record_conclusions = 0;
    object_set_name(object_new(), "basket");
    pursued_by_probe("why", "\"108\"");
    const std::string info = scratch_text("basket.txt", "About the basket\n");
    property_set_text(pursued_by_probe("info", "\"109\""), PROP_INFO_TEXT, true, info.c_str());
    // Asked directly, 108 and 109 are refused, as no inference is running. 103 then pursues
    // basket|why, whose formula runs a second probe inside the first. That one's reply, "0 0",
    // comes back in the buffer of slot 1, and slot 3 receives the real 1.
    EXPECT_EQ(probe({"108", "109", "103~t:basket|why~b:32~n:32~q~n:1~n:1"}),
              "1 0 ; 1 0 ; 0 6 1=[0 0] 3=1");
    EXPECT_TRUE(viewer_is_open(SLOT_WHY));
    EXPECT_EQ(probe({"103~t:basket|info~b:32~n:32~q~n:1~n:1"}), "0 6 1=[0 0] 3=1");
    EXPECT_TRUE(viewer_is_open(SLOT_OBJECT_INFORMATION));
}

} // namespace

namespace {

// The keys are queued first because run_guest does not return until the guest has ended. This
// guest ignores SIGTERM, so that signal alone cannot end it.
TEST_F(GuestDeskTest, EscWhileAGuestHangsAsksAndStoppingEndsIt) {
    // Esc, then F1-No to question 308: the guest is ended and the run fails.
    key(K_ESC);
    key(K_F1);
    std::string result;
    EXPECT_FALSE(run_guest("probe", {"mode:ignore-term"}, nullptr, &result));
    // Both keys were consumed, so the question was really asked and answered.
    EXPECT_TRUE(headless_script_empty());
    // A new guest still runs normally after one was stopped.
    EXPECT_EQ(probe({"129"}), "0 1002");
}

TEST_F(GuestDeskTest, NoDeletingWhileACommandRuns) {
    object_set_name(object_new(), "person");
    // A depth of -1 already counts as a running command. The same request succeeds at depth 0,
    // which also shows that the refused one left the object in place.
    desk.command_depth = -1;
    EXPECT_EQ(probe({"120~t:person"}), "1 0");
    desk.command_depth = 0;
    EXPECT_EQ(probe({"120~t:person"}), "0 0");
}

} // namespace
