// Bases past 16-bit record numbers: each family at the largest size 16-bit
// numbers allowed and far beyond it, loaded, run, saved and reloaded.
//
//   scale_bench [--only FAMILY] [--keep DIR]
//
// Families (engine_families.h): 65,532 and 1,000,000 independent rules
// triggered by one fact (forward chaining), a backward chain of 65,532 and
// of 1,000,000 rules sought from its end (with the process's own stack
// limit), a class of 5,956 and of 200,000 instances with 10 chained rules
// (a goal in every instance). Each base is built and saved in a fresh
// process; in another it is loaded, saved again (byte for byte the same
// file, or the benchmark fails), run, saved, loaded and saved once more
// (byte for byte the same as after the run). Prints the times, the peak
// resident memory once loaded, and per record (rule, or instance) the load time and
// peak memory of the large size against the small one (target at most 1.5:
// linear). Exits 1 when a target or a comparison fails.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg.h"
#include "engine_families.h"
#include "in_child.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/list.h"
#include "model/values.h"
#include "model/words.h"
#include "timing.h"

namespace {

struct Pair {
    Family small, large;
};

const Pair PAIRS[] = {
    {{"fan", FAMILY_FAN, 0, 65532}, {"fan", FAMILY_FAN, 0, 1000000}},
    {{"backward", FAMILY_BACKWARD, 0, 65532}, {"backward", FAMILY_BACKWARD, 0, 1000000}},
    {{"instances", FAMILY_INSTANCES, 0, 5956}, {"instances", FAMILY_INSTANCES, 0, 200000}},
};

struct Figures {
    double load, save, run, reload;
    double peak_mb;
    bool same_after_load, same_after_run;
};

// Byte for byte the same, read a piece at a time.
bool same_file(const std::string& a, const std::string& b) {
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa && fb;
    static char x[1 << 16], y[1 << 16];
    while (same) {
        const size_t n = std::fread(x, 1, sizeof x, fa), m = std::fread(y, 1, sizeof y, fb);
        same = n == m && std::memcmp(x, y, n) == 0;
        if (n == 0) break;
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return same;
}

double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// What the family's run needs, found again in the loaded base. Forward
// chaining starts from what changed: the fan's fact is given again.
Built built_again(const Family& f) {
    Built b;
    if (f.kind == FAMILY_FAN) {
        Attribute* t = attribute_find_in("t", "state");
        clear_values(t);
        const Value yes{REL_IS, word_intern("yes"), 1.0};
        add_value(t, &yes, 1.0);
    }
    if (f.kind == FAMILY_BACKWARD)
        b.sought = attribute_find_in(("a" + std::to_string(f.size)).c_str(), "state");
    if (f.kind == FAMILY_INSTANCES) b.goal = static_cast<Goal*>(node_data(list_first(kb.goals)));
    return b;
}

bool measure(const Family& f, const std::string& dir, Figures* out) {
    const std::string base = dir + "/" + f.name + "-" + std::to_string(f.size);
    if (!in_child<int>(nullptr, [&](int*) {
            build_family(f);
            const bool saved = kb_save(base + ".kb");
            if (!saved)
                std::fprintf(stderr, "scale_bench: %s.kb could not be saved\n", base.c_str());
            return saved;
        }))
        return false;
    return in_child(out, [&](Figures* r) {
        kb_discard();
        Clock::time_point t = Clock::now();
        if (!kb_load(base + ".kb")) {
            std::fprintf(stderr, "scale_bench: %s.kb could not be loaded\n", base.c_str());
            return false;
        }
        r->load = seconds_since(t);
        r->peak_mb = peak_mb();
        t = Clock::now();
        if (!kb_save(base + ".again.kb")) return false;
        r->save = seconds_since(t);
        r->same_after_load = same_file(base + ".kb", base + ".again.kb");
        t = Clock::now();
        if (!run_family(f, built_again(f))) {
            std::fprintf(stderr, "scale_bench: %s did not reach its result\n", base.c_str());
            return false;
        }
        r->run = seconds_since(t);
        if (!kb_save(base + ".run.kb")) return false;
        kb_discard();
        t = Clock::now();
        if (!kb_load(base + ".run.kb")) return false;
        r->reload = seconds_since(t);
        if (!kb_save(base + ".run-again.kb")) return false;
        r->same_after_run = same_file(base + ".run.kb", base + ".run-again.kb");
        return true;
    });
}

} // namespace

int main(int argc, char** argv) {
    const char* only = nullptr;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--only") && i + 1 < argc) {
            only = argv[++i];
        } else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc) {
            keep = argv[++i];
        } else {
            std::fprintf(stderr, "usage: scale_bench [--only FAMILY] [--keep DIR]\n");
            return 2;
        }
    }
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    char pattern[] = "/tmp/scale_bench.XXXXXX";
    const std::string dir = keep.empty() ? std::string(mkdtemp(pattern)) : keep;
    int status = 0;
    std::printf("%-10s %8s %9s %9s %9s %9s %9s %12s %11s %7s\n", "family", "size", "load s",
                "save s", "run s", "reload s", "peak MB", "load us/rec", "peak KB/rec", "same");
    for (const Pair& p : PAIRS) {
        if (only && std::strcmp(only, p.small.name)) continue;
        Figures small{}, large{};
        const bool ok = measure(p.small, dir, &small) && measure(p.large, dir, &large);
        if (!ok) {
            std::printf("%-10s failed\n", p.small.name);
            status = 1;
            continue;
        }
        for (const auto& [f, r] : {std::pair{p.small, small}, std::pair{p.large, large}}) {
            std::printf("%-10s %8d %9.3f %9.3f %9.3f %9.3f %9.1f %12.3f %11.3f %7s\n", f.name,
                        f.size, r.load, r.save, r.run, r.reload, r.peak_mb, r.load / f.size * 1e6,
                        r.peak_mb * 1024 / f.size,
                        r.same_after_load && r.same_after_run ? "yes" : "NO");
            if (!r.same_after_load || !r.same_after_run) status = 1;
        }
        const double time_ratio = (large.load / p.large.size) / (small.load / p.small.size);
        const double memory_ratio = (large.peak_mb / p.large.size) / (small.peak_mb / p.small.size);
        std::printf("%-10s per record, large / small: load %.2f, peak memory %.2f (targets 1.5)\n",
                    p.small.name, time_ratio, memory_ratio);
        if (time_ratio > 1.5 || memory_ratio > 1.5) status = 1;
    }
    if (keep.empty()) std::system(("rm -rf " + dir).c_str());
    return status;
}
