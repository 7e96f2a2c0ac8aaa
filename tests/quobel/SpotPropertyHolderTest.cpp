/*
 * Checks how a PropertySpotHolder ties a BasicSpot to the "position" and "dimensions" properties
 * of a named node. Each test builds a holder over the fixture's spot and control, then compares
 * the spot with the property stores after a change on either side. A bool argument picks the
 * common or the language manager, while a string names one directly. Holders are locals of the
 * test body, so they end before the spot and control they were given.
 */
#include "quobel/SpotPropertyHolder.h"

#include "quobel/PropertyManagers.h"
#include "quobel/QuobelTestSupport.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/Spots.h"


#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace vanto::quobel;
using vanto::math::Dimensions2;
using vanto::math::Point2;

namespace {

// Empty common, language and "custom" managers, published for the test.
struct SpotHolders : ::testing::Test {
    // Declared first, so it exists before control and spot are built and is destroyed after them.
    quobel_test::PublishedStores stores{"custom"};

    void set(const std::string& manager, const std::string& name, const std::string& property, const std::string& v)
    {
        stores.set(manager, name, property, v);
    }
    std::string value(const std::string& manager, const std::string& name, const std::string& property)
    {
        return stores.value(manager, name, property);
    }

    Control control;
    BasicSpot spot;
};

TEST_F(SpotHolders, SkippingDimensionsStillCreatesThemButBindsOnlyThePosition)
{
    // Differs from the defaults in both parts: the position gives way to the node's 0; 0, while 10
    // by 20 survives although the node gets 50; 50.
    spot.set_rect({1, 2, 10, 20});
    PropertySpotHolder holder(&spot, &control, "panel/spot", true, true);
    EXPECT_EQ(value(common_property_manager_id, "panel/spot", "position"), "0; 0");
    EXPECT_EQ(value(common_property_manager_id, "panel/spot", "dimensions"), "50; 50");
    EXPECT_EQ(spot.position(), (Point2<int>(0, 0)));
    EXPECT_EQ(spot.dimensions(), (Dimensions2<int>(10, 20)));

    set(common_property_manager_id, "panel/spot", "position", "7; 8");
    set(common_property_manager_id, "panel/spot", "dimensions", "70; 80");
    EXPECT_EQ(spot.position(), (Point2<int>(7, 8)));
    EXPECT_EQ(spot.dimensions(), (Dimensions2<int>(10, 20))) << "the size is not bound";
}

TEST_F(SpotHolders, TheSpotFollowsItsNodesRectangle)
{
    set(lang_property_manager_id, "panel/text", "position", "3; 4");
    set(lang_property_manager_id, "panel/text", "dimensions", "30; 40");
    // Here false selects the language manager. The values already stored there win over the
    // defaults.
    PropertySpotHolder holder(&spot, &control, "panel/text", false);
    EXPECT_EQ(spot.rect(), Kivo::Rect(3, 4, 30, 40));

    // The setters reach both the stored property and the spot.
    holder.set_dimensions({60, 70});
    holder.set_position({5, 6});
    EXPECT_EQ(spot.rect(), Kivo::Rect(5, 6, 60, 70));
    EXPECT_EQ(value(lang_property_manager_id, "panel/text", "dimensions"), "60; 70");
}

TEST_F(SpotHolders, GivenDefaultsAreCreatedWithEmptySizesAsFifty)
{
    // Width and height are judged separately: 0 becomes 50, 9 stays. The spot takes the corrected
    // size.
    PropertySpotHolder holder(&spot, &control, "panel/given", "custom", Point2<int>(11, 12), Dimensions2<int>(0, 9));
    EXPECT_EQ(value("custom", "panel/given", "position"), "11; 12");
    EXPECT_EQ(value("custom", "panel/given", "dimensions"), "50; 9");
    EXPECT_EQ(spot.rect(), Kivo::Rect(11, 12, 50, 9));
}

TEST_F(SpotHolders, OriginAndEditableAnswerForTheSpotInItsControl)
{
    Control parent;
    parent.impl()->Resize(100, 200, 300, 300);
    control.impl()->Resize(10, 20, 50, 50);
    parent.add_child(&control);
    spot.set_position({3, 4});
    PropertySpotHolder holder(&spot, &control, "panel/spot", "custom", Point2<int>(3, 4), Dimensions2<int>(5, 5));
    // Parent, control and spot offsets add up: 100 + 10 + 3 = 113 and 200 + 20 + 4 = 224.
    EXPECT_EQ(holder.origin(), (Point2<int>(113, 224)));

    // Static so that the lambda can use them without a capture; they are assigned anew below
    // because statics keep their values between runs.
    static const Control* root = nullptr;
    static bool top = false;
    root = &parent;
    top = false;
    // Only the parent gets an answer, so editable() has to look beyond its own control to learn
    // whether the screen is on top.
    Control::set_screen_root_query(
        [](const Control& c) -> std::optional<bool> { return &c == root ? std::optional<bool>(top) : std::nullopt; });
    EXPECT_FALSE(holder.editable()) << "not the top screen";
    top = true;
    EXPECT_TRUE(holder.editable());
    control.hide();
    EXPECT_TRUE(holder.editable()) << "visibility is not asked";
    // The query is shared by all controls and would outlast this test, with root pointing at a
    // destroyed local.
    Control::set_screen_root_query(nullptr);
}

} // namespace
