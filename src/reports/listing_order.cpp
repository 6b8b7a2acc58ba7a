/*
 * Turns a linked list of records into a sorted vector of pointers to them, leaving the list as it
 * was. The public functions differ only in the key they read and the comparison they pass to one
 * shared template, which pairs records with keys, sorts the pairs and drops the keys.
 */
#include "reports/listing_order.h"

#include <algorithm>
#include <utility>

#include "model/attributes.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/words.h"

namespace {

// A stable sort of the reversed list: the order list_sorted_copy gives.
template <class Record, class Key, class Before>
std::vector<Record*> sorted(const List* list, Key key, Before before) {
    using Entry = std::pair<decltype(key(static_cast<const Record*>(nullptr))), Record*>;
    std::vector<Entry> entries;
    // Walking from the tail makes the stable sort leave equal keys in reverse list order. Labels A
    // 5, B 3, C 5 are entered as C, B, A and come out as B, C, A. A forward walk would swap A and
    // C.
    for (const ListNode* n = list_last(list); n; n = n->prev) {
        Record* r = static_cast<Record*>(n->data);
        entries.emplace_back(key(r), r);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return before(a.first, b.first); });
    std::vector<Record*> out;
    out.reserve(entries.size());
    for (Entry& e : entries) out.push_back(e.second);
    return out;
}

bool name_before(const std::string& a, const std::string& b) { return sorts_before(b.c_str(), a.c_str()); }

} // namespace

std::vector<Object*> objects_by_name(const List* objects) {
    return sorted<Object>(objects, [](const Object* o) { return object_name(o); }, name_before);
}

std::vector<Attribute*> attributes_by_name(const List* attributes) {
    return sorted<Attribute>(attributes, [](const Attribute* a) { return attribute_name(a); }, name_before);
}

std::vector<Word*> words_by_text(const List* words) {
    return sorted<Word>(words, [](const Word* w) { return word_text(w); }, name_before);
}

std::vector<Rule*> rules_by_label(const List* rules) {
    return sorted<Rule>(rules, [](const Rule* r) { return unsigned(r->label); },
                        [](unsigned a, unsigned b) { return a < b; });
}

std::vector<Goal*> goals_by_priority(const List* goals) {
    return sorted<Goal>(goals, [](const Goal* g) { return unsigned(g->priority); },
                        [](unsigned a, unsigned b) { return a < b; });
}
