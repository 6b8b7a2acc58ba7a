// wyndrell serve under load: SESSIONS concurrent clients on this machine's
// loopback, each taking a whole consultation of samples/credit.kb through
// the API (start, an answer a question, the report, the end), bounded in
// count and time: the sessions are started first, all of them, and then
// answered at once.
//
//   serve_bench [SESSIONS [ROUNDS]]
//
// Prints the requests that failed and the sessions whose answers came back
// for another (targets: none), the median and 99th percentile of an
// answer's round trip (target at most 20 ms at the 99th), the median time
// to start a session (target at most 10 ms), and the server's memory with
// all sessions open (the proportional set size of it and its sessions)
// against SESSIONS times one `--batch` consultation of the base (target at
// most that). Exits 1 when a target is missed.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "timing.h"

using nlohmann::json;

namespace {

const std::string PROGRAM = WYNDRELL_BUILD_DIR "/wyndrell";
const std::string SAMPLES = WYNDRELL_SOURCE_DIR "/samples/";

// The answers of an applicant, by attribute; each client's differ, so a
// result that came back to the wrong session would show.
json applicant(int n) {
    return {{"age", std::to_string(20 + n % 50)},
            {"income", std::to_string(20000 + 100 * n)},
            {"savings", "> " + std::to_string(1000 * (n % 9))},
            {"amount", "24000"},
            {"years", std::to_string(1 + n % 5)}};
}

struct Figures {
    std::mutex lock;
    std::vector<double> round_trips, starts; // milliseconds
    std::atomic<int> failed{0}, mixed{0};
};

// Proportional set size of a process and its children, in kB.
long pss_kb(pid_t pid) {
    // Sessions are started from whichever thread served the request: the
    // children of every thread count.
    std::vector<pid_t> pids = {pid};
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t c; children >> c;)
            pids.push_back(c);
    }
    long total = 0;
    for (pid_t p : pids) {
        std::ifstream in("/proc/" + std::to_string(p) + "/smaps_rollup");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Pss:", 0) == 0) total += std::atol(line.c_str() + 4);
    }
    return total;
}

