// Cases over several worker processes, forked once the knowledge base is
// loaded so that all of them share its memory. The parent reads the cases,
// deals them out a few at a time, and writes the results in input order. A
// worker that dies costs only the case it was on; the cases it had not
// begun go to the others, and a new worker takes its place.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>

#include "batch/cases.h"
#include "core/msg.h"

namespace {

// Cases a worker holds at once: enough that it never waits for the parent,
// few enough that a dying worker gives few back.
constexpr size_t CASES_IN_HAND = 8;

struct Worker {
    pid_t pid = -1;
    int to = -1, from = -1; // the parent's ends
    std::string out, in;    // bytes not yet written to it, not yet taken from it
    std::deque<Case> held;  // sent, no result yet, in the order sent
};

// The worker's loop: a case a line in, a result a line out, until the end
// of its input. SIGINT is the parent's to take.
[[noreturn]] void work(int in, int out, const std::vector<BatchStep>& per_case) {
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    FILE* input = fdopen(in, "r");
    FILE* output = fdopen(out, "w");
    std::string line;
    Case c;
    CaseResult result;
    for (int ch = 0; input && output;) {
        line.clear();
        while ((ch = std::fgetc(input)) != EOF && ch != '\n')
            line += char(ch);
        if (line.empty()) break;
        case_from_json(line, &c);
        case_consult(c, per_case, &result);
        const std::string text = case_result_to_json(result);
        std::fwrite(text.data(), 1, text.size(), output);
        std::fputc('\n', output);
        std::fflush(output);
    }
    _exit(0);
}

bool start(Worker* w, const std::vector<Worker>& others, const std::vector<BatchStep>& per_case) {
    int down[2], up[2];
    if (pipe2(down, O_CLOEXEC) != 0) return false;
    if (pipe2(up, O_CLOEXEC) != 0) {
        close(down[0]);
        close(down[1]);
        return false;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {down[0], down[1], up[0], up[1]})
            close(fd);
        return false;
    }
    if (pid == 0) {
        for (const Worker& o : others)
            if (&o != w) {
                if (o.to >= 0) close(o.to);
                if (o.from >= 0) close(o.from);
            }
        close(down[1]);
        close(up[0]);
        work(down[0], up[1], per_case);
    }
    close(down[0]);
    close(up[1]);
    fcntl(down[1], F_SETFL, O_NONBLOCK);
    fcntl(up[0], F_SETFL, O_NONBLOCK);
    *w = Worker{};
    w->pid = pid;
    w->to = down[1];
    w->from = up[0];
    return true;
}

std::string end_text(int status) {
    if (WIFSIGNALED(status)) return msg(2430, strsignal(WTERMSIG(status)));
    return msg(2431, WIFEXITED(status) ? WEXITSTATUS(status) : status);
}

void close_worker(Worker* w) {
    if (w->to >= 0) close(w->to);
    if (w->from >= 0) close(w->from);
    w->to = w->from = -1;
}

struct Run {
    CaseReader* reader;
    const std::vector<BatchStep>* per_case;
    CaseWriter* writer;
    CaseRunTotals* totals;
    std::vector<Worker> workers;
    std::deque<Case> queue; // read, not yet sent
    bool input_done = false;
    uint64_t next_out = 0;                // the sequence to write next
    std::map<uint64_t, CaseResult> ready; // results that wait for earlier ones
};

void finish(Run* run, CaseResult&& r) {
    run->ready.emplace(r.sequence, std::move(r));
    for (auto it = run->ready.begin(); it != run->ready.end() && it->first == run->next_out;
         it = run->ready.erase(it), ++run->next_out) {
        case_writer_put(run->writer, it->second);
        ++run->totals->done;
        if (it->second.status != CASE_DONE) ++run->totals->failed;
    }
}

bool any_held(const Run* run) {
    for (const Worker& w : run->workers)
        if (!w.held.empty()) return true;
    return false;
}

size_t wanted(const Run* run) {
    return run->workers.size() * CASES_IN_HAND * 2;
}

// Reads what input is there; it waits for more only when nothing else can
// go on meanwhile.
void read_ahead(Run* run) {
    std::string why;
    while (!run->input_done && run->queue.size() < wanted(run) &&
           (case_reader_ready(run->reader) || (run->queue.empty() && !any_held(run)))) {
        Case c;
        if (!case_reader_next(run->reader, &c, &why)) {
            run->input_done = true;
            if (!why.empty()) batch_error(why);
            break;
        }
        run->queue.push_back(std::move(c));
    }
}

