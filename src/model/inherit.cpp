/*
 * Keeps the object hierarchy and the attribute copies it brings, and answers attribute properties
 * from the nearest holder up the inherited_from chain. propagate lists an object and its
 * descendants, parents first, and brings the copies of each in line with its parents, so changes
 * flow down in one pass. Linking a parent first searches downwards for a loop; the ancestry test
 * shares that search and its reusable room, which serves one walk at a time. Property getters go
 * through holder_of and value_of, while setters change the attribute itself and not its copies.
 */
#include "model/inherit.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/attributes.h"
#include "model/expression.h"
#include "model/index.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/probe_table.h"
#include "model/uses.h"
#include "model/words.h"

namespace {

std::vector<Object*> objects_of(const List* list) {
    std::vector<Object*> v;
    for (Object* o : items<Object>(list))
        v.push_back(o);
    return v;
}

// A snapshot, because propagate_one deletes and adds attributes while it loops, which would
// disturb a walk of the live list.
std::vector<Attribute*> attributes_of(const Object* o) {
    std::vector<Attribute*> v;
    for (Attribute* a : items<Attribute>(o->attributes_of))
        v.push_back(a);
    return v;
}

// Walks inherited_from from a (a included) and gives each attribute to
// visit until it answers true; a chain longer than the number of
// attributes must loop, and the walk stops there.
template <class Visit> const Attribute* walk_chain(const Attribute* a, Visit visit) {
    // With 3 attributes at most 4 are visited. Running out of steps gives null, the same answer as
    // reaching the end of the chain.
    for (size_t steps = kb_count_attributes() + 1; a && steps; a = a->inherited_from, --steps)
        if (visit(a)) return a;
    return nullptr;
}

// Steps 1 to 4 of propagation for one object.
void propagate_one(Object* object) {
    const std::vector<Object*> parents = objects_of(object->parents);
    std::unordered_set<const Object*> parent_set(parents.begin(), parents.end());
    // Copies whose origin left the parents: dropped, or kept as local ones.
    for (Attribute* a : attributes_of(object)) {
        // Deleting one copy may take others with it where a damaged
        // hierarchy loops; those are no longer members.
        if (!is_member(object->attributes_of, a) || !a->inherited_from) continue;
        if (parent_set.count(a->inherited_from->owner)) continue;
        // A copy goes only when nothing would be lost with it: it is unused, has no values and
        // holds no property of its own. Otherwise it stays as a local attribute without an origin.
        if (attribute_unused(a) && !list_first(a->values) && a->property_set == 0) {
            attribute_delete(a);
        } else {
            attribute_set_origin(a, nullptr);
            kb.kb_modified = true;
        }
    }
    // Gathered after the loop above, so origins that were just dropped no longer count as copied,
    // and attributes that just became local can be adopted below.
    std::unordered_set<const Attribute*> origins;
    std::unordered_map<const Word*, std::vector<Attribute*>> locals;
    for (Attribute* a : attributes_of(object)) {
        if (a->inherited_from)
            origins.insert(a->inherited_from);
        else
            locals[a->name].push_back(a);
    }
    for (Object* parent : parents) {
        for (Attribute* pa : attributes_of(parent)) {
            // Skips an attribute that already has its copy here, and the object's own attributes
            // should it be listed as its own parent.
            if (pa->owner == object || origins.count(pa)) continue;
            origins.insert(pa);
            auto local = locals.find(pa->name);
            if (local != locals.end() && !local->second.empty()) {
                // A local attribute of the same name is adopted as the copy instead of making a
                // second one. The last listed goes first: with locals L1 and L2 of one name, the
                // first parent attribute takes L2, the next takes L1, and a third gets a new copy.
                attribute_set_origin(local->second.back(), pa);
                local->second.pop_back();
                kb.kb_modified = true;
                continue;
            }
            Attribute* copy = attribute_new(object);
            if (!copy) continue;
            if (pa->name) {
                link_use(pa->name, list_ensure(&pa->name->attribute_names), copy,
                         TAG_ATTRIBUTE_NAMES);
                copy->name = pa->name;
            }
            attribute_set_origin(copy, pa);
        }
    }
}

// The object and everything below it, each once, parents before children
// where the hierarchy allows (objects on a loop come last).
std::vector<Object*> descendants_in_order(Object* root) {
    // First finds everything below the root and counts for each object the links that lead to it
    // from inside that set. Then an object is put in order once all those links have been used up.
    // With root above A and B, and A above B, B waits for 2 links: root takes it to 1, A to 0,
    // giving root, A, B.
    std::vector<Object*> all{root};
    std::unordered_map<const Object*, size_t> waiting{{root, 0}};
    for (size_t i = 0; i < all.size(); ++i)
        for (Object* c : items<Object>(all[i]->children)) {
            auto [at, fresh] = waiting.try_emplace(c, 0);
            // Links back to the root are not counted, so a loop through the root cannot keep it
            // waiting.
            if (c != root) ++at->second;
            if (fresh) all.push_back(c);
        }
    std::vector<Object*> order;
    std::unordered_set<const Object*> done;
    std::deque<Object*> ready{root};
    waiting[root] = 0;
    while (!ready.empty()) {
        Object* o = ready.front();
        ready.pop_front();
        if (!done.insert(o).second) continue;
        order.push_back(o);
        for (Object* c : items<Object>(o->children)) {
            if (c != root && --waiting[c] == 0) ready.push_back(c);
        }
    }
    // Objects on a loop, and those below one, never come down to zero; they follow here in the
    // order they were found.
    for (Object* o : all)
        if (done.insert(o).second) order.push_back(o);
    return order;
}

// The nearest attribute whose property_set has the bit, or null. A null start also gives null,
// which lets the getters answer the default for it.
Attribute* holder_of(const Attribute* a, uint16_t property) {
    return const_cast<Attribute*>(walk_chain(
        a, [property](const Attribute* x) { return (x->property_set & property) != 0; }));
}

// Being held decides where the value comes from, not whether it is set: a holder with a clear
// yes/no bit gives 0, and one with a null text or expression gives null, and neither falls back to
// the defaults further down.
PropertyValue value_of(const Attribute* holder, uint16_t property) {
    PropertyValue v{holder != nullptr, holder, 0, nullptr, nullptr};
    if (holder) {
        switch (property) {
        case PROP_INFO_TEXT:
            v.word = attribute_info_text(holder);
            break;
        case PROP_QUESTION_TEXT:
            v.word = attribute_question_text(holder);
            break;
        case PROP_FORMULA:
            v.expression = attribute_expression_a(holder);
            break;
        case PROP_FOLLOW_UP:
            v.expression = attribute_expression_b(holder);
            break;
        case PROP_COMBINING_A:
            v.value = holder->combining_a;
            break;
        case PROP_COMBINING_B:
            v.value = holder->combining_b;
            break;
        case PROP_COMBINING_C:
            v.value = holder->combining_c;
            break;
        default:
            v.value = (holder->property_bits & property) ? 1 : 0;
            break;
        }
        return v;
    }
    switch (property) {
    case PROP_PREMISE_SHORTCUT:
        v.value = options.default_premise_shortcut;
        break;
    case PROP_STOP_WHEN_KNOWN:
        v.value = options.default_stop_when_known;
        break;
    case PROP_CHECK_KNOWN_FIRST:
        v.value = options.default_check_known_first;
        break;
    case PROP_OFFER_CHOICES:
        v.value = 1;
        break;
    case PROP_COMBINING_A:
        v.value = options.default_combining_a;
        break;
    case PROP_COMBINING_B:
        v.value = options.default_combining_b;
        break;
    case PROP_COMBINING_C:
        v.value = options.default_combining_c;
        break;
    default:
        break;
    }
    return v;
}

// The room of reaches, kept from one call to the next: inference tests
// ancestry at every binding, and once this has grown to the hierarchy's
// width and size such a test allocates nothing. Objects seen are marked with
// the walk's number, so a new walk starts without clearing anything.
struct AncestryWalk {
    std::vector<const Object*> todo;
    std::vector<const Object*> seen; // open addressing, a power of two long
    // An entry counts only when its stamp equals walk. Stamp 0 marks a slot that no walk has
    // filled, as walk_begin never leaves walk at 0.
    std::vector<uint32_t> stamp;     // the walk that filled each slot
    uint32_t walk = 0;
    // Slots filled by the current walk; older entries are left out, as they may be overwritten.
    size_t used = 0;
};

AncestryWalk ancestry;

// The mask is the table size less one, which picks a valid slot only because the size is a power
// of two.
size_t seen_slot(const Object* o, size_t mask) {
    return size_t(probe_mix(reinterpret_cast<uintptr_t>(o))) & mask;
}

// Doubles the table, starting from 64, and places the current walk's objects anew, since their
// slots depend on the size. Entries of earlier walks are left behind.
void seen_grow() {
    AncestryWalk& w = ancestry;
    const size_t size = w.seen.empty() ? 64 : w.seen.size() * 2;
    std::vector<const Object*> old;
    std::vector<uint32_t> old_stamp;
    old.swap(w.seen);
    old_stamp.swap(w.stamp);
    w.seen.assign(size, nullptr);
    w.stamp.assign(size, 0);
    w.used = 0;
    for (size_t i = 0; i < old.size(); ++i)
        if (old_stamp[i] == w.walk) {
            size_t at = seen_slot(old[i], size - 1);
            while (w.stamp[at] == w.walk)
                at = (at + 1) & (size - 1);
            w.seen[at] = old[i];
            w.stamp[at] = w.walk;
            ++w.used;
        }
}

// Marks the object seen in this walk; false when it was already.
bool see(const Object* o) {
    AncestryWalk& w = ancestry;
    // Keeps the table at most half full, so the probe below is sure to meet a free slot and end.
    // In 64 slots the 32nd object still fits (32 * 2 = 64), while the 33rd first grows the table
    // to 128. An empty table grows on the first call.
    if ((w.used + 1) * 2 > w.seen.size()) seen_grow();
    const size_t mask = w.seen.size() - 1;
    for (size_t at = seen_slot(o, mask);; at = (at + 1) & mask) {
        // A slot stamped by an earlier walk is free for this one, whatever object it still names.
        if (w.stamp[at] != w.walk) {
            w.seen[at] = o;
            w.stamp[at] = w.walk;
            ++w.used;
            return true;
        }
        if (w.seen[at] == o) return false;
    }
}

// Has to run before the first see of a walk; otherwise objects marked by the walk before would
// pass for seen.
void walk_begin() {
    AncestryWalk& w = ancestry;
    w.todo.clear();
    w.used = 0;
    if (++w.walk == 0) { // the stamps went round: none may pass for this walk's
        std::fill(w.stamp.begin(), w.stamp.end(), 0);
        w.walk = 1;
    }
}

// True when `target` is reached from `from` along the links (parents or
// children), each object visited once. A stretch of single links (the
// usual hierarchy) is followed without marks, for at most as many steps as
// there are objects, as a longer one must loop.
bool reaches(const Object* from, const Object* target, List* Object::*links) {
    const size_t objects = kb_count_objects();
    for (size_t steps = 0; steps <= objects; ++steps) {
        const List* l = from->*links;
        const ListNode* first = list_first(l);
        if (!first) return false;
        // At a fork the marked walk takes over from here. The single links already passed need no
        // second look, as each object on them was compared with the target.
        if (node_next(first)) break;
        from = node_item<const Object>(first);
        if (from == target) return true;
    }
    walk_begin();
    AncestryWalk& w = ancestry;
    see(from);
    w.todo.push_back(from);
    while (!w.todo.empty()) {
        const Object* o = w.todo.back();
        w.todo.pop_back();
        for (const Object* next : items<const Object>(o->*links)) {
            // Compared before it is marked, so a target that is also the starting object is still
            // found when a loop leads back to it.
            if (next == target) return true;
            if (see(next)) w.todo.push_back(next);
        }
    }
    return false;
}

// Null for any other property, which makes property_set_text refuse it.
Word** text_field(Attribute* a, uint16_t which) {
    return which == PROP_INFO_TEXT       ? &attribute_extras(a)->info_text
           : which == PROP_QUESTION_TEXT ? &attribute_extras(a)->question_text
                                         : nullptr;
}

} // namespace

