/*
 * Implements a doubly linked list whose headers, nodes and numbers come from shared pools and
 * whose nodes either own their payload (number, nested list, text) or just hold a pointer.
 * list_add has make_payload build the payload and list_remove gives it back through
 * release_payload. Both follow nested lists downwards, one through list_copy_into and the other
 * through list_destroy, so copying and destroying are deep. list_concat, list_group and
 * node_swap_prev instead rearrange what is already there without copying payloads. The searches
 * that go into nested lists keep their place in a NodeStack.
 */
#include "model/list.h"

#include <algorithm>
#include <vector>

#include "core/pool.h"
#include "model/names.h"
#include "model/text.h"

namespace {

// Allocation asks pool_ensure each time, so a list can be made even before lists_init has run.
// Frees index pools[] directly, because whatever is being freed came from a pool that exists.
Pool* header_pool() {
    return pool_ensure(POOL_LIST_HEADERS, sizeof(List));
}
Pool* node_pool() {
    return pool_ensure(POOL_LIST_NODES, sizeof(ListNode));
}
Pool* number_pool() {
    return pool_ensure(POOL_LIST_NUMBERS, sizeof(double));
}

// Gives back what a node owns.
void release_payload(ListNode* n) {
    // NODE_MARK and NODE_REF fall to the default: their pointer belongs to someone else and is
    // just dropped. A nested list is destroyed through list_clear and list_remove, which come back
    // here, so the recursion is as deep as the nesting.
    switch (n->kind) {
    case NODE_NUMBER:
        pool_free(n->data, pools[POOL_LIST_NUMBERS]);
        break;
    case NODE_LIST:
        list_destroy(static_cast<List*>(n->data));
        break;
    case NODE_TEXT:
        text_release(static_cast<TextChain*>(n->data));
        break;
    default:
        break;
    }
    n->data = nullptr;
}

// Makes the payload a node of this kind owns; false when memory is refused.
bool make_payload(uint16_t kind, const void* value, void** out) {
    *out = const_cast<void*>(value);
    // The kind decides how value is read, so a mismatched pair would reinterpret memory. Marks and
    // references keep the raw pointer already stored in *out.
    switch (kind) {
    case NODE_NUMBER: {
        // A null number is legal and stays a null payload, which node_number reads as 0.
        if (!value) {
            *out = nullptr;
            return true;
        }
        double* d = static_cast<double*>(pool_alloc(number_pool()));
        if (!d) return false;
        *d = *static_cast<const double*>(value);
        *out = d;
        return true;
    }
    case NODE_LIST: {
        List* copy = list_create();
        if (!copy) return false;
        // A copy that stops halfway is destroyed with all it holds, so the caller has nothing to
        // clean up after false.
        if (value && !list_copy_into(copy, static_cast<const List*>(value))) {
            list_destroy(copy);
            return false;
        }
        *out = copy;
        return true;
    }
    case NODE_TEXT:
        if (!value) {
            *out = nullptr;
            return true;
        }
        *out = text_store(static_cast<const char*>(value));
        return *out != nullptr;
    default:
        return true;
    }
}

// Zero is a wildcard for either argument: kind 0 with tag 300 accepts any node tagged 300, and 0
// with 0 accepts every node.
inline bool matches(const ListNode* n, uint16_t kind, uint16_t tag) {
    return (kind == 0 || n->kind == kind) && (tag == 0 || n->tag == tag);
}

// A null `after` means the front of the list, and in an empty list `after` is ignored. That lets
// list_append pass list_last unchecked, since it is null exactly when the list is empty.
void link_after(List* list, ListNode* after, ListNode* node) {
    if (!list->head) {
        node->prev = node->next = nullptr;
        list->head = list->tail = node;
    } else if (!after) {
        node->prev = nullptr;
        node->next = list->head;
        list->head->prev = node;
        list->head = node;
    } else {
        node->prev = after;
        node->next = after->next;
        if (after->next)
            after->next->prev = node;
        else
            list->tail = node;
        after->next = node;
    }
}

// The node must belong to this list: at either end the list's own head or tail is rewritten from
// the node's links. The payload is left alone.
void unlink(List* list, ListNode* node) {
    if (node->prev)
        node->prev->next = node->next;
    else
        list->head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        list->tail = node->prev;
    node->next = node->prev = nullptr;
}

// Follows the NodeOrder convention, in which true means that the second argument belongs before
// the first; sorts_before has the same sense, so the arguments pass straight through.
bool text_order(const ListNode* n, const ListNode* e) {
    const std::string a = text_string(static_cast<const TextChain*>(n->data));
    const std::string b = text_string(static_cast<const TextChain*>(e->data));
    return sorts_before(a.c_str(), b.c_str());
}

// Where a depth-first walk resumes; short walks never touch the heap.
class NodeStack {
  public:
    bool empty() const { return depth_ == 0; }
    // depth_ counts both stores together. The 33rd push finds depth_ at 32 and goes to the vector,
    // and the matching pop brings depth_ back to 32 and takes it from there. A null may be pushed,
    // when a nested list was the last node of its level.
    void push(const ListNode* n) {
        if (depth_ < LOCAL)
            local_[depth_] = n;
        else
            deep_.push_back(n);
        ++depth_;
    }
    // Must not be called on an empty stack, where depth_ would wrap around; the walks test empty()
    // first.
    const ListNode* pop() {
        --depth_;
        if (depth_ < LOCAL) return local_[depth_];
        const ListNode* n = deep_.back();
        deep_.pop_back();
        return n;
    }

