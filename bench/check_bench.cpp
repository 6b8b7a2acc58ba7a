// Figures of the checks: the generated knowledge bases of several sizes,
// and bases built to meet each check's worst case (one attribute that
// every rule tests and concludes, one long chain of rules), in
// milliseconds per check of the whole base and per thousand rules.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "checks/checks.h"
#include "core/msg.h"
#include "expr/parser.h"
#include "kb_gen.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/words.h"
#include "timing.h"

namespace {

constexpr int RUNS = 5;

// Every rule tests the one attribute for a value of its own and concludes
// one of a single-valued attribute: the conflict and choice checks meet
// one long list.
void one_attribute(int rules) {
    kb_new();
    Object* o = object_new();
    object_set_name(o, "thing");
    Attribute* kind = kb_gen_attribute(o, "kind");
    Attribute* fault = kb_gen_attribute(o, "fault");
    property_set_flag(fault, PROP_SINGLE_VALUED, true, true);
    for (int i = 0; i < rules; ++i) {
        Rule* r = rule_new();
        kb_gen_clause(r, CLAUSES_PREMISES, kind, REL_IS, "kind " + std::to_string(i));
        kb_gen_clause(r, CLAUSES_CONCLUSIONS, fault, REL_IS, "fault " + std::to_string(i));
    }
    discard_pending_words();
}

// Rule i concludes step i from step i-1, and the last closes the circle.
void one_chain(int rules) {
    kb_new();
    Object* o = object_new();
    object_set_name(o, "chain");
    std::vector<Attribute*> steps;
    for (int i = 0; i < rules; ++i)
        steps.push_back(kb_gen_attribute(o, "step " + std::to_string(i)));
    for (int i = 0; i < rules; ++i) {
        Rule* r = rule_new();
        kb_gen_clause(r, CLAUSES_PREMISES, steps[size_t((i + rules - 1) % rules)], REL_IS, "yes");
        kb_gen_clause(r, CLAUSES_CONCLUSIONS, steps[size_t(i)], REL_IS, "yes");
    }
    discard_pending_words();
}

// The median in milliseconds.
double measure(const char* family, size_t rules) {
    std::vector<double> ms;
    size_t findings = 0;
    for (int run = 0; run < RUNS; ++run) {
        std::vector<Finding> f;
        const auto start = Clock::now();
        check_knowledge_base(&f);
        ms.push_back(ms_since(start));
        findings = f.size();
    }
    const double m = median(ms);
    const double n = double(rules);
    std::printf("%-14s %7zu rules %7zu findings %9.1f ms %7.2f ms per 1000 rules %7.3f us per "
                "n log2 n\n",
                family, rules, findings, m, m * 1000 / n, m * 1000 / (n * std::log2(n)));
    return m;
}

constexpr double TARGET_MS = 1000; // the 10,000-rule generated base

} // namespace

int main() {
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    std::printf("check_bench: the checks of a whole knowledge base, median of %d runs\n", RUNS);
    bool missed = false;
    for (int scale : {1, 2, 4}) {
        kb_new();
        KbGenFigures figures{};
        if (!kb_generate(scale, &figures)) return 1;
        const double ms = measure("kb_gen", figures.rules);
        if (scale == 1 && ms >= TARGET_MS) missed = true;
    }
    for (int rules : {2500, 5000, 10000, 20000}) {
        one_attribute(rules);
        measure("one attribute", size_t(rules));
    }
    for (int rules : {2500, 5000, 10000, 20000}) {
        one_chain(rules);
        measure("one chain", size_t(rules));
    }
    std::printf("target: kb_gen at 10,000 rules under %.0f ms: %s\n", TARGET_MS,
                missed ? "missed" : "met");
    return missed ? 1 : 0;
}
