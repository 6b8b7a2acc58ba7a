#include "model/uses.h"

#include <unordered_map>
#include <vector>

#include "model/index.h"
#include "model/kb.h"

namespace {

struct MemberKey {
    const List* list;
    const void* record;
    bool operator==(const MemberKey& o) const { return list == o.list && record == o.record; }
};

struct MemberHash {
    size_t operator()(const MemberKey& k) const {
        const uint64_t a = reinterpret_cast<uintptr_t>(k.list), b = reinterpret_cast<uintptr_t>(k.record);
        uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
        h ^= h >> 29;
        return static_cast<size_t>(h * 0xBF58476D1CE4E5B9ull);
    }
};

struct Member {
    ListNode* node;
    uint32_t count; // links held; 0 for a plain member
};

std::unordered_map<MemberKey, Member, MemberHash> members;

struct Expected {
    List* list;
    void* user;
    uint16_t tag;
};
std::vector<Expected> unclaimed;

Member* find(const List* list, const void* record) {
    auto at = members.find(MemberKey{list, record});
    return at == members.end() ? nullptr : &at->second;
}

ListNode* append(List* list, void* record, uint16_t tag, uint32_t count) {
    if (Member* m = find(list, record)) {
        m->count += count;
        return m->node;
    }
    ListNode* node = list_append(list, NODE_REF, tag, record);
    if (node) members.emplace(MemberKey{list, record}, Member{node, count});
    return node;
}

} // namespace

void uses_index_clear() {
    members.clear();
    unclaimed.clear();
}

bool member_index_node(const List* list, ListNode* node) {
    return members.emplace(MemberKey{list, node->data}, Member{node, 0}).second;
}

void use_expect(List* list, void* user, uint16_t tag) {
    if (!list || !user) return;
    auto [at, fresh] = members.try_emplace(MemberKey{list, user}, Member{nullptr, 0});
    ++at->second.count;
    if (fresh) unclaimed.push_back(Expected{list, user, tag});
}

bool use_claim(const List* list, ListNode* node) {
    auto at = members.find(MemberKey{list, node->data});
    if (at == members.end() || at->second.node) return false;
    at->second.node = node;
    return true;
}

size_t use_append_missing() {
    size_t appended = 0;
    for (const Expected& e : unclaimed) {
        Member& m = members[MemberKey{e.list, e.user}];
        if (m.node) continue;
        m.node = list_append(e.list, NODE_REF, e.tag, e.user);
        ++appended;
    }
    unclaimed.clear();
    return appended;
}

void uses_index_reserve(size_t entries) { members.reserve(entries); }

void member_rekey(const List* from, const List* to, const void* record) {
    auto at = members.find(MemberKey{from, record});
    if (at == members.end()) return;
    const Member m = at->second;
    members.erase(at);
    members[MemberKey{to, record}] = m;
}

ListNode* link_use(Word* word, List* list, void* user, uint16_t tag) {
    if (!list || !user) return nullptr;
    if (word) remove_member(kb.pending_words, word);
    return append(list, user, tag, 1);
}

void unlink_use(List* list, void* user) {
    Member* m = find(list, user);
    if (!m) return;
    if (m->count > 1) {
        --m->count;
        return;
    }
    remove_member(list, user);
}

ListNode* add_once(List* list, void* record, uint16_t tag) {
    if (!list || !record) return nullptr;
    return append(list, record, tag, 0);
}

bool remove_member(List* list, const void* record) {
    auto at = members.find(MemberKey{list, record});
    if (at == members.end()) return false;
    ListNode* node = at->second.node;
    members.erase(at);
    list_remove(list, node);
    return true;
}

ListNode* member_node(const List* list, const void* record) {
    const Member* m = find(list, record);
    return m ? m->node : nullptr;
}

uint32_t use_count(const List* list, const void* user) {
    const Member* m = find(list, user);
    return m ? (m->count ? m->count : 1) : 0;
}

void clear_members(List* list) {
    if (!list) return;
    for (ListNode* n = list_first(list); n; n = node_next(n)) members.erase(MemberKey{list, n->data});
    list_clear(list);
}

void destroy_members(List* list) {
    if (!list) return;
    clear_members(list);
    list_destroy(list);
}
