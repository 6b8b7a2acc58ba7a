/*
 * Starts a guest program as a child in a process group of its own, exchanges bytes with it over a
 * socket pair, and ends it. guest_process_start fills the GuestProcess the other functions work
 * on; in it a closed descriptor is -1. The caller waits with guest_channel_wait, then reads or
 * writes without blocking. Ending takes two steps: guest_process_ended notes the status but leaves
 * the zombie, and guest_process_reap collects it, after which the pid may belong to another
 * program. Closing the descriptors is separate from both.
 */
#include "platform/guest_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace {

void take_status(GuestProcess* guest, int raw) {
    guest->ended = true;
    // An exit with code 3 gives status 3 and signal 0; a death by signal 9 gives status 137 and
    // signal 9.
    guest->status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    guest->signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
}

// Monotonic, so that setting the system's date cannot stretch or cut a deadline.
long long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

} // namespace

bool guest_process_start(const std::string& path, const std::string& log_path, bool errors_apart,
                         GuestProcess* guest) {
    if (!guest || path.empty()) return false;
    *guest = GuestProcess{};
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const int theirs = ends[1];
    int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // A log that cannot be opened does not prevent the start; the output is dropped instead.
    if (log < 0) log = open("/dev/null", O_WRONLY | O_CLOEXEC);

    int errors[2] = {-1, -1};
    // Without the pipe the guest still starts, and its errors go to the log with its output.
    if (errors_apart && pipe2(errors, O_CLOEXEC) != 0) errors[0] = errors[1] = -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (log >= 0) {
        // These copies come before the one onto GUEST_CHANNEL_FD: log or the pipe may itself hold
        // that number and would be overwritten.
        posix_spawn_file_actions_adddup2(&actions, log, 1);
        posix_spawn_file_actions_adddup2(&actions, errors[1] >= 0 ? errors[1] : log, 2);
    }
    // The guest gets its three standard streams and the channel, always as
    // descriptor 3, and nothing else: whatever else the shell holds (the
    // terminal, the catalogue, open files) stays out of its reach even if
    // one of them lacked its close-on-exec flag.
    posix_spawn_file_actions_adddup2(&actions, theirs, GUEST_CHANNEL_FD);
    posix_spawn_file_actions_addclosefrom_np(&actions, GUEST_CHANNEL_FD + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the guest the leader of a new group numbered like its pid, which the
    // kill(-pid) in guest_process_stop relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    // What the shell ignores (a closed pipe, Ctrl-C while another program
    // has the terminal) a guest starts with as the system gives it.
    sigset_t ignored;
    sigemptyset(&ignored);
    for (int s : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGTERM})
        sigaddset(&ignored, s);
    posix_spawnattr_setsigdefault(&attributes, &ignored);
    // The signal mask survives exec, so a signal blocked in the caller would stay blocked in the
    // guest.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETSIGMASK);

    const std::string number = std::to_string(GUEST_CHANNEL_FD);
    std::vector<char*> argv{const_cast<char*>(path.c_str()), const_cast<char*>("W"),
                            const_cast<char*>(number.c_str()), nullptr};
    pid_t pid = -1;
    const bool started =
        posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // While this process kept a copy of the guest's end, the channel would not report the end of
    // file when the guest goes away. The same holds for the pipe's write end below.
    close(theirs);
    if (log >= 0) close(log);
    if (errors[1] >= 0) close(errors[1]);
    if (!started) {
        close(ends[0]);
        if (errors[0] >= 0) close(errors[0]);
        return false;
    }
    // Only this end stops blocking; the guest's end of the pair has its own flags.
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    if (errors[0] >= 0) fcntl(errors[0], F_SETFL, fcntl(errors[0], F_GETFL) | O_NONBLOCK);
    guest->pid = pid;
    guest->channel = ends[0];
    guest->errors = errors[0];
    return true;
}

int guest_channel_wait(const GuestProcess* guest, bool want_read, bool want_write, int timeout_ms) {
    if (!guest) return 0;
    pollfd p[2] = {
        {guest->channel, short((want_read ? POLLIN : 0) | (want_write ? POLLOUT : 0)), 0},
        {guest->errors, POLLIN, 0}};
    const nfds_t count = guest->errors >= 0 ? 2 : 1;
    if (guest->channel < 0 && guest->errors < 0) return 0;
    // A timeout, an interrupting signal and an error all give 0, so 0 does not prove that the
    // whole timeout passed.
    if (poll(p, count, timeout_ms) <= 0) return 0;
    int ready = 0;
    if (guest->channel >= 0) {
        // A hangup or an error counts as ready, so that the caller goes on to the read or write
        // that reports it.
        if (want_read && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) ready |= CHANNEL_READABLE;
        if (want_write && (p[0].revents & (POLLOUT | POLLHUP | POLLERR))) ready |= CHANNEL_WRITABLE;
    }
    if (count == 2 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) ready |= CHANNEL_ERRORS;
    return ready;
}

