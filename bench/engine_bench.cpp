// Inference benchmarks on generated knowledge bases: forward chaining by
// attribute and by rule over a chain and a fan of rules, backward chaining
// to the end of a chain, and a goal sought in every instance of a class.
// Each family also runs at ten times its size. Loading (building) is not
// timed. With --clips DIR the same families are written as CLIPS programs
// for bench/compare.
//
//   engine_bench [--runs K] [--only FAMILY] [--size N] [--clips DIR] [--no-scale]
//                [--seconds] [--recording] [--no-recording]
//
// --recording prints, per family, the time with and without the record of
// explanations (How? and Why not?) and what keeping it costs;
// --no-recording times the families without the record.
// --seconds prints only "FAMILY SECONDS" per family (for bench/compare);
// --size runs (or writes) the families at another size. --clips also
// writes each family's knowledge base, DIR/FAMILY.kb.
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clips/kb_to_clips.h"
#include "core/msg.h"
#include "core/pool.h"
#include "engine/explain_record.h"
#include "engine_families.h"
#include "kbfile/kb_file.h"
#include "model/list.h"
#include "platform/memory.h"
#include "timing.h"

namespace {

struct Target {
    Family family;
    double limit;   // seconds
    int scale_from; // the size whose ten times is compared with it
};

// Record numbers are 16 bits, so a knowledge base holds at most 65,535
// rules, attributes and objects: the ten-times comparison starts where ten
// times still fits.
const Target TARGETS[] = {
    {{"forward-attribute-chain", FAMILY_CHAIN, 0, 10000}, 0.2, 6500},
    {{"forward-rule-chain", FAMILY_CHAIN, 1, 10000}, 0.2, 6500},
    {{"forward-attribute-fan", FAMILY_FAN, 0, 10000}, 0.2, 6500},
    {{"forward-rule-fan", FAMILY_FAN, 1, 10000}, 0.2, 6500},
    {{"backward-chain", FAMILY_BACKWARD, 0, 5000}, 0.2, 5000},
    {{"instances", FAMILY_INSTANCES, 0, 1000}, 0.5, 500},
};

struct Settings {
    int runs = 5;
    int size = 0;
    std::string only;
    std::string clips_dir;
    bool scale = true;
    bool seconds = false;
    bool recording = false;
    int status = 0;
};

// Seconds of one run of the family's inference command on a fresh knowledge
// base; negative when the run did not reach its result.
double time_once(const Family& f) {
    pools_reset();
    Built built = build_family(f);
    auto start = std::chrono::steady_clock::now();
    const bool ok = run_family(f, built);
    auto end = std::chrono::steady_clock::now();
    return ok ? std::chrono::duration<double>(end - start).count() : -1;
}

// Median of the runs, after one that is not timed: it grows the heap to the
// family's size, so that no timed run pays for page faults that a run of
// another size, made before it in this process, may have paid already.
double time_family(const Family& f, int runs) {
    if (time_once(f) < 0) return -1;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double t = time_once(f);
        if (t < 0) return -1;
        times.push_back(t);
    }
    return median(times);
}

// How many times as long the large family takes as the small one. Runs of
// the two sizes alternate, so that a change in the machine's load falls on
// both: each large run is set against the median of five small runs made
// just before it, and the median of those ratios is given. The large size
// is warmed up first, so that no timed run of either size grows the heap.
double scale_ratio(const Family& small, const Family& large, int pairs, double* large_median) {
    if (time_once(large) < 0 || time_once(small) < 0) return -1;
    std::vector<double> ratios, larges;
    for (int i = 0; i < pairs; ++i) {
        std::vector<double> smalls;
        for (int k = 0; k < 5; ++k) {
            const double t = time_once(small);
            if (t < 0) return -1;
            smalls.push_back(t);
        }
        const double t = time_once(large);
        if (t < 0) return -1;
        larges.push_back(t);
        ratios.push_back(t / median(smalls));
    }
    *large_median = median(larges);
    return median(ratios);
}

// Runs with and without the record of explanations alternate, so that a
// change in the machine's load falls on both; gives the median of the
// ratios (with / without) and the medians of each.
double recording_ratio(const Family& f, int runs, double* with, double* without) {
    std::vector<double> ratios, ons, offs;
    for (int i = 0; i <= runs; ++i) {
        explain_recording_set(false);
        const double off = time_once(f);
        explain_recording_set(true);
        const double on = time_once(f);
        if (off <= 0 || on < 0) return -1;
        if (i == 0) continue; // the warm-up pair
        offs.push_back(off);
        ons.push_back(on);
        ratios.push_back(on / off);
    }
    *with = median(ons);
    *without = median(offs);
    return median(ratios);
}

