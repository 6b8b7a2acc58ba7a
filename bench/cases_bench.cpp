// Case files: what a case costs.
//
//   cases_bench [--cases N] [--rounds R] [--jobs J]
//   cases_bench --families DIR [--cases N] [--rounds R]
//
// On three samples (their answers varied from case to case) and on a
// generated backward chain of 10,000 rules sought from its hundredth link, prints per case, medians
// of R rounds: the inference alone in one process (state put back, answers in place, the actions
// run: no reading, no writing), the whole of a case run in the same process (each case read,
// consulted and its result written), and one process per case (`--answers` of that case, whole
// process), with the two ratios (targets: a case run at most 2 times the inference alone, one
// process per case at least 50 times a case run). Then on credit, --jobs J against --jobs 1 (target
// 6.5 for 8 free cores, proportionally for fewer) and the proportional set
// size of the parent and its workers together against one process's
// (target at most 1.5). Exits 1 when a target is missed.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/batch.h"
#include "batch/batch_dialogs.h"
#include "batch/cases.h"
#include "core/msg.h"
#include "engine_families.h"
#include "kbfile/kb_file.h"
#include "model/kb.h"
#include "platform/services.h"
#include "timing.h"

namespace {

const std::string SAMPLES = WYNDRELL_SOURCE_DIR "/samples/";
const std::string PROGRAM = WYNDRELL_BUILD_DIR "/wyndrell";

struct Workload {
    std::string name, kb;
    std::vector<std::string> actions;
    std::vector<std::string> cases; // JSON Lines
};

// Cases from a sample's answers file: each case leaves one line out in turn
// and shifts every number a little, so that no two cases are alike.
std::vector<std::string> varied_cases(const std::string& answers_file, int count) {
    std::vector<std::string> lines;
    std::ifstream in(answers_file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#' && line.find(':') != std::string::npos)
            lines.push_back(line);
    std::vector<std::string> cases;
    for (int i = 0; i < count; ++i) {
        std::string rows;
        for (size_t k = 0; k < lines.size(); ++k) {
            if (lines.size() > 1 && k == size_t(i) % (lines.size() + 1)) continue;
            const size_t colon = lines[k].find(':');
            std::string value = lines[k].substr(colon + 1);
            char* end = nullptr;
            const double number = std::strtod(value.c_str(), &end);
            if (end && *end == 0 && value.find_first_of("0123456789") != std::string::npos)
                value = std::to_string(number + double(i % 7));
            rows += std::string(rows.empty() ? "" : ",") +
                    nlohmann::json(lines[k].substr(0, colon)).dump() + ":" +
                    nlohmann::json(value).dump();
        }
        cases.push_back("{\"id\":\"" + std::to_string(i) + "\",\"answers\":{" + rows + "}}");
    }
    return cases;
}

// Starts the program with its output thrown away.
pid_t start_program(const std::vector<std::string>& arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(PROGRAM.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PROGRAM.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Runs the program; gives the seconds it took.
double run_seconds(const std::vector<std::string>& arguments) {
    const auto start = Clock::now();
    int status = 0;
    waitpid(start_program(arguments), &status, 0);
    return seconds_since(start);
}

std::string write_cases(const std::string& path, const std::vector<std::string>& cases,
                        size_t repeat = 1) {
    std::ofstream out(path);
    for (size_t r = 0; r < repeat; ++r)
        for (const std::string& c : cases) {
            // Every copy gets an id of its own: "3" becomes "3.2".
            const size_t id_end = c.find("\",", 7);
            if (repeat > 1 && c.rfind("{\"id\":\"", 0) == 0 && id_end != std::string::npos)
                out << c.substr(0, id_end) << '.' << r << c.substr(id_end) << '\n';
            else
                out << c << '\n';
        }
    return path;
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct PerCase {
    double inference, whole; // seconds a case
};

// In this process, alternating round by round: the inference alone (the
// cases read beforehand, then consulted one after another), and the whole
// of a case run (reading each case, consulting it, writing its result).
PerCase per_case(const Workload& w, const std::string& file, int rounds) {
    kb_new();
    if (!kb_load(w.kb)) return {0, 0};
    std::vector<BatchStep> steps;
    for (size_t i = 0; i < w.actions.size(); ++i) {
        const BatchAction* a = batch_find_action(w.actions[i]);
        BatchStep step{a, {}};
        if (a->value_name) step.value = w.actions[++i];
        steps.push_back(step);
    }
    std::string why;
    CaseReader* reader = case_reader_open(file, -1, &why);
    std::vector<Case> cases;
    for (Case c; reader && case_reader_next(reader, &c, &why);)
        cases.push_back(c);
    case_reader_close(reader);
    case_state_take();
    FILE* null = std::fopen("/dev/null", "w");
    std::vector<std::string> columns;
    case_columns(steps, &columns);
    std::vector<double> inference, whole;
    CaseResult result;
    for (int r = 0; r < rounds; ++r) {
        auto start = Clock::now();
        for (const Case& c : cases)
            case_consult(c, steps, &result);
        inference.push_back(seconds_since(start) / double(cases.size()));
        start = Clock::now();
        reader = case_reader_open(file, -1, &why);
        CaseWriter* writer = case_writer_open(null, case_reader_format(reader), columns);
        for (Case c; case_reader_next(reader, &c, &why);) {
            case_consult(c, steps, &result);
            case_writer_put(writer, result);
        }
        case_writer_close(writer);
        case_reader_close(reader);
        whole.push_back(seconds_since(start) / double(cases.size()));
    }
    std::fclose(null);
    return {median(inference), median(whole)};
}

// One process per case, with the case as an answers file.
double process_per_case(const Workload& w, const std::string& dir, size_t count) {
    std::vector<double> each;
    for (size_t i = 0; i < count && i < w.cases.size(); ++i) {
        std::string answers;
        const std::string& c = w.cases[i];
        // The case's rows, back in the answers file's syntax.
        for (size_t at = c.find("\"answers\":{") + 11; at < c.size() && c[at] == '"';) {
            const size_t name_end = c.find('"', at + 1);
            const size_t value_start = c.find('"', name_end + 1);
            const size_t value_end = c.find('"', value_start + 1);
            answers += c.substr(at + 1, name_end - at - 1) + ": " +
                       c.substr(value_start + 1, value_end - value_start - 1) + "\n";
            at = value_end + 1;
            if (at < c.size() && c[at] == ',') ++at;
        }
        const std::string file = dir + "/one.answers";
        std::ofstream(file) << answers;
        each.push_back(run_seconds(with({"--batch", w.kb, "--answers", file}, w.actions)));
    }
    return median(each);
}

// Proportional set size of the process and its children, in kB.
long pss_kb(pid_t pid) {
    long total = 0;
    std::vector<pid_t> pids = {pid};
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    for (pid_t c; children >> c;)
        pids.push_back(c);
    for (pid_t p : pids) {
        std::ifstream in("/proc/" + std::to_string(p) + "/smaps_rollup");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Pss:", 0) == 0) total += std::atol(line.c_str() + 4);
    }
    return total;
}

struct JobsFigures {
    double seconds;
    long peak_pss_kb;
};

JobsFigures run_jobs(const Workload& w, const std::string& file, int jobs) {
    const auto start = Clock::now();
    const pid_t pid = start_program(
        with({"--batch", w.kb, "--cases", file, "--jobs", std::to_string(jobs)}, w.actions));
    long peak = 0;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        peak = std::max(peak, pss_kb(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {seconds_since(start), peak};
}

} // namespace

// The inference families of bench/compare as case runs: per family, the
// seconds of a case (a case run of empty cases, each consulting the
// family's base from its stored values), for bench/cases_compare to set
// against CLIPS doing the same work a case at a time.
int families(const std::string& dir, int count, int rounds) {
    const struct {
        const char* name;
        std::vector<std::string> actions;
    } table[] = {
        {"forward-attribute-chain", {"--forward"}},         {"forward-rule-chain", {"--forward"}},
        {"forward-attribute-fan", {"--forward"}},           {"forward-rule-fan", {"--forward"}},
        {"backward-chain", {"--backchain", "a1000|state"}}, {"instances", {"--goals"}},
    };
    for (const auto& f : table) {
        const std::string kb = dir + "/" + f.name + ".kb";
        if (access(kb.c_str(), R_OK) != 0) continue;
        const Workload w{f.name, kb, f.actions, std::vector<std::string>(size_t(count), "{}")};
        const std::string file = write_cases(dir + "/" + f.name + ".jsonl", w.cases);
        std::printf("%s %.9f\n", f.name, per_case(w, file, rounds).whole);
    }
    return 0;
}

int main(int argc, char** argv) {
    int count = 2000, rounds = 5;
    std::string families_dir;
    int jobs = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cases") && i + 1 < argc)
            count = std::max(10, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc)
            jobs = std::max(2, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--families") && i + 1 < argc)
            families_dir = argv[++i];
        else {
            std::fprintf(stderr, "usage: cases_bench [--cases N] [--rounds R] [--jobs J] "
                                 "[--families DIR]\n");
            return 2;
        }
    }
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    services_use(services_with(&Services::dialogs, &BATCH_DIALOGS));
    batch_take_interrupt();
    if (!families_dir.empty()) return families(families_dir, count, rounds);
    char dir_pattern[] = "/tmp/wyndrell-cases-bench-XXXXXX";
    const std::string dir = mkdtemp(dir_pattern);

    // The generated base: a backward chain of 10,000 rules, sought from its
    // hundredth attribute.
    const Family chain{"backward-chain", FAMILY_BACKWARD, 0, 10000};
    kb_new();
    build_family(chain);
    const std::string chain_kb = dir + "/chain.kb";
    kb_save(chain_kb);
    std::vector<Workload> workloads = {
        {"credit",
         SAMPLES + "credit.kb",
         {"--goals"},
         varied_cases(SAMPLES + "credit.answers", count)},
        {"car", SAMPLES + "car.kb", {"--goals"}, varied_cases(SAMPLES + "car.answers", count)},
        {"identify",
         SAMPLES + "identify.kb",
         {"--goals"},
         varied_cases(SAMPLES + "identify.answers", count)},
        {"chain-10000-at-100",
         chain_kb,
         {"--backchain", "a100|state"},
         std::vector<std::string>(size_t(count), "{}")},
    };
    bool met = true;
    std::printf("%-20s %6s %12s %12s %8s %12s %8s\n", "base", "cases", "inference", "case run",
                "ratio", "a process", "ratio");
    for (const Workload& w : workloads) {
        const std::string file = write_cases(dir + "/" + w.name + ".jsonl", w.cases);
        const PerCase each = per_case(w, file, rounds);
        const double alone = each.inference, cases = each.whole;
        const double process = process_per_case(w, dir, 100);
        const double ratio = cases / alone, speedup = process / cases;
        std::printf("%-20s %6zu %9.2f us %9.2f us %8.2f %9.0f us %8.0f\n", w.name.c_str(),
                    w.cases.size(), alone * 1e6, cases * 1e6, ratio, process * 1e6, speedup);
        met = met && ratio <= 2.0 && speedup >= 50;
    }

    // Every core: credit's cases many times over.
    const Workload& credit = workloads[0];
    const std::string big = write_cases(dir + "/big.jsonl", credit.cases, 100);
    std::vector<double> one, many;
    long pss_one = 0, pss_many = 0;
    for (int r = 0; r < 3; ++r) {
        const JobsFigures a = run_jobs(credit, big, 1), b = run_jobs(credit, big, jobs);
        one.push_back(a.seconds);
        many.push_back(b.seconds);
        pss_one = std::max(pss_one, a.peak_pss_kb);
        pss_many = std::max(pss_many, b.peak_pss_kb);
    }
    const double speedup = median(one) / median(many);
    const double target = 6.5 * jobs / 8.0;
    const double pss_ratio = pss_one ? double(pss_many) / double(pss_one) : 0;
    std::printf(
        "\ncredit, %zu cases: --jobs 1 %.2f s, --jobs %d %.2f s: %.2f times (target %.2f)\n",
        credit.cases.size() * 100, median(one), jobs, median(many), speedup, target);
    std::printf("proportional set size: one process %.1f MB, %d workers and their parent %.1f MB: "
                "%.2f (target 1.5)\n",
                pss_one / 1024.0, jobs, pss_many / 1024.0, pss_ratio);
    met = met && speedup >= target && pss_ratio <= 1.5;
    std::printf("\ntargets %s\n", met ? "met" : "missed");
    std::string cleanup = "rm -rf " + dir;
    if (std::system(cleanup.c_str()) != 0) return 1;
    return met ? 0 : 1;
}
