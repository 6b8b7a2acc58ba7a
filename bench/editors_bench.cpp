// Figures of the editors on the knowledge base of kb_gen.cpp (10,000
// rules, 20,000 words): the rule editor's browse opened on a criterion
// that every rule meets, a rule of ten clauses stored, and a pick list of
// every word opened.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/msg.h"
#include "core/resource.h"
#include "editors/choosers.h"
#include "editors/kinds.h"
#include "editors/pick_list.h"
#include "headless_desk.h"
#include "kb_gen.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/list.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/words.h"
#include "platform/headless_backend.h"
#include "platform/paths.h"
#include "screen/setup.h"
#include "screen/video.h"
#include "timing.h"
#include "ui/desk_start.h"
#include "ui/menus.h"

namespace {

// From the search to the first match shown, as F5-Find on the criteria form
// leads to it: every rule has a conclusion on an attribute of an object
// named "object ..." with a value "value ...".
double browse_ms(size_t* matches) {
    Editor e;
    e.kind = &RULE_EDITOR;
    e.form.resource_position = RULE_EDITOR.form_position;
    e.form.owner = &e;
    FormRow& row = e.criteria.add_row(111);
    row.set(112, "object*");
    row.set(115, "value*");
    const Clock::time_point t0 = Clock::now();
    RULE_EDITOR.ops.collect_matches(&e.matches, e.criteria);
    if (e.matches.empty()) return 0;
    RULE_EDITOR.ops.fill_form(&e.form.values, e.matches[0]);
    RULE_EDITOR.ops.show_form(&e);
    install_browse_bar(&e.form, 1, int(e.matches.size()));
    redraw_form(&e.form);
    screen_flush();
    const double ms = ms_since(t0);
    *matches = e.matches.size();
    form_close(&e.form);
    return ms;
}

// Ten rows, five premises and five conclusions, on attributes of the
// knowledge base.
FormValues ten_clauses() {
    FormValues v;
    v.set(102, "1");
    v.set(117, "yes");
    v.set(130, "50");
    ListNode* n = list_first(kb.attributes);
    for (int k = 0; k < 10; ++k) {
        for (int skip = 0; skip < 997 && n; ++skip)
            n = node_next(n);
        if (!n) n = list_first(kb.attributes);
        const Attribute* a = static_cast<const Attribute*>(node_data(n));
        FormRow& r = v.add_row(k < 5 ? 104 : 111);
        if (k < 5) r.set(105, k % 2 ? "or" : "and");
        r.set(k < 5 ? 106 : 112, object_name(a->owner));
        r.set(k < 5 ? 107 : 113, attribute_name(a));
        r.set(k < 5 ? 108 : 114, "is");
        r.set(k < 5 ? 109 : 115, "value " + std::to_string(k * 37));
        r.set(k < 5 ? 110 : 116, "0.50");
    }
    return v;
}

Clock::time_point pick_started;
double pick_ms = 0;

// The list is open and drawn when the script first runs out.
void pick_shown() {
    pick_ms = ms_since(pick_started);
    headless_push_key({27, 1, 0});
}

} // namespace

int main() {
    if (!start_headless_desk()) return 1;
    KbGenFigures figures{};
    if (!kb_generate(1, &figures)) return 1;

    std::vector<double> browses, stores, picks;
    size_t matches = 0;
    for (int round = 0; round < 9; ++round)
        browses.push_back(browse_ms(&matches));

    const FormValues rule = ten_clauses();
    Rule* r = rule_new();
    for (int round = 0; round < 200; ++round) {
        const Clock::time_point t0 = Clock::now();
        RULE_EDITOR.ops.store_form(r, rule);
        stores.push_back(ms_since(t0));
    }
    const size_t clauses = size_t(list_count(r->premises, NODE_REF, TAG_PREMISE) +
                                  list_count(r->conclusions, NODE_REF, TAG_CONCLUSION));

    // The pick list offers 20,000 words at least.
    for (size_t i = 0; kb_count_words() < 20000; ++i)
        word_intern("extra word " + std::to_string(i));
    headless_set_idle(pick_shown);
    size_t words = 0;
    for (int round = 0; round < 9; ++round) {
        pick_started = Clock::now();
        const std::vector<std::string> texts = word_texts();
        words = texts.size();
        std::string chosen;
        pick_list(texts, &chosen);
        picks.push_back(pick_ms);
    }
    headless_set_idle(nullptr);
    screen_shutdown();

    const double browse = median(browses), store = median(stores), pick = median(picks);
    printf("browse opened, %zu of %zu rules matching: %7.2f ms median of %zu (target < 100)\n",
           matches, figures.rules, browse, browses.size());
    printf("rule of %zu clauses stored:              %7.3f ms median of %zu (target < 1)\n",
           clauses, store, stores.size());
    printf("pick list of %zu words opened:         %7.2f ms median of %zu (target < 50)\n", words,
           pick, picks.size());
    return matches == figures.rules && clauses == 10 && browse < 100 && store < 1 && pick < 50 ? 0
                                                                                               : 1;
}
