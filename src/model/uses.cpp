#include "model/uses.h"

#include <algorithm>
#include <vector>

#include "model/index.h"
#include "model/kb.h"

namespace {

struct MemberKey {
    const List* list;
    const void* record;
    bool operator==(const MemberKey& o) const { return list == o.list && record == o.record; }
};

struct Member {
    ListNode* node;
    uint32_t count; // links held; 0 for a plain member
};

// An open-addressing table (linear probing, deletion by shifting back): a
// few hundred thousand members are found without a node allocation each.
class MemberTable {
  public:
    struct Slot {
        MemberKey key; // key.list null: empty
        Member value;
    };

    Member* find(const MemberKey& k) {
        if (slots_.empty()) return nullptr;
        for (size_t i = home(k);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (!s.key.list) return nullptr;
            if (s.key == k) return &s.value;
        }
    }
    // The member of that key, made with `value` when absent; *fresh says which.
    Member* emplace(const MemberKey& k, Member value, bool* fresh) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        for (size_t i = home(k);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (!s.key.list) {
                s.key = k;
                s.value = value;
                ++used_;
                *fresh = true;
                return &s.value;
            }
            if (s.key == k) {
                *fresh = false;
                return &s.value;
            }
        }
    }
    bool erase(const MemberKey& k) {
        if (slots_.empty()) return false;
        size_t i = home(k);
        for (;; i = (i + 1) & mask_) {
            if (!slots_[i].key.list) return false;
            if (slots_[i].key == k) break;
        }
        // Shift later members of the run back so every probe still finds them.
        for (size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
            if (!slots_[j].key.list) break;
            const size_t h = home(slots_[j].key);
            const bool movable = i <= j ? (h <= i || h > j) : (h <= i && h > j);
            if (movable) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i].key.list = nullptr;
        --used_;
        return true;
    }
    // Keeps the table's size: the next knowledge base is likely as large.
    void clear() {
        std::fill(slots_.begin(), slots_.end(), Slot{{nullptr, nullptr}, {nullptr, 0}});
        used_ = 0;
    }

  private:
    std::vector<Slot> slots_;
    size_t used_ = 0;
    size_t mask_ = 0;

    size_t home(const MemberKey& k) const {
        uint64_t h = reinterpret_cast<uintptr_t>(k.list) * 0x9E3779B97F4A7C15ull;
        h ^= reinterpret_cast<uintptr_t>(k.record) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        return static_cast<size_t>(h) & mask_;
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{{nullptr, nullptr}, {nullptr, 0}});
        mask_ = slots_.size() - 1;
        used_ = 0;
        bool fresh;
        for (const Slot& s : old)
            if (s.key.list) *emplace(s.key, s.value, &fresh) = s.value;
    }
};

MemberTable members;

Member* find(const List* list, const void* record) {
    return members.find(MemberKey{list, record});
}

ListNode* append(List* list, void* record, uint16_t tag, uint32_t count) {
    bool fresh;
    Member* m = members.emplace(MemberKey{list, record}, Member{nullptr, count}, &fresh);
    if (!fresh) {
        m->count += count;
        return m->node;
    }
    ListNode* node = list_append(list, NODE_REF, tag, record);
    if (!node) {
        members.erase(MemberKey{list, record});
        return nullptr;
    }
    // Appending allocates no member, so m is still valid.
    m->node = node;
    return node;
}

// Links expected by kb_reindex that have not found their node yet.
struct Expected {
    List* list;
    void* user;
    uint16_t tag;
};
std::vector<Expected> unclaimed;

} // namespace

void uses_index_clear() {
    members.clear();
    unclaimed.clear();
}

bool member_index_node(const List* list, ListNode* node) {
    bool fresh;
    members.emplace(MemberKey{list, node->data}, Member{node, 0}, &fresh);
    return fresh;
}

void use_expect(List* list, void* user, uint16_t tag) {
    if (!list || !user) return;
    bool fresh;
    ++members.emplace(MemberKey{list, user}, Member{nullptr, 0}, &fresh)->count;
    if (fresh) unclaimed.push_back(Expected{list, user, tag});
}

bool use_claim(const List* list, ListNode* node) {
    Member* m = members.find(MemberKey{list, node->data});
    if (!m || m->node) return false;
    m->node = node;
    return true;
}

size_t use_append_missing() {
    size_t appended = 0;
    for (const Expected& e : unclaimed) {
        Member* m = members.find(MemberKey{e.list, e.user});
        if (!m || m->node) continue;
        m->node = list_append(e.list, NODE_REF, e.tag, e.user);
        ++appended;
    }
    unclaimed.clear();
    return appended;
}

void member_rekey(const List* from, const List* to, const void* record) {
    Member* at = members.find(MemberKey{from, record});
    if (!at) return;
    const Member m = *at;
    members.erase(MemberKey{from, record});
    bool fresh;
    *members.emplace(MemberKey{to, record}, m, &fresh) = m;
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
    Member* at = members.find(MemberKey{list, record});
    if (!at) return false;
    ListNode* node = at->node;
    members.erase(MemberKey{list, record});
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
    for (ListNode* n = list_first(list); n; n = node_next(n))
        members.erase(MemberKey{list, n->data});
    list_clear(list);
}

void destroy_members(List* list) {
    if (!list) return;
    clear_members(list);
    list_destroy(list);
}
