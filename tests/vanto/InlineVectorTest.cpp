// A vector whose first values live inline: every change answers as
// std::vector's does, on either side of the inline part's end, and copies
// and moves keep their values wherever they live.

#include "vanto/util/InlineVector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using vanto::InlineVector;

namespace {

struct Value {
    int key = 7; // value initialisation gives 7, as a vector's resize does
    float weight = 0.5f;
    friend bool operator==(const Value&, const Value&) = default;
};

using Small = InlineVector<Value, 3>;
using Reference = std::vector<Value>;

// Copies through the iterators, so a comparison with the reference also checks that begin() to
// end() covers exactly the live values.
std::vector<Value> values_of(const Small& small) { return {small.begin(), small.end()}; }

// The weight follows from the key, as in v(3) = {3, 0.75}. Quarters of small integers are exact in
// a float, so == is reliable. v(7) has weight 1.75 and thus still differs from a value-initialised
// Value with its 0.5.
Value v(int key) { return Value{key, static_cast<float>(key) / 4.0f}; }

} // namespace

TEST(InlineVector, EveryChangeAnswersAsAVectorDoesAcrossTheInlineEnd)
{
    // Two functions, because one std::function cannot take both container types. A generic lambda
    // given to both() is instantiated once for each, and steps that the reference must do
    // differently fill the two by hand.
    struct Step {
        const char* what;
        std::function<void(Small&)> small;
        std::function<void(Reference&)> reference;
    };
    // Each step applied to both, from empty, in turn: the sizes pass 3
    // (the inline part's end) up and down several times.
    const auto both = [](const char* what, auto change) { return Step{what, change, change}; };
    // The order matters, since the offsets rely on the sizes left by earlier steps. The sizes run
    // 2, 3, 4, 3, 1, 6, 2, 5, 8, 11, 12, 13, 5, 6, 5, 1, 7, 2, 2, 0, 4. Assigning the tail from
    // begin() + 8, for example, needs the 13 values present by then and leaves 5.
    const Step steps[] = {
        both("push to 2", [](auto& c) { c.push_back(v(1)), c.push_back(v(2)); }),
        both("insert at the front", [](auto& c) { c.insert(c.begin(), v(3)); }),
        both("insert past the inline end", [](auto& c) { c.insert(c.begin() + 1, v(4)); }),
        both("erase the first", [](auto& c) { c.erase(c.begin()); }),
        both("erase a middle range", [](auto& c) { c.erase(c.begin() + 1, c.begin() + 3); }),
        both("resize up with value-initialised values", [](auto& c) { c.resize(6); }),
        both("resize down", [](auto& c) { c.resize(2); }),
        both("resize up with a value", [](auto& c) { c.resize(5, v(9)); }),
        both("insert three copies in the middle", [](auto& c) { c.insert(c.begin() + 2, 3, v(5)); }),
        // A vector's own range may not be inserted into it: the reference
        // inserts a copy.
        Step{"insert its own values at the front", [](Small& c) { c.insert(c.begin(), c.begin() + 1, c.begin() + 4); },
             [](Reference& c) {
                 const Reference part(c.begin() + 1, c.begin() + 4);
                 c.insert(c.begin(), part.begin(), part.end());
             }},
        both("push its own last value", [](auto& c) { c.push_back(c.back()); }),
        both("insert its own first value at the end", [](auto& c) { c.insert(c.end(), c.front()); }),
        Step{"assign its own tail", [](Small& c) { c.assign(c.begin() + 8, c.end()); },
             [](Reference& c) { c = Reference(c.begin() + 8, c.end()); }},
        both("emplace", [](auto& c) { c.emplace_back(v(11)); }),
        both("pop", [](auto& c) { c.pop_back(); }),
        both("clear and push", [](auto& c) { c.clear(), c.push_back(v(12)); }),
        both("assign many", [](auto& c) { c.assign(7, v(13)); }),
        both("assign a list", [](auto& c) { c = {v(14), v(15)}; }),
        both("reserve keeps the values", [](auto& c) { c.reserve(40); }),
        both("erase to empty", [](auto& c) { c.erase(c.begin(), c.end()); }),
        both("insert a list", [](auto& c) { c.insert(c.begin(), {v(16), v(17), v(18), v(19)}); }),
    };
    Small small;
    Reference reference;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.small(small);
        step.reference(reference);
        // Stops at the first difference, because each later step builds on these contents and
        // would only repeat the failure.
        ASSERT_EQ(values_of(small), reference);
        EXPECT_EQ(small.size(), reference.size());
        EXPECT_EQ(small.empty(), reference.empty());
        // The capacity is held only to its lower bound, as the two containers may grow by
        // different amounts.
        EXPECT_GE(small.capacity(), small.size());
        for (std::size_t i = 0; i < reference.size(); ++i)
            EXPECT_EQ(small[i], reference[i]) << i;
    }
}