void deal(Run* run) {
    for (Worker& w : run->workers) {
        while (w.pid > 0 && w.held.size() < CASES_IN_HAND && !run->queue.empty()) {
            Case c = std::move(run->queue.front());
            run->queue.pop_front();
            if (!c.problem.empty()) {
                // Nothing to consult: the reader's reason is the result.
                finish(run, CaseResult{c.sequence, c.id, CASE_FAILED, c.problem, {}});
                continue;
            }
            w.out += case_to_json(c);
            w.out += '\n';
            w.held.push_back(std::move(c));
        }
    }
}

void flush_to(Worker* w) {
    while (!w->out.empty()) {
        const ssize_t n = write(w->to, w->out.data(), w->out.size());
        if (n <= 0) return;
        w->out.erase(0, size_t(n));
    }
}

void take_from(Run* run, Worker* w) {
    char buffer[65536];
    ssize_t n = 0;
    while ((n = read(w->from, buffer, sizeof buffer)) > 0)
        w->in.append(buffer, size_t(n));
    for (size_t end; (end = w->in.find('\n')) != std::string::npos;) {
        CaseResult r;
        const bool read = case_result_from_json(w->in.substr(0, end), &r);
        w->in.erase(0, end + 1);
        if (!read || w->held.empty()) continue;
        w->held.pop_front();
        finish(run, std::move(r));
    }
    if (n == 0) {
        // The worker is gone: the case it was on fails, the rest go back.
        int status = 0;
        waitpid(w->pid, &status, 0);
        close_worker(w);
        w->pid = -1;
        if (!w->held.empty()) {
            const Case& c = w->held.front();
            finish(run, CaseResult{c.sequence, c.id, CASE_FAILED, msg(2425, end_text(status)), {}});
            w->held.pop_front();
        }
        for (auto it = w->held.rbegin(); it != w->held.rend(); ++it)
            run->queue.push_front(std::move(*it));
        w->held.clear();
    }
}

// Ends the workers: at the end of the cases by the end of their input,
// when interrupted at once.
void stop_all(Run* run, bool at_once) {
    for (Worker& w : run->workers)
        if (w.pid > 0 && at_once) kill(w.pid, SIGTERM);
    for (Worker& w : run->workers)
        if (w.pid > 0) {
            int status = 0;
            close_worker(&w);
            waitpid(w.pid, &status, 0);
            w.pid = -1;
        }
}

} // namespace

void cases_in_workers(CaseReader* reader, const std::vector<BatchStep>& per_case, int jobs,
                      CaseWriter* writer, CaseRunTotals* totals) {
    Run run{reader, &per_case, writer, totals, std::vector<Worker>(size_t(jobs)), {}, false, 0, {}};
    // A worker's pipe closed under the parent must not end it.
    signal(SIGPIPE, SIG_IGN);
    case_reader_before_wait(reader, flush_results, writer);
    for (;;) {
        if (batch_was_interrupted()) {
            totals->interrupted = true;
            break;
        }
        read_ahead(&run);
        if (case_reader_interrupted(reader)) {
            totals->interrupted = true;
            break;
        }
        bool busy = false;
        for (Worker& w : run.workers) {
            const bool wanted = !run.queue.empty() || !w.held.empty();
            if (w.pid <= 0 && wanted && !start(&w, run.workers, per_case)) {
                batch_error(msg(2428));
                totals->interrupted = true;
                stop_all(&run, true);
                return;
            }
        }
        deal(&run);
        std::vector<pollfd> fds;
        std::vector<Worker*> of;
        for (Worker& w : run.workers) {
            if (w.pid <= 0) continue;
            if (!w.held.empty()) busy = true;
            fds.push_back({w.from, POLLIN, 0});
            of.push_back(&w);
            if (!w.out.empty()) {
                fds.push_back({w.to, POLLOUT, 0});
                of.push_back(&w);
            }
        }
        if (!busy && run.queue.empty() && run.input_done) break;
        if (!run.input_done && run.queue.size() < wanted(&run) && case_reader_fd(reader) >= 0) {
            fds.push_back({case_reader_fd(reader), POLLIN, 0});
            of.push_back(nullptr);
        }
        case_progress(*totals, false);
        if (poll(fds.data(), fds.size(), 250) < 0 && errno != EINTR) break;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents || !of[i] || of[i]->pid <= 0) continue;
            if (fds[i].events == POLLOUT)
                flush_to(of[i]);
            else
                take_from(&run, of[i]);
        }
    }
    stop_all(&run, totals->interrupted);
}
