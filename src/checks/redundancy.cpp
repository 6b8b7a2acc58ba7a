// Redundancy: rules that repeat one another, rules that another makes
// needless, and conclusions repeated within a rule.
#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "checks/check_context.h"
#include "core/msg.h"
#include "expr/render.h"
#include "model/rules.h"

namespace {

// What makes two clauses the same: attribute, relation, value (synonyms
// are one value) and, when asked, the certainty.
std::string clause_key(const Clause* c, bool with_certainty) {
    char head[64];
    std::snprintf(head, sizeof head, "%u/%u/", c->attribute ? c->attribute->number : 0u,
                  unsigned(c->relation));
    std::string key = head;
    if (const Word* w = clause_word(c)) {
        std::snprintf(head, sizeof head, "w%p", word_key(w));
        key += head;
    } else {
        key += "e" + render_expression(c->value_expression);
    }
    if (with_certainty) {
        std::snprintf(head, sizeof head, "/%.6g", c->certainty);
        key += head;
    }
    return key;
}

std::vector<std::string> clause_keys(const Rule* r, int which, bool with_certainty) {
    std::vector<std::string> keys;
    for (const Clause* c : items<const Clause>(rule_clause_list(r, which)))
        keys.push_back(clause_key(c, with_certainty));
    return keys;
}

bool all_and(const Rule* r) {
    const ListNode* first = list_first(r->premises);
    for (const ListNode* n = first; n; n = n->next)
        if (n != first && node_item<const Clause>(n)->connective == CONNECTIVE_OR) return false;
    return true;
}

// Premises joined by "and" alone are a set: their order changes nothing
// the rule concludes. With an "or" the groups are kept as written.
std::vector<std::string> premise_set(const Rule* r) {
    std::vector<std::string> keys = clause_keys(r, CLAUSES_PREMISES, true);
    if (!all_and(r)) {
        size_t i = 0;
        for (const ListNode* n = list_first(r->premises); n; n = n->next, ++i)
            if (node_item<const Clause>(n)->connective == CONNECTIVE_OR) keys[i] = "or " + keys[i];
        return keys;
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::string joined(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& k : keys)
        text += k + "\n";
    return text;
}

std::string conclusion_key(const Rule* r) {
    std::string key;
    for (int which = CLAUSES_CONCLUSIONS; which <= CLAUSES_CONCLUSIONS_C; ++which) {
        std::vector<std::string> keys = clause_keys(r, which, true);
        std::sort(keys.begin(), keys.end());
        key += joined(keys) + "#";
    }
    return key;
}

int number(const Rule* r) {
    return int(r->number);
}

void repeated_conclusions(const Rule* r, std::vector<Finding>* findings) {
    for (int which = CLAUSES_CONCLUSIONS; which <= CLAUSES_CONCLUSIONS_C; ++which) {
        std::map<std::string, int> seen;
        for (const Clause* c : items<const Clause>(rule_clause_list(r, which))) {
            if (++seen[clause_key(c, false)] != 2) continue;
            add_finding(findings, FINDING_REDUNDANCY, SEVERITY_WARNING, {rule_record(r)},
                        msg(2422, number(r), clause_text(c)));
        }
    }
}

} // namespace

void check_redundancy(const CheckContext& context, std::vector<Finding>* findings) {
    const std::vector<Rule*>& rules = context.rules;
    std::vector<std::vector<std::string>> premises(rules.size());
    std::vector<std::string> conclusions(rules.size());
    std::unordered_map<std::string, size_t> first_of;
    std::vector<bool> duplicate(rules.size(), false);
    for (size_t i = 0; i < rules.size(); ++i) {
        premises[i] = premise_set(rules[i]);
        conclusions[i] = conclusion_key(rules[i]);
        auto [at, fresh] = first_of.emplace(joined(premises[i]) + "#" + conclusions[i], i);
        if (fresh) continue;
        duplicate[i] = true;
        add_finding(findings, FINDING_REDUNDANCY, SEVERITY_WARNING,
                    {rule_record(rules[i]), rule_record(rules[at->second])},
                    msg(2420, number(rules[i]), number(rules[at->second])));
    }
    // A rule whose premises (joined by "and") include all of another's,
    // with the same conclusions and nothing concluded when it is false or
    // unknown, concludes nothing the other does not. Rules are compared
    // only within a group of equal conclusions, premise by premise.
    std::unordered_map<std::string, std::vector<size_t>> groups;
    for (size_t i = 0; i < rules.size(); ++i)
        if (!duplicate[i] && all_and(rules[i]) && !list_first(rules[i]->conclusions_b) &&
            !list_first(rules[i]->conclusions_c) && list_first(rules[i]->conclusions))
            groups[conclusions[i]].push_back(i);
    std::vector<std::pair<size_t, size_t>> subsumed; // (rule, the one that covers it)
    for (const auto& [key, members] : groups) {
        if (members.size() < 2) continue;
        std::unordered_map<std::string, std::vector<size_t>> having;
        for (size_t m : members)
            for (const std::string& p : premises[m])
                having[p].push_back(m);
        for (size_t b : members) {
            std::unordered_map<size_t, size_t> shared;
            for (const std::string& p : premises[b])
                for (size_t a : having[p])
                    if (a != b) ++shared[a];
            size_t cover = rules.size();
            for (const auto& [a, count] : shared)
                if (count == premises[a].size() && count < premises[b].size() &&
                    (cover == rules.size() || rules[a]->number < rules[cover]->number))
                    cover = a;
            if (cover != rules.size()) subsumed.push_back({b, cover});
        }
    }
    std::sort(subsumed.begin(), subsumed.end());
    for (const auto& [b, a] : subsumed)
        add_finding(
            findings, FINDING_REDUNDANCY, SEVERITY_WARNING,
            {rule_record(rules[b]), rule_record(rules[a])},
            msg(2421, number(rules[b]), number(rules[a]), number(rules[b]), number(rules[b])));
    for (const Rule* r : rules)
        repeated_conclusions(r, findings);
}
