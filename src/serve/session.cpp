#include "serve/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "serve/dialogue.h"

extern char** environ;

using nlohmann::json;

namespace {

// The longest line a session may write: a listing or an explanation of a
// large knowledge base fits; a process that writes more is ended.
constexpr size_t EVENT_MAX = 16 << 20;

bool write_all(int fd, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

// The next line the process wrote, waiting until the deadline; false when
// it ended, wrote too much, or the time ran out.
bool read_line(Session* s, SessionClock::time_point deadline, std::string* line) {
    for (;;) {
        const size_t newline = s->unread.find('\n');
        if (newline != std::string::npos) {
            line->assign(s->unread, 0, newline);
            s->unread.erase(0, newline + 1);
            return true;
        }
        if (s->unread.size() > EVENT_MAX) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SessionClock::now());
        if (left.count() <= 0) return false;
        pollfd p{s->from, POLLIN, 0};
        const int ready = poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[65536];
        const ssize_t n = read(s->from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        s->unread.append(buffer, size_t(n));
    }
}

// Takes events until the process waits (a question put, or ready for
// requests after the consultation) or ends; a reply to a request (an
// explanation, Why?, Info, an error) comes before that and is given in
// *reply. Gives false when the process is gone.
bool read_until_waiting(Session* s, int reply_seconds, json* reply) {
    const auto deadline = SessionClock::now() + std::chrono::seconds(reply_seconds);
    std::string line;
    while (read_line(s, deadline, &line)) {
        json event = json::parse(line, nullptr, false);
        if (event.is_discarded() || !event.is_object()) continue;
        switch (dialogue_take_event(s, event)) {
        case EVENT_WAITS:
        case EVENT_ENDS:
            return true;
        case EVENT_REPLY:
            if (reply) *reply = std::move(event);
            break;
        case EVENT_NOTED:
            break;
        }
    }
    return false;
}

} // namespace

bool session_new_id(std::string* id) {
    unsigned char bytes[16];
    for (size_t got = 0; got < sizeof bytes;) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += size_t(n);
    }
    static const char HEX[] = "0123456789abcdef";
    id->clear();
    for (unsigned char b : bytes) {
        *id += HEX[b >> 4];
        *id += HEX[b & 15];
    }
    return true;
}

bool session_start(Session* s, const ServeSettings& settings) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> arguments = dialogue_arguments(*s->base, settings.allow_guests);
    arguments.insert(arguments.begin(), settings.program);
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, settings.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (failed) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    s->pid = pid;
    s->to = in[1];
    s->from = out[0];
    s->used = SessionClock::now();
    // A process that ends before its first question or its end never
    // began its consultation.
    if (!read_until_waiting(s, settings.reply_seconds, nullptr)) return false;
    return true;
}

SessionOutcome session_send(Session* s, const json& request, int reply_seconds, json* reply) {
    s->used = SessionClock::now();
    if (s->to < 0) return SESSION_GONE;
    const std::string line = request.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    *reply = json();
    if (!write_all(s->to, line) || !read_until_waiting(s, reply_seconds, reply)) {
        s->finished = true;
        s->question = json();
        session_stop(s);
        return SESSION_GONE;
    }
    return dialogue_refused(*reply) ? SESSION_REFUSED : SESSION_OK;
}

void session_stop(Session* s) {
    if (s->to >= 0) close(s->to);
    s->to = -1;
    if (s->pid > 0) {
        // A consultation that ends with its input goes at once; one that
        // does not is told to, then made to.
        for (int step = 0; step < 3; ++step) {
            for (int wait = 0; wait < 20; ++wait) {
                if (waitpid(s->pid, nullptr, WNOHANG) == s->pid) {
                    s->pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (s->pid < 0) break;
            kill(s->pid, step == 0 ? SIGTERM : SIGKILL);
        }
        if (s->pid > 0) waitpid(s->pid, nullptr, 0);
        s->pid = -1;
    }
    if (s->from >= 0) close(s->from);
    s->from = -1;
}
