#pragma once

// A set of names kept as one sorted vector: the same answers and the same
// order of iteration as std::set<std::string>, in one block of memory
// instead of a node per name.  Made for the few names a scene object keeps
// (the buildings a tutorial has still to describe, a home's upgrades) that
// a save reads whole in their order (each new name then goes at the end)
// and that are looked up far more often than changed.  Inserting or erasing
// moves the names after the place.

#include "vanto/util/SortedVectorMap.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vanto::io {
class IStream;
class OStream;
} // namespace vanto::io

namespace vanto::quobel_game::vor_lane {

class NameSet {
public:
    using const_iterator = std::vector<std::string>::const_iterator;
    using size_type = std::size_t;

    NameSet() = default;
    // As std::set: a name given twice is kept once.
    NameSet(std::initializer_list<std::string> names)
    {
        names_.reserve(names.size());
        for (const std::string& name : names)
            insert(name);
    }

    const_iterator begin() const { return names_.begin(); }
    const_iterator end() const { return names_.end(); }
    size_type size() const { return names_.size(); }
    bool empty() const { return names_.empty(); }
    void clear() { names_.clear(); }
    void reserve(size_type count) { names_.reserve(count); }

    bool contains(const std::string& name) const
    {
        const auto at = std::lower_bound(names_.begin(), names_.end(), name);
        return at != names_.end() && *at == name;
    }
    size_type count(const std::string& name) const { return contains(name) ? 1 : 0; }

    // True when the name was not there.  A name beyond every other goes in
    // at the end without a search.
    template <class Name>
    bool insert(Name&& name)
    {
        auto at = names_.end();
        if (!names_.empty() && !(names_.back() < name)) {
            at = std::lower_bound(names_.begin(), names_.end(), name);
            if (*at == name)
                return false;
        }
        names_.emplace(at, std::forward<Name>(name));
        return true;
    }
    // A name at the end for a reader to fill where it lies (read straight
    // into it, with no name made first and moved in), then put in its place
    // by settle_back(), or given up by drop_back().  Until one of them the
    // set is not to be asked anything.
    std::string& push_back_unsettled() { return names_.emplace_back(); }
    // The name pushed last kept where it is when it is past every other (a
    // name read in order), and otherwise moved to its place, or dropped when
    // the set has it; true when it was not there, as insert answers.
    bool settle_back()
    {
        const auto last = names_.end() - 1;
        if (last == names_.begin() || vanto::sorted_text_less(last[-1], *last))
            return true;
        return settle_back_out_of_order();
    }
    void drop_back() { names_.pop_back(); }

    size_type erase(const std::string& name)
    {
        const auto at = std::lower_bound(names_.begin(), names_.end(), name);
        if (at == names_.end() || *at != name)
            return 0;
        names_.erase(at);
        return 1;
    }

    friend bool operator==(const NameSet& a, const NameSet& b) { return a.names_ == b.names_; }

private:
    // settle_back() for a name not past every other (out of line: names read
    // in order never come here).
    bool settle_back_out_of_order();

    std::vector<std::string> names_;
};

// The names as a saved set: their count, then each name in order.
void write_name_set(vanto::io::OStream& stream, const NameSet& names);
// Clears the set, then reads; a read that fails keeps the names read before
// it.  The count is checked against the bytes left before room is made.
void read_name_set(vanto::io::IStream& stream, NameSet& names);

} // namespace vanto::quobel_game::vor_lane
