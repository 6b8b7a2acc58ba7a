/*
 * Builds a small knowledge base in the program's global model, saves it and links the guest
 * programs beside it. The helpers give objects their attributes and formulas; the rule and goal
 * refer to those attributes and so come after them. The model is started afresh again at the end,
 * so a successful call leaves the basket only on disk.
 */
#include "basket_kb.h"

#include <unistd.h>

#include "../support/clause.h"
#include "core/pool.h"
#include "expr/parser.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/rules.h"

std::string guests_dir();

namespace {

Attribute* attribute(Object* o, const char* name) {
    Attribute* a = attribute_new(o);
    attribute_set_name(a, name);
    return a;
}

void formula(Attribute* a, const char* text) {
    List* e = list_create();
    parse_expression(e, text);
    property_set_expression(a, PROP_FORMULA, true, e);
}

} // namespace

std::string write_basket_kb(const std::string& dir, const std::string& function,
                            const std::string& arguments) {
    pools_reset();
    kb_new();
    Object* basket = object_new();
    object_set_name(basket, "basket");
    formula(attribute(basket, "first price"), "10");
    formula(attribute(basket, "second price"), "20");
    Attribute* mean = attribute(basket, "mean price");
    Object* census = object_new();
    object_set_name(census, "census");
    attribute(census, "objects");
    Rule* r = rule_new();
    // The formula gives 10, so the premise 10 > 0 holds and the conclusion with the guest call can
    // be reached.
    Clause premise = clause_on(attribute_find_in("basket", "first price"), REL_GT, "0", 0.2);
    rule_add_clause(r, CLAUSES_PREMISES, &premise);
    // With function "average" and no arguments this gives average(<basket|first price>,
    // <basket|second price>), a call on 10 and 20.
    const std::string call =
        function + "(" +
        (arguments.empty() ? "<basket|first price>, <basket|second price>" : arguments) + ")";
    Clause conclusion = clause_on(mean, REL_IS, call.c_str(), 1.0);
    rule_add_clause(r, CLAUSES_CONCLUSIONS, &conclusion);
    Goal* g = goal_new();
    goal_set_attribute(g, mean);
    const std::string path = dir + "basket.kb";
    if (!kb_save(path)) return "";
    // Names are appended directly, so dir and guests_dir() must both end in a slash.
    for (const char* guest : {"average", "pyavg", "median", "pymedian", "census", "pycensus",
                              "tally", "probe", "stayer"})
        symlink((guests_dir() + guest).c_str(), (dir + guest).c_str());
    pools_reset();
    kb_new();
    return path;
}
