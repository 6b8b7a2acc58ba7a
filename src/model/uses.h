// Where-used links and list membership. Every list of records that the
// model maintains (master lists, `pending_words`,
// where-used lists, parents and children, synonym groups, an object's
// attributes) is kept through these operations, so that finding, adding and
// removing a member takes constant time however long the list is: a list of
// a few members is walked, a longer one has a table of its own, which takes
// in the members appended without a lookup when it is next needed. A
// member's link count is its node's count.
#pragma once

#include <cstdint>

#include "model/records.h"

// Links a user into a target's where-used list: appends a NODE_REF to the
// user with the tag unless it is there, and counts the link, so a user that
// links twice (two clauses of one rule naming one word) stays listed until
// it unlinks twice. A non-null word is taken off `pending_words`.
ListNode* link_use(Word* word, List* list, void* user, uint16_t tag);
// link_use for a user known not to be in the list yet: it appends without
// looking the user up.
ListNode* link_new_use(Word* word, List* list, void* user, uint16_t tag);
// Takes one link away; the user's node goes when its last link does.
void unlink_use(List* list, void* user);
// Appends the record once (no counting); gives its node.
ListNode* add_once(List* list, void* record, uint16_t tag);
// Removes the record's node whatever its count; false when it is not there.
bool remove_member(List* list, const void* record);
// The record's node in the list, or null.
ListNode* member_node(const List* list, const void* record);
inline bool is_member(const List* list, const void* record) {
    return member_node(list, record) != nullptr;
}
// How many links the user holds in the list (0 when absent).
uint32_t use_count(const List* list, const void* user);
// Moves every member of `from` to the end of `to` (synonym groups merging),
// leaving `from` empty.
void concat_members(List* to, List* from);
// Empties / destroys an indexed list, dropping its index entries.
void clear_members(List* list);
void destroy_members(List* list);
