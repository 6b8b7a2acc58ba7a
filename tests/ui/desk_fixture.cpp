#include "desk_fixture.h"

#include <cstdio>

#include "core/msg.h"
#include "core/pool.h"
#include "core/search_path.h"
#include "core/startup.h"
#include "kbfile/file_commands.h"
#include "model/kb.h"
#include "model/list.h"
#include "platform/headless_backend.h"
#include "platform/paths.h"
#include "reports/listings.h"
#include "reports/report_file.h"
#include "reports/status_report.h"
#include "screen/event.h"
#include "screen/setup.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/desk_start.h"
#include "ui/dispatch.h"
#include "ui/event_loop.h"
#include "ui/menus.h"
#include "ui/viewer.h"

namespace {

bool open_report(int slot, const std::string& path) {
    return viewer_open(slot, path) != 0;
}
const ReportViewers VIEWERS = {viewer_close, open_report};

// The script has run out: whatever is open ends.
void end_everything() {
    if (top_window_kind_is(WINDOW_CONFIRM)) {
        Event request{};
        request.kind = EVENT_REQUEST;
        request.modifier = 5;
        send_to_top_window(&request);
    }
    headless_push_key({27, 1, 0});
    end_event_loop();
}

} // namespace

void DeskTest::SetUp() {
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    msg_close();
    msg_cache_reset();
    scratch_dir_create();
    lists_init();
    desk_reset();
    headless_reset();
    use_display(&headless_backend);
    ui_install();
    report_viewers_install(&VIEWERS);
    command_install(7, {rule_listing, nullptr});
    command_install(8, {object_listing, nullptr});
    command_install(9, {word_listing, nullptr});
    command_install(24, {status_report, nullptr});
    command_install(29, {goal_listing, nullptr});
    ASSERT_TRUE(init_screen(false));
    headless_set_idle(end_everything);
    ASSERT_TRUE(kb_new());
    clear_menus();
    set_menus_idle();
}

void DeskTest::TearDown() {
    close_all_windows();
    screen_shutdown();
    headless_set_idle(nullptr);
}

void DeskTest::open_kb(const std::string& path) {
    startup_kb_path = path;
    clear_menus();
    dispatch_command(0);
    set_menus_idle();
}

void DeskTest::run() {
    run_event_loop();
}

void DeskTest::key(int scan, int character, int modifier) {
    headless_push_key({uint8_t(character), uint8_t(scan), uint8_t(modifier)});
}
void DeskTest::ctrl(char letter) {
    headless_push_key({uint8_t(letter - 'a' + 1), 0, 2});
}
void DeskTest::alt(char letter) {
    headless_push_key({0, 0, 1});
    headless_type(std::string(1, letter));
}
void DeskTest::type(const std::string& text) {
    headless_type(text);
}
void DeskTest::click(int r, int c) {
    headless_push_mouse(2, r, c);
}

std::string DeskTest::row(int r) const {
    return headless_row_text(r);
}

void DeskTest::dump() const {
    for (int r = 1; r <= 25; ++r)
        std::printf("%2d|%s|\n", r, headless_row_text(r).c_str());
}
