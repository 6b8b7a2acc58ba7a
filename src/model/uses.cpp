#include "model/uses.h"

#include <vector>

#include "model/index.h"
#include "model/kb.h"
#include "model/probe_table.h"

namespace {

// A list of at most this many members has no table: walking it costs less
// than a probe into a table that the caches do not hold.
constexpr size_t SHORT_LIST = 8;
// A table goes when its list falls to this many members, so that a list
// whose size swings about SHORT_LIST does not build one at every swing.
constexpr size_t TABLE_DROP = SHORT_LIST / 2;

// A member of a long list; its link count is in the node.
struct MemberSlot {
    using Key = const void*;
    const void* record;
    ListNode* node; // null: empty
    Key key() const { return record; }
    bool empty() const { return !node; }
    static size_t hash(Key k) {
        return static_cast<size_t>(
            probe_mix(reinterpret_cast<uintptr_t>(k) * 0x9E3779B97F4A7C15ull));
    }
};

// Which table serves a long list: few lists are long, so this stays in
// the caches, where a field in every list header would make the headers
// half as large again.
struct TableSlot {
    using Key = const List*;
    const List* list; // null: empty
    uint32_t table;   // in `tables`
    // The last node its table holds. Members that `link_new_use` appends
    // after it are taken in when the table is next needed, so that a run
    // that only adds users to a long list never probes its table.
    const ListNode* last;
    Key key() const { return list; }
    bool empty() const { return !list; }
    static size_t hash(Key k) {
        return static_cast<size_t>(
            probe_mix(reinterpret_cast<uintptr_t>(k) * 0x9E3779B97F4A7C15ull));
    }
};
// The tables of the long lists: which table serves which list, the tables,
// and the tables left by lists that fell short, to be used again.
struct MemberTables {
    ProbeTable<TableSlot> table_of_list;
    std::vector<ProbeTable<MemberSlot>> tables;
    std::vector<uint32_t> free_tables;
};
MemberTables member_tables;

// The list's table as it stands, which may lag behind the list.
TableSlot* slot_of(const List* list) {
    return list->head ? member_tables.table_of_list.find(list) : nullptr;
}

// Takes the nodes after the last one the table holds into it, up to `end`
// (not included; null: the whole list).
void take_in(TableSlot* s, const List* list, const ListNode* end) {
    ProbeTable<MemberSlot>& t = member_tables.tables[s->table];
    bool fresh;
    for (const ListNode* n = s->last ? s->last->next : list->head; n && n != end; n = n->next) {
        t.emplace(MemberSlot{n->data, const_cast<ListNode*>(n)}, &fresh);
        s->last = n;
    }
}

// The list's table holding every member, or null when it has none.
TableSlot* current_slot(const List* list) {
    TableSlot* s = slot_of(list);
    if (s && s->last != list->tail) take_in(s, list, nullptr);
    return s;
}

ProbeTable<MemberSlot>* table_of(const List* list) {
    TableSlot* s = current_slot(list);
    return s ? &member_tables.tables[s->table] : nullptr;
}

void make_table(const List* list, const ListNode* last);

// A list without a table that is found long when searched gets one, as
// lists that grow through `link_new_use` are never walked on the way.
ListNode* scan(const List* list, const void* record) {
    ListNode* found = nullptr;
    size_t length = 0;
    for (ListNode* n = list->head; n; n = n->next, ++length)
        if (n->data == record) {
            found = n;
            break;
        }
    if (length > SHORT_LIST) make_table(list, list->tail);
    return found;
}

ListNode* lookup(const List* list, const void* record) {
    if (!list) return nullptr;
    if (ProbeTable<MemberSlot>* t = table_of(list)) {
        const MemberSlot* s = t->find(record);
        return s ? s->node : nullptr;
    }
    return scan(list, record);
}

// Gives the list a table of its nodes up to `last`, which are its members.
void make_table(const List* list, const ListNode* last) {
    bool fresh;
    TableSlot* s = member_tables.table_of_list.emplace(TableSlot{list, 0, nullptr}, &fresh);
    if (!fresh) {
        member_tables.tables[s->table].release(); // left by a list that went without clear_members
    } else if (!member_tables.free_tables.empty()) {
        s->table = member_tables.free_tables.back();
        member_tables.free_tables.pop_back();
    } else {
        s->table = static_cast<uint32_t>(member_tables.tables.size());
        member_tables.tables.emplace_back();
    }
    s->last = nullptr;
    take_in(s, list, last ? last->next : nullptr);
}

void drop_table(List* list) {
    const TableSlot* s = member_tables.table_of_list.find(list);
    if (!s) return;
    member_tables.tables[s->table].release();
    member_tables.free_tables.push_back(s->table);
    member_tables.table_of_list.erase(list);
}

void remove_node(List* list, ListNode* node) {
    if (TableSlot* s = current_slot(list)) {
        if (s->last == node) s->last = node->prev;
        ProbeTable<MemberSlot>& t = member_tables.tables[s->table];
        t.erase(node->data);
        if (t.size() <= TABLE_DROP) drop_table(list);
    }
    list_remove(list, node);
}

ListNode* append(List* list, void* record, uint16_t tag, uint32_t count) {
    TableSlot* slot = current_slot(list);
    ProbeTable<MemberSlot>* t = slot ? &member_tables.tables[slot->table] : nullptr;
    ListNode* node = nullptr;
    size_t length = 0;
    if (t) {
        const MemberSlot* s = t->find(record);
        node = s ? s->node : nullptr;
    } else {
        for (ListNode* n = list->head; n && !node; n = n->next, ++length)
            if (n->data == record) node = n;
    }
    if (node) {
        node->count += count;
        return node;
    }
    node = list_append(list, NODE_REF, tag, record);
    if (!node) return nullptr;
    node->count = count;
    bool fresh;
    if (t) {
        t->emplace(MemberSlot{record, node}, &fresh);
        slot->last = node;
    } else if (length + 1 > SHORT_LIST) {
        make_table(list, node);
    }
    return node;
}

} // namespace