TEST(InlineVector, CopiesMovesAndSwapsKeepTheValuesWhereverTheyLive)
{
    // 3 is the last count that fits inline and 4 the first that does not; 0 and 9 stand well to
    // either side.
    for (const std::size_t count : {std::size_t{0}, std::size_t{2}, std::size_t{3}, std::size_t{4}, std::size_t{9}}) {
        SCOPED_TRACE(count);
        Reference values;
        for (std::size_t i = 0; i < count; ++i)
            values.push_back(v(static_cast<int>(i) + 20));
        const Small original(values.begin(), values.end());
        EXPECT_EQ(original.inline_storage(), count <= 3);

        Small copy(original);
        EXPECT_EQ(values_of(copy), values);
        // Starts with five values, outside the inline part, so that assigning a shorter list must
        // drop the surplus and assigning nine must make room.
        Small assigned{v(1), v(2), v(3), v(4), v(5)};
        assigned = original;
        EXPECT_EQ(values_of(assigned), values);

        Small moved(std::move(copy));
        EXPECT_EQ(values_of(moved), values);
        // std::vector leaves a moved-from object's contents unspecified after most moves; this one
        // promises more, namely empty and back on its inline part, also when the values had lived
        // outside it.
        EXPECT_TRUE(copy.empty());
        EXPECT_TRUE(copy.inline_storage());
        copy.push_back(v(99)); // a moved-from list is usable again
        EXPECT_EQ(values_of(copy), Reference{v(99)});

        Small target{v(1)};
        target = std::move(moved);
        EXPECT_EQ(values_of(target), values);
        EXPECT_TRUE(moved.empty());

        // Four values live outside the inline part, so for counts up to 3 the swap exchanges an
        // inline list with one that is not, and for 4 and 9 neither list is inline.
        Small other{v(7), v(8), v(9), v(10)};
        swap(target, other);
        EXPECT_EQ(values_of(other), values);
        EXPECT_EQ(values_of(target), (Reference{v(7), v(8), v(9), v(10)}));

        // Equality goes by values, not by storage: both sides are separate objects. The next line
        // checks that a count alone gives value-initialised elements, key 7 and weight 0.5.
        EXPECT_EQ(original, Small(values.begin(), values.end()));
        EXPECT_EQ(Small(count, Value{}), Small(count));
        if (count > 0) {
            Small changed(original);
            // First only one key differs at equal size. After the pop the list is a shorter prefix
            // of the original, so the comparison must count the size as well.
            changed.back().key += 1;
            EXPECT_NE(changed, original);
            changed.pop_back();
            EXPECT_NE(changed, original);
        }
    }
    Small list{v(1), v(2)};
    // Index 2 is past the two values but still within the three inline places, so at() has to
    // check against the size and not the capacity.
    EXPECT_THROW(list.at(2), std::out_of_range);
    EXPECT_EQ(list.at(1), v(2));
}