  private:
    static constexpr size_t LOCAL = 32;
    const ListNode* local_[LOCAL];
    std::vector<const ListNode*> deep_;
    size_t depth_ = 0;
};

bool text_is_blank(const TextChain* chain) {
    for (const TextChain* c = chain; c; c = c->next)
        for (size_t i = 0; i < TEXT_CHUNK_BYTES; ++i) {
            // A NUL ends the whole text, so later chunks are not looked at. A chunk filled with
            // blanks to its last byte has no NUL, and the check goes on in the next one.
            if (!c->text[i]) return true;
            if (c->text[i] != ' ') return false;
        }
    return true;
}

} // namespace

void lists_init() {
    header_pool();
    node_pool();
    number_pool();
    pool_ensure(POOL_TEXT_CHUNKS, sizeof(TextChain));
}

double node_number(const ListNode* n) {
    return n && n->kind == NODE_NUMBER && n->data ? *static_cast<const double*>(n->data) : 0.0;
}

List* list_create() {
    List* l = static_cast<List*>(pool_alloc(header_pool()));
    if (l) l->head = l->tail = nullptr;
    return l;
}

ListNode* list_add(List* list, ListNode* after, uint16_t kind, uint16_t tag, const void* value) {
    if (!list) return nullptr;
    ListNode* node = static_cast<ListNode*>(pool_alloc(node_pool()));
    if (!node) return nullptr;
    void* data = nullptr;
    // The payload is made before the node is linked, so a refusal returns the node to its pool and
    // leaves the list as it was.
    if (!make_payload(kind, value, &data)) {
        pool_free(node, pools[POOL_LIST_NODES]);
        return nullptr;
    }
    node->data = data;
    node->kind = kind;
    node->tag = tag;
    node->count = 0;
    link_after(list, after, node);
    return node;
}

int list_remove(List* list, ListNode* node) {
    if (!list || !node) return 0;
    unlink(list, node);
    release_payload(node);
    pool_free(node, pools[POOL_LIST_NODES]);
    return 1;
}

// The old node goes first, and its neighbour `before` marks the place; when the node was the head,
// `before` is null and list_add puts the new one in front. The value must not point into the old
// node's payload, which is already released by then.
ListNode* list_replace(List* list, ListNode* node, uint16_t kind, uint16_t tag, const void* value) {
    if (!list || !node) return nullptr;
    ListNode* before = node->prev;
    list_remove(list, node);
    return list_add(list, before, kind, tag, value);
}

int list_clear(List* list) {
    if (!list) return 0;
    while (list->head)
        list_remove(list, list->head);
    return 1;
}

void list_destroy(List* list) {
    if (!list) return;
    list_clear(list);
    pool_free(list, pools[POOL_LIST_HEADERS]);
}

int list_count(const List* list, uint16_t kind, uint16_t tag) {
    int n = 0;
    for (const ListNode* p = list_first(list); p; p = p->next)
        if (matches(p, kind, tag)) ++n;
    return n;
}

ListNode* list_find(const List* list, uint16_t kind, uint16_t tag) {
    for (ListNode* p = list_first(list); p; p = p->next)
        if (matches(p, kind, tag)) return p;
    return nullptr;
}

// Counts from 1. With tags 7, 9, 7 and a search for tag 7 with n = 2, the first node lowers n to
// 1, the second does not match and leaves n alone, and the third brings it to 0 and is returned.
ListNode* list_find_nth(const List* list, uint16_t kind, uint16_t tag, int n) {
    if (n <= 0) return nullptr;
    for (ListNode* p = list_first(list); p; p = p->next)
        if (matches(p, kind, tag) && --n == 0) return p;
    return nullptr;
}

// Compares the stored pointers, not what they point to, so it suits marks and references; an owned
// number or text is found by the address of its payload.
int list_contains(const List* list, uint16_t kind, uint16_t tag, const void* pointer) {
    for (const ListNode* p = list_first(list); p; p = p->next)
        if (matches(p, kind, tag) && p->data == pointer) return 1;
    return 0;
}

ListNode* list_find_deep(const List* list, uint16_t kind, uint16_t tag) {
    // Iterative depth-first walk: nesting read from a file may be deep.
    NodeStack resume;
    const ListNode* p = list_first(list);
    for (;;) {
        // The end of a level resumes the level above it. This is a loop because the saved position
        // may itself be null, when several levels end together.
        while (!p) {
            if (resume.empty()) return nullptr;
            p = resume.pop();
        }
        // List nodes are entered rather than tested, so the result is a node of another kind, at
        // any depth.
        if (p->kind == NODE_LIST) {
            resume.push(p->next);
            p = list_first(static_cast<const List*>(p->data));
            continue;
        }
        if (matches(p, kind, tag)) return const_cast<ListNode*>(p);
        p = p->next;
    }
}