bool object_add_parent(Object* object, Object* parent) {
    if (!object) return false;
    if (!parent) {
        // The object is taken out of each parent's children while its own parents list still names
        // them; clearing that list first would leave the children links behind.
        for (Object* o : items<Object>(object->parents))
            remove_member(o->children, object);
        clear_members(object->parents);
        kb.kb_modified = true;
        return true;
    }
    // Searching downwards keeps building a hierarchy cheap: a new object
    // has no children yet.
    if (parent == object || reaches(object, parent, &Object::children)) return false;
    // Both directions are stored: ancestry tests climb through parents, while propagation and the
    // loop search go down through children.
    add_once(list_ensure(&object->parents), parent, TAG_PARENTS);
    add_once(list_ensure(&parent->children), object, TAG_CHILDREN);
    kb.kb_modified = true;
    return true;
}

bool is_ancestor(const Object* a, const Object* object) {
    return a && object && reaches(object, a, &Object::parents);
}

bool in_chain(const Attribute* a, const Attribute* attribute) {
    return a && walk_chain(attribute, [a](const Attribute* x) { return x == a; });
}

void propagate(Object* object) {
    if (!object || !kb.propagation_enabled) return;
    for (Object* o : descendants_in_order(object)) {
        // While one object is worked on, any call back into propagate returns at once; the loop
        // here reaches the lower objects itself. Setting the flag to true afterwards restores it,
        // since a clear flag returned above.
        kb.propagation_enabled = false;
        propagate_one(o);
        kb.propagation_enabled = true;
    }
}

