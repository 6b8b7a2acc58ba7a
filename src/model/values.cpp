/*
 * Adds, reinforces and removes the values of attributes and joins their certainties. add_value
 * looks for a value with the same relation and word: a match gets the combined certainty,
 * otherwise a new value goes to the front of the list. Removal runs through drop_values, which
 * unlinks words as it frees the values and releases the words last. Changes made by add_value and
 * remove_value end in changed(), which sets kb.facts_modified and enters the attribute in
 * kb.changed_attributes, where changed_node ties it to its entry.
 */
#include "model/values.h"

#include <unordered_set>
#include <vector>

#include "core/pool.h"
#include "model/index.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/uses.h"
#include "model/value_sources.h"
#include "model/words.h"

double combine(int method, const double* certainties, size_t count) {
    if (!certainties || count == 0) return 0;
    double r = 0;
    switch (method) {
    case COMBINE_LATEST:
        return certainties[count - 1];
    case COMBINE_HIGHEST:
        r = certainties[0];
        for (size_t i = 1; i < count; ++i)
            r = certainties[i] > r ? certainties[i] : r;
        return r;
    case COMBINE_LOWEST:
        r = certainties[0];
        for (size_t i = 1; i < count; ++i)
            r = certainties[i] < r ? certainties[i] : r;
        return r;
    case COMBINE_AVERAGE:
        for (size_t i = 0; i < count; ++i)
            r += certainties[i];
        return r / static_cast<double>(count);
    case COMBINE_CUMULATIVE:
        // Each certainty closes its share of the gap still left to 1: 0.6 and then 0.5 give 0.6 +
        // 0.4 x 0.5 = 0.8.
        for (size_t i = 0; i < count; ++i)
            r += (1 - r) * certainties[i];
        return r;
    case COMBINE_PRODUCT:
        r = 1;
        for (size_t i = 0; i < count; ++i)
            r *= certainties[i];
        return r;
    default:
        return 0;
    }
}

void mark_changed(Attribute* attribute) {
    // changed_node is both the flag and the place in the list, so a second call adds nothing and
    // unmark_changed needs no search.
    if (attribute && !attribute->changed_node)
        attribute->changed_node = list_append(kb.changed_attributes, NODE_REF, 0, attribute);
}

void unmark_changed(Attribute* attribute) {
    if (!attribute || !attribute->changed_node) return;
    list_remove(kb.changed_attributes, attribute->changed_node);
    attribute->changed_node = nullptr;
}

void clear_changed() {
    // The pointers are reset while the list can still be walked; one left set would keep
    // mark_changed from entering its attribute again.
    for (Attribute* a : items<Attribute>(kb.changed_attributes))
        a->changed_node = nullptr;
    list_clear(kb.changed_attributes);
}

namespace {

// Unlinks and frees the values of the nodes; then releases each word once.
void drop_values(Attribute* a, const std::vector<ListNode*>& nodes) {
    // Two values may share a word under different relations, and word_release may delete it, so
    // each word is collected once and released after the last value naming it is gone. Marking the
    // attribute changed is left to the caller.
    std::vector<Word*> words;
    std::unordered_set<Word*> seen;
    for (ListNode* n : nodes) {
        Value* v = node_item<Value>(n);
        if (const ValueWatcher* w = value_watcher()) w->dropped(a, v->relation, v->word);
        if (Word* w = v->word) {
            unlink_use(w->value_users, a);
            if (seen.insert(w).second) words.push_back(w);
        }
        kb_free(v, POOL_VALUES);
        list_remove(a->values, n);
    }
    for (Word* w : words)
        word_release(w);
}

bool changed(Attribute* a) {
    kb.facts_modified = true;
    mark_changed(a);
    return true;
}

} // namespace

bool clear_values(Attribute* attribute) {
    if (!attribute || !list_first(attribute->values)) return false;
    // Collected first, because drop_values takes nodes out of the list being walked.
    std::vector<ListNode*> nodes;
    for (ListNode* n = list_first(attribute->values); n; n = node_next(n))
        nodes.push_back(n);
    drop_values(attribute, nodes);
    return true;
}

bool add_value(Attribute* attribute, const Value* value, double factor) {
    if (!attribute) return false;
    if (!value) return clear_values(attribute) && changed(attribute);
    if (property_flag(attribute, PROP_NUMERIC_ONLY) && !(value->word && value->word->is_number))
        return false;
    const double certainty = value->certainty * factor;
    // An attribute is among its word's value users exactly while one of its
    // values has the word.
    bool word_used = false;
    for (Value* v : items<Value>(attribute->values)) {
        if (v->word == value->word) word_used = true;
        if (v->relation != value->relation || v->word != value->word) continue;
        // Only the stored certainty and the new one are joined, not the whole history: under
        // COMBINE_AVERAGE, 0.4 then 0.8 gives 0.6, and a further 1.0 gives 0.8.
        const double pair[2] = {v->certainty, certainty};
        const uint16_t method = property_combining(attribute, PROP_COMBINING_A);
        const double c = combine(method, pair, 2);
        // A contribution that changes nothing still went into the value.
        if (const ValueWatcher* w = value_watcher())
            w->stored(attribute, v, certainty, v->certainty, c, method, value_source());
        // With COMBINE_HIGHEST, 0.5 arriving at a stored 0.9 ends here, and the attribute is not
        // marked changed.
        if (c == v->certainty) return false;
        v->certainty = c;
        return changed(attribute);
    }
    Value* v = static_cast<Value*>(kb_alloc(POOL_VALUES));
    if (!v) return false;
    *v = *value;
    v->certainty = certainty;
    ListNode* fresh = list_add(list_ensure(&attribute->values), nullptr, NODE_REF, TAG_VALUE, v);
    if (!fresh) {
        kb_free(v, POOL_VALUES);
        return false;
    }
    // The new value's word is linked before the old values go, so a word they
    // share is never released in between.
    if (v->word)
        (word_used ? link_use : link_new_use)(v->word, list_ensure(&v->word->value_users),
                                              attribute, TAG_VALUE_USERS);
    if (const ValueWatcher* w = value_watcher())
        w->stored(attribute, v, certainty, -1.0, certainty, 0, value_source());
    // The new value stands at the front, so the nodes behind it are the older values. A reinforced
    // value has already returned above and drops nothing.
    if (property_flag(attribute, PROP_SINGLE_VALUED)) {
        std::vector<ListNode*> others;
        for (ListNode* n = node_next(fresh); n; n = node_next(n))
            others.push_back(n);
        drop_values(attribute, others);
    }
    return changed(attribute);
}

bool remove_value(Attribute* attribute, int n) {
    if (!attribute) return false;
    ListNode* node = list_find_nth(attribute->values, 0, 0, n);
    if (!node) return false;
    drop_values(attribute, {node});
    return changed(attribute);
}

bool inherit_values(Attribute* attribute) {
    if (!attribute) return false;
    const Attribute* source = attribute->inherited_from;
    // The step count ends the walk when inherited_from runs in a circle; the source may then still
    // have no values, hence the second test below.
    for (size_t steps = kb_count_attributes(); source && steps && !list_first(source->values);
         --steps)
        source = source->inherited_from;
    if (!source || !list_first(source->values)) return false;
    std::vector<Value> copies;
    for (const Value* v : items<const Value>(source->values))
        copies.push_back(*v);
    // add_value puts new values at the front, so going backwards keeps the order: for x, y it adds
    // y, then x. A single-valued attribute thus ends up with x, the source's first.
    for (size_t i = copies.size(); i-- > 0;)
        add_value(attribute, &copies[i], 1.0);
    return true;
}
