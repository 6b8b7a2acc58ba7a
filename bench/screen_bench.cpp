// Figures of the screen: bytes the terminal backend writes for a one-cell
// and a full-screen change, the processor time of a program waiting for
// input, and the time to open and close 30 nested windows.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/headless_backend.h"
#include "platform/terminal_backend.h"
#include "pty_terminal.h"
#include "screen/event.h"
#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/setup.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

PtyTerminal pty;

// Bytes the terminal received for what `change` draws, once output is quiet.
long bytes_for(void (*change)()) {
    // The count is a running total, so the difference belongs to this change only if earlier
    // output has already arrived. The quiet wait that ends each call sees to that for the next
    // one.
    const long before = pty.bytes;
    change();
    screen_flush();
    pty_wait_quiet(&pty, 100);
    return pty.bytes - before;
}

void one_cell() {
    write_text(12, 40, 0x1E, "X");
}
// Shared by both full-screen drawings and raised before each, so that no round repeats the picture
// before it and a backend that sends only differences still has every cell to send.
int full_round = 0;
void full_screen() {
    ++full_round;
    // Neighbouring cells differ too, so no run shares one attribute. Cell (1,1) gets 'D' with
    // colours 3 and 2 in round 1, then 'E' with 4 and 3 in round 2.
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        for (int c = 1; c <= SCREEN_COLS; ++c)
            fill_cells(r, c, 1, 1, make_attr((r + c + full_round) % 16, (r * c + full_round) % 8),
                       'A' + (r + c + full_round) % 26);
}
void full_screen_box_drawing() {
    ++full_round;
    // One character and attribute fill the screen, alternating by round. After three rounds of
    // full_screen the counter is 3, so the two runs here are round 4 (0x4F, 0xCD) and round 5
    // (0x1E, 0xB1).
    fill_cells(1, 1, SCREEN_ROWS, SCREEN_COLS, full_round % 2 ? 0x1E : 0x4F,
               full_round % 2 ? 0xB1 : 0xCD);
}

} // namespace

int main(int argc, char** argv) {
    const double idle_seconds = argc > 1 ? atof(argv[1]) : 3.0;

    if (!pty_open(&pty)) {
        perror("posix_openpt");
        return 1;
    }
    // Reading starts before the screen opens, because a pseudo-terminal that nobody empties fills
    // up and blocks its writer.
    pty_start_reading(&pty);
    use_display(&terminal_backend);
    if (!screen_open(true) || !init_screen(false)) {
        fputs("screen_bench: the terminal backend did not start\n", stderr);
        return 1;
    }
    // An empty change lets the start-up output arrive first; otherwise it would be charged to the
    // one-cell figure.
    bytes_for([] {});
    const long cell = bytes_for(one_cell);
    long full = 0, boxes = 0;
    // The largest run is kept, so the target is held against the worst case.
    for (int i = 0; i < 3; ++i)
        full = std::max(full, bytes_for(full_screen));
    for (int i = 0; i < 2; ++i)
        boxes = std::max(boxes, bytes_for(full_screen_box_drawing));

    // Waiting for input as the event loop does.
    const uint64_t cpu0 = thread_cpu_ns();
    const uint64_t t0 = monotonic_ms();
    Event e{};
    while (double(monotonic_ms() - t0) < idle_seconds * 1000) {
        if (!read_event(&e, false)) wait_input(1000);
    }
    // Only this thread's time counts, not the reader's polling. For example, 30 ms of processor
    // time over 3 s is 1.0 %, which misses the target of less than 1.
    const double idle_pct = double(thread_cpu_ns() - cpu0) / (idle_seconds * 1e9) * 100.0;
    // The screen closes while the reader still runs, so that anything written on closing is
    // drained as well.
    screen_shutdown();
    pty_stop_reading(&pty);

    // 30 nested windows opened and closed, on the headless display.
    headless_reset();
    use_display(&headless_backend);
    init_screen(false);
    constexpr int ROUNDS = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < ROUNDS; ++round) {
        for (int i = 0; i < MAX_FRAMES; ++i) {
            const WindowGeometry g{int16_t(2 + i),   int16_t(2 + i % 10),   40, 12, 2,
                                   scheme.form_attr, scheme.form_frame_attr};
            create_window(nullptr, &g, nullptr, "Window", WINDOW_PLAIN);
        }
        // Closes windows until none is removed, so each round starts from the same state.
        while (remove_window()) {
        }
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    screen_shutdown();

    printf("one-cell change:            %6ld bytes (target <= 64)\n", cell);
    printf("full-screen change:         %6ld bytes (target <= 40960)\n", full);
    printf("full screen, box drawing:   %6ld bytes\n", boxes);
    printf("idle, waiting for input:    %6.3f %% of a core over %.1f s (target < 1)\n", idle_pct,
           idle_seconds);
    printf("30 nested windows open+close: %6.1f us (target < 1000)\n", us / ROUNDS);
    // The exit status is 0 only when all four targets are met; the box-drawing figure is printed
    // but not judged.
    return cell <= 64 && full <= 40960 && idle_pct < 1.0 && us / ROUNDS < 1000 ? 0 : 1;
}
