#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "core/search_path.h"
#include "core/startup.h"
#include "kb_test_support.h"
#include "kbfile/facts.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/values.h"
#include "model/words.h"

namespace {

class Commands : public ::testing::Test {
  protected:
    // The tests call script_dialogs() again later and go on reading through s, so that call must
    // hand back the same object, emptied, and not a new one.
    void SetUp() override {
        s = &script_dialogs();
        dir = temp_dir();
        fresh_kb();
    }
    // Leaves the rich base loaded as well as saved. An ASSERT that fails in here returns from this
    // helper only, and the calling test goes on. The name is joined straight to dir, which
    // therefore has to end with a separator.
    void saved_rich(const std::string& name) {
        build_rich_kb();
        ASSERT_TRUE(kb_save(dir + name));
    }
    ScriptedDialogs* s;
    std::string dir;
};

TEST_F(Commands, OpenTakesTheStartupKnowledgeBaseOnceThenAsks) {
    saved_rich("a.kb");
    fresh_kb();
    script_dialogs();
    startup_choices.kb_path = dir + "a.kb";
    ASSERT_TRUE(command_startup_open());
    EXPECT_EQ(current_kb_path, dir + "a.kb");
    EXPECT_TRUE(startup_choices.kb_path.empty());
    EXPECT_EQ(s->notices, (std::vector<int>{515, 509}));
    EXPECT_TRUE(object_find_by_name("dog"));
    EXPECT_TRUE(s->titles.empty()); // no selector was shown

    s->files = {dir + "a.kb"};
    ASSERT_TRUE(command_open());
    EXPECT_EQ(s->titles.size(), 1u);
}

TEST_F(Commands, AStartupKnowledgeBaseNotFoundIsSaidBeforeTheSelector) {
    saved_rich("a.kb");
    fresh_kb();
    script_dialogs();
    // None of the names found: the last is said to be missing, once.
    choose_startup_kb({dir + "nothere.kb", dir + "neither"});
    EXPECT_FALSE(command_startup_open()); // the selector is cancelled
    EXPECT_TRUE(warned(444));
    EXPECT_EQ(s->titles.size(), 1u);
    s->warnings.clear();
    EXPECT_FALSE(command_open());
    EXPECT_FALSE(warned(444));
    // One of them found: it is opened, and nothing is said.
    choose_startup_kb({dir + "nothere.kb", dir + "a.kb"});
    ASSERT_TRUE(command_startup_open());
    EXPECT_FALSE(warned(444));
    EXPECT_EQ(current_kb_path, dir + "a.kb");
}

TEST_F(Commands, OpenThatFailsLeavesAnEmptyKnowledgeBaseWithoutAPath) {
    saved_rich("a.kb");
    current_kb_path = dir + "a.kb";
    // With this flag set the command would offer to save before it came to the file selector.
    kb.kb_modified = false;
    // The tag is that of a header but the text after it is not, so the file is turned down before
    // any record is read.
    write_bytes(dir + "b.kb", "2001\nsomething else\n");
    s->files = {dir + "b.kb"};
    EXPECT_FALSE(command_open());
    EXPECT_TRUE(warned(420));
    EXPECT_TRUE(warned(424));
    // The old base is already gone when the load fails. If its path were kept, a later save would
    // write the empty base over a.kb.
    EXPECT_TRUE(current_kb_path.empty());
    EXPECT_EQ(kb_count_objects(), 0u);
}

TEST_F(Commands, TheOfferToSaveCanSaveDiscardOrCancel) {
    saved_rich("a.kb");
    current_kb_path = dir + "a.kb";
    Object* o = object_new();
    object_set_name(o, "cat");
    s->save_answer = -1;
    s->files = {dir + "a.kb"};
    EXPECT_FALSE(command_open());
    EXPECT_TRUE(object_find_by_name("cat")); // nothing happened

    s->save_answer = 1;
    ASSERT_TRUE(command_close());
    EXPECT_EQ(kb_count_objects(), 0u);
    fresh_kb();
    ASSERT_TRUE(kb_load(dir + "a.kb"));
    EXPECT_TRUE(object_find_by_name("cat")); // saved before closing

    // Only facts changed: the offer is made and says so, and saving clears
    // both flags.
    current_kb_path = dir + "a.kb";
    Value v{REL_IS, word_find_by_name("huge"), 1.0};
    add_value(attribute_find_in("dog", "size"), &v, 1.0);
    EXPECT_FALSE(kb.kb_modified);
    EXPECT_TRUE(kb.facts_modified);
    s->confirmations.clear();
    EXPECT_TRUE(command_offer_save());
    EXPECT_EQ(s->confirmations, std::vector<int>{312});
    EXPECT_FALSE(kb.kb_modified || kb.facts_modified);

    s->save_answer = 0;
    object_set_name(object_new(), "bird");
    EXPECT_TRUE(command_close()); // discarded
    EXPECT_EQ(kb_count_objects(), 0u);
}

TEST_F(Commands, NewSaveAsSaveAndRevert) {
    s->files = {dir + "new.kb"};
    ASSERT_TRUE(command_new());
    EXPECT_EQ(current_kb_path, dir + "new.kb");
    EXPECT_TRUE(warned(425) == false);
    EXPECT_EQ(s->notices.back(), 517);

    object_set_name(object_new(), "cat");
    ASSERT_TRUE(command_save());
    EXPECT_EQ(s->notices.back(), 510);
    object_set_name(object_new(), "cow");
    // Answer 0 drops "cow", which was never saved, and the file is read again as it stood after
    // "cat" was saved.
    s->save_answer = 0;
    ASSERT_TRUE(command_revert());
    EXPECT_TRUE(object_find_by_name("cat"));
    EXPECT_FALSE(object_find_by_name("cow"));
    EXPECT_EQ(current_kb_path, dir + "new.kb");

    s->files = {dir + "other.kb"};
    ASSERT_TRUE(command_save_as());
    EXPECT_EQ(current_kb_path, dir + "other.kb");

    // The file went away: warning 416, then Save as.
    std::remove((dir + "other.kb").c_str());
    s->files = {dir + "third.kb"};
    ASSERT_TRUE(command_save());
    EXPECT_TRUE(warned(416));
    EXPECT_EQ(current_kb_path, dir + "third.kb");

    // The directory does not exist, so the new file cannot be created and command_new has to
    // report failure.
    s->files = {dir + "no/such/dir/x.kb"};
    EXPECT_FALSE(command_new());
    EXPECT_TRUE(warned(425));
}

TEST_F(Commands, ASaveThatFailsOrIsStoppedKeepsThePreviousFile) {
    saved_rich("a.kb");
    current_kb_path = dir + "a.kb";
    // Taken before "cat" is added, so each comparison below shows that a failed save left the old
    // file whole and not merely readable.
    const std::string before = file_bytes(dir + "a.kb");
    object_set_name(object_new(), "cat");

    // A text that would hold the separator.
    ASSERT_TRUE(word_intern("two\nlines"));
    // The word just added contains this separator. Written out, it would read back as two fields
    // and shift every tag after it, so the save has to be refused.
    kb.field_separator = "\n";
    EXPECT_FALSE(command_save());
    EXPECT_TRUE(warned(425));
    // The flag stays set after a failure, so the changes still count as unsaved.
    EXPECT_TRUE(kb.kb_modified);
    EXPECT_EQ(file_bytes(dir + "a.kb"), before);
    // Without this, the saves below would fail because of the separator and not for the reason
    // each is meant to show.
    kb.field_separator = "\r\n";

    // The disk refuses the bytes part-way.
    std::signal(SIGXFSZ, SIG_IGN);
    // By default SIGXFSZ ends the process. Ignored, it lets a write past the limit fail with an
    // ordinary error that kb_save can report.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again without privileges.
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and the limit lifted before anything is checked, because the limit holds
    // for the whole process, including a report file the test framework may write.
    const bool saved = kb_save(dir + "a.kb");
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    EXPECT_EQ(file_bytes(dir + "a.kb"), before);

    // Stopped by the user (Esc, then Yes to confirmation 306).
    s->keep_going_calls_left = 2;
    s->answers[306] = true;
    EXPECT_FALSE(kb_save(dir + "a.kb"));
    EXPECT_EQ(file_bytes(dir + "a.kb"), before);
    // No to 306 goes on writing.
    s->keep_going_calls_left = 2;
    s->answers[306] = false;
    EXPECT_TRUE(kb_save(dir + "a.kb"));
    // This save runs to its end, so the file now holds "cat" and the word with the line break, and
    // differs from the first one.
    EXPECT_NE(file_bytes(dir + "a.kb"), before);
}

TEST_F(Commands, CleanUpRemovesWhatNothingNeeds) {
    Object* box = object_new();
    object_set_name(box, "box");
    Attribute* used = attribute_new(box);
    attribute_set_name(used, "colour");
    Attribute* unused = attribute_new(box);
    attribute_set_name(unused, "smell");
    Goal* g = goal_new();
    // The goal is the one thing that needs "colour", and through it "box". Nothing refers to
    // "smell", "lonely" or "stray".
    goal_set_attribute(g, used);
    Object* lonely = object_new();
    object_set_name(lonely, "lonely");
    Word* stray = word_intern("stray");
    (void)stray;
    kb.pending_words = list_create(); // nothing is being edited
    ASSERT_TRUE(command_clean_up());
    EXPECT_EQ(s->notices.back(), 518);
    EXPECT_TRUE(attribute_find_in("box", "colour"));
    EXPECT_FALSE(attribute_find_in("box", "smell"));
    // The attribute held this word as its name, so one call removes both only if attributes go
    // before the unused words are looked for.
    EXPECT_FALSE(word_find_by_name("smell"));
    EXPECT_FALSE(object_find_by_name("lonely"));
    EXPECT_FALSE(word_find_by_name("lonely"));
    EXPECT_FALSE(word_find_by_name("stray"));
    EXPECT_TRUE(object_find_by_name("box"));
}

TEST_F(Commands, ReadAndSaveFacts) {
    build_rich_kb();
    s->files = {dir + "a.fct"};
    ASSERT_TRUE(command_save_facts());
    EXPECT_EQ(s->notices.back(), 512);
    s->files = {dir + "a.fct"};
    ASSERT_TRUE(command_read_facts());
    // The list is compared whole: 512 comes from the save, then 516 and 511 from the read, in that
    // order.
    EXPECT_EQ(s->notices, (std::vector<int>{512, 516, 511}));
    s->files = {dir + "none.fct"};
    EXPECT_FALSE(command_read_facts());
    EXPECT_TRUE(warned(426));
    s->files = {dir + "no/such/dir.fct"};
    EXPECT_FALSE(command_save_facts());
    EXPECT_TRUE(warned(427));

    // A guest's file name replaces the dialogs, which show nothing.
    script_dialogs();
    guest_fact_path = dir + "guest.fct";
    ASSERT_TRUE(command_save_facts());
    // Set again because the save has already emptied it; otherwise the read would turn to the
    // dialogs.
    guest_fact_path = dir + "guest.fct";
    ASSERT_TRUE(command_read_facts());
    EXPECT_TRUE(s->notices.empty());
    EXPECT_TRUE(s->titles.empty());
    EXPECT_TRUE(guest_fact_path.empty());
}

// A knowledge base loaded from a damaged file holds less than the file:
// the first save over that file asks (2099); No leaves the file alone,
// Yes keeps it as it was as NAME~ and saves. Later saves, and saves to
// other names, ask nothing.
TEST_F(Commands, SavingOverADamagedFileAsksAndKeepsTheFileAsItWas) {
    saved_rich("a.kb");
    std::string bytes = file_bytes(dir + "a.kb");
    // One separator byte changed in the words block: the loader drops what
    // follows it and says so.
    const size_t at = bytes.find("\r\n", bytes.size() / 4);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1] = 'x';
    write_bytes(dir + "a.kb", bytes);
    fresh_kb();
    s->files = {dir + "a.kb"};
    ASSERT_TRUE(command_open());
    ASSERT_TRUE(warned(408));
    object_set_name(object_new(), "cat");