PropertyValue property_get(const Attribute* attribute, uint16_t property) {
    return value_of(holder_of(attribute, property), property);
}

// Skips what the attribute itself holds. With a null attribute, or one without an origin, the
// answer is the default.
PropertyValue property_get_inherited(const Attribute* attribute, uint16_t property) {
    return value_of(attribute ? holder_of(attribute->inherited_from, property) : nullptr, property);
}

bool property_flag(const Attribute* attribute, uint16_t property) {
    return property_get(attribute, property).value != 0;
}

uint16_t property_combining(const Attribute* attribute, uint16_t property) {
    return property_get(attribute, property).value;
}

std::string property_text(const Attribute* attribute, uint16_t property) {
    return word_text(property_get(attribute, property).word);
}

// Holding a "no" differs from not holding: with bit 0x0020, held and value false, property_set
// gains the bit and property_bits loses it, so lookups stop here with 0 even if the origin says 1.
// When not held, property_bits keeps its old bit, which value_of does not read.
void property_set_flag(Attribute* attribute, uint16_t bit, bool held, bool value) {
    if (!attribute || !(bit & PROP_YES_NO_BITS)) return;
    if (held) {
        attribute->property_set |= bit;
        if (value)
            attribute->property_bits |= bit;
        else
            attribute->property_bits &= static_cast<uint16_t>(~bit);
    } else {
        attribute->property_set &= static_cast<uint16_t>(~bit);
    }
    kb.kb_modified = true;
}

