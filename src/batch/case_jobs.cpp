// Cases over several worker processes, forked once the knowledge base is
// loaded so that all of them share its memory. The parent only cuts the
// input into cases, deals them out a few at a time, and writes the results'
// text in input order; the workers read each case, consult it and format
// its result. A worker that dies costs only the case it was on; the cases
// it had not begun go to the others, and a new worker takes its place.
//
// A case goes to a worker as "SEQUENCE LINE TOO_LONG FIELDS\n" and each
// field as "LENGTH\n" and its bytes; a result comes back as
// "SEQUENCE STATUS ID_LENGTH TEXT_LENGTH\n", the id and the text.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <deque>
#include <map>

#include "batch/cases.h"
#include "core/msg.h"

namespace {

// Cases a worker holds at once: enough that it never waits for the parent,
// few enough that a dying worker gives few back. A worker gets more once it
// holds half of them, so that each write to it (and each wake-up) carries
// many cases.
constexpr size_t CASES_IN_HAND = 64;

struct Worker {
    pid_t pid = -1;
    int to = -1, from = -1;   // the parent's ends
    std::string out, in;      // bytes not yet written to it, not yet taken from it
    std::deque<RawCase> held; // sent, no result yet, in the order sent
};

struct Done {
    CaseStatus status;
    std::string id, text;
};

void put_case(std::string* out, const RawCase& c) {
    char head[80];
    std::snprintf(head, sizeof head, "%" PRIu64 " %d %d %zu\n", c.sequence, c.line, int(c.too_long),
                  c.fields.size());
    *out += head;
    for (const std::string& f : c.fields) {
        *out += std::to_string(f.size());
        *out += '\n';
        *out += f;
    }
}

// A worker's input: its bytes read for itself, so that it knows when the
// next case must be waited for (and its results should go first).
struct Input {
    int fd;
    FILE* results;
    std::string bytes;
    size_t at = 0;
};

// At least n bytes after the current place; false at the end of the input.
bool have(Input* in, size_t n) {
    while (in->bytes.size() - in->at < n) {
        if (in->at) {
            in->bytes.erase(0, in->at);
            in->at = 0;
        }
        std::fflush(in->results);
        char chunk[65536];
        const ssize_t got = read(in->fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        in->bytes.append(chunk, size_t(got));
    }
    return true;
}

// The first `count` numbers of a head line.
bool numbers_of(const char* p, uint64_t* numbers, int count) {
    for (int i = 0; i < count; ++i) {
        char* next = nullptr;
        numbers[i] = std::strtoull(p, &next, 10);
        if (next == p) return false;
        p = next;
    }
    return true;
}

// A line of numbers, `count` of them.
bool read_head(Input* in, uint64_t* numbers, int count) {
    size_t end = std::string::npos;
    while ((end = in->bytes.find('\n', in->at)) == std::string::npos)
        if (in->bytes.size() - in->at > 96 || !have(in, in->bytes.size() - in->at + 1))
            return false;
    if (!numbers_of(in->bytes.c_str() + in->at, numbers, count)) return false;
    in->at = end + 1;
    return true;
}

bool get_case(Input* in, RawCase* c) {
    uint64_t n[4];
    if (!read_head(in, n, 4) || n[3] > CASE_TEXT_MAX) return false;
    c->sequence = n[0];
    c->line = int(n[1]);
    c->too_long = n[2] != 0;
    c->fields.assign(size_t(n[3]), std::string());
    for (std::string& f : c->fields) {
        uint64_t length = 0;
        if (!read_head(in, &length, 1) || length > CASE_TEXT_MAX || !have(in, size_t(length)))
            return false;
        f.assign(in->bytes, in->at, size_t(length));
        in->at += size_t(length);
    }
    return true;
}

// The worker's loop: a case in, its result out, until the end of its input.
// SIGINT is the parent's to take, and so is the scratch directory.
[[noreturn]] void work(int in, int out, const CaseReader* reader,
                       const std::vector<BatchStep>& per_case, const CaseWriter* writer) {
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    // The message catalogue's descriptor came from the parent, and with it
    // its file offset, which every worker would move under the others.
    msg_close();
    FILE* output = fdopen(out, "w");
    Input input{in, output, {}, 0};
    RawCase raw;
    Case c;
    CaseResult result;
    while (output && get_case(&input, &raw)) {
        case_from_raw(reader, raw, &c);
        case_consult(c, per_case, &result);
        const std::string text = case_result_text(writer, result);
        std::fprintf(output, "%" PRIu64 " %d %zu %zu\n", raw.sequence, int(result.status),
                     result.id.size(), text.size());
        std::fwrite(result.id.data(), 1, result.id.size(), output);
        std::fwrite(text.data(), 1, text.size(), output);
    }
    if (output) std::fflush(output);
    _exit(0);
}

struct Run {
    CaseReader* reader;
    const std::vector<BatchStep>* per_case;
    CaseWriter* writer;
    CaseRunTotals* totals;
    std::vector<Worker> workers;
    std::deque<RawCase> queue; // read, not yet sent
    bool input_done = false;
    uint64_t next_out = 0;          // the sequence to write next
    std::map<uint64_t, Done> ready; // results that wait for earlier ones
};

bool start(Run* run, Worker* w) {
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
        for (const Worker& o : run->workers)
            for (int fd : {o.to, o.from})
                if (fd >= 0) close(fd);
        close(down[1]);
        close(up[0]);
        work(down[0], up[1], run->reader, *run->per_case, run->writer);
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
    if (WIFSIGNALED(status)) return msg(2530, strsignal(WTERMSIG(status)));
    return msg(2531, WIFEXITED(status) ? WEXITSTATUS(status) : status);
}

void close_worker(Worker* w) {
    for (int* fd : {&w->to, &w->from})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

void finish(Run* run, uint64_t sequence, Done&& done) {
    run->ready.emplace(sequence, std::move(done));
    for (auto it = run->ready.begin(); it != run->ready.end() && it->first == run->next_out;
         it = run->ready.erase(it), ++run->next_out) {
        case_writer_put_text(run->writer, it->second.text);
        ++run->totals->done;
        if (it->second.status != CASE_DONE) ++run->totals->failed;
    }
}

// A result of a case that did not get one from a worker.
void fail(Run* run, const RawCase& raw, const std::string& reason) {
    Case c;
    case_from_raw(run->reader, raw, &c);
    const CaseResult r{raw.sequence, c.id, CASE_FAILED, reason, {}, {}};
    finish(run, raw.sequence, {CASE_FAILED, c.id, case_result_text(run->writer, r)});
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
        RawCase raw;
        if (!case_reader_next_raw(run->reader, &raw, &why)) {
            run->input_done = true;
            if (!why.empty()) batch_error(why);
            break;
        }
        run->queue.push_back(std::move(raw));
    }
}

void deal(Run* run) {
    for (Worker& w : run->workers) {
        if (w.held.size() > CASES_IN_HAND / 2) continue;
        while (w.pid > 0 && w.held.size() < CASES_IN_HAND && !run->queue.empty()) {
            put_case(&w.out, run->queue.front());
            w.held.push_back(std::move(run->queue.front()));
            run->queue.pop_front();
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

// Takes the worker's whole results from its bytes; an id an earlier case
// had makes the result a failure, as it does without workers.
void take_results(Run* run, Worker* w) {
    size_t at = 0;
    for (;;) {
        const size_t end = w->in.find('\n', at);
        if (end == std::string::npos) break;
        uint64_t head[4];
        if (!numbers_of(w->in.c_str() + at, head, 4) || w->held.empty()) break;
        const uint64_t sequence = head[0];
        const int status = int(head[1]);
        const size_t id_length = size_t(head[2]), text_length = size_t(head[3]);
        if (w->in.size() < end + 1 + id_length + text_length) break;
        Done done{CaseStatus(status), w->in.substr(end + 1, id_length),
                  w->in.substr(end + 1 + id_length, text_length)};
        at = end + 1 + id_length + text_length;
        const RawCase& raw = w->held.front();
        const std::string clash = case_reader_identity(run->reader, done.id, raw.line);
        if (!clash.empty()) {
            const CaseResult r{sequence, done.id, CASE_FAILED, clash, {}, {}};
            done = {CASE_FAILED, done.id, case_result_text(run->writer, r)};
        }
        w->held.pop_front();
        finish(run, sequence, std::move(done));
    }
    w->in.erase(0, at);
}

void take_from(Run* run, Worker* w) {
    char buffer[65536];
    ssize_t n = 0;
    while ((n = read(w->from, buffer, sizeof buffer)) > 0)
        w->in.append(buffer, size_t(n));
    take_results(run, w);
    if (n == 0) {
        // The worker is gone: the case it was on fails, the rest go back.
        int status = 0;
        waitpid(w->pid, &status, 0);
        close_worker(w);
        w->pid = -1;
        w->in.clear();
        w->out.clear();
        if (!w->held.empty()) {
            fail(run, w->held.front(), msg(2525, end_text(status)));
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
        for (Worker& w : run.workers) {
            const bool wanted_now = !run.queue.empty() || !w.held.empty();
            if (w.pid <= 0 && wanted_now && !start(&run, &w)) {
                batch_error(msg(2528));
                totals->interrupted = true;
                stop_all(&run, true);
                return;
            }
        }
        deal(&run);
        std::vector<pollfd> fds;
        std::vector<Worker*> of;
        bool busy = false;
        for (Worker& w : run.workers) {
            if (w.pid <= 0) continue;
            if (!w.held.empty()) busy = true;
            flush_to(&w);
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
        case_progress(totals, false);
        // Results that wait for nothing but the reader go out before a wait.
        if (poll(fds.data(), fds.size(), 0) == 0) {
            flush_results(writer);
            if (poll(fds.data(), fds.size(), 250) < 0 && errno != EINTR) break;
        }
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
