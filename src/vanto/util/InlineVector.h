/*
 * Holds a list in a buffer within the object and switches to a single heap block when more room is
 * needed. data_ points at whichever storage is in use, so element access and iteration need not
 * ask which. push_back and insert enlarge through grow, which leaves spare room, while reserve
 * asks for an exact count; both end in move_to, which allocates, copies and then frees the old
 * block. Any such move invalidates pointers and iterators into the list. Moving from another list
 * goes through take, which expects this object to hold no heap block.
 */
#pragma once

// A vector of trivially copyable values whose first `N` live inside the
// object itself: a short list costs no heap block.  It answers as
// std::vector does (the same order, sizes, comparisons and value
// initialisation); past `N` values it moves them to the heap and grows as a
// vector grows.  Unlike std::vector, moving a list that fits inline copies
// its values, and iterators into it do not survive the move.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace vanto {

template <class T, std::size_t N>
class InlineVector {
    // Because of this, values are dropped by lowering size_ and blocks are freed without running
    // destructors.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "the values are moved as bytes");
    static_assert(N > 0 && N <= 0xFFFF, "an inline part of 1 to 65535 values");
    // Plain operator new, as used in move_to, guarantees no more than this alignment.
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "heap blocks come from plain operator new");

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    // The member initialisers set up the empty inline state; the bytes of inline_ are left
    // uninitialised, so an empty list costs no clearing.
    InlineVector() noexcept {}
    explicit InlineVector(size_type count) { resize(count); }
    InlineVector(size_type count, const T& value) { assign(count, value); }
    InlineVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    // The iterator_category condition keeps two integers out of this overload: InlineVector<int,
    // 4>(3, 7) must mean three sevens, not a range.
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    InlineVector(It first, It last)
    {
        assign(first, last);
    }
    InlineVector(const InlineVector& other) { assign(other.begin(), other.end()); }
    InlineVector(InlineVector&& other) noexcept { take(other); }
    ~InlineVector() { free_heap(); }

    InlineVector& operator=(const InlineVector& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    InlineVector& operator=(InlineVector&& other) noexcept
    {
        if (this != &other) {
            // Our block must go before take overwrites data_, or it would leak. The self check
            // above is needed because this would otherwise free the very values being taken.
            free_heap();
            take(other);
        }
        return *this;
    }
    InlineVector& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    void assign(size_type count, const T& value)
    {
        const T copy = value; // the value may be one of ours
        // Emptying first means that a reallocation in reserve has no old values to copy.
        clear();
        reserve(count);
        std::uninitialized_fill_n(data_, count, copy);
        size_ = static_cast<std::uint32_t>(count);
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    void assign(It first, It last)
    {
        // Forward iterators can be walked twice, so the values are counted before they are copied.
        // Single-pass input iterators cannot, and are appended one by one.
        if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>) {
            const auto count = static_cast<size_type>(std::distance(first, last));
            if (count > capacity_) {
                // The source may lie in our own values: copy before freeing.
                InlineVector copy;
                // The count exceeds a capacity that is never below N, so this block is on the heap
                // and the move assignment below hands over its pointer instead of copying again.
                copy.reserve(count);
                std::uninitialized_copy(first, last, copy.data_);
                copy.size_ = static_cast<std::uint32_t>(count);
                *this = std::move(copy);
                return;
            }
            // Within the capacity the values stay where they are: copy
            // forward (a source within our own values lies at or after
            // the start).
            std::copy(first, last, data_);
            size_ = static_cast<std::uint32_t>(count);
        } else {
            clear();
            for (; first != last; ++first)
                push_back(*first);
        }
    }
    void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }

    iterator begin() noexcept { return data_; }
    iterator end() noexcept { return data_ + size_; }
    const_iterator begin() const noexcept { return data_; }
    const_iterator end() const noexcept { return data_ + size_; }
    const_iterator cbegin() const noexcept { return data_; }
    const_iterator cend() const noexcept { return data_ + size_; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    size_type size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    size_type capacity() const noexcept { return capacity_; }
    // Sizes are kept in 32 bits, so the limit is 4294967295 values or what a ptrdiff_t can span in
    // bytes, whichever is smaller.
    static constexpr size_type max_size() noexcept
    {
        return std::min<size_type>(std::numeric_limits<std::uint32_t>::max(),
                                   std::numeric_limits<difference_type>::max() / sizeof(T));
    }
    // True while the values live inside the object.
    bool inline_storage() const noexcept { return data_ == inline_values(); }

    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T& operator[](size_type at) noexcept { return data_[at]; }
    const T& operator[](size_type at) const noexcept { return data_[at]; }
    T& at(size_type at)
    {
        if (at >= size_)
            throw std::out_of_range("InlineVector::at");
        return data_[at];
    }
    const T& at(size_type at) const
    {
        if (at >= size_)
            throw std::out_of_range("InlineVector::at");
        return data_[at];
    }
    T& front() noexcept { return data_[0]; }
    const T& front() const noexcept { return data_[0]; }
    // The list must not be empty: with size_ at 0, the index would wrap to 4294967295.
    T& back() noexcept { return data_[size_ - 1]; }
    const T& back() const noexcept { return data_[size_ - 1]; }

    // Keeps the storage and its capacity, so a list that went to the heap stays there and
    // refilling it needs no new block.
    void clear() noexcept { size_ = 0; }
    // Allocates exactly count, without the doubling of grow, and never shrinks.
    void reserve(size_type count)
    {
        if (count > capacity_)
            move_to(count);
    }
    // Leaves the capacity as it is; a heap block is kept until destruction, reallocation or a
    // move.
    void shrink_to_fit() {}
    // New values are value-initialised, so numbers start at 0. A smaller count just lowers size_
    // and keeps the storage.
    void resize(size_type count)
    {
        reserve(count);
        if (count > size_)
            std::uninitialized_value_construct(data_ + size_, data_ + count);
        size_ = static_cast<std::uint32_t>(count);
    }
    void resize(size_type count, const T& value)
    {
        // The value may refer to an element of this list, whose block reserve can free.
        const T copy = value;
        reserve(count);
        if (count > size_)
            std::uninitialized_fill(data_ + size_, data_ + count, copy);
        size_ = static_cast<std::uint32_t>(count);
    }
    void push_back(const T& value)
    {
        // Copied before growing, so list.push_back(list[0]) works even when grow frees the block
        // that holds the argument.
        const T copy = value;
        // size_type{1} makes the sum a size_type, not the 32-bit type of size_, so that grow can
        // compare the true need with max_size.
        if (size_ == capacity_)
            grow(size_ + size_type{1});
        std::construct_at(data_ + size_, copy);
        ++size_;
    }
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        // The value is built before any growth, so the arguments may refer to elements of this
        // list.
        const T made(std::forward<Args>(args)...);
        push_back(made);
        return back();
    }
    void pop_back() noexcept { --size_; }

    iterator insert(const_iterator position, const T& value) { return insert(position, size_type{1}, value); }
    iterator insert(const_iterator position, size_type count, const T& value)
    {
        const T copy = value;
        // Kept as an index because grow may free the block that position points into; the returned
        // iterator is rebuilt from it.
        const auto at = static_cast<size_type>(position - data_);
        if (size_ + count > capacity_)
            grow(size_ + count);
        // The tail shifts right over itself, so it is copied from the back to avoid overwriting
        // values not yet moved. Inserting two 9s at index 1 of 1, 2, 3 moves 2 and 3 to indexes 3
        // and 4, then fills 1 and 2, giving 1, 9, 9, 2, 3.
        std::move_backward(data_ + at, data_ + size_, data_ + size_ + count);
        std::fill_n(data_ + at, count, copy);
        size_ += static_cast<std::uint32_t>(count);
        return data_ + at;
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    iterator insert(const_iterator position, It first, It last)
    {
        const auto at = static_cast<size_type>(position - data_);
        const InlineVector values(first, last); // the source may be ours
        if (size_ + values.size() > capacity_)
            grow(size_ + values.size());
        std::move_backward(data_ + at, data_ + size_, data_ + size_ + values.size());
        std::copy(values.begin(), values.end(), data_ + at);
        size_ += static_cast<std::uint32_t>(values.size());
        return data_ + at;
    }
    iterator insert(const_iterator position, std::initializer_list<T> values)
    {
        return insert(position, values.begin(), values.end());
    }
    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        const auto from = static_cast<size_type>(first - data_);
        const auto to = static_cast<size_type>(last - data_);
        // The tail moves left, so a forward copy reads each value before it is overwritten.
        // Erasing indexes 1 and 2 of a, b, c, d, e copies d and e to index 1 and leaves a, d, e.
        // The result points at the value that followed the erased ones.
        std::copy(data_ + to, data_ + size_, data_ + from);
        size_ -= static_cast<std::uint32_t>(to - from);
        return data_ + from;
    }

    void swap(InlineVector& other) noexcept
    {
        // Three moves cover every mix of inline and heap storage; swapping the data_ pointers
        // alone would leave an inline list pointing into the other object.
        InlineVector held(std::move(other));
        other = std::move(*this);
        *this = std::move(held);
    }
    friend void swap(InlineVector& a, InlineVector& b) noexcept { a.swap(b); }

    friend bool operator==(const InlineVector& a, const InlineVector& b)
    {
        // The form with both ends also compares lengths, so a list never equals its own longer
        // extension.
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    // Compares value by value; when one list is a prefix of the other, the shorter sorts first, so
    // {1, 2} is less than {1, 2, 0}.
    friend auto operator<=>(const InlineVector& a, const InlineVector& b)
        requires std::three_way_comparable<T>
    {
        return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    T* inline_values() noexcept { return std::launder(reinterpret_cast<T*>(inline_)); }
    const T* inline_values() const noexcept { return std::launder(reinterpret_cast<const T*>(inline_)); }

    // As a vector grows: at least double, at least what is needed.
    void grow(size_type needed)
    {
        if (needed > max_size())
            throw std::length_error("InlineVector");
        // With N = 4, the fifth push_back asks for 5 and gets 8, while inserting 16 values into a
        // full list of 4 asks for 20 and gets 20. Doubling is capped at max_size.
        move_to(std::max<size_type>(needed, std::min<size_type>(max_size(), size_type{capacity_} * 2)));
    }
    void move_to(size_type capacity)
    {
        // Checked here as well as in grow, because reserve calls this directly.
        if (capacity > max_size())
            throw std::length_error("InlineVector");
        // Allocating comes before any change, so if operator new throws, the list still holds its
        // values.
        T* block = static_cast<T*>(::operator new(capacity * sizeof(T)));
        std::uninitialized_copy(data_, data_ + size_, block);
        // Must follow the copy, since the old values may live in the block being freed.
        free_heap();
        data_ = block;
        capacity_ = static_cast<std::uint32_t>(capacity);
    }
    void free_heap() noexcept
    {
        // The inline buffer is part of the object and must never reach operator delete.
        if (!inline_storage())
            ::operator delete(data_);
    }
    // Takes the other's values and leaves it empty and inline.
    void take(InlineVector& other) noexcept
    {
        // Inline values live inside the other object, so they have to be copied; a heap block
        // changes owner by pointer. Neither path allocates, which lets the moves be noexcept.
        if (other.inline_storage()) {
            data_ = inline_values();
            capacity_ = N;
            std::uninitialized_copy(other.data_, other.data_ + other.size_, data_);
        } else {
            data_ = other.data_;
            capacity_ = other.capacity_;
            // Pointing the other list back at its own buffer stops its destructor from freeing the
            // block that now belongs here.
            other.data_ = other.inline_values();
            other.capacity_ = N;
        }
        size_ = other.size_;
        other.size_ = 0;
    }

    // Points into this same object while inline, so the object must not be copied as raw bytes:
    // the copy would point into the original. It equals inline_values() exactly when no heap block
    // is owned.
    T* data_ = inline_values();
    std::uint32_t size_ = 0;
    // Is N while inline and larger than N on the heap; size_ never exceeds it.
    std::uint32_t capacity_ = N;
    // Raw bytes aligned for T; only the first size_ values are meaningful, and only while data_
    // points here.
    alignas(T) unsigned char inline_[N * sizeof(T)];
};

} // namespace vanto
