// Figures of the knowledge-base model at the size of a large knowledge base
// (SCALE 1: 10,000 rules of three premises and two conclusions, 2,000
// objects in three levels, about 10,000 attributes and 20,000 words) and at
// four times that: building through the model's operations, kb_reindex as a
// reader calls it, lookups by number and name, parsing and rendering, and
// deleting every rule one by one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/pool.h"
#include "expr/parser.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/words.h"
#include "timing.h"

namespace {

// Reads the peak resident size in KiB from Linux's status file. The offset 6 skips "VmHWM:", and
// atol passes over the blanks and stops at the unit, so "VmHWM:  5120 kB" gives 5120. Returns 0
// when the line is not found.
long peak_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

volatile size_t sink;

// Builds one base and then times work on it. The deletion comes last because it empties the rules
// that the rendering and the printed counts need.
void run(int scale) {
    pools_reset();
    kb_new();
    options.confirm_creation = 0;
    std::mt19937 random(7);
    const auto t0 = Clock::now();
    std::vector<Object*> objects;
    std::vector<Attribute*> locals;
    // The parent is complete when its child is made, so propagate finds all the parent's
    // attributes. The sizes of the two vectors serve as running numbers, which keeps the names
    // unique.
    auto make_object = [&](Object* parent, int own) {
        Object* o = object_new();
        object_set_name(o, "object " + std::to_string(objects.size()));
        if (parent) {
            object_add_parent(o, parent);
            propagate(o);
        }
        for (int i = 0; i < own; ++i) {
            Attribute* a = attribute_new(o);
            attribute_set_name(a, "attribute " + std::to_string(locals.size()));
            locals.push_back(a);
        }
        objects.push_back(o);
        return o;
    };
    // Each root stands for 1 + 9 + 90 = 100 objects, so scale 1 has 2,000. With inheritance a root
    // has 3 attributes, a middle 1 + 3 = 4 and a leaf 1 + 4 = 5: 3 + 36 + 450 = 489 a root, or
    // 9,780 in all.
    for (int r = 0; r < 20 * scale; ++r) {
        Object* root = make_object(nullptr, 3);
        for (int m = 0; m < 9; ++m) {
            Object* mid = make_object(root, 1);
            for (int l = 0; l < 10; ++l)
                make_object(mid, 1);
        }
    }
    // Unlike locals, this takes in the inherited attributes, so clauses can refer to them as well.
    std::vector<Attribute*> all;
    for (ListNode* n = list_first(kb.attributes); n; n = node_next(n))
        all.push_back(static_cast<Attribute*>(node_data(n)));
    // Word numbers are 16-bit: at scale 4 the values fill what is left.
    std::vector<Word*> values;
    const size_t value_words =
        std::min<size_t>(16000 * scale, RECORD_NUMBER_MAX - kb_count_words());
    for (size_t i = 0; i < value_words; ++i)
        values.push_back(word_intern("value_" + std::to_string(i)));
    for (int i = 0; i < 10000 * scale; ++i) {
        Rule* rule = rule_new();
        for (int c = 0; c < 5; ++c) {
            Clause clause{0,       6,  all[random() % all.size()], values[random() % values.size()],
                          nullptr, 1.0};
            // Each clause gets its own expression, parsed from the text of its value word, so the
            // cost of the parser is part of the build time.
            List* e = list_create();
            parse_expression(e, word_text(clause.value_word));
            clause.value_expression = e;
            rule_add_clause(rule, c < 3 ? CLAUSES_PREMISES : CLAUSES_CONCLUSIONS, &clause);
        }
    }
    const double build = seconds_since(t0);
    // Taken before kb_reindex, because the peak never falls: a higher figure afterwards means that
    // the reindexing needed more memory than the build had.
    const double built_mb = peak_kb() / 1024.0;

    const auto t1 = Clock::now();
    const size_t repairs = kb_reindex();
    const double reindex = seconds_since(t1);
    const double reindexed_mb = peak_kb() / 1024.0;

    const auto t2 = Clock::now();
    size_t found = 0;
    // Each round does three lookups, two by name and one by number. The random picks and the
    // making of the names are inside the timed part too.
    for (int i = 0; i < 100000; ++i) {
        found += word_find_by_name("value_" + std::to_string(random() % values.size())) != nullptr;
        // Numbers are drawn from 1 to the attribute count. At scale 4 that is about 39,000, which
        // still fits in 16 bits.
        found += attribute_find(static_cast<uint16_t>(1 + random() % all.size())) != nullptr;
        found +=
            object_find_by_name("object " + std::to_string(random() % objects.size())) != nullptr;
    }
    sink = found;
    // Seconds for 300,000 lookups become nanoseconds for one: 0.03 s gives 100 ns.
    const double lookups = seconds_since(t2) / 300000 * 1e9;

    const auto t3 = Clock::now();
    std::string text;
    // Renders the first premise of each rule. Every rule was built with three premises, so
    // list_first has a node to give.
    for (ListNode* n = list_first(kb.rules); n; n = node_next(n)) {
        const Rule* r = static_cast<const Rule*>(node_data(n));
        text = render_expression(
            static_cast<const Clause*>(node_data(list_first(r->premises)))->value_expression);
    }
    sink = text.size();
    const double render = seconds_since(t3);

    std::printf("scale %d: %zu words, %zu objects, %zu attributes, %zu rules\n", scale,
                kb_count_words(), kb_count_objects(), kb_count_attributes(), kb_count_rules());
    const auto t4 = Clock::now();
    // Takes the head of the list afresh each time, since the node of a deleted rule cannot be used
    // to step on. The loop ends because each deletion takes its rule off the list.
    while (ListNode* n = list_first(kb.rules))
        rule_delete(static_cast<Rule*>(node_data(n)));
    const double deletes = seconds_since(t4);

    std::printf("  build through the operations %8.3f s (peak %.1f MB)\n", build, built_mb);
    std::printf("  kb_reindex                   %8.3f s (%zu repairs, peak %.1f MB)\n", reindex,
                repairs, reindexed_mb);
    std::printf("  lookup by name or number     %8.1f ns\n", lookups);
    std::printf("  render one value per rule    %8.3f s\n", render);
    std::printf("  delete every rule            %8.3f s\n", deletes);
}

} // namespace

int main(int argc, char** argv) {
    lists_init();
    // A scale given as argument runs alone, so its peak memory is its own. Without one, both
    // scales run in the same process, and the peak shown for scale 4 can never be below that of
    // scale 1.
    if (argc > 1) {
        run(std::atoi(argv[1]));
        return 0;
    }
    run(1);
    run(4);
    return 0;
}
