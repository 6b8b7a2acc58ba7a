// Reading a fact file, against CLIPS's load-facts (bench/facts_compare).
//
//   facts_bench [--runs K] [--sizes N,N,...] [--clips DIR]
//
// For each size N (1,000 to 1,000,000), one object with N attributes and a
// fact file giving each of them a value: the median of K runs (3) of
// facts_load, each on a freshly made knowledge base, in seconds, and the
// time per fact against that of the smallest size (linear: near 1). With
// --clips DIR it also writes DIR/facts-N.kb (the base) and the same facts as
// CLIPS facts, DIR/facts-N.clp, one (object attribute value) a line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg.h"
#include "kbfile/facts.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "timing.h"

namespace {

void build(int n) {
    kb_discard();
    Object* o = object_new();
    object_set_name(o, "dog");
    // An object without parents or children has nothing to propagate, and
    // the names are all new; left on, propagation and the check for a name
    // in use would walk the object's other attributes for each new one.
    kb.propagation_enabled = false;
    options.confirm_creation = 0;
    for (int i = 1; i <= n; ++i)
        if (!attribute_set_name(attribute_new(o), "a" + std::to_string(i))) {
            std::fprintf(stderr, "facts_bench: attribute %d could not be made\n", i);
            std::exit(2);
        }
    kb.propagation_enabled = true;
}

void write_files(int n, const std::string& facts, const std::string& clips) {
    FILE* f = std::fopen(facts.c_str(), "wb");
    FILE* c = clips.empty() ? nullptr : std::fopen(clips.c_str(), "wb");
    if (!f || (!clips.empty() && !c)) {
        std::fprintf(stderr, "facts_bench: cannot write %s\n", facts.c_str());
        std::exit(2);
    }
    std::fputs("2001\nCorvane Thessalmount fact file\n", f);
    for (int i = 1; i <= n; ++i) {
        std::fprintf(f, "500\n\n501\ndog\n502\na%d\n504\nv%d\n500\n\n", i, i);
        if (c) std::fprintf(c, "(dog a%d v%d)\n", i, i);
    }
    std::fclose(f);
    if (c) std::fclose(c);
}

std::vector<int> parse_sizes(const char* text) {
    std::vector<int> sizes;
    for (const char* p = text; *p;) {
        char* end;
        const long v = std::strtol(p, &end, 10);
        if (end == p || v <= 0) break;
        sizes.push_back(static_cast<int>(v));
        p = *end == ',' ? end + 1 : end;
    }
    return sizes;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::string clips_dir;
    std::vector<int> sizes = {1000, 10000, 65533, 100000, 1000000};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--sizes") && i + 1 < argc) {
            sizes = parse_sizes(argv[++i]);
        } else if (!std::strcmp(argv[i], "--clips") && i + 1 < argc) {
            clips_dir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: facts_bench [--runs K] [--sizes N,...] [--clips DIR]\n");
            return 2;
        }
    }
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    const std::string dir = clips_dir.empty() ? "/tmp" : clips_dir;
    double first_per_fact = 0;
    std::printf("%10s %12s %14s %10s\n", "facts", "seconds", "us per fact", "vs first");
    for (int n : sizes) {
        const std::string facts = dir + "/facts-" + std::to_string(n) + ".fct";
        write_files(n, facts,
                    clips_dir.empty() ? "" : dir + "/facts-" + std::to_string(n) + ".clp");
        if (!clips_dir.empty()) {
            build(n);
            kb_save(dir + "/facts-" + std::to_string(n) + ".kb");
        }
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) {
            build(n);
            FactsLoadResult result;
            const Clock::time_point start = Clock::now();
            facts_load(facts, &result);
            times.push_back(seconds_since(start));
            if (result.found != n) {
                std::fprintf(stderr, "facts_bench: %d of %d facts found\n", result.found, n);
                return 1;
            }
        }
        if (clips_dir.empty()) std::remove(facts.c_str());
        const double t = median(times), per_fact = t / n * 1e6;
        if (first_per_fact == 0) first_per_fact = per_fact;
        std::printf("%10d %12.4f %14.3f %10.2f\n", n, t, per_fact, per_fact / first_per_fact);
    }
    kb_discard();
    return 0;
}
