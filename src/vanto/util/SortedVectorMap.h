#pragma once

// A map kept as one vector of (key, value) pairs sorted by key: the same
// answers and the same order of iteration as std::map, in one block of
// memory instead of a node per entry.  Made for the small tables that are
// read whole from a file in key order (each new key then goes at the end)
// and looked up far more often than changed.  Unlike std::map, inserting or
// erasing moves the entries after the place: iterators and references to
// them do not survive a change of the map.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace vanto {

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
    static bool key_less(const value_type& entry, const Key& key) { return entry.first < key; }

    std::vector<value_type> entries_;
};

} // namespace vanto
