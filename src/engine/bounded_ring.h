#pragma once
// A ring of the most recent `capacity` items, oldest first: what grows with play (log lines,
// sounds asked for) is kept this way so that memory stays flat however long the game runs.
// Slots are reused in place once the ring is full, so a `std::string` slot keeps its buffer and
// a steady stream of pushes allocates nothing. Reads look like a container: size, indexing,
// front/back and forward iterators (std::find, std::count and range-for work).
#include <cstddef>
#include <iterator>
#include <vector>

namespace vb {

template <class T>
class bounded_ring {
public:
    explicit bounded_ring(size_t capacity) : capacity_(capacity) {}

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator() = default;
        const_iterator(const bounded_ring* r, size_t i) : ring_(r), i_(i) {}
        reference operator*() const { return (*ring_)[i_]; }
        pointer operator->() const { return &(*ring_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const bounded_ring* ring_ = nullptr;
        size_t i_ = 0;
    };

    // The slot for a new newest item: a fresh T while the ring fills, then the oldest item's slot
    // (its old value still in it, for the caller to overwrite).
    T& push_slot() {
        if (slots_.size() < capacity_) {
            if (slots_.empty()) slots_.reserve(capacity_);
            return slots_.emplace_back();
        }
        T& slot = slots_[oldest_];
        oldest_ = (oldest_ + 1) % capacity_;
        return slot;
    }
    void push_back(const T& v) { push_slot() = v; }
    // Drops every item (and the slots' memory; the ring's own array is kept).
    void clear() {
        slots_.clear();
        oldest_ = 0;
    }

    size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    size_t capacity() const { return capacity_; }
    const T& operator[](size_t i) const { return slots_[(oldest_ + i) % slots_.size()]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    size_t capacity_;
    std::vector<T> slots_;
    size_t oldest_ = 0;  // index in slots_ of the oldest item once the ring is full
};

}  // namespace vb
