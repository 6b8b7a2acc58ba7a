/*
 * Creates, finds, names and deletes attributes while keeping the lists and indexes that hold them
 * in agreement. attribute_new enters a record in kb.attributes, the owner's attributes_of and the
 * number index, and destroy takes it out again. A name belongs to a whole inheritance tree, so it
 * is set at the top and carried down to the copies. Creating and deleting end with propagate for
 * the owning object, once the lists are in order.
 */
#include "model/attributes.h"

#include <unordered_set>

#include "core/pool.h"
#include "model/dialogs.h"
#include "model/expression.h"
#include "model/index.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

namespace {

bool means_unnamed(const char* name) {
    return names_equal(name, "") || names_equal(name, GENERAL_ATTRIBUTE_NAME);
}

// A null name asks for the unnamed attribute. Otherwise the first match in list order wins, and
// unnamed attributes are passed over before words_match is called.
Attribute* first_attribute_named(const Object* object, const Word* name) {
    for (Attribute* a : items<Attribute>(object->attributes_of)) {
        if (name ? a->name && words_match(a->name, name) : !a->name) return a;
    }
    return nullptr;
}

// The attribute and every attribute that inherits from it, at any depth.
std::vector<Attribute*> inheritance_tree(Attribute* root) {
    std::vector<Attribute*> tree{root};
    std::unordered_set<const Attribute*> seen{root};
    // Walks by index because tree grows while it is read: each copy found is visited later for
    // copies of its own. With seen no attribute enters twice, so the loop ends even if the links
    // form a ring.
    for (size_t i = 0; i < tree.size(); ++i) {
        auto at = kb_index.copies.find(tree[i]);
        if (at == kb_index.copies.end()) continue;
        for (Attribute* c : at->second)
            if (seen.insert(c).second) tree.push_back(c);
    }
    return tree;
}

// Moves only the link from the old word to the new. The old word is not released here, since other
// attributes of the tree may still carry it; attribute_set_name does that.
void set_name_word(Attribute* a, Word* w) {
    Word* old = a->name;
    if (old == w) return;
    if (w) link_use(w, list_ensure(&w->attribute_names), a, TAG_ATTRIBUTE_NAMES);
    a->name = w;
    if (old) unlink_use(old->attribute_names, a);
}

void release_word_link(Word** field, uint16_t tag, Attribute* a) {
    Word* w = *field;
    if (!w) return;
    *field = nullptr;
    unlink_use(word_list(w, tag), a);
    word_release(w);
}

// Frees one attribute record and everything it owns; its copies are the
// caller's business.
void destroy(Attribute* a) {
    if (kb.current_attribute == a->number) kb.current_attribute = 0;
    if (a->owner) remove_member(a->owner->attributes_of, a);
    remove_member(kb.attributes, a);
    unmark_changed(a);
    kb_index.attributes_by_number.erase(a->number, a);
    --kb_index.attribute_count;
    attribute_set_origin(a, nullptr);
    // Copies still linked become local. Their pointers are cleared directly and the whole entry is
    // dropped afterwards, so the vector does not change during the walk.
    if (auto at = kb_index.copies.find(a); at != kb_index.copies.end()) {
        for (Attribute* c : at->second)
            c->inherited_from = nullptr;
        kb_index.copies.erase(at);
    }
    clear_values(a);
    list_destroy(a->values);
    release_word_link(&a->name, TAG_ATTRIBUTE_NAMES, a);
    destroy_members(a->premise_rules);
    destroy_members(a->conclusion_rules);
    if (AttributeExtras* x = a->extras) {
        release_word_link(&x->info_text, TAG_INFO_USERS, a);
        release_word_link(&x->question_text, TAG_QUESTION_USERS, a);
        // The expressions go before expression_users: one that names this very attribute is
        // unlinked from that list, which must still exist.
        release_expression(a, x->expression_a);
        release_expression(a, x->expression_b);
        destroy_members(x->goals_on);
        destroy_members(x->expression_users);
        kb_free(x, POOL_ATTRIBUTE_EXTRAS);
        a->extras = nullptr;
    }
    kb_free(a, POOL_ATTRIBUTES);
}

// A copy with a use, a value or a nonzero property_set fails this test, and attribute_delete then
// keeps it as a local attribute.
bool disposable(const Attribute* a) {
    return attribute_unused(a) && !list_first(a->values) && a->property_set == 0;
}

} // namespace

