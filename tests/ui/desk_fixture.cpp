/*
 * Runs the desk against the headless display, with scripted keys and mouse events in place of a
 * user. A test queues its input, then run() lets the event loop work through it; the idle hook
 * takes a snapshot of the screen and ends the loop. Commands can be swapped for recorders that
 * only count their runs. Snapshots, counts and saved command rows are static or global, so SetUp
 * and TearDown must clear or restore them between tests.
 */
#include "desk_fixture.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/msg.h"
#include "core/pool.h"
#include "core/search_path.h"
#include "core/startup.h"
#include "kbfile/file_commands.h"
#include "model/kb.h"
#include "model/list.h"
#include "platform/headless_backend.h"
#include "platform/paths.h"
#include "reports/check_listing.h"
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

std::vector<ScreenShot> DeskTest::snapshots;
bool (*DeskTest::on_idle)() = nullptr;

namespace {

bool open_report(int slot, const std::string& path) {
    return viewer_open(slot, path) != 0;
}
const ReportViewers VIEWERS = {viewer_close, open_report};

std::map<int, int> command_runs;
// The rows that stood before recording began, by command number, kept for TearDown to put back.
std::map<int, CommandRow> replaced;

// A command function takes no arguments and so cannot be told its number; each number gets its own
// instance with N built in.
template <int N> int count_run() {
    ++command_runs[N];
    return 1;
}
// Expands to a table whose entry N is count_run<N>, so entry 33 counts runs of command 33. Valid
// indexes are 0 to COMMAND_COUNT - 1.
template <int... N> constexpr auto make_recorders(std::integer_sequence<int, N...>) {
    return std::array<int (*)(), sizeof...(N)>{count_run<N>...};
}
const auto RECORDERS = make_recorders(std::make_integer_sequence<int, COMMAND_COUNT>{});

// A test's on_idle may return true to keep the loop going, for instance after queueing more input.
// Otherwise the snapshot comes first, since the quit request and the Esc that follow can change
// what is shown.
void end_everything() {
    if (DeskTest::on_idle && DeskTest::on_idle()) return;
    DeskTest::snapshots.push_back(DeskTest::screen());
    if (top_window_kind_is(WINDOW_CONFIRM)) {
        Event request{};
        request.kind = EVENT_REQUEST;
        request.modifier = REQUEST_QUIT;
        send_to_top_window(&request);
    }
    headless_push_key({27, 1, 0});
    end_event_loop();
}

} // namespace

// The message file is closed and its cache reset after the path is set, so that no text from an
// earlier test's catalogue is served. The ASSERTs leave SetUp at once, and the steps below them
// are then not done.
void DeskTest::SetUp() {
    // As the program at start-up: a print command that ends before it has
    // read the printout makes the write fail rather than end the process.
    std::signal(SIGPIPE, SIG_IGN);
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    msg_close();
    msg_cache_reset();
    ASSERT_TRUE(scratch_dir_create());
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
    command_install(COMMAND_CHECK, {check_listing, nullptr});
    ASSERT_TRUE(init_screen(false));
    snapshots.clear();
    on_idle = nullptr;
    command_runs.clear();
    headless_set_idle(end_everything);
    ASSERT_TRUE(kb_new());
    current_kb_path.clear();
    clear_menus();
    set_menus_idle();
}

// Puts the real commands back and forgets the saved rows, so the next test that records a command
// saves its row afresh.
void DeskTest::TearDown() {
    for (const auto& [number, row] : replaced)
        command_install(number, row);
    replaced.clear();
    viewers_close_all(true);
    close_all_windows();
    screen_shutdown();
    headless_set_idle(nullptr);
    desk.page_setup = PageSetup{};
}

// Loads through command 0, which gets the path from startup_choices. The menus are cleared for the
// load and set idle afterwards, whatever the command returned.
void DeskTest::open_kb(const std::string& path) {
    startup_choices.kb_path = path;
    clear_menus();
    dispatch_command(0);
    set_menus_idle();
}

std::string DeskTest::sample(const std::string& name) {
    return std::string(WYNDRELL_SOURCE_DIR) + "/samples/" + name;
}

void DeskTest::run() {
    run_event_loop();
    // The Esc that ends nested windows is not for the next run.
    headless_clear_script();
    // Brings the headless display up to date with the cells before a test looks at it.
    screen_flush();
}

// The event takes the character before the scan code, the reverse of the parameters: key(15, 9) is
// Tab, character 9 with scan code 15.
void DeskTest::key(int scan, int character, int modifier) {
    headless_push_key({uint8_t(character), uint8_t(scan), uint8_t(modifier)});
}
// Lower case letters only: 'a' becomes 1 and 's' becomes 19. Ctrl-I is therefore character 9 like
// Tab, told apart by modifier 2 and scan code 0.
void DeskTest::ctrl(char letter) {
    headless_push_key({uint8_t(letter - 'a' + 1), 0, 2});
}
// Alt is sent as an event of its own with no character, and the letter follows as plain typing.
void DeskTest::alt(char letter) {
    headless_push_key({0, 0, 1});
    headless_type(std::string(1, letter));
}
void DeskTest::alt_alone() {
    headless_push_key({0, 0, 1});
}
void DeskTest::type(const std::string& text) {
    headless_type(text);
}
void DeskTest::press(int r, int c) {
    headless_push_mouse(EVENT_PRESS, r, c);
}
void DeskTest::release(int r, int c) {
    headless_push_mouse(EVENT_RELEASE, r, c);
}
void DeskTest::held(int r, int c) {
    headless_push_mouse(EVENT_HELD, r, c);
}

std::string DeskTest::row(int r) {
    screen_flush();
    return headless_row_text(r);
}

// Columns count from 1. A length that runs past the end of the row is cut short.
std::string DeskTest::text_at(int r, int col, int length) {
    return row(r).substr(size_t(col - 1), size_t(length));
}

uint8_t DeskTest::attr(int r, int col) {
    screen_flush();
    return headless_attr(r, col);
}

// Copies the program's own cells, without the flush that row() and attr() need to read from the
// headless display.
ScreenShot DeskTest::screen() {
    ScreenShot shot;
    std::memcpy(shot.cells.data(), video_cells, sizeof video_cells);
    return shot;
}

void DeskTest::record_command(int number) {
    const CommandRow previous = command_install(number, {RECORDERS[size_t(number)], nullptr});
    // Only the first row replaced is kept. Recording the same command twice returns the recorder
    // as the previous row, and saving that would make TearDown install it for good.
    if (!replaced.count(number)) replaced[number] = previous;
}

int DeskTest::runs(int number) {
    return command_runs[number];
}

std::string DeskTest::scratch_text(const std::string& name, const std::string& text) {
    std::string path = name;
    scratch_file_path(&path);
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
}

void DeskTest::dump(const ScreenShot& shot) {
    std::printf("%s", golden_render(shot, 1, 1, SCREEN_ROWS, SCREEN_COLS).c_str());
}
