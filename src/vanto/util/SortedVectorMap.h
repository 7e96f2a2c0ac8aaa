#pragma once

// A map kept as one vector of (key, value) pairs sorted by key: the same
// answers and the same order of iteration as std::map, in one block of
// memory instead of a node per entry.  Made for the small tables that are
// read whole from a file in key order (each new key then goes at the end)
// and looked up far more often than changed.  Unlike std::map, inserting or
// erasing moves the entries after the place: iterators and references to
// them do not survive a change of the map.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace vanto {

// Strings whose every text has room for at least 16 bytes, whatever it
// holds (libstdc++'s: the short-string room inside the string, or a heap
// block longer than it), so that a word can be read from any of them.
template <class S>
inline constexpr bool short_text_room_known =
#if defined(__GLIBCXX__) && defined(_GLIBCXX_USE_CXX11_ABI) && _GLIBCXX_USE_CXX11_ABI
    sizeof(S) == 2 * sizeof(void*) + 16 &&
    std::is_same_v<typename S::allocator_type, std::allocator<typename S::value_type>>;
#else
    false;
#endif

// a < b for two strings with the standard traits, as the string's own
// comparison answers it (units compared as unsigned, then the lengths),
// without its call: texts kept in order are compared so once each, and
// mostly differ in their first unit, or else in their first bytes, which
// are compared eight at a time.
template <class S>
inline bool sorted_text_less(const S& a, const S& b)
{
    using Unit = std::make_unsigned_t<typename S::value_type>;
    const typename S::value_type* units_a = a.data();
    const typename S::value_type* units_b = b.data();
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t at = 0;
    // Most differ in their first unit.
    if (common != 0 && units_a[0] != units_b[0])
        return static_cast<Unit>(units_a[0]) < static_cast<Unit>(units_b[0]);
    if constexpr (sizeof(Unit) == 1 && short_text_room_known<S>) {
        // Most texts are shorter than a word, and every text's room holds
        // a word: the units both have are compared as one, the rest of it
        // masked off.
        if (common < 8) {
            if (common != 0) {
                std::uint64_t word_a = 0;
                std::uint64_t word_b = 0;
                std::memcpy(&word_a, units_a, 8);
                std::memcpy(&word_b, units_b, 8);
                if constexpr (std::endian::native == std::endian::little) {
                    word_a = __builtin_bswap64(word_a);
                    word_b = __builtin_bswap64(word_b);
                }
                const std::uint64_t mask = ~std::uint64_t{0} << (64 - 8 * common);
                if ((word_a & mask) != (word_b & mask))
                    return (word_a & mask) < (word_b & mask);
            }
            return a.size() < b.size();
        }
    }
    if constexpr (sizeof(Unit) == 1) {
        for (; at + 8 <= common; at += 8) {
            std::uint64_t word_a = 0;
            std::uint64_t word_b = 0;
            std::memcpy(&word_a, units_a + at, 8);
            std::memcpy(&word_b, units_b + at, 8);
            if (word_a != word_b) {
                if constexpr (std::endian::native == std::endian::little) {
                    word_a = __builtin_bswap64(word_a);
                    word_b = __builtin_bswap64(word_b);
                }
                return word_a < word_b;
            }
        }
    }
    for (; at < common; ++at) {
        const Unit unit_a = static_cast<Unit>(units_a[at]);
        const Unit unit_b = static_cast<Unit>(units_b[at]);
        if (unit_a != unit_b)
            return unit_a < unit_b;
    }
    return a.size() < b.size();
}

