// Loading and saving set against the bare tokenizer (tokenizer.h), and the
// memory a loaded knowledge base holds.
//
//   load_bench [RUNS] [--only NAME] [--keep DIR]
//   load_bench --files RUNS FILE...
//   load_bench --peak COMMAND [ARGUMENT...]
//
// Makes each knowledge base (the base of kb_gen.h at scale 1 and 4, and the
// inference families of engine_families.h: 30,000 independent rules
// triggered by one fact, a chain of 10,000 rules) and saves it; then, in a
// fresh process for each, runs RUNS times (5), in turn: the tokenizer over
// the file, kb_load, kb_save to another file and the tokenizer over that
// one. It prints the medians, load / tokenizer (target at most 3) and save /
// tokenizer of the saved file (target at most 2). In another fresh process
// it loads the file once and prints the peak resident memory and what the
// pools and the rest of the heap hold, per record kind. The timed runs keep
// freed memory in the process, so neither side pays for fresh pages after
// the first run. Exits 1 when a
// target is missed. --keep DIR leaves the files in DIR. --files does the
// same for the files named, printing "NAME TOKENIZE LOAD RATIO SAVE RATIO
// PEAK-MB" for each, then what it holds. --peak runs the command (no input, output discarded)
// and prints its peak resident memory in KiB (for bench/compare).
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg.h"
#include "core/pool.h"
#include "engine_families.h"
#include "in_child.h"
#include "kb_gen.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "model/kb.h"
#include "timing.h"
#include "tokenizer.h"

