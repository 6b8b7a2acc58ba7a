// Load and save times and peak memory of large knowledge-base files.
//
//   kb_bench [RUNS]
//
// Makes the base of scale 1 and of scale 4 (kb_gen.h), saves each to a
// scratch directory, then, in a fresh process for each scale, loads it RUNS
// times (5) and saves it RUNS times, and prints the median times, the peak
// resident memory of that process and the ratio of the two scales. Exits 1
// when a target is missed: load at most 0.3 s, save at most 0.2 s, peak at
// most 150 MB at scale 1, and scale 4 at most five times as long.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "in_child.h"
#include "kb_gen.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "model/kb.h"
#include "timing.h"

namespace {

struct Figures {
    double load, save, peak_mb;
};

bool generate(const std::string& path, int scale, Figures*) {
    kb_discard();
    KbGenFigures g{};
    if (!kb_generate(scale, &g) || !kb_save(path)) return false;
    std::printf("scale %d: %zu words, %zu objects, %zu attributes, %zu rules, %zu goals\n", scale,
                g.words, g.objects, g.attributes, g.rules, g.goals);
    std::fflush(stdout);
    return true;
}

bool measure(const std::string& path, int runs, Figures* f) {
    std::vector<double> loads, saves;
    const std::string copy = path + ".saved";
    for (int i = 0; i < runs; ++i) {
        kb_discard();
        const auto start = std::chrono::steady_clock::now();
        if (!kb_load(path)) return false;
        loads.push_back(seconds_since(start));
    }
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!kb_save(copy)) return false;
        saves.push_back(seconds_since(start));
    }
    std::remove(copy.c_str());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    *f = {median(loads), median(saves), double(usage.ru_maxrss) / 1024.0};
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kb_bench.XXXXXX";
    if (!mkdtemp(pattern.data())) return 1;
    const std::string dir = pattern + "/";
    Figures figures[2]{};
    const int scales[2] = {1, 4};
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
        const std::string path = dir + "bench_" + std::to_string(scales[k]) + "x.kb";
        ok = in_child<Figures>(nullptr, [&](Figures* f) { return generate(path, scales[k], f); }) &&
             in_child(&figures[k], [&](Figures* f) { return measure(path, runs, f); });
        std::remove(path.c_str());
    }
    rmdir(dir.c_str());
    if (!ok) {
        std::printf("kb_bench: generating, loading or saving failed\n");
        return 1;
    }
    const double load_ratio = figures[1].load / figures[0].load,
                 save_ratio = figures[1].save / figures[0].save;
    std::printf("median of %d runs    load      save      peak\n", runs);
    for (int k = 0; k < 2; ++k)
        std::printf("scale %d          %7.3f s %7.3f s %7.1f MB\n", scales[k], figures[k].load,
                    figures[k].save, figures[k].peak_mb);
    std::printf("scale 4 / scale 1  %6.2f x  %6.2f x\n", load_ratio, save_ratio);
    const bool met = figures[0].load <= 0.3 && figures[0].save <= 0.2 &&
                     figures[0].peak_mb <= 150 && load_ratio <= 5 && save_ratio <= 5;
    std::printf("targets (load <= 0.3 s, save <= 0.2 s, peak <= 150 MB, 4x <= 5x): %s\n",
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
