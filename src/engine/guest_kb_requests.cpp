// The services that read and change the knowledge base: objects, their
// children, parents and attributes, values, question texts and choices.
#include <cmath>
#include <vector>

#include "engine/backward.h"
#include "engine/consult_io.h"
#include "engine/guest_requests.h"
#include "engine/guest_run.h"
#include "engine/guest_tables.h"
#include "engine/questions.h"
#include "engine/run.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/value_sources.h"
#include "model/values.h"
#include "model/words.h"

namespace {

// Gives null when no attribute matches, which the handlers turn into GUEST_FAILED.
Attribute* attribute_of(const GuestCall* call, int slot) {
    return attribute_find_by_reference(call_text(call, slot).c_str());
}

Object* object_of(const GuestCall* call, int slot) {
    return object_find_by_name(call_text(call, slot));
}

// The n-th (from 1) record of a list, or null.
void* nth(const List* list, int32_t n) {
    if (n < 1) return nullptr;
    ListNode* node = list_first(list);
    // The walk also ends when the list does. With three records and n = 5, node is null after
    // three steps.
    for (int32_t i = 1; node && i < n; ++i)
        node = node_next(node);
    return node_data(node);
}

int32_t count(const List* list) {
    int32_t n = 0;
    for (ListNode* node = list_first(list); node; node = node_next(node))
        ++n;
    return n;
}

// Built afresh for each request, in the order of kb.objects. Services 100 and 101 both use it, so
// the count and the numbering agree as long as the objects do not change between the two calls.
std::vector<Object*> top_objects() {
    std::vector<Object*> out;
    for (Object* o : items<Object>(kb.objects)) {
        if (!list_first(o->parents)) out.push_back(o);
    }
    return out;
}

std::string attribute_label(const Attribute* a) {
    return a->name ? attribute_name(a) : GENERAL_ATTRIBUTE_NAME;
}

// Takes a null object on purpose, so that a handler can pass on a lookup that found nothing
// without testing it first.
uint16_t put_or_fail(GuestCall* call, int buffer_slot, int size_slot, const Object* o) {
    if (!o) return GUEST_FAILED;
    call_put_text(call, buffer_slot, size_slot, object_name(o));
    return GUEST_OK;
}

// 100: the n-th child, or with no name the n-th object without a parent.
uint16_t child_name(GuestCall* call) {
    if (!call_empty_buffer(call, 2, 3)) return GUEST_FAILED;
    const int32_t n = call_number(call, 1);
    if (!call_has(call, 0)) {
        const std::vector<Object*> top = top_objects();
        // The test for n >= 1 comes before the cast, since a negative number would become a huge
        // size_t. With three top objects, 3 picks top[2], while 0 and 4 give null and so
        // GUEST_FAILED.
        return put_or_fail(call, 2, 3,
                           n >= 1 && size_t(n) <= top.size() ? top[size_t(n - 1)] : nullptr);
    }
    const Object* o = object_of(call, 0);
    return put_or_fail(call, 2, 3, o ? static_cast<Object*>(nth(o->children, n)) : nullptr);
}

// 101
uint16_t child_count(GuestCall* call) {
    if (!call_has(call, 0)) {
        call->reply->result = int32_t(top_objects().size());
        return GUEST_OK;
    }
    const Object* o = object_of(call, 0);
    if (!o) return GUEST_FAILED;
    call->reply->result = count(o->children);
    return GUEST_OK;
}

// 102: whether the attribute exists.
uint16_t attribute_exists(GuestCall* call) {
    return attribute_of(call, 0) ? GUEST_OK : GUEST_FAILED;
}

// 103: the n-th value, after pursuing the attribute when asked.
uint16_t value_at(GuestCall* call) {
    Attribute* a = attribute_of(call, 0);
    if (!a || !call_empty_buffer(call, 1, 2)) return GUEST_FAILED;
    // Pursuing has to come before the list is read, because it may change the attribute's values
    // and with them which one is the n-th.
    if (call_number(call, 5)) pursue_attribute(a);
    const Value* v = static_cast<const Value*>(nth(a->values, call_number(call, 4)));
    if (!v) return GUEST_FAILED;
    // Without a buffer the request only asks whether the n-th value exists. It succeeds here, and
    // neither the relation nor the certainty is reported.
    if (!call_has(call, 1)) return GUEST_OK;
    call_put_text(call, 1, 2, word_text(v->word));
    call->reply->result = int16_t(v->relation);
    call_put_real(call, 3, v->certainty);
    return GUEST_OK;
}

// 104: a value added as a conclusion is, with a relation that compares and
// a certainty from 0 to 1.
uint16_t add_guest_value(GuestCall* call) {
    Attribute* a = attribute_of(call, 0);
    const std::string& text = call_text(call, 1);
    const int32_t relation = call_number(call, 2);
    const double certainty = call_real(call, 3);
    // A text of spaces alone counts as no value, and so does an empty one.
    if (!a || text.find_first_not_of(' ') == std::string::npos) return GUEST_FAILED;
    if (relation < REL_EQ || relation > REL_IS_NOT) return GUEST_FAILED;
    // NaN passes both range comparisons, as each is false for it, so the finite test is what keeps
    // it out.
    if (!std::isfinite(certainty) || certainty < 0.0 || certainty > 1.0) return GUEST_FAILED;
    Word* word = word_intern(text);
    if (!word) return GUEST_FAILED;
    const Value v{uint16_t(relation), word, certainty};
    // Stays in force until the function returns, and so covers add_value, which must not run
    // before it is set up.
    ValueSourceScope source({SOURCE_GUEST, nullptr, nullptr, 0});
    if (!add_value(a, &v, 1.0)) {
        // The word was interned before the value was refused, so the pending words are dropped
        // along with it.
        discard_pending_words();
        return GUEST_FAILED;
    }
    if (options.record_conclusions) conclusion_record(a, v, certainty);
    return GUEST_OK;
}

// 105, 148 and 152: how long a list of the named record is.
template <class Record, Record* (*find)(const GuestCall*, int), List* Record::*list>
uint16_t list_length(GuestCall* call) {
    // The lookup and the list are template arguments, so a further service of this sort needs only
    // a row in ROWS. For 152, find is object_of and list is Object::parents.
    const Record* r = find(call, 0);
    if (!r) return GUEST_FAILED;
    call->reply->result = count(r->*list);
    return GUEST_OK;
}

// 111: the question text; without one the buffer holds the question the
// program would put, and the request fails.
uint16_t question(GuestCall* call) {
    const Attribute* a = attribute_of(call, 0);
    if (!a || !call_empty_buffer(call, 1, 2)) return GUEST_FAILED;
    call_put_text(call, 1, 2, question_text(a));
    // The text has been put in the buffer by now, so this failure differs from the one above: the
    // guest still gets a question to show.
    return property_get(a, PROP_QUESTION_TEXT).word ? GUEST_OK : GUEST_FAILED;
}

// 116: every choice value, whatever offer_choices says.
uint16_t choice_count(GuestCall* call) {
    const Attribute* a = attribute_of(call, 0);
    if (!a) return GUEST_FAILED;
    std::vector<Choice> choices;
    choice_values(a, &choices, true);
    call->reply->result = int32_t(choices.size());
    return GUEST_OK;
}

// 117: the n-th choice in the order of the words' texts.
uint16_t choice_at(GuestCall* call) {
    const Attribute* a = attribute_of(call, 0);
    if (!a || !call_empty_buffer(call, 1, 2)) return GUEST_FAILED;
    std::vector<Choice> choices;
    // A guest that counts with 116 and then asks for 1 up to that count relies on this call giving
    // as many choices as choice_values does. Both get true as their last argument.
    question_choices(a, &choices, true);
    const int32_t n = call_number(call, 3);
    if (n < 1 || size_t(n) > choices.size()) return GUEST_FAILED;
    call_put_text(call, 1, 2, word_text(choices[size_t(n - 1)].word));
    return GUEST_OK;
}

// 119: a new object, below the parent when one is named.
uint16_t new_object(GuestCall* call) {
    const std::string& name = call_text(call, 0);
    if (name.find_first_not_of(' ') == std::string::npos || object_find_by_name(name))
        return GUEST_FAILED;
    Object* parent = nullptr;
    // The parent is looked up before the object is made, so an unknown parent name leaves nothing
    // to undo.
    if (call_has(call, 1) && !(parent = object_of(call, 1))) return GUEST_FAILED;
    Object* o = object_new();
    if (!o) return GUEST_FAILED;
    // The name is set first, and the parent is linked only if that worked. When either step fails,
    // the half-made object is deleted again, so the guest never leaves a nameless or misplaced one
    // behind.
    if (!object_set_name(o, name) || (parent && !object_add_parent(o, parent))) {
        object_delete(o);
        discard_pending_words();
        return GUEST_FAILED;
    }
    // Needs the parent link in place, so it comes after object_add_parent. An object without a
    // parent skips it.
    if (parent) propagate(o);
    kb.kb_modified = true;
    return GUEST_OK;
}

// 120: only what nothing uses, and never while inference or a command may
// hold the records.
uint16_t delete_object(GuestCall* call) {
    const GuestHooks* hooks = guest_hooks();
    // The hooks are optional, both the table and its records_busy entry. Without them only a
    // current run blocks the deletion.
    if (current_run || (hooks && hooks->records_busy && hooks->records_busy())) return GUEST_FAILED;
    Object* o = object_of(call, 0);
    if (!o || list_first(o->children)) return GUEST_FAILED;
    // All attributes are checked before anything is deleted, so a refusal leaves the object whole.
    for (const Attribute* a : items<const Attribute>(o->attributes_of))
        if (!attribute_unused(a)) return GUEST_FAILED;
    object_delete(o);
    return GUEST_OK;
}

// 149
uint16_t attribute_at(GuestCall* call) {
    const Object* o = object_of(call, 0);
    if (!o || !call_empty_buffer(call, 2, 3)) return GUEST_FAILED;
    const Attribute* a = static_cast<const Attribute*>(nth(o->attributes_of, call_number(call, 1)));
    if (!a) return GUEST_FAILED;
    call_put_text(call, 2, 3, attribute_label(a));
    return GUEST_OK;
}

// 150
uint16_t remove_value_at(GuestCall* call) {
    Attribute* a = attribute_of(call, 0);
    const int32_t n = call_number(call, 1);
    // The number is held to 1 up to the length of the list, so remove_value is only called for a
    // position that exists.
    if (!a || n < 1 || n > count(a->values)) return GUEST_FAILED;
    return remove_value(a, n) ? GUEST_OK : GUEST_FAILED;
}

// 153
uint16_t parent_at(GuestCall* call) {
    const Object* o = object_of(call, 0);
    if (!o || !call_empty_buffer(call, 2, 3)) return GUEST_FAILED;
    return put_or_fail(call, 2, 3, static_cast<Object*>(nth(o->parents, call_number(call, 1))));
}

// The letters stand in slot order: in "TNBN" of 153, slot 0 is the object's name, 1 the number, 2
// the buffer and 3 its size. The handlers use fixed slot numbers, so a handler and its letters
// must change together. The lower-case letter comes where a handler tests call_has, as for slot 0
// of 100 and slot 1 of 103 and 119.
const GuestRequestRow ROWS[] = {
    {100, "tNBN", child_name},
    {101, "t", child_count},
    {102, "T", attribute_exists},
    {103, "TbnqNN", value_at},
    {104, "TTNR", add_guest_value},
    {105, "T", list_length<Attribute, attribute_of, &Attribute::values>},
    {111, "TBN", question},
    {116, "T", choice_count},
    {117, "TBNN", choice_at},
    {119, "Tt", new_object},
    {120, "T", delete_object},
    {148, "T", list_length<Object, object_of, &Object::attributes_of>},
    {149, "TNBN", attribute_at},
    {150, "TN", remove_value_at},
    {152, "T", list_length<Object, object_of, &Object::parents>},
    {153, "TNBN", parent_at},
};

} // namespace

// The row count is computed from the array, so a new row needs no other change here.
const GuestRequestTable guest_kb_requests = {ROWS, sizeof ROWS / sizeof ROWS[0]};
