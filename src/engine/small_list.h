// A list of plain values whose first few are held in place: the engine
// makes one in every nesting level of a search and for every rule it tries,
// and almost all stay that short, so they cost no allocation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

template <class T, uint32_t INLINE> class SmallList {
  public:
    SmallList() = default;
    SmallList(std::initializer_list<T> items) {
        for (const T& t : items)
            push_back(t);
    }
    SmallList(const SmallList&) = delete;
    SmallList& operator=(const SmallList&) = delete;

    void push_back(const T& t) {
        if (count_ == capacity_) grow();
        items()[count_++] = t;
    }
    void pop_back() {
        if (count_) --count_;
    }
    void clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    const T* data() const { return heap_ ? heap_.get() : inline_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + count_; }

  private:
    T inline_[INLINE];
    std::unique_ptr<T[]> heap_;
    uint32_t count_ = 0, capacity_ = INLINE;

    T* items() { return heap_ ? heap_.get() : inline_; }
    void grow() {
        std::unique_ptr<T[]> more(new T[size_t(capacity_) * 2]);
        std::copy(data(), data() + count_, more.get());
        heap_ = std::move(more);
        capacity_ *= 2;
    }
};
