// The orders in which lists of records are shown and searched, as NodeOrder
// functions for list_sorted_copy (order(n, e) is true when e belongs before n).
#pragma once

#include "model/list.h"

bool order_goals(const ListNode* n, const ListNode* e);           // priority, highest first
bool order_rules_by_label(const ListNode* n, const ListNode* e);  // label, lowest first
bool order_rules_competing(const ListNode* n, const ListNode* e); // priority high first, then label
bool order_words(const ListNode* n, const ListNode* e);           // name, by sorts_before
bool order_objects(const ListNode* n, const ListNode* e);         // name, by sorts_before
bool order_attributes(const ListNode* n, const ListNode* e);      // attribute name (one object)
bool order_attributes_with_objects(const ListNode* n,
                                   const ListNode* e); // object name then attribute name