    s->answers[2099] = false;
    EXPECT_FALSE(command_save());
    EXPECT_EQ(s->confirmations, std::vector<int>{2099});
    EXPECT_FALSE(warned(425));
    EXPECT_TRUE(kb.kb_modified);
    EXPECT_EQ(file_bytes(dir + "a.kb"), bytes);
    EXPECT_EQ(access((dir + "a.kb~").c_str(), F_OK), -1);

    // Save as onto the same file asks too.
    s->files = {dir + "a.kb"};
    EXPECT_FALSE(command_save_as());
    EXPECT_EQ(file_bytes(dir + "a.kb"), bytes);

    s->answers[2099] = true;
    s->confirmations.clear();
    ASSERT_TRUE(command_save());
    EXPECT_EQ(s->confirmations, std::vector<int>{2099});
    EXPECT_EQ(file_bytes(dir + "a.kb~"), bytes);
    EXPECT_NE(file_bytes(dir + "a.kb"), bytes);

    s->confirmations.clear();
    object_set_name(object_new(), "cow");
    ASSERT_TRUE(command_save());
    s->files = {dir + "b.kb"};
    ASSERT_TRUE(command_save_as());
    EXPECT_TRUE(s->confirmations.empty());
    EXPECT_EQ(file_bytes(dir + "a.kb~"), bytes);