// The family as a CLIPS program, DIR/NAME.clp, and as a knowledge base,
// DIR/NAME.kb, for bench/compare.
void write_clips(const Family& f, const std::string& dir) {
    pools_reset();
    Built built = build_family(f);
    if (!kb_save(dir + "/" + f.name + ".kb"))
        std::fprintf(stderr, "engine_bench: cannot write %s.kb\n", f.name);
    const bool goals = f.kind == FAMILY_BACKWARD || f.kind == FAMILY_INSTANCES;
    std::string text =
        goals ? kb_to_clips(CLIPS_GOALS,
                            f.kind == FAMILY_BACKWARD ? "a" + std::to_string(f.size) : "thing",
                            f.kind == FAMILY_BACKWARD ? "state" : "p10")
              : kb_to_clips(CLIPS_FORWARD, "", "");
    const std::string path = dir + "/" + f.name + ".clp";
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "engine_bench: cannot write %s\n", path.c_str());
        return;
    }
    (void)built;
}

void* run_all(void* arg) {
    Settings* s = static_cast<Settings*>(arg);
    stack_mark_base();
    for (const Target& t : TARGETS) {
        if (!s->only.empty() && s->only != t.family.name) continue;
        Family family = t.family;
        if (s->size > 0) family.size = s->size;
        if (!s->clips_dir.empty()) {
            write_clips(family, s->clips_dir);
            continue;
        }
        if (s->recording) {
            double with = -1, without = -1;
            const double ratio = recording_ratio(family, s->runs, &with, &without);
            std::printf("%-26s %7d  with record %9.4f s  without %9.4f s  cost %+.1f%%  "
                        "(target at most 10%%)  %s\n",
                        family.name, family.size, with, without, (ratio - 1) * 100,
                        ratio >= 0 && ratio <= 1.10 ? "ok" : "MISSED");
            if (ratio < 0 || ratio > 1.10) s->status = 1;
            std::fflush(stdout);
            continue;
        }
        const double base = time_family(family, s->runs);
        if (s->seconds) {
            std::printf("%s %.6f\n", t.family.name, base);
            if (base < 0) s->status = 1;
            continue;
        }
        std::printf("%-26s %7d  %9.4f s  (target %.1f s)  %s\n", family.name, family.size, base,
                    t.limit, base >= 0 && base <= t.limit ? "ok" : "MISSED");
        if (base < 0 || base > t.limit) s->status = 1;
        if (!s->scale || s->size > 0) continue;
        Family small = t.family, big = t.family;
        small.size = t.scale_from;
        big.size = t.scale_from * 10;
        double large = -1;
        const double ratio = scale_ratio(small, big, s->runs, &large);
        std::printf("%-26s %7d  %9.4f s  (%d -> %d: %.1f times as long, target 12)  %s\n",
                    t.family.name, big.size, large, small.size, big.size, ratio,
                    ratio >= 0 && ratio <= 12 ? "ok" : "MISSED");
        if (ratio < 0 || ratio > 12) s->status = 1;
        std::fflush(stdout);
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            settings.runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            settings.only = argv[++i];
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            settings.size = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--clips") && i + 1 < argc)
            settings.clips_dir = argv[++i];
        else if (!std::strcmp(argv[i], "--no-scale"))
            settings.scale = false;
        else if (!std::strcmp(argv[i], "--seconds"))
            settings.seconds = true;
        else if (!std::strcmp(argv[i], "--recording"))
            settings.recording = true;
        else if (!std::strcmp(argv[i], "--no-recording"))
            explain_recording_set(false);
        else {
            std::fprintf(stderr,
                         "usage: engine_bench [--runs K] [--only FAMILY] [--size N] "
                         "[--clips DIR] [--no-scale] [--seconds] [--recording] [--no-recording]\n");
            return 2;
        }
    }
    // Freed memory stays with the process, so the warm-up run of a family
    // leaves the heap ready for its timed runs.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    lists_init();
    // Backward chaining recurses on the native stack; the ten-times chain
    // needs more of it than a default thread has, as it would with a
    // raised stack limit.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size_t(1) << 30);
    pthread_t thread;
    if (pthread_create(&thread, &attr, run_all, &settings) != 0) return 1;
    pthread_join(thread, nullptr);
    return settings.status;
}