bool property_set_combining(Attribute* attribute, uint16_t which, bool held, uint16_t method) {
    if (!attribute) return false;
    uint8_t* field = which == PROP_COMBINING_A   ? &attribute->combining_a
                     : which == PROP_COMBINING_B ? &attribute->combining_b
                     : which == PROP_COMBINING_C ? &attribute->combining_c
                                                 : nullptr;
    // The method is checked only when held; when not, it is ignored and the field keeps its old
    // code, unread until the property is held again.
    if (!field || (held && method > COMBINE_PRODUCT)) return false;
    if (held) {
        *field = method;
        attribute->property_set |= which;
    } else {
        attribute->property_set &= static_cast<uint16_t>(~which);
    }
    kb.kb_modified = true;
    return true;
}

bool property_set_text(Attribute* attribute, uint16_t which, bool held, const char* text) {
    Word** field = attribute ? text_field(attribute, which) : nullptr;
    if (!field) return false;
    const uint16_t tag = which == PROP_INFO_TEXT ? TAG_INFO_USERS : TAG_QUESTION_USERS;
    Word* w = nullptr;
    if (held && text && *text) {
        // Done before anything is changed, so a text that cannot be stored leaves the old one in
        // place.
        w = word_intern(text);
        if (!w) return false;
    }
    Word* old = *field;
    if (w != old) {
        if (w) link_use(w, list_ensure(word_list_slot(w, tag)), attribute, tag);
        *field = w;
        if (old) {
            // The attribute leaves the word's users before the word is released, so the release no
            // longer finds it among them.
            unlink_use(word_list(old, tag), attribute);
            word_release(old);
        }
    }
    if (held)
        attribute->property_set |= which;
    else
        attribute->property_set &= static_cast<uint16_t>(~which);
    kb.kb_modified = true;
    return true;
}

void property_set_expression(Attribute* attribute, uint16_t which, bool held, List* expression) {
    List** field = !attribute                ? nullptr
                   : which == PROP_FORMULA   ? &attribute_extras(attribute)->expression_a
                   : which == PROP_FOLLOW_UP ? &attribute_extras(attribute)->expression_b
                                             : nullptr;
    if (!field) {
        // The expression belongs to this function from the call on, so it is released even when
        // there is no field to take it.
        release_expression(expression);
        return;
    }
    List* old = *field;
    if (held) {
        // Storing the list that is already there must not release it, as it would stay in the
        // field after being freed.
        if (expression != old) {
            register_expression_uses(attribute, expression);
            *field = expression;
            release_expression(attribute, old);
        }
        attribute->property_set |= which;
    } else {
        *field = nullptr;
        attribute->property_set &= static_cast<uint16_t>(~which);
        release_expression(attribute, old);
        // When the caller passes the stored list itself, it has just been released as the old one;
        // a second release would free it twice.
        if (expression != old) release_expression(expression);
    }
    kb.kb_modified = true;
}