Attribute* attribute_new(Object* object) {
    RecordNumber number;
    // The counter is tested before anything is allocated and the number taken only after the
    // allocation, so a refused attribute uses up no number.
    if (!object || kb.attribute_counter >= RECORD_NUMBER_MAX) return nullptr;
    Attribute* a = static_cast<Attribute*>(kb_alloc(POOL_ATTRIBUTES));
    if (!a) return nullptr;
    take_number(&kb.attribute_counter, &number);
    a->number = number;
    a->property_bits = a->property_set = 0;
    a->combining_a = a->combining_b = a->combining_c = 0;
    a->seq = kb_index.next_seq++;
    a->inherited_from = nullptr;
    a->owner = object;
    a->name = nullptr;
    a->values = a->premise_rules = a->conclusion_rules = nullptr;
    a->extras = nullptr;
    a->changed_node = nullptr;
    add_once(kb.attributes, a, TAG_ATTRIBUTE);
    add_once(list_ensure(&object->attributes_of), a, TAG_ATTRIBUTE);
    kb_index.attributes_by_number.insert(number, a);
    ++kb_index.attribute_count;
    kb.kb_modified = true;
    propagate(object);
    return a;
}

Attribute* attribute_find(RecordNumber number) {
    return number ? kb_index.attributes_by_number.first(number) : nullptr;
}

Attribute* attribute_find_in(const char* object_name, const char* attribute_name) {
    return attribute_find_of(object_find_by_name(object_name), attribute_name);
}

Attribute* attribute_find_of(const Object* o, const char* attribute_name) {
    if (!o) return nullptr;
    if (means_unnamed(attribute_name)) return first_attribute_named(o, nullptr);
    const Word* w = word_find_by_name(attribute_name);
    return w ? first_attribute_named(o, w) : nullptr;
}

namespace {

// What a name is known by in an AttributeNameIndex: the synonym group when
// the word has one, so that every synonym finds the same attribute.
const void* index_key(const Word* w) {
    if (!w) return nullptr;
    if (const List* group = word_synonyms(w)) return group;
    return w;
}

} // namespace

Attribute* attribute_find_indexed(AttributeNameIndex* index, const char* object_name,
                                  const char* attribute_name) {
    const Object* o = object_find_by_name(object_name);
    if (!o) return nullptr;
    const Word* w = nullptr;
    if (!means_unnamed(attribute_name)) {
        w = word_find_by_name(attribute_name);
        // An unknown word must not go on as null: the null key belongs to the unnamed attribute,
        // which would be found instead.
        if (!w) return nullptr;
    }
    auto [at, made] = index->of.try_emplace(o);
    std::unordered_map<const void*, Attribute*>& names = at->second;
    // Only the first request for an object fills its map. try_emplace leaves an existing key
    // alone, so of two attributes with synonymous names the earlier in the list stays, as in
    // first_attribute_named.
    if (made) {
        names.reserve(size_t(list_count(o->attributes_of, 0, 0)));
        for (Attribute* a : items<Attribute>(o->attributes_of)) {
            names.try_emplace(index_key(a->name), a);
        }
    }
    auto found = names.find(index_key(w));
    return found == names.end() ? nullptr : found->second;
}

// Tries each split at a bar from left to right, then each split at a blank, and last the whole
// text as an object with its unnamed attribute. "red wine age" is tried as "red" with "wine age",
// then "red wine" with "age", then "red wine age" alone. The first split that finds an attribute
// wins, so a name may itself contain blanks or bars.
Attribute* attribute_find_by_reference(const char* text) {
    const std::string t = text ? text : "";
    for (size_t bar = t.find('|'); bar != std::string::npos; bar = t.find('|', bar + 1))
        if (Attribute* a = attribute_find_in(t.substr(0, bar).c_str(), t.substr(bar + 1).c_str()))
            return a;
    for (size_t blank = t.find(' '); blank != std::string::npos; blank = t.find(' ', blank + 1))
        if (Attribute* a =
                attribute_find_in(t.substr(0, blank).c_str(), t.substr(blank + 1).c_str()))
            return a;
    return attribute_find_in(t.c_str(), "");
}

bool attribute_set_name(Attribute* attribute, const char* text) {
    return attribute && attribute_set_name(attribute, std::string(text ? text : ""));
}

bool attribute_set_name(Attribute* attribute, const std::string& text) {
    if (!attribute || attribute->inherited_from) return false;
    Word* w = nullptr;
    if (!means_unnamed(text.c_str())) {
        w = word_intern(text);
        if (!w) return false;
    }
    if (w == attribute->name) return true;
    // A second attribute of the same name only brings a warning; the naming goes on.
    if (w && options.confirm_creation && attribute->owner) {
        const Attribute* other = first_attribute_named(attribute->owner, w);
        if (other && other != attribute) dialog_warning(433, object_name(attribute->owner), text);
    }
    Word* old = attribute->name;
    // A copy whose name differed from the old one gives up its own word at once. The shared old
    // word is released a single time after the loop, when the whole tree has left it.
    for (Attribute* a : inheritance_tree(attribute)) {
        Word* before = a->name;
        set_name_word(a, w);
        if (before && before != old) word_release(before);
    }
    word_release(old);
    kb.kb_modified = true;
    return true;
}

