/*
 * Gives a benchmark a terminal of its own: pty_open creates the pair and hands the slave end to
 * the terminal backend, while a background thread empties the master end, adding up bytes and
 * stamping the time of each read. pty_wait_quiet judges silence by that stamp, so it tells
 * something only while the thread runs. The thread object is shared by the whole file, so a
 * running reader must be stopped before another starts: assigning to a joinable std::thread ends
 * the program.
 */
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/terminal_backend.h"

namespace {

std::thread reader;

void drain(PtyTerminal* pty) {
    char buf[8192];
    while (!pty->stop) {
        pollfd p{pty->master, POLLIN, 0};
        // The 20 ms limit brings the loop back to check stop even when nothing is sent.
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(pty->master, buf, sizeof buf);
        if (n <= 0) break;
        pty->bytes += n;
        pty->last_byte_ms = monotonic_ms();
    }
}

} // namespace

bool pty_open(PtyTerminal* pty) {
    pty->master = posix_openpt(O_RDWR | O_NOCTTY);
    if (pty->master < 0 || grantpt(pty->master) != 0 || unlockpt(pty->master) != 0) return false;
    pty->slave = open(ptsname(pty->master), O_RDWR | O_NOCTTY);
    if (pty->slave < 0) return false;
    winsize ws{};
    ws.ws_row = SCREEN_ROWS;
    ws.ws_col = SCREEN_COLS;
    ioctl(pty->slave, TIOCSWINSZ, &ws);
    setenv("LC_ALL", "C.UTF-8", 1);
    TerminalOptions options;
    options.in_fd = options.out_fd = pty->slave;
    options.term = "xterm-256color";
    terminal_backend_configure(options);
    return true;
}

void pty_start_reading(PtyTerminal* pty) {
    pty->stop = false;
    reader = std::thread(drain, pty);
}

void pty_stop_reading(PtyTerminal* pty) {
    pty->stop = true;
    if (reader.joinable()) reader.join();
}

void pty_type(PtyTerminal* pty, const std::string& bytes) {
    if (write(pty->master, bytes.data(), bytes.size()) < 0) return;
}

void pty_wait_quiet(PtyTerminal* pty, int quiet_ms) {
    const uint64_t start = monotonic_ms();
    // Counting from the later of the last byte and the start of the call keeps silence from before
    // the call from ending the wait at once.
    while (monotonic_ms() - std::max<uint64_t>(pty->last_byte_ms, start) < uint64_t(quiet_ms))
        usleep(2000);
}

uint64_t thread_cpu_ns() {
    // The first number is this thread's own running time, so the reader thread's share stays out;
    // ns stays 0 if the file cannot be opened.
    std::ifstream in("/proc/thread-self/schedstat");
    uint64_t ns = 0;
    in >> ns;
    return ns;
}