namespace {

struct Base {
    const char* name;
    int kb_gen_scale; // 0: an inference family
    Family family;
};

const Base BASES[] = {
    {"kb_gen-1", 1, {}},
    {"kb_gen-4", 4, {}},
    {"fan-30000", 0, {"fan", FAMILY_FAN, 0, 30000}},
    {"chain-10000", 0, {"chain", FAMILY_CHAIN, 0, 10000}},
};

struct Times {
    double tokenize, load, save, tokenize_saved;
    size_t bytes, saved_bytes;
};

struct Memory {
    double peak_mb;
    double pool_mb[POOL_COUNT];
    double heap_mb; // in use by malloc, pools included
    size_t words, objects, attributes, rules, clauses;
};

size_t file_size(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fclose(f);
    return n > 0 ? size_t(n) : 0;
}

bool generate(const Base& b, const std::string& path) {
    int unused;
    return in_child(&unused, [&](int*) {
        kb_discard();
        if (b.kb_gen_scale) {
            KbGenFigures g{};
            if (!kb_generate(b.kb_gen_scale, &g)) return false;
        } else {
            build_family(b.family);
        }
        return kb_save(path);
    });
}

double tokenize_once(const std::string& path) {
    TokenizerFigures f;
    const auto start = std::chrono::steady_clock::now();
    if (!bare_tokenize(path, &f)) return -1;
    return seconds_since(start);
}

// Freed memory stays with the process, as in engine_bench: after the first
// load, no timed run (of the tokenizer or the loader) pays for fresh pages.
bool measure_times(const std::string& path, int runs, Times* t) {
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    const std::string copy = path + ".saved";
    std::vector<double> tokenizes, loads, saves, tokenizes_saved;
    kb_discard();
    if (!kb_load(path)) return false; // warms the heap and the file's pages
    for (int i = 0; i < runs; ++i) {
        tokenizes.push_back(tokenize_once(path));
        kb_discard();
        auto start = std::chrono::steady_clock::now();
        if (!kb_load(path)) return false;
        loads.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        if (!kb_save(copy)) return false;
        saves.push_back(seconds_since(start));
        tokenizes_saved.push_back(tokenize_once(copy));
    }
    *t = {median(tokenizes),       median(loads),   median(saves),
          median(tokenizes_saved), file_size(path), file_size(copy)};
    std::remove(copy.c_str());
    return true;
}

bool measure_memory(const std::string& path, Memory* m) {
    kb_discard();
    if (!kb_load(path)) return false;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const struct mallinfo2 info = mallinfo2();
    *m = Memory{double(usage.ru_maxrss) / 1024.0,
                {},
                double(info.uordblks + info.hblkhd) / 1e6,
                kb_count_words(),
                kb_count_objects(),
                kb_count_attributes(),
                kb_count_rules(),
                pools[POOL_CLAUSES] ? pool_in_use(pools[POOL_CLAUSES]) : 0};
    for (int i = 0; i < POOL_COUNT; ++i) {
        const Pool* p = pools[i];
        m->pool_mb[i] = p ? double(pool_in_use(p)) * p->element_size / 1e6 : 0;
    }
    return true;
}

// The peak resident memory of a command, in KiB; -1 when it failed.
long command_peak(char** argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

bool measure_file(const std::string& path, int runs, Times* t, Memory* m) {
    return in_child(t, [&](Times* out) { return measure_times(path, runs, out); }) &&
           in_child(m, [&](Memory* out) { return measure_memory(path, out); });
}

} // namespace

// What the loaded knowledge base holds, per record kind.
void print_memory(const Memory& m) {
    std::printf("    %zu words, %zu objects, %zu attributes, %zu rules, %zu clauses; heap %.1f MB:",
                m.words, m.objects, m.attributes, m.rules, m.clauses, m.heap_mb);
    double pooled = 0;
    for (int i = 0; i < POOL_COUNT; ++i) {
        pooled += m.pool_mb[i];
        if (m.pool_mb[i] >= 0.05) std::printf(" %s %.1f", POOL_NAMES[i], m.pool_mb[i]);
    }
    std::printf(", other %.1f\n", m.heap_mb - pooled);
}

int main(int argc, char** argv) {
    if (argc > 2 && !std::strcmp(argv[1], "--peak")) {
        const long peak = command_peak(argv + 2);
        std::printf("%ld\n", peak);
        return peak < 0 ? 1 : 0;
    }
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    if (argc > 3 && !std::strcmp(argv[1], "--files")) {
        const int runs = std::max(1, std::atoi(argv[2]));
        for (int i = 3; i < argc; ++i) {
            Times t{};
            Memory m{};
            std::string name = argv[i];
            name = name.substr(name.rfind('/') + 1);
            if (!measure_file(argv[i], runs, &t, &m)) {
                std::printf("%s failed\n", name.c_str());
                return 1;
            }
            std::printf("%s %.6f %.6f %.2f %.6f %.2f %.1f\n", name.c_str(), t.tokenize, t.load,
                        t.load / t.tokenize, t.save, t.save / t.tokenize_saved, m.peak_mb);
            print_memory(m);
        }
        return 0;
    }
    int runs = 5;
    std::string only, keep;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            only = argv[++i];
        else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc)
            keep = argv[++i];
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = keep;
    if (dir.empty()) {
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/load_bench.XXXXXX";
        if (!mkdtemp(pattern.data())) return 1;
        dir = pattern;
    }
    dir += "/";
    bool met = true;
    std::printf("%-12s %9s %9s %9s %7s %9s %7s %9s\n", "base", "MB", "tokenize", "load", "ratio",
                "save", "ratio", "peak MB");
    for (const Base& b : BASES) {
        if (!only.empty() && only != b.name) continue;
        const std::string path = dir + b.name + ".kb";
        Times t{};
        Memory m{};
        if (!generate(b, path) || !measure_file(path, runs, &t, &m)) {
            std::printf("load_bench: %s failed\n", b.name);
            return 1;
        }
        const double load_ratio = t.load / t.tokenize, save_ratio = t.save / t.tokenize_saved;
        std::printf("%-12s %9.2f %7.4f s %7.4f s %7.2f %7.4f s %7.2f %9.1f\n", b.name,
                    double(t.bytes) / 1e6, t.tokenize, t.load, load_ratio, t.save, save_ratio,
                    m.peak_mb);
        print_memory(m);
        std::fflush(stdout);
        if ((b.kb_gen_scale == 1 || b.family.kind == FAMILY_FAN) && load_ratio > 3) met = false;
        if (save_ratio > 2) met = false;
        if (keep.empty()) std::remove(path.c_str());
    }
    if (keep.empty()) rmdir(dir.c_str());
    std::printf("targets (load <= 3 x tokenizer for kb_gen-1 and fan-30000, save <= 2 x "
                "tokenizer of its file): %s\n",
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
