// Clean up Knowledgebase on a base whose rules are gone, as a damaged file
// leaves it: thousands of attributes that nothing uses any more.
//
//   clean_up_bench [RUNS]
//
// Makes the base of scale 1 and of scale 4 (kb_gen.h) RUNS times (5) each,
// deletes every rule and goal, gives one object thousands of attributes
// more, and times Clean up; prints the median time
// of each scale, what was deleted, and the ratio of the two (about 4 when
// the work grows with the base). Exits 1 when scale 1 takes more than
// 0.2 s or scale 4 more than eight times as long (work that grows with the
// square of the base gives 16).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kb_gen.h"
#include "kbfile/file_commands.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/rules.h"
#include "timing.h"

namespace {

struct Run {
    double seconds;
    size_t attributes_before, attributes_after;
};

// The generated base, and one object of it that holds 5,000 attributes
// times the scale (an object a damaged file gave every attribute).
bool make_base(int scale) {
    kb_discard();
    KbGenFigures g{};
    if (!kb_generate(scale, &g)) return false;
    while (ListNode* n = list_first(kb.rules))
        rule_delete(static_cast<Rule*>(n->data));
    while (ListNode* n = list_first(kb.goals))
        goal_delete(static_cast<Goal*>(n->data));
    Object* parent = object_new();
    Object* crowded = object_new();
    if (!parent || !crowded || !object_set_name(parent, "kind") ||
        !object_set_name(crowded, "crowded") || !object_add_parent(crowded, parent))
        return false;
    for (int i = 0; i < 10; ++i)
        attribute_new(parent);
    propagate(crowded);
    for (int i = 0; i < 5000 * scale; ++i)
        if (!attribute_new(crowded)) return false;
    return true;
}

bool clean_once(int scale, Run* run) {
    if (!make_base(scale)) return false;
    kb.pending_words = list_create(); // nothing is being edited
    run->attributes_before = kb_count_attributes();
    const auto start = Clock::now();
    if (!command_clean_up()) return false;
    run->seconds = seconds_since(start);
    run->attributes_after = kb_count_attributes();
    return true;
}

bool measure(int scale, int runs, double* seconds) {
    std::vector<double> times;
    Run r{};
    for (int i = 0; i < runs; ++i) {
        if (!clean_once(scale, &r)) return false;
        times.push_back(r.seconds);
    }
    *seconds = median(times);
    std::printf("scale %d: %zu attributes, %zu left; clean up %.3f s (median of %d)\n", scale,
                r.attributes_before, r.attributes_after, *seconds, runs);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    double one = 0, four = 0;
    if (!measure(1, runs, &one) || !measure(4, runs, &four)) {
        std::fprintf(stderr, "clean_up_bench: the knowledge base could not be made\n");
        return 1;
    }
    const double ratio = one > 0 ? four / one : 0;
    std::printf("scale 4 / scale 1: %.1f\n", ratio);
    return one <= 0.2 && ratio <= 8 ? 0 : 1;
}
