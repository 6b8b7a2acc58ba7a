// Running one measurement in a fresh process, so that what it allocates and
// the peak memory it reaches are its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

// Runs fn(&result) in a child process, which hands the result (a plain
// record) back through a pipe; false when fn failed or the child did not
// end well. out may be null.
template <class R, class F> bool in_child(R* out, F fn) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        R r{};
        const bool ok = fn(&r);
        if (ok && write(fds[1], &r, sizeof r) != ssize_t(sizeof r)) _exit(1);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    R r{};
    const bool got = read(fds[0], &r, sizeof r) == ssize_t(sizeof r);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (out) *out = r;
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
