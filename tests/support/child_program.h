// The program run with its three standard streams on pipes held by the
// test, for tests that talk to it while it runs or signal it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "run_program.h"

using namespace std::chrono_literals;

// The program with its three standard streams on pipes held by the test.
struct Child {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;
    std::string out_text, err_text;

    explicit Child(const std::vector<std::string>& arguments) {
        int i[2], o[2], e[2];
        if (pipe(i) != 0 || pipe(o) != 0 || pipe(e) != 0) return;
        const std::string program = std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";
        pid = fork();
        if (pid == 0) {
            dup2(i[0], 0);
            dup2(o[1], 1);
            dup2(e[1], 2);
            for (int fd : {i[0], i[1], o[0], o[1], e[0], e[1]})
                close(fd);
            exec_program(program, arguments);
        }
        close(i[0]);
        close(o[1]);
        close(e[1]);
        in = i[1];
        out = o[0];
        err = e[0];
    }
    ~Child() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (int fd : {in, out, err})
            if (fd >= 0) close(fd);
    }

    // Reads both streams for up to `limit`, until `marker` has come on the
    // stream `fd` (or the streams end).
    bool wait_for(int fd, const std::string& marker, std::chrono::milliseconds limit = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if ((fd == out ? out_text : err_text).find(marker) != std::string::npos) return true;
            pollfd p[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
            if (poll(p, 2, 50) <= 0) continue;
            bool open = false;
            for (const pollfd& q : p) {
                if (!(q.revents & (POLLIN | POLLHUP))) continue;
                char buffer[4096];
                const ssize_t n = read(q.fd, buffer, sizeof buffer);
                if (n > 0) (q.fd == out ? out_text : err_text).append(buffer, size_t(n));
                open = open || n > 0;
            }
            if (!open && (p[0].revents & POLLHUP) && (p[1].revents & POLLHUP)) break;
        }
        return (fd == out ? out_text : err_text).find(marker) != std::string::npos;
    }

    // The exit status, or -1 when the program did not end within the limit
    // (it is killed then).
    int status(std::chrono::milliseconds limit = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int raw = 0;
        while (std::chrono::steady_clock::now() < end) {
            wait_for(out, "\x01\x02", 20ms); // keep the pipes drained
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                pid = -1;
                wait_for(err, "\x01\x02", 100ms);
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            }
        }
        return -1;
    }
};