void uses_index_clear() {
    member_tables.table_of_list.release();
    member_tables.tables.clear();
    member_tables.free_tables.clear();
}

void concat_members(List* to, List* from) {
    if (!to || !from || to == from) return;
    drop_table(from);
    list_concat(to, from);
    if (current_slot(to)) return; // which took the nodes from `from` in
    size_t length = 0;
    for (ListNode* n = to->head; n; n = n->next)
        ++length;
    if (length > SHORT_LIST) make_table(to, to->tail);
}

ListNode* link_use(Word* word, List* list, void* user, uint16_t tag) {
    if (!list || !user) return nullptr;
    if (word) remove_member(kb.pending_words, word);
    return append(list, user, tag, 1);
}

ListNode* link_new_use(Word* word, List* list, void* user, uint16_t tag) {
    if (!list || !user) return nullptr;
    if (word) remove_member(kb.pending_words, word);
    ListNode* node = list_append(list, NODE_REF, tag, user);
    if (node) node->count = 1;
    return node;
}

void unlink_use(List* list, void* user) {
    ListNode* node = lookup(list, user);
    if (!node) return;
    if (node->count > 1) {
        --node->count;
        return;
    }
    remove_node(list, node);
}

ListNode* add_once(List* list, void* record, uint16_t tag) {
    if (!list || !record) return nullptr;
    return append(list, record, tag, 0);
}

bool remove_member(List* list, const void* record) {
    ListNode* node = lookup(list, record);
    if (!node) return false;
    remove_node(list, node);
    return true;
}

ListNode* member_node(const List* list, const void* record) {
    return lookup(list, record);
}

uint32_t use_count(const List* list, const void* user) {
    const ListNode* node = lookup(list, user);
    return node ? (node->count ? node->count : 1) : 0;
}

void clear_members(List* list) {
    if (!list) return;
    drop_table(list);
    list_clear(list);
}

void destroy_members(List* list) {
    if (!list) return;
    clear_members(list);
    list_destroy(list);
}
