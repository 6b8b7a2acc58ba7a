// An open-addressing hash table (linear probing, deletion by shifting
// back), so that hundreds of thousands of entries need no allocation each
// (internal to the model).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline uint64_t probe_mix(uint64_t h) {
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

// A Slot gives its Key, says whether it is empty (as a value-initialised
// Slot is), and hashes a key.
template <class Slot> class ProbeTable {
  public:
    using Key = typename Slot::Key;

    const Slot* find(const Key& k) const { return const_cast<ProbeTable*>(this)->find(k); }
    Slot* find(const Key& k) {
        if (slots_.empty()) return nullptr;
        for (size_t i = Slot::hash(k) & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.empty()) return nullptr;
            if (s.key() == k) return &s;
        }
    }
    // The slot of s's key: a copy of s when the key was absent (*fresh).
    Slot* emplace(const Slot& s, bool* fresh) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        const Key k = s.key();
        for (size_t i = Slot::hash(k) & mask_;; i = (i + 1) & mask_) {
            Slot& at = slots_[i];
            if (at.empty()) {
                at = s;
                ++used_;
                *fresh = true;
                return &at;
            }
            if (at.key() == k) {
                *fresh = false;
                return &at;
            }
        }
    }
    void erase(const Key& k) {
        if (slots_.empty()) return;
        size_t i = Slot::hash(k) & mask_;
        for (;; i = (i + 1) & mask_) {
            if (slots_[i].empty()) return;
            if (slots_[i].key() == k) break;
        }
        // Shift later entries of the run back so every probe still finds them.
        for (size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
            if (slots_[j].empty()) break;
            const size_t h = Slot::hash(slots_[j].key()) & mask_;
            const bool movable = i <= j ? (h <= i || h > j) : (h <= i && h > j);
            if (movable) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = Slot{};
        --used_;
    }
    size_t size() const { return used_; }
    void release() {
        slots_ = std::vector<Slot>();
        used_ = mask_ = 0;
    }

  private:
    std::vector<Slot> slots_;
    size_t used_ = 0;
    size_t mask_ = 0;

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 32 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        used_ = 0;
        bool fresh;
        for (const Slot& s : old)
            if (!s.empty()) emplace(s, &fresh);
    }
};
