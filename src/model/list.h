// The typed, doubly linked list that holds every collection of the program.
// Every operation tolerates null lists and nodes and answers null or 0.
#pragma once

#include <cstdint>

enum NodeKind : uint16_t {
    NODE_MARK = 1,   // an opaque value; the meaning lies in the tag
    NODE_NUMBER = 2, // an owned double
    NODE_LIST = 3,   // an owned nested list
    NODE_TEXT = 4,   // an owned text chain
    NODE_REF = 5,    // a record owned elsewhere
};

struct ListNode {
    void* data;
    ListNode* next;
    ListNode* prev;
    uint16_t kind;
    uint16_t tag;
    // A number the list's owner may keep with the node (the membership index
    // keeps a member's link count here); list_add sets it 0, and it travels
    // with the data in node_swap_prev. It fills what was padding.
    uint32_t count;
};

struct List {
    ListNode* head;
    ListNode* tail;
};

// Creates the list, node, number and text-chunk pools when they do not exist.
void lists_init();

List* list_create();
// The list kept at *slot, made when the slot holds none: a record's lists
// are made when their first entry goes in. Null when memory is refused.
inline List* list_ensure(List** slot) {
    if (!slot) return nullptr;
    return *slot ? *slot : (*slot = list_create());
}
inline ListNode* list_first(const List* l) {
    return l ? l->head : nullptr;
}
inline ListNode* list_last(const List* l) {
    return l ? l->tail : nullptr;
}
inline ListNode* node_next(const ListNode* n) {
    return n ? n->next : nullptr;
}
inline ListNode* node_prev(const ListNode* n) {
    return n ? n->prev : nullptr;
}
inline void* node_data(const ListNode* n) {
    return n ? n->data : nullptr;
}
inline uint16_t node_kind(const ListNode* n) {
    return n ? n->kind : 0;
}
inline uint16_t node_tag(const ListNode* n) {
    return n ? n->tag : 0;
}
// The number a NODE_NUMBER node holds (0 otherwise).
double node_number(const ListNode* n);

// The record a node holds, as the type its list keeps: the one place where
// a node's data becomes a record. Null for a null node.
template <class T> T* node_item(const ListNode* n) {
    return static_cast<T*>(node_data(n));
}
template <class T> T* first_item(const List* l) {
    return node_item<T>(list_first(l));
}

// The records of a list as their type, for a range for:
//   for (Value* v : items<Value>(a->values))
// The next node is read after the body, as a loop over the nodes would; a
// body that removes the current node walks entries instead.
template <class T> struct Items {
    struct Iterator {
        ListNode* node;
        T* operator*() const { return static_cast<T*>(node->data); }
        Iterator& operator++() {
            node = node->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return node != other.node; }
    };
    ListNode* first;
    Iterator begin() const { return {first}; }
    Iterator end() const { return {nullptr}; }
};
template <class T> Items<T> items(const List* l) {
    return {list_first(l)};
}

// Each node of a list with its record as their type, for loops that need
// the node (its tag, its place) or remove it:
//   for (auto [n, v] : entries<Value>(a->values))
// The next node is read before the body, so the body may remove the node
// it is given (and no other).
template <class T> struct Entry {
    ListNode* node;
    T* item;
};
template <class T> struct Entries {
    struct Iterator {
        ListNode* node;
        ListNode* next;
        Entry<T> operator*() const { return {node, static_cast<T*>(node->data)}; }
        Iterator& operator++() {
            node = next;
            next = node ? node->next : nullptr;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return node != other.node; }
    };
    ListNode* first;
    Iterator begin() const { return {first, node_next(first)}; }
    Iterator end() const { return {nullptr, nullptr}; }
};
template <class T> Entries<T> entries(const List* l) {
    return {list_first(l)};
}

// The first record of the list for which `meets` holds; null when none.
template <class T, class Test> T* find_item(const List* l, Test meets) {
    for (T* item : items<T>(l))
        if (meets(item)) return item;
    return nullptr;
}

// `value` by kind: a const double* for NODE_NUMBER, a const List* for
// NODE_LIST (deep-copied; null gives an empty list), a const char* for
// NODE_TEXT, any pointer for NODE_MARK and NODE_REF.
ListNode* list_add(List* list, ListNode* after, uint16_t kind, uint16_t tag, const void* value);
inline ListNode* list_append(List* list, uint16_t kind, uint16_t tag, const void* value) {
    return list_add(list, list_last(list), kind, tag, value);
}
int list_remove(List* list, ListNode* node);
ListNode* list_replace(List* list, ListNode* node, uint16_t kind, uint16_t tag, const void* value);
int list_clear(List* list);
void list_destroy(List* list);
int list_count(const List* list, uint16_t kind, uint16_t tag);
ListNode* list_find(const List* list, uint16_t kind, uint16_t tag);
ListNode* list_find_nth(const List* list, uint16_t kind, uint16_t tag, int n);
int list_contains(const List* list, uint16_t kind, uint16_t tag, const void* pointer);
ListNode* list_find_deep(const List* list, uint16_t kind, uint16_t tag);
int list_copy_into(List* destination, const List* source);
int list_concat(List* destination, List* source);
int node_swap_prev(ListNode* node);
ListNode* list_group(List* list, uint16_t tag, ListNode* first, ListNode* last);
// order(n, e) is true when e belongs before n. A null order compares the
// nodes' data as texts (text chains) with sorts_before.
using NodeOrder = bool (*)(const ListNode* n, const ListNode* e);
int list_sorted_copy(List* destination, const List* source, NodeOrder order);
int list_texts_blank(const List* list, uint16_t tag);
