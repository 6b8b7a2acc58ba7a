// Guest windows: opened where they fit, kept with their record and private
// memory between runs, closed only from the top; an event in one runs its
// owner with the event.
#include "engine/guest_run.h"
#include "external/guest_windows.h"
#include "guest_desk_fixture.h"
#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/window.h"
#include "ui/viewer.h"

namespace {

uint32_t handle_of(const std::string& reply) {
    return uint32_t(std::stoul(reply.substr(2)));
}

TEST_F(GuestDeskTest, AWindowKeepsItsRecordAndClosesOnlyOnTop) {
    const std::string reply = probe({"114~-~n:5~n:10~n:10~n:40~t: Probe ~n:8"});
    ASSERT_EQ(reply.substr(0, 2), "0 ");
    const std::string h = std::to_string(handle_of(reply));
    EXPECT_EQ(guest_window_count(), 1);
    EXPECT_TRUE(top_window_kind_is(WINDOW_GUEST));
    EXPECT_NE(row(5).find(" Probe "), std::string::npos);
    // The owner's next run finds its window, with no event pending.
    EXPECT_EQ(probe({"mode:window"}), h + " probe 0 0 0 0 0 0");
    // 8 bytes asked for: 16 are kept.
    EXPECT_EQ(probe({"161~h:" + h + "~n:12~d:41424344", "160~h:" + h + "~n:12~b:4",
                     "160~h:" + h + "~n:14~b:4", "161~h:" + h + "~n:-1~d:00",
                     "161~h:" + h + "~n:16~d:00"}),
              "0 4 ; 0 4 2=[ABCD] ; 1 0 2=untouched ; 1 0 ; 1 0");
    EXPECT_EQ(probe({"160~h:" + h + "~n:12~b:4"}), "0 4 2=[ABCD]") << "memory lasts between runs";
    // Under another window it stays.
    int other = 0;
    const WindowGeometry g{1, 2, 10, 4, 1, 7, 7};
    ASSERT_TRUE(create_window(nullptr, &g, &other, nullptr, WINDOW_PLAIN));
    EXPECT_EQ(probe({"115~h:" + h}), "1 0");
    remove_window_of(find_window(&other));
    EXPECT_EQ(probe({"115~h:" + h}), "0 0");
    EXPECT_EQ(guest_window_count(), 0);
    // Once closed its handle is unknown, and the run that uses it fails.
    std::string result;
    EXPECT_FALSE(run_guest("probe", {"160~h:" + h + "~n:0~b:1"}, nullptr, &result));
}

TEST_F(GuestDeskTest, AWindowThatDoesNotFitOrHasNoFrameIsRefused) {
    EXPECT_EQ(
        probe({"114~-~n:20~n:10~n:27~n:30~t:x~n:0", "114~-~n:5~n:70~n:10~n:82~t:x~n:0",
               "114~-~n:5~n:10~n:10~n:11~t:x~n:0", "114~-~n:0~n:10~n:10~n:30~t:x~n:0",
               "114~-~n:5~n:10~n:10~n:30~t:x~n:-1", "114~-~n:5~n:10~n:10~n:30~t:x~n:2000000"}),
        "1 0 ; 1 0 ; 1 0 ; 1 0 ; 1 0 ; 1 0");
    // With every frame taken the request fails; the program goes on.
    std::vector<int> contexts(MAX_FRAMES);
    const WindowGeometry g{1, 2, 10, 4, 1, 7, 7};
    int opened = 0;
    while (frame_stack.count < MAX_FRAMES &&
           create_window(nullptr, &g, &contexts[size_t(opened)], nullptr, WINDOW_PLAIN))
        ++opened;
    EXPECT_EQ(probe({"114~-~n:5~n:10~n:10~n:30~t:x~n:0"}), "1 0");
    EXPECT_EQ(guest_window_count(), 0);
}

TEST_F(GuestDeskTest, AnEventInTheWindowRunsItsOwnerWithTheEvent) {
    ASSERT_EQ(probe({"114~-~n:5~n:10~n:10~n:40~t: Probe ~n:0"}).substr(0, 2), "0 ");
    type("x");
    run();
    EXPECT_NE(conclusions().find("window event pending 1 kind 1 character 120"), std::string::npos)
        << conclusions();
    viewer_close(SLOT_CONCLUSIONS);
    key(K_ESC);
    run();
    EXPECT_EQ(guest_window_count(), 0) << "the owner closed it on Esc";
    // An owner whose run fails (F1 makes the probe fail) loses its window,
    // which nothing else could close.
    ASSERT_EQ(probe({"114~-~n:5~n:10~n:10~n:40~t: Probe ~n:0"}).substr(0, 2), "0 ");
    key(K_F1);
    run();
    EXPECT_EQ(guest_window_count(), 0);
    EXPECT_FALSE(top_window_kind_is(WINDOW_GUEST));
}

TEST_F(GuestDeskTest, TheWindowExamplesCountKeysInPrivateMemory) {
    for (const char* name : {"tally", "pytally"}) {
        SCOPED_TRACE(name);
        std::string result;
        ASSERT_TRUE(run_guest(name, {}, nullptr, &result));
        EXPECT_EQ(guest_window_count(), 1);
        EXPECT_NE(row(9).find("Keys typed: 0"), std::string::npos) << row(9);
        type("abc");
        run();
        EXPECT_NE(row(9).find("Keys typed: 3"), std::string::npos) << row(9);
        key(K_ESC);
        run();
        EXPECT_EQ(guest_window_count(), 0);
    }
}

} // namespace