// Appends to what the destination already holds, and must be given a different list as source,
// since the walk would otherwise keep meeting its own additions. The copies start with count 0. On
// 0, the nodes appended so far remain in the destination.
int list_copy_into(List* destination, const List* source) {
    if (!destination) return 0;
    for (const ListNode* p = list_first(source); p; p = p->next) {
        const void* value = p->data;
        // The node holds a chain of chunks while list_add expects plain characters, so the text is
        // flattened first. The other payloads already have the form list_add takes, and a null
        // text passes on as null.
        if (p->kind == NODE_TEXT && p->data) {
            const std::string s = text_string(static_cast<const TextChain*>(p->data));
            if (!list_append(destination, p->kind, p->tag, s.c_str())) return 0;
            continue;
        }
        if (!list_append(destination, p->kind, p->tag, value)) return 0;
    }
    return 1;
}

// Moves the nodes in constant time. The source header survives as an empty list and still belongs
// to its owner; clearing its ends keeps the nodes from being freed twice.
int list_concat(List* destination, List* source) {
    if (!destination) return 0;
    if (!source || !source->head) return 1;
    if (destination->tail) {
        destination->tail->next = source->head;
        source->head->prev = destination->tail;
    } else {
        destination->head = source->head;
    }
    destination->tail = source->tail;
    source->head = source->tail = nullptr;
    return 1;
}

// Exchanges contents, not links, so a pointer to a node stays at its position but now sees the
// other item. For A B, calling it on the second node gives B A, and that node then holds A.
int node_swap_prev(ListNode* node) {
    if (!node || !node->prev) return 0;
    ListNode* p = node->prev;
    void* d = p->data;
    uint16_t k = p->kind, t = p->tag;
    uint32_t c = p->count;
    p->data = node->data;
    p->kind = node->kind;
    p->tag = node->tag;
    p->count = node->count;
    node->data = d;
    node->kind = k;
    node->tag = t;
    node->count = c;
    return 1;
}

// Moves the run from first to last into a new nested list standing in its place: grouping B to C
// in A B C D gives A (B C) D. The two must lie in this list, with first not after last.
ListNode* list_group(List* list, uint16_t tag, ListNode* first, ListNode* last) {
    if (!list || !first || !last) return nullptr;
    ListNode* before = first->prev;
    ListNode* after = last->next;
    ListNode* group = static_cast<ListNode*>(pool_alloc(node_pool()));
    List* inner = list_create();
    // Both allocations are settled before any link changes, so a failure leaves the list intact.
    if (!group || !inner) {
        pool_free(group, pools[POOL_LIST_NODES]);
        if (inner) pool_free(inner, pools[POOL_LIST_HEADERS]);
        return nullptr;
    }
    inner->head = first;
    inner->tail = last;
    first->prev = nullptr;
    last->next = nullptr;
    group->data = inner;
    group->kind = NODE_LIST;
    group->tag = tag;
    group->count = 0;
    group->prev = before;
    group->next = after;
    if (before)
        before->next = group;
    else
        list->head = group;
    if (after)
        after->prev = group;
    else
        list->tail = group;
    return group;
}

// The result holds NODE_REF nodes whatever the source kinds were, so the source must outlive it.
// The destination is cleared first and therefore cannot be the source. The default order reads the
// data as text chains.
int list_sorted_copy(List* destination, const List* source, NodeOrder order) {
    if (!destination) return 0;
    list_clear(destination);
    if (!order) order = text_order;
    // Placing each node behind the last one that belongs before it gives an
    // ascending list in which equal keys stand in reverse source order: a
    // stable sort of the reversed source gives the same list in n log n.
    std::vector<const ListNode*> nodes;
    for (const ListNode* n = list_last(source); n; n = n->prev)
        nodes.push_back(n);
    // The arguments are swapped because order(b, a) says that a belongs before b, which is what
    // the sort asks. The source b, A, a is reversed to a, A, b and, as A and a compare equal,
    // stays so.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [order](const ListNode* a, const ListNode* b) { return order(b, a); });
    for (const ListNode* n : nodes)
        if (!list_append(destination, NODE_REF, n->tag, n->data)) return 0;
    return 1;
}

// Gives 1 for an empty list. Texts carrying the given tag are exempt from the blank test, while a
// single mark, number or reference at any depth gives 0.
int list_texts_blank(const List* list, uint16_t tag) {
    NodeStack resume;
    const ListNode* p = list_first(list);
    for (;;) {
        while (!p) {
            if (resume.empty()) return 1;
            p = resume.pop();
        }
        if (p->kind == NODE_LIST) {
            resume.push(p->next);
            p = list_first(static_cast<const List*>(p->data));
            continue;
        }
        if (p->kind != NODE_TEXT) return 0;
        if (p->tag != tag && !text_is_blank(static_cast<const TextChain*>(p->data))) return 0;
        p = p->next;
    }
}
