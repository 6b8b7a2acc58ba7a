// A count per record, for the engine's per-run bookkeeping (how often an
// attribute stands in the search, whether it was asked): a flat table with
// open addressing, so the hot path of a search allocates nothing once the
// table has grown to the run's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PointerCounts {
  public:
    // The count of the record (0 when it has none).
    uint32_t get(const void* key) const {
        if (slots_.empty()) return 0;
        for (size_t i = home(key);; i = (i + 1) & mask_) {
            if (slots_[i].key == key) return slots_[i].count;
            if (!slots_[i].key) return 0;
        }
    }
    // The record's count, made 0 when absent; stays valid until the next add.
    uint32_t& at(const void* key) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        size_t i = home(key);
        for (; slots_[i].key && slots_[i].key != key; i = (i + 1) & mask_) {
        }
        if (!slots_[i].key) {
            slots_[i].key = key;
            slots_[i].count = 0;
            ++used_;
        }
        return slots_[i].count;
    }
    void clear() {
        slots_.clear();
        used_ = mask_ = 0;
    }

  private:
    struct Slot {
        const void* key;
        uint32_t count;
    };
    std::vector<Slot> slots_;
    size_t used_ = 0, mask_ = 0;

    size_t home(const void* key) const {
        uint64_t h = reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 32)) & mask_;
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{nullptr, 0});
        mask_ = slots_.size() - 1;
        used_ = 0;
        for (const Slot& s : old)
            if (s.key) at(s.key) = s.count;
    }
};