    // A backup that cannot be made stops the save (warning 2097).
    write_bytes(dir + "c.kb", bytes);
    fresh_kb();
    s->files = {dir + "c.kb"};
    ASSERT_TRUE(command_open());
    ASSERT_EQ(mkdir((dir + "c.kb~").c_str(), 0700), 0);
    EXPECT_FALSE(command_save());
    EXPECT_TRUE(warned(2097));
    EXPECT_EQ(file_bytes(dir + "c.kb"), bytes);
}

// A knowledge base named on the command line that is a pipe or a directory
// is refused at once (2096), not waited on; the knowledge base stays empty.
TEST_F(Commands, OpenRefusesWhatIsNoRegularFile) {
    ASSERT_EQ(mkfifo((dir + "pipe.kb").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "folder.kb").c_str(), 0700), 0);
    for (const char* name : {"pipe.kb", "folder.kb"}) {
        SCOPED_TRACE(name);
        script_dialogs();
        startup_choices.kb_path = dir + name;
        EXPECT_FALSE(command_startup_open());
        EXPECT_TRUE(warned(2096));
        EXPECT_FALSE(warned(424));
        EXPECT_TRUE(current_kb_path.empty());
        EXPECT_TRUE(startup_choices.kb_path.empty());
    }
}

// Esc stops Clean up between deletions: what went is gone, the rest is
// whole, and no notice says it was done. The copies of an owner's inherited
// attributes are in step afterwards.
TEST_F(Commands, CleanUpStopsOnEscAndLeavesTheInheritedCopiesInStep) {
    Object* kind = object_new();
    object_set_name(kind, "kind");
    Attribute* colour = attribute_new(kind);
    attribute_set_name(colour, "colour");
    goal_set_attribute(goal_new(), colour); // used: stays
    Object* box = object_new();
    object_set_name(box, "box");
    ASSERT_TRUE(object_add_parent(box, kind));
    propagate(box);
    for (const char* name : {"a", "b", "c", "d"})
        attribute_set_name(attribute_new(box), name);
    kb.pending_words = list_create();
    const size_t before = kb_count_attributes();

    s->keep_going_calls_left = 2; // the third check answers "stop"
    EXPECT_FALSE(command_clean_up());
    EXPECT_EQ(kb_count_attributes(), before - 2);
    EXPECT_TRUE(s->notices.empty());
    EXPECT_TRUE(word_find_by_name("c")); // the words pass did not run
    EXPECT_EQ(attribute_find_in("box", "colour")->inherited_from, colour);

    s->keep_going_calls_left = -1;
    ASSERT_TRUE(command_clean_up());
    EXPECT_EQ(s->notices.back(), 518);
    EXPECT_EQ(kb_count_attributes(), before - 4);
    EXPECT_FALSE(word_find_by_name("c"));
    ASSERT_TRUE(attribute_find_in("box", "colour"));
    EXPECT_EQ(attribute_find_in("box", "colour")->inherited_from, colour);
}

} // namespace