// The largest resident set of one `--batch` consultation of the base, in kB.
long batch_peak_kb() {
    char answers[] = "/tmp/wyndrell-serve-bench-XXXXXX";
    const int fd = mkstemp(answers);
    if (fd < 0) return 0;
    close(fd);
    std::ofstream(answers) << "applicant|age: 42\napplicant|income: 48000\napplicant|savings: > "
                              "5000\napplicant|amount: 24000\napplicant|years: 2\n";
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        execl(PROGRAM.c_str(), PROGRAM.c_str(), "--batch", (SAMPLES + "credit.kb").c_str(),
              "--answers", answers, "--goals", nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    unlink(answers);
    return usage.ru_maxrss;
}

// One client: its session started, then (once every client's is) its
// answers, then (once every session is through) its end.
void consult(int port, int n, std::barrier<>* all_started, std::barrier<>* all_open, Figures* f) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    const json mine = applicant(n);
    auto res = client.Post("/api/sessions", R"({"kb":"credit.kb"})", "application/json");
    if (!res || res->status != 201) {
        ++f->failed;
        all_started->arrive_and_drop();
        all_open->arrive_and_drop();
        return;
    }
    all_started->arrive_and_wait();
    json state = json::parse(res->body, nullptr, false);
    const std::string id = state.value("session", "");
    std::vector<double> trips;
    bool wrong = false;
    while (!state.is_discarded() && !state.value("finished", true)) {
        const json& q = state["question"];
        const std::string attribute = q.value("attribute", "");
        if (!mine.contains(attribute)) {
            wrong = true;
            break;
        }
        const json body = {{"question", q["id"]}, {"value", mine[attribute]}};
        const auto start = Clock::now();
        res = client.Post(("/api/sessions/" + id + "/answer").c_str(), body.dump(),
                          "application/json");
        trips.push_back(ms_since(start));
        if (!res || res->status != 200) {
            ++f->failed;
            break;
        }
        state = json::parse(res->body, nullptr, false);
    }
    // Every session is open at once before any ends, so the memory is
    // measured with all of them.
    all_open->arrive_and_wait();
    if (wrong) ++f->mixed;
    if (!client.Delete(("/api/sessions/" + id).c_str())) ++f->failed;
    std::lock_guard<std::mutex> hold(f->lock);
    f->round_trips.insert(f->round_trips.end(), trips.begin(), trips.end());
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    const int sessions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return 1;
    const pid_t server = fork();
    if (server == 0) {
        dup2(pipe_fds[1], 2);
        close(pipe_fds[0]);
        const std::string limit = std::to_string(sessions);
        execl(PROGRAM.c_str(), PROGRAM.c_str(), "serve", (SAMPLES + "credit.kb").c_str(),
              "--listen", "127.0.0.1:0", "--sessions", limit.c_str(), nullptr);
        _exit(127);
    }
    close(pipe_fds[1]);
    FILE* log = fdopen(pipe_fds[0], "r");
    char line[512] = {};
    int port = 0;
    if (!std::fgets(line, sizeof line, log) || !std::strstr(line, "127.0.0.1:") ||
        std::sscanf(std::strstr(line, "127.0.0.1:") + 10, "%d", &port) != 1) {
        std::fprintf(stderr, "serve_bench: the server did not start: %s\n", line);
        return 1;
    }
    // The access log is read away so that the server never waits on it.
    std::thread drain([log] {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, log)) {
        }
    });

    Figures figures;
    // Starting a session on a server that is otherwise idle, one after
    // another.
    {
        httplib::Client client("127.0.0.1", port);
        for (int n = 0; n < 50; ++n) {
            const auto start = Clock::now();
            auto res = client.Post("/api/sessions", R"({"kb":"credit.kb"})", "application/json");
            figures.starts.push_back(ms_since(start));
            if (!res || res->status != 201) {
                ++figures.failed;
                continue;
            }
            const std::string id = json::parse(res->body, nullptr, false).value("session", "");
            if (!client.Delete(("/api/sessions/" + id).c_str())) ++figures.failed;
        }
    }
    long peak = 0;
    for (int r = 0; r < rounds; ++r) {
        std::barrier all_started(sessions), all_open(sessions + 1);
        std::vector<std::thread> clients;
        for (int n = 0; n < sessions; ++n)
            clients.emplace_back(consult, port, n, &all_started, &all_open, &figures);
        all_open.arrive_and_wait();
        peak = std::max(peak, pss_kb(server));
        for (std::thread& t : clients)
            t.join();
    }
    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);
    drain.join();

    const long one = batch_peak_kb();
    const double p50 = percentile(figures.round_trips, 0.5),
                 p99 = percentile(figures.round_trips, 0.99);
    const double start = percentile(figures.starts, 0.5);
    std::printf("%d sessions at once, %d rounds, %zu answers\n", sessions, rounds,
                figures.round_trips.size());
    std::printf("failed requests %d, answers to another session %d (targets 0)\n",
                figures.failed.load(), figures.mixed.load());
    std::printf("answer round trip: median %.2f ms, 99th percentile %.2f ms (target at most 20)\n",
                p50, p99);
    std::printf("starting a session: median %.2f ms (target at most 10)\n", start);
    std::printf("memory with every session open: %.1f MB, against %d x %.1f MB = %.1f MB for "
                "one --batch consultation each: %.2f (target at most 1)\n",
                peak / 1024.0, sessions, one / 1024.0, sessions * one / 1024.0,
                one ? double(peak) / (double(sessions) * double(one)) : 0);
    const bool met = figures.failed == 0 && figures.mixed == 0 && p99 <= 20 && start <= 10 &&
                     peak <= long(sessions) * one && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("targets %s\n", met ? "met" : "missed");
    return met ? 0 : 1;
}