std::string attribute_name(const Attribute* attribute) {
    return attribute ? word_text(attribute->name) : std::string();
}

void attribute_set_number(Attribute* attribute, RecordNumber number) {
    renumber_record(attribute, number, kb_index.attributes_by_number);
}

void attribute_set_origin(Attribute* attribute, Attribute* origin) {
    if (!attribute || attribute->inherited_from == origin) return;
    // The old origin is needed to find the index entry, so unlinking comes before inherited_from
    // changes.
    copies_unlink(attribute->inherited_from, attribute);
    attribute->inherited_from = origin;
    copies_link(origin, attribute);
}

// The result is a separate vector, so attribute_delete can change links while it walks it.
std::vector<Attribute*> attribute_copies(const Attribute* attribute) {
    auto at = kb_index.copies.find(attribute);
    return at == kb_index.copies.end() ? std::vector<Attribute*>() : at->second;
}

AttributeExtras* attribute_extras(Attribute* a) {
    return a ? kb_ensure(&a->extras, POOL_ATTRIBUTE_EXTRAS) : nullptr;
}

List* attribute_list(const Attribute* a, uint16_t tag) {
    switch (tag) {
    case TAG_PREMISE_RULES:
        return a->premise_rules;
    case TAG_CONCLUSION_RULES:
        return a->conclusion_rules;
    case TAG_GOALS_ON:
        return attribute_goals_on(a);
    case TAG_ATTRIBUTE_EXPRESSION_USERS:
        return attribute_expression_users(a);
    default:
        return nullptr;
    }
}

List** attribute_list_slot(Attribute* a, uint16_t tag) {
    switch (tag) {
    case TAG_PREMISE_RULES:
        return &a->premise_rules;
    case TAG_CONCLUSION_RULES:
        return &a->conclusion_rules;
    case TAG_GOALS_ON:
        return &attribute_extras(a)->goals_on;
    case TAG_ATTRIBUTE_EXPRESSION_USERS:
        return &attribute_extras(a)->expression_users;
    default:
        return nullptr;
    }
}

bool attribute_unused(const Attribute* a) {
    return a && !list_first(a->premise_rules) && !list_first(a->conclusion_rules) &&
           !list_first(attribute_goals_on(a)) && !list_first(attribute_expression_users(a));
}

void attribute_delete(Attribute* attribute) {
    if (!attribute) return;
    // Kept here because the attribute is freed before propagate needs its object.
    Object* owner = attribute->owner;
    // Copies below that nothing depends on go with it; the others become
    // local attributes, keeping their own copies.
    std::vector<Attribute*> doomed{attribute};
    std::unordered_set<const Attribute*> seen{attribute};
    // If B copies the attribute and C copies B, a disposable B joins doomed and C is looked at in
    // turn. A B that is not disposable is cut loose instead, and C stays its copy.
    for (size_t i = 0; i < doomed.size(); ++i) {
        for (Attribute* c : attribute_copies(doomed[i])) {
            if (!seen.insert(c).second) continue;
            if (disposable(c)) {
                doomed.push_back(c);
            } else {
                attribute_set_origin(c, nullptr);
            }
        }
    }
    // Runs backwards so that copies go before the attributes they were found through.
    for (size_t i = doomed.size(); i-- > 0;)
        destroy(doomed[i]);
    kb.kb_modified = true;
    propagate(owner);
}

Attribute* attribute_make(const char* object_name, const char* attribute_name) {
    if (Attribute* a = attribute_find_in(object_name, attribute_name)) return a;
    const std::string o_name = object_name ? object_name : "",
                      a_name = attribute_name ? attribute_name : "";
    Object* o = object_find_by_name(o_name);
    const bool made_object = !o;
    if (!o) o = object_make(o_name);
    Attribute* a = attribute_new(o);
    // attribute_new has already entered the attribute without a name, so it is deleted again when
    // the name cannot be stored.
    if (a && !attribute_set_name(a, a_name)) {
        attribute_delete(a);
        a = nullptr;
    }
    if (!a && made_object) {
        // The object's name goes back to waiting for a use rather than
        // away: the caller may hold that word already (a term of a text
        // being parsed may name it), and a use had taken it off that wait.
        if (o) word_hold(o->name);
        object_delete(o);
    }
    return a;
}

Attribute* ensure_attribute(const char* object_name, const char* attribute_name) {
    if (Attribute* a = attribute_find_in(object_name, attribute_name)) return a;
    // The question comes up only for a missing attribute. Where no confirm operation exists the
    // answer is No, and nothing is created.
    if (options.confirm_creation &&
        !dialog_confirm(307, std::string(object_name ? object_name : ""),
                        std::string(attribute_name ? attribute_name : "")))
        return nullptr;
    return attribute_make(object_name, attribute_name);
}
