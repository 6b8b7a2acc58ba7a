// Circularity: rules that need, through other rules, what they conclude.
// The graph joins each rule to the attributes it tests and each attribute
// to the rules that conclude it, to the attribute it inherits from (whose
// rules seeking it tries too) and to the attributes its expressions read;
// a cycle through a rule is a strongly connected part that holds one.
#include <algorithm>
#include <unordered_map>

#include "checks/check_context.h"
#include "core/msg.h"
#include "model/expression.h"

namespace {

// An edge runs from a node to what it needs. With 3 rules and 2 attributes, nodes 0 to 2 are the
// rules, 3 and 4 the attributes, so a node number minus rules indexes the context's attributes.
struct Graph {
    size_t rules;                          // nodes 0 .. rules-1 are rules, the rest attributes
    std::vector<std::vector<size_t>> next; // edges
};

void add_expression_reads(Graph* g, size_t from, const List* expression,
                          const std::unordered_map<const Attribute*, size_t>& node_of) {
    for (const ListNode* n = list_first(expression); n; n = n->next) {
        const ExprTerm* t = expression_term(n);
        if (!t || t->term_kind != TERM_ATTRIBUTE) continue;
        auto at = node_of.find(static_cast<const Attribute*>(t->target));
        if (at != node_of.end()) g->next[from].push_back(at->second);
    }
}

Graph build(const CheckContext& c) {
    Graph g{c.rules.size(), {}};
    std::unordered_map<const Attribute*, size_t> node_of;
    for (size_t i = 0; i < c.attributes.size(); ++i)
        node_of[c.attributes[i]] = g.rules + i;
    g.next.resize(g.rules + c.attributes.size());
    for (size_t r = 0; r < g.rules; ++r)
        for (const Attribute* a : c.tested[r])
            g.next[r].push_back(node_of[a]);
    for (size_t i = 0; i < c.attributes.size(); ++i) {
        const Attribute* a = c.attributes[i];
        std::vector<size_t>& out = g.next[g.rules + i];
        for (const Rule* r : items<const Rule>(a->conclusion_rules)) {
            // A rule outside the context has no node, so a cycle that needs it is not seen.
            auto at = c.rule_index.find(r);
            if (at != c.rule_index.end()) out.push_back(at->second);
        }
        // An attribute without a parent finds nothing in the map and gets no edge here.
        if (auto up = node_of.find(a->inherited_from); up != node_of.end())
            out.push_back(up->second);
        add_expression_reads(&g, g.rules + i, attribute_expression_a(a), node_of);
        add_expression_reads(&g, g.rules + i, attribute_expression_b(a), node_of);
    }
    return g;
}

// Tarjan's strongly connected parts, without recursion; each node gets the
// number of its part.
std::vector<size_t> strong_parts(const Graph& g, size_t* count) {
    const size_t n = g.next.size(), NONE = size_t(-1);
    std::vector<size_t> index(n, NONE), low(n, 0), part(n, NONE), stack;
    std::vector<bool> on_stack(n, false);
    // Takes the place of a call stack: each entry keeps the next edge to follow, so a node resumes
    // where it stopped.
    std::vector<std::pair<size_t, size_t>> work; // (node, next edge)
    size_t counter = 0;
    *count = 0;
    for (size_t start = 0; start < n; ++start) {
        if (index[start] != NONE) continue;
        work.push_back({start, 0});
        while (!work.empty()) {
            auto& [v, edge] = work.back();
            if (edge == 0 && index[v] == NONE) {
                index[v] = low[v] = counter++;
                stack.push_back(v);
                on_stack[v] = true;
            }
            if (edge < g.next[v].size()) {
                // The edge is advanced before the push, since push_back may move the entries and
                // leave v and edge dangling; the continue then fetches them anew.
                const size_t w = g.next[v][edge++];
                if (index[w] == NONE) {
                    work.push_back({w, 0});
                } else if (on_stack[w]) {
                    // w is still open, so v reaches back at least that far. A node off the stack
                    // already has its part and must not lower v.
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            const size_t done = v;
            // No edge from here or below reaches an earlier open node, so this node opened its
            // part: it and everything above it on the stack belong together.
            if (low[done] == index[done]) {
                size_t w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    on_stack[w] = false;
                    part[w] = *count;
                } while (w != done);
                ++*count;
            }
            work.pop_back();
            // The finished node hands its reach to the node that led to it. If it closed a part,
            // its low is greater than that node's index and changes nothing.
            if (!work.empty()) low[work.back().first] = std::min(low[work.back().first], low[done]);
        }
    }
    return part;
}

// The shortest way from the rule back to itself within its part.
std::vector<size_t> cycle_through(const Graph& g, const std::vector<size_t>& part, size_t rule) {
    std::unordered_map<size_t, size_t> came_from;
    std::vector<size_t> frontier{rule};
    for (size_t head = 0; head < frontier.size(); ++head) {
        const size_t v = frontier[head];
        for (size_t w : g.next[v]) {
            if (part[w] != part[rule]) continue;
            if (w == rule) {
                std::vector<size_t> path{rule};
                // came_from leads backwards. The cycle 2, 7, 3, 8, 2 is collected as 2, 8, 3, 7,
                // 2, and reversing all but the two ends gives the order of need.
                for (size_t x = v; x != rule; x = came_from[x])
                    path.push_back(x);
                path.push_back(rule);
                std::reverse(path.begin() + 1, path.end() - 1);
                return path;
            }
            if (came_from.emplace(w, v).second) frontier.push_back(w);
        }
    }
    // Reached when the rule is alone in its part: a rule's edges go to attributes only, so it has
    // none to itself.
    return {};
}

} // namespace

void check_circularity(const CheckContext& context, std::vector<Finding>* findings) {
    const Graph g = build(context);
    size_t count = 0;
    const std::vector<size_t> part = strong_parts(g, &count);
    std::vector<bool> reported(count, false);
    for (size_t r = 0; r < g.rules; ++r) {
        // One finding per part, told from its first rule; its other rules, perhaps on other
        // cycles, are passed over. A cycle of attributes alone is never reported, since only rules
        // start a search.
        if (reported[part[r]]) continue;
        const std::vector<size_t> path = cycle_through(g, part, r);
        if (path.empty()) continue;
        reported[part[r]] = true;
        std::vector<FindingRecord> records;
        for (size_t v : path)
            records.push_back(v < g.rules ? rule_record(context.rules[v])
                                          : attribute_record(context.attributes[v - g.rules]));
        add_finding(findings, FINDING_CIRCULARITY, SEVERITY_WARNING, std::move(records),
                    msg(2426, int(context.rules[r]->number)));
    }
}
