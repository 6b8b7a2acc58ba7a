// Figures of the desk: the bytes a pull-down costs the terminal, the
// processor time of the idle desk, the time from a key to its redraw, and
// the processing time of a page scrolled in a viewer of 100,000 lines.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/msg.h"
#include "core/search_path.h"
#include "model/kb.h"
#include "model/list.h"
#include "platform/clock.h"
#include "platform/headless_backend.h"
#include "platform/paths.h"
#include "platform/terminal_backend.h"
#include "pty_terminal.h"
#include "screen/event.h"
#include "screen/setup.h"
#include "screen/video.h"
#include "screen/window.h"
#include "timing.h"
#include "ui/desk_start.h"
#include "ui/event_loop.h"
#include "ui/menus.h"
#include "ui/viewer.h"

namespace {

PtyTerminal pty;

std::string text_file(const char* name, int lines) {
    std::string path = name;
    scratch_file_path(&path);
    FILE* f = std::fopen(path.c_str(), "w");
    for (int i = 1; i <= lines; ++i)
        std::fprintf(f, "RULE %d   priority 50   line %d of the listing, as long as a rule line\n",
                     i, i);
    std::fclose(f);
    return path;
}

// One event through the menu layer and the top window, as the loop does.
void handle_next_event() {
    Event e{};
    wait_event(&e, false, -1);
    handle_event(&e);
    screen_flush();
}

// A window under everything that ends the loop on any key.
void ends_loop(Event* e, void*) {
    if (e->kind == EVENT_KEY) end_event_loop();
}

long pull_down_bytes() {
    long most = 0;
    for (int round = 0; round < 5; ++round) {
        pty_wait_quiet(&pty, 50);
        const long before = pty.bytes;
        std::thread user([] {
            pty_type(&pty, "\033f"); // Alt-F opens File
            usleep(150000);
            pty_type(&pty, "\033"); // Esc closes it
        });
        handle_next_event();
        user.join();
        pty_wait_quiet(&pty, 100);
        most = std::max(most, long(pty.bytes - before));
    }
    return most;
}

double idle_percent(double seconds) {
    char marker = 0;
    const WindowGeometry g{30, 10, 20, 5, 2, 0x1E, 0x1F};
    create_window(ends_loop, &g, &marker, nullptr, WINDOW_PLAIN);
    std::thread user([seconds] {
        usleep(useconds_t(seconds * 1e6));
        pty_type(&pty, "x");
    });
    const uint64_t cpu0 = thread_cpu_ns();
    const uint64_t t0 = monotonic_ms();
    run_event_loop();
    const double used = double(thread_cpu_ns() - cpu0) / (double(monotonic_ms() - t0) * 1e6);
    user.join();
    remove_window();
    return used * 100;
}

// From a Down typed in a viewer to the first bytes of its redraw.
std::vector<double> key_latencies(int keys) {
    char marker = 0;
    const WindowGeometry g{30, 10, 20, 5, 2, 0x1E, 0x1F};
    create_window(ends_loop, &g, &marker, nullptr, WINDOW_PLAIN);
    viewer_open(SLOT_RULES, text_file("rule.tmp", 1000));
    screen_flush();
    std::vector<double> ms;
    std::thread user([&] {
        pty_wait_quiet(&pty, 100);
        for (int i = 0; i < keys; ++i) {
            const long before = pty.bytes;
            const auto t0 = std::chrono::steady_clock::now();
            pty_type(&pty, "\033[B");
            while (pty.bytes == before)
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            pty_wait_quiet(&pty, 10);
        }
        pty_type(&pty, "\033");
        usleep(100000);
        pty_type(&pty, "x");
    });
    run_event_loop();
    user.join();
    remove_window();
    return ms;
}

// Processing of PgDn and PgUp in a viewer of 100,000 lines, on the
// headless display (no terminal output), in microseconds.
std::vector<double> page_scrolls(int pages) {
    viewer_open(SLOT_RULES, text_file("rule.tmp", 100000));
    std::vector<double> us;
    Event e{};
    e.kind = EVENT_KEY;
    for (int i = 0; i < pages; ++i) {
        e.scan = int16_t(i % 700 < 350 ? 81 : 73); // down 350 pages, then up
        if (i % 2000 == 1000) e.scan = 79;         // now and then to the end
        const auto t0 = std::chrono::steady_clock::now();
        deliver_event(&e);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    viewer_close(SLOT_RULES);
    return us;
}

} // namespace

int main(int argc, char** argv) {
    const double idle_seconds = argc > 1 ? atof(argv[1]) : 10.0;
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    if (!scratch_dir_create()) return 1;
    lists_init();
    kb_new();
    if (!pty_open(&pty)) {
        perror("posix_openpt");
        return 1;
    }
    pty_start_reading(&pty);
    use_display(&terminal_backend);
    ScreenTables tables;
    Services record;
    desk_services(&tables, &record);
    services_use(record);
    if (!screen_open(true) || !init_screen(false)) {
        fputs("desk_bench: the terminal backend did not start\n", stderr);
        return 1;
    }
    set_menus_idle();
    screen_flush(true);
    const long pull_down = pull_down_bytes();
    const double idle = idle_percent(idle_seconds);
    const std::vector<double> latency = key_latencies(200);
    screen_shutdown();
    pty_stop_reading(&pty);

    headless_reset();
    use_display(&headless_backend);
    init_screen(false);
    const std::vector<double> scrolls = page_scrolls(10000);
    screen_shutdown();

    const double key_ms = median(latency), page_us = median(scrolls);
    const double page_max = *std::max_element(scrolls.begin(), scrolls.end());
    printf("pull-down opened and closed:  %6ld bytes, most of 5 (target <= 4096)\n", pull_down);
    printf("idle desk:                    %6.3f %% of a core over %.0f s (target < 0.1)\n", idle,
           idle_seconds);
    printf("key to redraw:                %6.3f ms, median of %zu (target < 5)\n", key_ms,
           latency.size());
    printf("page scrolled, 100,000 lines: %6.1f us median, %.1f us most, of %zu (target < 1000)\n",
           page_us, page_max, scrolls.size());
    return pull_down <= 4096 && idle < 0.1 && key_ms < 5 && page_us < 1000 ? 0 : 1;
}