void guest_errors_read(GuestProcess* guest, std::string* text) {
    char chunk[4096];
    // Appends until the pipe is empty for now or closed; bytes already in text stay.
    while (guest && guest->errors >= 0) {
        const ssize_t n = read(guest->errors, chunk, sizeof chunk);
        if (n > 0) {
            text->append(chunk, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // At its end (every writer gone) the pipe is closed.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            close(guest->errors);
            guest->errors = -1;
        }
        return;
    }
}

// Returns the bytes read, or 0 once the guest has closed its end. With -1, failed tells the cases
// apart: clear means nothing has arrived yet, set means the channel is of no more use.
long guest_channel_read(GuestProcess* guest, void* buffer, size_t size, bool* failed) {
    *failed = false;
    if (!guest || guest->channel < 0) {
        *failed = true;
        return -1;
    }
    for (;;) {
        const ssize_t n = read(guest->channel, buffer, size);
        if (n >= 0) return long(n);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) *failed = true;
        return -1;
    }
}

// Returns 0 when the socket's buffer is full, to be tried again after CHANNEL_WRITABLE, and -1 on
// an error. The count may be below size; the caller then sends the rest.
long guest_channel_write(GuestProcess* guest, const void* bytes, size_t size) {
    if (!guest || guest->channel < 0) return -1;
    for (;;) {
        // MSG_NOSIGNAL: a guest that went away is an error, never SIGPIPE.
        const ssize_t n = send(guest->channel, bytes, size, MSG_NOSIGNAL);
        if (n >= 0) return long(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

void guest_channel_close(GuestProcess* guest) {
    if (!guest || guest->channel < 0) return;
    close(guest->channel);
    guest->channel = -1;
}

void guest_errors_close(GuestProcess* guest) {
    if (!guest || guest->errors < 0) return;
    close(guest->errors);
    guest->errors = -1;
}

bool guest_process_ended(GuestProcess* guest) {
    if (!guest || guest->pid <= 0 || guest->ended) return true;
    // The process is looked at, not reaped: while it is a zombie its number
    // stays taken, so a signal to its group can reach no other program.
    siginfo_t info{};
    int r;
    do
        r = waitid(P_PID, id_t(guest->pid), &info, WEXITED | WNOHANG | WNOWAIT);
    while (r < 0 && errno == EINTR);
    // waitid also returns 0 for a guest still running; info.si_pid then stays 0 and nothing is
    // noted.
    if (r < 0) {
        guest->ended = guest->reaped = true; // not a child any more
    } else if (info.si_pid == guest->pid) {
        guest->ended = true;
        guest->status = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
        guest->signal = info.si_code == CLD_EXITED ? 0 : info.si_status;
    }
    return guest->ended;
}

void guest_process_reap(GuestProcess* guest) {
    if (!guest || guest->pid <= 0 || guest->reaped) return;
    int raw = 0;
    while (waitpid(guest->pid, &raw, 0) < 0)
        if (errno != EINTR) break;
    // A status that guest_process_ended already noted is kept; raw counts only when the end is
    // first seen here.
    if (!guest->ended) take_status(guest, raw);
    guest->ended = guest->reaped = true;
}

bool guest_process_wait(GuestProcess* guest, int timeout_ms) {
    if (!guest_process_ended(guest)) {
        // A descriptor of the process wakes the wait the moment it ends.
        const int pidfd = int(syscall(SYS_pidfd_open, guest->pid, 0));
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            while (poll(&p, 1, timeout_ms) < 0 && errno == EINTR) {
            }
            close(pidfd);
        } else {
            // Without a process descriptor the end is polled for.
            const long long until = now_ms() + timeout_ms;
            long pause_us = 20;
            while (!guest_process_ended(guest) && now_ms() < until) {
                timespec t{0, pause_us * 1000};
                nanosleep(&t, nullptr);
                // The pauses double from 20 to 10240 microseconds: a quick end is noticed soon,
                // and a long wait wakes rarely.
                if (pause_us < 10000) pause_us *= 2;
            }
        }
        // On false the guest still runs and is not reaped, so the caller may wait again or stop
        // it.
        if (!guest_process_ended(guest)) return false;
    }
    guest_process_reap(guest);
    return true;
}

void guest_process_stop(GuestProcess* guest, int grace_ms) {
    if (!guest || guest->pid <= 0 || guest->reaped) return;
    // The whole group: what the guest started ends with it. Its leader is
    // reaped only at the end, so the group's number names this group alone.
    kill(-guest->pid, SIGTERM);
    const long long until = now_ms() + grace_ms;
    while (!guest_process_ended(guest) && now_ms() < until)
        poll(nullptr, 0, 10);
    // Sent even when the leader ended within the grace time, because other members of the group
    // may have outlived SIGTERM.
    kill(-guest->pid, SIGKILL);
    guest_process_reap(guest);
}

// Links are followed. The regular file test is needed because access also grants X_OK on a
// directory that may be searched.
bool program_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}
