#include "platform/cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MAX_CLEANUPS = 16;
struct Cleanup {
    void (*fn)();
    bool signal_safe;
};
Cleanup cleanups[MAX_CLEANUPS];
int cleanup_count = 0;
std::atomic<bool> ran{false};
// The process that registered the work: a child forked from it (a worker of
// a case run) must not remove what the parent still uses.
pid_t owner = 0;

void run(bool in_signal) {
    if (getpid() != owner || ran.exchange(true)) return;
    for (int i = cleanup_count - 1; i >= 0; --i)
        if (!in_signal || cleanups[i].signal_safe) cleanups[i].fn();
}

void on_signal(int sig) {
    run(true);
    // What the program printed so far reaches its reader: the process ends
    // here, so the stream is not used again.
    std::fflush(stdout);
    signal(sig, SIG_DFL);
    raise(sig);
}

} // namespace

bool cleanup_register(void (*fn)(), bool signal_safe) {
    if (!fn || cleanup_count == MAX_CLEANUPS) return false;
    // A process that ends through exit() (a test, a library's own exit)
    // cleans up as well.
    if (cleanup_count == 0) {
        std::atexit(cleanup_run);
        owner = getpid();
    }
    cleanups[cleanup_count++] = {fn, signal_safe};
    return true;
}

void cleanup_run() {
    run(false);
}

void cleanup_install_signals(bool handle_interrupt) {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    if (handle_interrupt) sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // A file grown past the size limit fails its write (and the save)
    // instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
}