template <class Key, class T>
class SortedVectorMap {
public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<Key, T>;
    using size_type = std::size_t;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    SortedVectorMap() = default;
    // As std::map: the first of equal keys stays.
    SortedVectorMap(std::initializer_list<value_type> entries)
    {
        entries_.reserve(entries.size());
        for (const value_type& entry : entries)
            try_emplace(entry.first, entry.second);
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const_iterator cbegin() const { return entries_.cbegin(); }
    const_iterator cend() const { return entries_.cend(); }

    size_type size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    void reserve(size_type count) { entries_.reserve(count); }

    iterator lower_bound(const Key& key)
    {
        return std::lower_bound(entries_.begin(), entries_.end(), key, key_less);
    }
    const_iterator lower_bound(const Key& key) const
    {
        return std::lower_bound(entries_.begin(), entries_.end(), key, key_less);
    }
    iterator find(const Key& key)
    {
        const iterator at = lower_bound(key);
        return at != entries_.end() && !(key < at->first) ? at : entries_.end();
    }
    const_iterator find(const Key& key) const
    {
        const const_iterator at = lower_bound(key);
        return at != entries_.end() && !(key < at->first) ? at : entries_.end();
    }
    size_type count(const Key& key) const { return find(key) != entries_.end() ? 1 : 0; }
    bool contains(const Key& key) const { return find(key) != entries_.end(); }

    T& at(const Key& key)
    {
        const iterator found = find(key);
        if (found == entries_.end())
            throw std::out_of_range("SortedVectorMap::at");
        return found->second;
    }
    const T& at(const Key& key) const
    {
        const const_iterator found = find(key);
        if (found == entries_.end())
            throw std::out_of_range("SortedVectorMap::at");
        return found->second;
    }

    // The entry of the key, made from the arguments when missing (nothing
    // is made or moved from when it is there).  A key beyond every other
    // goes in at the end without a search.  The key may be of any type that
    // compares with Key and makes one (a view of a string's bytes): the
    // entry's key is then made in place.
    template <class K, class... Args>
    std::pair<iterator, bool> try_emplace(K&& key, Args&&... args)
    {
        iterator at = entries_.end();
        if (!entries_.empty() && !(entries_.back().first < key)) {
            at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                  [](const value_type& entry, const auto& k) { return entry.first < k; });
            if (!(key < at->first))
                return {at, false};
        }
        at = entries_.emplace(at, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        return {at, true};
    }
    template <class K, class V>
    std::pair<iterator, bool> emplace(K&& key, V&& value)
    {
        return try_emplace(std::forward<K>(key), std::forward<V>(value));
    }
    template <class K, class V>
    std::pair<iterator, bool> insert_or_assign(K&& key, V&& value)
    {
        auto placed = try_emplace(std::forward<K>(key));
        placed.first->second = std::forward<V>(value);
        return placed;
    }
    // An entry at the end for a reader to fill where it lies (its key read
    // straight into it, with no key made first and moved in): made from
    // nothing, then put in its place by settle_back(), or given up by
    // drop_back().  Until one of them the map is not to be asked anything.
    value_type& push_back_unsettled() { return entries_.emplace_back(); }
    // The entry pushed last put where its key belongs: it stays at the end
    // when its key is past every other (a key read in order), and otherwise
    // moves to its place; a key the map had keeps its place and takes the
    // new entry's value, which goes, as insert_or_assign would do.  The
    // entry and whether its key is new.
    std::pair<iterator, bool> settle_back()
    {
        const iterator last = entries_.end() - 1;
        if (last == entries_.begin() || sorted_key_less(last[-1].first, last->first))
            return {last, true};
        return settle_back_out_of_order();
    }
    void drop_back() { entries_.pop_back(); }

    T& operator[](const Key& key) { return try_emplace(key).first->second; }
    T& operator[](Key&& key) { return try_emplace(std::move(key)).first->second; }

    size_type erase(const Key& key)
    {
        const iterator found = find(key);
        if (found == entries_.end())
            return 0;
        entries_.erase(found);
        return 1;
    }
    iterator erase(const_iterator position) { return entries_.erase(position); }

    friend bool operator==(const SortedVectorMap& a, const SortedVectorMap& b) { return a.entries_ == b.entries_; }

private:
    // settle_back() for a key not past every other (out of line: keys read
    // in order never come here).
    [[gnu::noinline]] std::pair<iterator, bool> settle_back_out_of_order()
    {
        const iterator last = entries_.end() - 1;
        const iterator at = std::lower_bound(entries_.begin(), last, last->first, key_less);
        if (!(last->first < at->first)) {
            at->second = std::move(last->second);
            entries_.pop_back();
            return {at, false};
        }
        std::rotate(at, last, entries_.end());
        return {at, true};
    }
    static bool key_less(const value_type& entry, const Key& key) { return entry.first < key; }
    // a < b, as the string's own comparison answers it, without its call
    // (sorted_text_less): keys read in order are compared here once each.
    static bool sorted_key_less(const Key& a, const Key& b)
    {
        if constexpr (is_basic_string<Key>::value)
            return sorted_text_less(a, b);
        else
            return a < b;
    }
    template <class S>
    struct is_basic_string : std::false_type {};
    template <class C, class A>
    struct is_basic_string<std::basic_string<C, std::char_traits<C>, A>> : std::bool_constant<std::is_integral_v<C>> {};

    std::vector<value_type> entries_;
};

} // namespace vanto
