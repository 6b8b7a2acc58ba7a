/*
 * Checks the goal, object, rule and word listings, both as files written by make_listing_file and
 * as commands that also show the file in a viewer. SetUp gives each test an empty knowledge base,
 * which build_zoo or a few model calls fill where entries are wanted. Viewers and dialogs are
 * replaced by functions installed through ServicesScope, and these note their calls in
 * namespace-level variables. Those variables outlive a single command, so the looping tests clear
 * slots or warnings before each call.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg.h"
#include "core/search_path.h"
#include "fixture.h"
#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/goals.h"
#include "model/objects.h"
#include "model/rules.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "reports/listings.h"
#include "reports/report_file.h"
#include "reports/status_report.h"

namespace {

class Listings : public ::testing::Test {
  protected:
    void SetUp() override { fresh_kb("/kb/zoo.kb"); }
};

// One listing and what its file must be called and contain. The heading ends in a space because
// the path of the knowledge base is appended to it directly.
struct ListingCase {
    ListingKind kind;
    const char* file_name;
    const char* expected; // under tests/data/reports
    const char* heading;
};

const ListingCase CASES[] = {
    {LISTING_GOALS, "goal.tmp", "goals.txt", "Goals of the knowledge base "},
    {LISTING_OBJECTS, "obj.tmp", "objects.txt", "Objects of the knowledge base "},
    {LISTING_RULES, "rule.tmp", "rules.txt", "Rules of the knowledge base "},
    {LISTING_WORDS, "word.tmp", "words.txt", "Words of the knowledge base "},
};

TEST_F(Listings, ZooListingsMatchTheirExpectedTexts) {
    Zoo zoo;
    build_zoo(&zoo);
    for (const ListingCase& c : CASES) {
        SCOPED_TRACE(c.expected);
        std::string path;
        ASSERT_EQ(make_listing_file(c.kind, &path), REPORT_WRITTEN);
        EXPECT_EQ(path, scratch_dir() + c.file_name);
        EXPECT_EQ(shown_markers(file_bytes(path)),
                  file_bytes(std::string(WYNDRELL_TEST_DATA "/reports/") + c.expected));
    }
}

// A file name with a line break in it stays on its heading's line.
TEST_F(Listings, AHeadingKeepsALineBreakOfTheFileNameOnItsLine) {
    current_kb_path = "/kb/two\nlines.kb";
    for (const ListingCase& c : CASES) {
        std::string path;
        ASSERT_EQ(make_listing_file(c.kind, &path), REPORT_WRITTEN);
        // The line break becomes one '?', so the heading stays a single line and the file is still
        // heading, blank line, heading.
        const std::string heading = std::string(c.heading) + "/kb/two?lines.kb";
        EXPECT_EQ(file_bytes(path), heading + "\n\n" + heading + "\n");
    }
}

TEST_F(Listings, EmptyKnowledgeBaseGivesHeadingBlankHeading) {
    current_kb_path.clear();
    for (const ListingCase& c : CASES) {
        std::string path;
        ASSERT_EQ(make_listing_file(c.kind, &path), REPORT_WRITTEN);
        const std::string heading = c.heading;
        EXPECT_EQ(file_bytes(path), heading + "\n\n" + heading + "\n");
    }
}

// Priorities are signed and listed so; labels are unsigned.
TEST_F(Listings, NegativePrioritiesAndHighLabelsTakeTheirPlaces) {
    Object* o = object_new();
    object_set_name(o, "o");
    Attribute* a = attribute_new(o);
    attribute_set_name(a, "a");
    // The goal with priority 10 is made first, so a listing in order of creation would fail.
    // Signed order puts -3 before 10; read as unsigned, -3 would be a huge number and come last.
    Goal* ten = goal_new();
    goal_set_attribute(ten, a);
    goal_set_priority(ten, 10);
    Goal* minus_three = goal_new();
    goal_set_attribute(minus_three, a);
    goal_set_priority(minus_three, -3);
    Rule* high_label = rule_new();
    // 65535 is the highest value of 16 unsigned bits. Taken as signed it would be -1 and sort
    // ahead of 7, which the order check below would catch.
    rule_set_label(high_label, 65535);
    rule_set_priority(high_label, -5);
    rule_set_label(rule_new(), 7);
    std::string path;
    ASSERT_EQ(make_listing_file(LISTING_GOALS, &path), REPORT_WRITTEN);
    const std::string goals = file_bytes(path);
    EXPECT_LT(goals.find(msg(1004, -3)), goals.find(msg(1004, 10))) << goals;
    ASSERT_EQ(make_listing_file(LISTING_RULES, &path), REPORT_WRITTEN);
    const std::string rules = file_bytes(path);
    const size_t last = rules.find(msg(1019, 65535, -5));
    // find gives npos, the largest size_t, for a missing text. Checking this one first keeps the
    // comparison below from passing just because the last rule is absent.
    EXPECT_NE(last, std::string::npos) << rules;
    EXPECT_LT(rules.find(msg(1019, 7, 50)), last) << rules;
}

bool stop_now(void*) {
    return false;
}
bool stopped_viewer_opened = false;
void no_close(void*, int) {}
bool open_viewer(void*, int, const std::string&) {
    return stopped_viewer_opened = true;
}

TEST_F(Listings, StoppingRemovesThePartlyWrittenFileAndShowsNothing) {
    goal_new();
    const KbDialogs dialogs{.keep_going = stop_now};
    const ReportViewers viewers{.close = no_close, .open = open_viewer};
    {
        const ServicesScope scope(services_with(&Services::dialogs, &dialogs));
        const ServicesScope with_viewers(services_with(&Services::report_viewers, &viewers));
        // The command reports 0 for nothing shown, and the direct call further down gives the
        // reason, REPORT_STOPPED. The file is looked for after both, so neither may leave a
        // partial one.
        EXPECT_EQ(goal_listing(), 0);
        std::string path;
        EXPECT_EQ(make_listing_file(LISTING_GOALS, &path), REPORT_STOPPED);
    }
    EXPECT_FALSE(stopped_viewer_opened);
    EXPECT_FALSE(file_exists(scratch_dir() + "goal.tmp"));
}

int closed_slot = -1;
int opened_slot = -1;
std::string opened_path;
void record_close(void*, int slot) {
    closed_slot = slot;
}
bool record_open(void*, int slot, const std::string& path) {
    opened_slot = slot;
    opened_path = path;
    return true;
}

TEST_F(Listings, CommandsCloseAndOpenTheirOwnViewer) {
    const ReportViewers viewers{.close = record_close, .open = record_open};
    const ServicesScope scope(services_with(&Services::report_viewers, &viewers));
    struct {
        int (*command)();
        int slot;
        const char* file;
    } const commands[] = {{goal_listing, VIEWER_GOALS, "goal.tmp"},
                          {object_listing, VIEWER_OBJECTS, "obj.tmp"},
                          {rule_listing, VIEWER_RULES, "rule.tmp"},
                          {word_listing, VIEWER_WORDS, "word.tmp"}};
    for (const auto& c : commands) {
        // -1 stands for no call yet. opened_path needs no reset: each command has its own file
        // name, so a path left from the round before would not match.
        closed_slot = opened_slot = -1;
        EXPECT_EQ(c.command(), 1);
        EXPECT_EQ(closed_slot, c.slot);
        EXPECT_EQ(opened_slot, c.slot);
        EXPECT_EQ(opened_path, scratch_dir() + c.file);
    }
}

std::vector<std::string> warnings_seen;
void record_warning(void*, int number, const std::string& text) {
    // Other message numbers are dropped, so the comparison with a one-element list counts this
    // warning alone.
    if (number == 2095) warnings_seen.push_back(text);
}

// A listing or the status report whose scratch file the disk refuses says
// so, naming the file and the system's reason, instead of showing nothing.
TEST_F(Listings, AScratchFileThatCannotBeWrittenIsReported) {
    Zoo zoo;
    build_zoo(&zoo);
    const KbDialogs dialogs{.warning = record_warning};
    const ReportViewers viewers{.close = record_close, .open = record_open};
    const ServicesScope scope(services_with(&Services::dialogs, &dialogs));
    const ServicesScope with_viewers(services_with(&Services::report_viewers, &viewers));
    // Passing the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with EFBIG instead, the error whose text the warning must
    // carry.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // A listing's heading alone has 28 characters before the path, so 16 bytes cannot hold it.
    // Just the soft limit is lowered; the hard one stays, which lets the process raise it again.
    small.rlim_cur = 16;
    struct {
        int (*command)();
        const char* file;
    } const commands[] = {{goal_listing, "goal.tmp"},
                          {object_listing, "obj.tmp"},
                          {rule_listing, "rule.tmp"},
                          {word_listing, "word.tmp"},
                          {status_report, "status.tmp"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.file);
        warnings_seen.clear();
        opened_slot = -1;
        setrlimit(RLIMIT_FSIZE, &small);
        const int shown = c.command();
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(opened_slot, -1);
        EXPECT_EQ(warnings_seen, std::vector<std::string>{msg(2095, scratch_dir() + c.file,
                                                              std::string(std::strerror(EFBIG)))});
        EXPECT_FALSE(file_exists(scratch_dir() + c.file));
    }
}

} // namespace
