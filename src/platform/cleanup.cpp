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
// The signals that end the process with a core: a fault of its own, or one
// sent from outside (kill -SEGV, kill -QUIT, abort).
constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr size_t FATAL_COUNT = sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0];

// The work registered and the handlers replaced. The signal handlers reach
// it by name: everything they read is written before they are installed.
struct Registry {
    Cleanup cleanups[MAX_CLEANUPS];
    int count = 0;
    std::atomic<bool> ran{false};
    // The process that registered the work: a child forked from it (a worker
    // of a case run) must not remove what the parent still uses.
    pid_t owner = 0;
    struct sigaction previous_fatal[FATAL_COUNT];
};
Registry registry;

void run(bool in_signal) {
    if (getpid() != registry.owner || registry.ran.exchange(true)) return;
    for (int i = registry.count - 1; i >= 0; --i)
        if (!in_signal || registry.cleanups[i].signal_safe) registry.cleanups[i].fn();
}

// Gives the terminal back and removes what must go, then lets the signal do
// what it would have done: a fault of the program's own returns to the
// faulting instruction, which reaches the previous handler (a sanitizer's,
// say) with its real cause; a signal sent from outside ends the process
// with that signal.
void on_fatal(int sig, siginfo_t* info, void*) {
    run(true);
    for (size_t i = 0; i < FATAL_COUNT; ++i)
        if (FATAL_SIGNALS[i] == sig) {
            const bool sent = !info || info->si_code <= 0;
            if (sent || sig == SIGABRT || sig == SIGQUIT) {
                struct sigaction fallback {};
                fallback.sa_handler = SIG_DFL;
                sigemptyset(&fallback.sa_mask);
                sigaction(sig, &fallback, nullptr);
                raise(sig);
            } else {
                sigaction(sig, &registry.previous_fatal[i], nullptr);
            }
        }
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
    if (!fn || registry.count == MAX_CLEANUPS) return false;
    // A process that ends through exit() (a test, a library's own exit)
    // cleans up as well.
    if (registry.count == 0) {
        std::atexit(cleanup_run);
        registry.owner = getpid();
    }
    registry.cleanups[registry.count++] = {fn, signal_safe};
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
    struct sigaction fatal {};
    fatal.sa_sigaction = on_fatal;
    fatal.sa_flags = SA_SIGINFO;
    sigemptyset(&fatal.sa_mask);
    for (size_t i = 0; i < FATAL_COUNT; ++i) {
        struct sigaction& previous = registry.previous_fatal[i];
        sigaction(FATAL_SIGNALS[i], nullptr, &previous);
        // A signal ignored from the start stays ignored.
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
        sigaction(FATAL_SIGNALS[i], &fatal, nullptr);
    }
    signal(SIGPIPE, SIG_IGN);
    // A file grown past the size limit fails its write (and the save)
    // instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
}
