// A pseudo-terminal of 80 x 25 that stands for the user's terminal: the
// terminal backend draws on it, a thread reads and counts what it is sent,
// and keys can be typed into it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct PtyTerminal {
    int master = -1, slave = -1;
    std::atomic<long> bytes{0};
    std::atomic<uint64_t> last_byte_ms{0};
    std::atomic<bool> stop{false};
};

// Opens it and points the terminal backend at it (xterm-256color, UTF-8);
// false when no pseudo-terminal can be had.
bool pty_open(PtyTerminal* pty);
// Starts and stops the thread that reads what the terminal is sent.
void pty_start_reading(PtyTerminal* pty);
void pty_stop_reading(PtyTerminal* pty);
// Types the bytes as a user would.
void pty_type(PtyTerminal* pty, const std::string& bytes);
// Waits until nothing has arrived for quiet_ms.
void pty_wait_quiet(PtyTerminal* pty, int quiet_ms);
// Processor time of the calling thread in nanoseconds.
uint64_t thread_cpu_ns();
