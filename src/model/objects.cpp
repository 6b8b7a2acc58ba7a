/*
 * Creates, finds, names, renumbers and deletes objects, keeping the master list, the number index
 * and the count in kb_index in step. An object and its name are linked both ways: the object
 * points to a Word, and that word's object_names list holds the object, so a lookup by name goes
 * through the word. Creation by name runs from ensure_object to object_make, which joins
 * object_new with object_set_name and deletes the new object when naming fails.
 */
#include "model/objects.h"

#include "core/pool.h"
#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/index.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/uses.h"
#include "model/words.h"

namespace {

// Only spaces are cut, and inner ones stay: "  big pump " has its first letter at 2 and its last
// at 9, so 8 characters are kept.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The first object in `objects` order named by any word of the group.
Object* first_named_by_group(const Word* word) {
    Object* best = nullptr;
    for (const Word* member : word_group(word)) {
        for (Object* o : items<Object>(member->object_names)) {
            // object_new hands out seq in rising order, so the smallest one is found without
            // walking the master list.
            if (!best || o->seq < best->seq) best = o;
        }
    }
    return best;
}

} // namespace

Object* object_new() {
    RecordNumber number;
    // Tested before the allocation, so a used-up counter leaves nothing to undo.
    if (kb.object_counter >= RECORD_NUMBER_MAX) return nullptr;
    Object* o = static_cast<Object*>(kb_alloc(POOL_OBJECTS));
    if (!o) return nullptr;
    take_number(&kb.object_counter, &number);
    o->number = number;
    o->seq = kb_index.next_seq++;
    o->parents = o->children = o->attributes_of = nullptr;
    o->name = nullptr;
    add_once(kb.objects, o, TAG_OBJECT);
    kb_index.objects_by_number.insert(number, o);
    ++kb_index.object_count;
    kb.kb_modified = true;
    return o;
}

Object* object_find(RecordNumber number) {
    // Number 0 stands for no object and is not looked up.
    return number ? kb_index.objects_by_number.first(number) : nullptr;
}

Object* object_find_by_name(const char* text) {
    const Word* w = word_find_by_name(text);
    if (!w) return nullptr;
    if (Object* o = first_item<Object>(w->object_names)) return o;
    return first_named_by_group(w);
}

Object* object_find_by_name(const std::string& text) {
    return object_find_by_name(text.c_str());
}

bool object_set_name(Object* object, const char* text) {
    return object && object_set_name(object, std::string(text ? text : ""));
}

bool object_set_name(Object* object, const std::string& text) {
    if (!object) return false;
    Word* w = word_intern(trimmed(text));
    if (!w) return false;
    if (object->name == w) return true;
    // A word names at most one object here; the refusal comes before any link of this object
    // changes.
    if (list_first(w->object_names)) return false;
    Word* old = object->name;
    link_use(w, list_ensure(&w->object_names), object, TAG_OBJECT_NAMES);
    object->name = w;
    if (old) {
        unlink_use(old->object_names, object);
        word_release(old);
    }
    kb.kb_modified = true;
    return true;
}

std::string object_name(const Object* object) {
    return object ? word_text(object->name) : std::string();
}

void object_set_number(Object* object, RecordNumber number) {
    renumber_record(object, number, kb_index.objects_by_number);
}

void object_delete(Object* object) {
    if (!object) return;
    if (kb.current_object == object->number) kb.current_object = 0;
    remove_member(kb.objects, object);
    kb_index.objects_by_number.erase(object->number, object);
    --kb_index.object_count;
    // These loops edit the relatives' lists, not the list being walked.
    for (Object* o : items<Object>(object->parents))
        remove_member(o->children, object);
    for (Object* o : items<Object>(object->children))
        remove_member(o->parents, object);
    // The attribute is unlinked and its owner cleared before it is deleted, so each pass shortens
    // the list and the loop ends.
    while (Attribute* a = first_item<Attribute>(object->attributes_of)) {
        remove_member(object->attributes_of, a);
        a->owner = nullptr;
        attribute_delete(a);
    }
    if (Word* name = object->name) {
        unlink_use(name->object_names, object);
        object->name = nullptr;
        word_release(name);
    }
    destroy_members(object->parents);
    destroy_members(object->children);
    destroy_members(object->attributes_of);
    kb_free(object, POOL_OBJECTS);
    kb.kb_modified = true;
}

Object* ensure_object(const char* name) {
    return ensure_object(std::string(name ? name : ""));
}

Object* ensure_object(const std::string& name) {
    if (Object* o = object_find_by_name(name)) return o;
    // Reached only when neither the name nor a synonym of it finds an object.
    if (options.confirm_creation && !dialog_confirm(309, name)) return nullptr;
    return object_make(name);
}

Object* object_make(const std::string& name) {
    if (Object* o = object_find_by_name(name)) return o;
    Object* o = object_new();
    if (o && !object_set_name(o, name)) {
        object_delete(o);
        return nullptr;
    }
    return o;
}
