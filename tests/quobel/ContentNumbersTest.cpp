// Numbers from layouts and levels made into pixel positions, sizes and
// scales: clamped to the drawing's range with one log line per node and
// attribute.

#include "quobel/ContentNumbers.h"

#include "QuobelTestSupport.h"
#include "quobel/QuobelPropertyHolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vanto::quobel;

namespace {

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(ContentNumbers, ValuesOutsideTheRangeAreClampedAndLoggedOnce)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int position; // as a position
        int size;     // as a size
        bool logged;
    };
    // Fractions are cut towards zero, so 12.9 gives 12 and -3.5 gives -3. Infinity goes to the
    // limit and NaN becomes 0. The last column is about the position only.
    const Case cases[] = {
        {12.9, 12, 12, false},
        {-3.5, -3, 0, false}, // a negative size is clamped
        {2000000000.0, content_pixel_limit, content_pixel_limit, true},
        {1e30, content_pixel_limit, content_pixel_limit, true},
        {-1e30, -content_pixel_limit, 0, true},
        {inf, content_pixel_limit, content_pixel_limit, true},
        {std::nan(""), 0, 0, true},
    };
    // A node is logged once for the whole process: each round of the test
    // names nodes of its own.
    static int round = 0;
    ++round;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string node = "root/gui/round_" + std::to_string(round) + "/case_" + std::to_string(n++);
        // A new capture for each case keeps the lines of earlier cases out of the count.
        quobel_test::LogCapture log;
        EXPECT_EQ(content_position(c.value, node, "position"), c.position);
        // Drawn again and again: still one line for the node's attribute.
        EXPECT_EQ(content_position(c.value, node, "position"), c.position);
        // The quotes around the whole path keep a longer node name from matching.
        EXPECT_EQ(count_of(log.text(), "'" + node + "/@position'"), c.logged ? 1u : 0u) << log.text();
        EXPECT_EQ(content_size(c.value, node, "width"), c.size);
    }
}

TEST(ContentNumbers, ScaleFactorsStayWithinTheirLimit)
{
    static int round = 0;
    const std::string scenes = "root/scenes_" + std::to_string(++round) + "/";
    quobel_test::LogCapture log;
    // The second argument is the upper limit, the third the answer for NaN, and the lower bound is
    // 0. Thus 1000 becomes 8 and -2 becomes 0.
    EXPECT_FLOAT_EQ(content_scale(0.5f, 8.0f, 1.0f, scenes + "main/params", "hero_head_k"), 0.5f);
    // Has to come before the calls below, whose lines collect in the same capture.
    EXPECT_TRUE(log.text().empty());
    EXPECT_FLOAT_EQ(content_scale(1000.0f, 8.0f, 1.0f, scenes + "a/params", "hero_head_k"), 8.0f);
    EXPECT_FLOAT_EQ(content_scale(1e30f, 8.0f, 1.0f, scenes + "b/params", "hero_head_k"), 8.0f);
    EXPECT_FLOAT_EQ(content_scale(-2.0f, 8.0f, 1.0f, scenes + "c/params", "hero_head_k"), 0.0f);
    // A fallback of 0.75 differs from both bounds and from the 1.0 used above, so the result can
    // only be the fallback.
    EXPECT_FLOAT_EQ(content_scale(std::nanf(""), 8.0f, 0.75f, scenes + "d/params", "hero_head_k"), 0.75f);
    for (const char* node : {"a", "b", "c", "d"})
        EXPECT_EQ(count_of(log.text(), "'" + scenes + node + "/params/@hero_head_k'"), 1u) << log.text();
}

TEST(ContentNumbers, ALayoutsPointsAndSizesReadClamped)
{
    static int round = 0;
    const std::string far = "root/gui/far_" + std::to_string(++round);
    quobel_test::PublishedStores stores;
    // Both numbers still fit a 32-bit int, and 2147483647 below is its largest value, so the clamp
    // is tested and not an overflow in parsing.
    stores.set(common_property_manager_id, far, "position", "2000000000 -2000000000");
    stores.set(common_property_manager_id, far, "dimensions", "30 2147483647");
    quobel_test::LogCapture log;
    QuobelPropertyHolder layout(far, common_property_manager_id);
    const auto at = layout.get_point("position", {0, 0});
    EXPECT_EQ(at.x, content_pixel_limit);
    EXPECT_EQ(at.y, -content_pixel_limit);
    const auto size = layout.get_dimensions("dimensions", {0, 0});
    // In range and left alone, although its neighbour in the same attribute is clamped.
    EXPECT_EQ(size.width, 30);
    EXPECT_EQ(size.height, content_pixel_limit);
    // Both coordinates are out of range, yet one line is expected: logging goes by node and
    // attribute, not by number.
    EXPECT_EQ(count_of(log.text(), "'" + far + "/@position'"), 1u) << log.text();
    EXPECT_EQ(count_of(log.text(), "'" + far + "/@dimensions'"), 1u) << log.text();
}
