// The indexes behind the model's lookups (internal to the model): records by
// number and words by name key, each answering the first record in master
// list order, and the copies of each attribute. Master lists only grow at
// their end, so creation order (`seq`) is list order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/pool.h"
#include "model/probe_table.h"
#include "model/records.h"
#include "platform/memory.h"

template <class K, class T> struct SeqIndex {
    std::unordered_map<K, std::vector<T*>> map;

    void clear() { map.clear(); }
    void insert(const K& key, T* record) {
        std::vector<T*>& v = map[key];
        auto at = std::upper_bound(v.begin(), v.end(), record,
                                   [](const T* a, const T* b) { return a->seq < b->seq; });
        v.insert(at, record);
    }
    void erase(const K& key, const T* record) {
        auto found = map.find(key);
        if (found == map.end()) return;
        std::vector<T*>& v = found->second;
        auto at = std::find(v.begin(), v.end(), record);
        if (at != v.end()) v.erase(at);
        if (v.empty()) map.erase(found);
    }
    T* first(const K& key) const {
        auto found = map.find(key);
        return found == map.end() ? nullptr : found->second.front();
    }
};

// Records by number: pages of the first record of each number, each made
// when a number on it is first used, so that memory follows the numbers in
// use; and the later ones of a number that is not unique (only a damaged
// file makes those, until kb_reindex renumbers them).
template <class T> struct NumberIndex {
    static constexpr size_t PAGE = 4096;
    std::vector<T**> pages; // as many as the highest number in use needs
    SeqIndex<RecordNumber, T> others;

    NumberIndex() = default;
    NumberIndex(const NumberIndex&) = delete;
    NumberIndex& operator=(const NumberIndex&) = delete;
    ~NumberIndex() { clear(); }

    void clear() {
        for (T** page : pages)
            std::free(page);
        pages = {};
        others.clear();
    }
    T*& slot(RecordNumber number) {
        const size_t p = number / PAGE;
        if (p >= pages.size()) pages.resize(p + 1, nullptr);
        if (!pages[p]) {
            pages[p] = static_cast<T**>(std::calloc(PAGE, sizeof(T*)));
            if (!pages[p]) memory_panic();
        }
        return pages[p][number % PAGE];
    }
    void insert(RecordNumber number, T* record) {
        T*& first = slot(number);
        if (!first) {
            first = record;
        } else if (record->seq < first->seq) {
            others.insert(number, first);
            first = record;
        } else {
            others.insert(number, record);
        }
    }
    void erase(RecordNumber number, const T* record) {
        if (number / PAGE >= pages.size() || !pages[number / PAGE]) return;
        T*& first = slot(number);
        if (first != record) {
            others.erase(number, record);
            return;
        }
        first = others.first(number);
        if (first) others.erase(number, first);
    }
    T* first(RecordNumber number) const {
        const size_t p = number / PAGE;
        return p < pages.size() && pages[p] ? pages[p][number % PAGE] : nullptr;
    }
};

// Words by name key, first in creation order: a table of key hashes holding
// the first word of each, and a SeqIndex of every later word whose slot is
// taken (another word of its key, or a key of the same hash).
struct NameIndex {
    struct Slot {
        using Key = uint64_t;
        uint64_t key_hash;
        Word* word; // null: empty
        Key key() const { return key_hash; }
        bool empty() const { return !word; }
        static size_t hash(Key k) { return static_cast<size_t>(probe_mix(k)); }
    };
    ProbeTable<Slot> firsts;
    SeqIndex<std::string, Word> others;

    static uint64_t key_hash(const std::string& key);
    void clear();
    void reserve(size_t words) { firsts.reserve(words); }
    void insert(const std::string& key, Word* word);
    void erase(const std::string& key, const Word* word);
    Word* first(const std::string& key) const;
};

// Gives a record a new number, keeping the index in step.
template <class T> void renumber_record(T* record, RecordNumber number, NumberIndex<T>& index) {
    if (!record || record->number == number) return;
    index.erase(record->number, record);
    record->number = number;
    index.insert(number, record);
}

struct KbIndexes {
    NumberIndex<Word> words_by_number;
    NumberIndex<Object> objects_by_number;
    NumberIndex<Attribute> attributes_by_number;
    NumberIndex<Rule> rules_by_number;
    NumberIndex<Goal> goals_by_number;
    NameIndex words_by_name;
    std::unordered_map<const Attribute*, std::vector<Attribute*>> copies;
    uint32_t next_seq = 0;
    size_t word_count = 0, object_count = 0, attribute_count = 0, rule_count = 0, goal_count = 0;
};

extern KbIndexes kb_index;

// Clears every index, including the membership index of uses.cpp.
void kb_index_clear();
void uses_index_clear();

// The name key of a word's text.
std::string word_key(const Word* word);
// Takes the next counter value, or false when it would pass RECORD_NUMBER_MAX.
bool take_number(RecordNumber* counter, RecordNumber* number);
// An element of a knowledge-base pool, or null.
void* kb_alloc(int pool_id);
void kb_free(void* element, int pool_id);
// The record at *slot, made from the pool with every field zero when the
// slot holds none.
template <class T> T* kb_ensure(T** slot, int pool_id) {
    if (!*slot) {
        T* made = static_cast<T*>(kb_alloc(pool_id));
        if (!made) memory_panic();
        *made = T{};
        *slot = made;
    }
    return *slot;
}
// The attribute's copy list in the index (adds or removes one copy link).
void copies_link(Attribute* origin, Attribute* copy);
void copies_unlink(Attribute* origin, Attribute* copy);
