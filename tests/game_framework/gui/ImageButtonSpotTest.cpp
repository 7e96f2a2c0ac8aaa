// The image button spot: images, anchors, scales and alignment from the
// property files, the aligned and scaled bounds, what it draws at each
// scale and the hit test on the unscaled image's opaque pixels.

#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/SpotTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::gui;
using spot_test::solid;
using vanto::math::Dimensions2;
using vanto::math::Point2;
using State = ButtonWithSpots::State;

namespace {

// The node that holds the spot's properties. Looks that differ by state have the state in their
// key, as in active_scale, while the alignment and deep_level keys are shared by all states.
constexpr const char* path = "root/gui/btn/back";

struct ImageSpots : spot_test::SpotFixture {
    std::shared_ptr<spot_test::MapImageLoader> loader = std::make_shared<spot_test::MapImageLoader>();
    // Odd sizes make rounding visible: half of 101 is 50 in integer division, but a scale of 0.5
    // gives 50.5, which becomes 51.
    std::shared_ptr<Kivo::MemoryImage> face = solid(101, 51);

    // Memory images go while the application lives.
    void TearDown() override
    {
        // The loader's map can hold the face and further images, so dropping the face alone would
        // not free them before the base class tears down.
        loader.reset();
        face.reset();
        SpotFixture::TearDown();
    }

    // Properties set before this call are read while the spot is built; those set afterwards reach
    // it as changes.
    std::shared_ptr<ImageButtonSpot> make()
    {
        return make_image_button_spot(path, vanto::quobel::common_property_manager_id, loader);
    }
    // The calls that reached a 400 x 400 destination.
    static std::vector<std::string> drawn(ImageButtonSpot& spot, State state)
    {
        // Declared before the graphics object, which keeps a pointer to it. The calls are recorded
        // as text, so a test can compare the exact rectangles.
        Kivo::testing::RecordingImage dest(400, 400);
        Kivo::Graphics g(&dest);
        spot.draw(g, state);
        return dest.calls;
    }
};

} // namespace

TEST_F(ImageSpots, ReadsItsLooksFromThePropertiesAndCreatesTheMissingOnes)
{
    loader->images["buttons/ok"] = face;
    loader->images["buttons/ok_hover"] = solid(20, 10);
    set_layout(path, "normal_image", "buttons/ok");
    set_layout(path, "active_image", "buttons/ok_hover");
    set_layout(path, "active_position", "7; 8");
    set_layout(path, "active_scale", "2");
    set_layout(path, "deep_level", "4");
    const auto spot = make();
    // Compares pointers: the spot shares the loader's image instead of holding a copy.
    EXPECT_EQ(spot->image(ButtonWithSpots::normal), face);
    EXPECT_EQ(spot->image(ButtonWithSpots::active), loader->images["buttons/ok_hover"]);
    EXPECT_EQ(spot->image(ButtonWithSpots::selected), nullptr);
    EXPECT_EQ(spot->anchor(ButtonWithSpots::active), (Point2<int>(7, 8)));
    EXPECT_FLOAT_EQ(spot->scale(ButtonWithSpots::active), 2.0f);
    EXPECT_EQ(spot->order(), 4);
    // The size is that of the scaled image: 20 x 10 at scale 2.
    EXPECT_EQ(spot->dimensions(ButtonWithSpots::active), (Dimensions2<int>(40, 20)));

    // The test set none of the keys below, so their values were written while the spot was built.
    const char* manager = vanto::quobel::common_property_manager_id;
    EXPECT_EQ(value(manager, path, "selected_image"), "");
    EXPECT_EQ(value(manager, path, "disabled_position"), "0; 0");
    EXPECT_EQ(value(manager, path, "normal_scale"), "1");
    EXPECT_EQ(value(manager, path, "h_align"), "left");
    EXPECT_EQ(value(manager, path, "v_align"), "top");
    EXPECT_EQ(value(manager, path, "input_enabled"), "true");
}

TEST_F(ImageSpots, FollowsLaterChangesOfTheProperties)
{
    loader->images["a"] = face;
    // Built before any property is set, so everything checked below can have arrived only through
    // later changes.
    const auto spot = make();
    set_layout(path, "normal_image", "a");
    set_layout(path, "normal_position", "3; 4");
    set_layout(path, "h_align", "right");
    set_layout(path, "deep_level", "-2");
    EXPECT_EQ(spot->image(ButtonWithSpots::normal), face);
    // Aligning to the right takes the full width of 101 off the anchor's x, giving -98. The
    // vertical alignment is still top, so y stays 4.
    EXPECT_EQ(spot->position(ButtonWithSpots::normal), (Point2<int>(3 - 101, 4)));
    EXPECT_EQ(spot->order(), -2);
}

TEST_F(ImageSpots, AlignsTheScaledImageToItsAnchor)
{
    // The position is the anchor less a share of the scaled size: nothing for left and top, half
    // for center, all for right and bottom. An unknown word acts like left or top. At scale 0.5
    // the size is 51 x 26, whose halves are 25 and 13, so the anchor 10,20 gives -15,7. At scale 2
    // the whole 202 x 102 comes off, giving -192,-82.
    const struct {
        const char* h_align;
        const char* v_align;
        float scale;
        Point2<int> position;
        Dimensions2<int> size;
    } rows[] = {
        {"left", "top", 1.0f, {10, 20}, {101, 51}},
        {"center", "top", 1.0f, {-40, 20}, {101, 51}}, // 10 - 101 / 2
        {"right", "bottom", 1.0f, {-91, -31}, {101, 51}},
        {"center", "center", 1.0f, {-40, -5}, {101, 51}},
        {"Right", "Bottom", 1.0f, {10, 20}, {101, 51}}, // the words are case-sensitive
        {"middle", "", 1.0f, {10, 20}, {101, 51}},
        {"center", "center", 0.5f, {-15, 7}, {51, 26}}, // 50.5 and 25.5 round up
        {"right", "bottom", 2.0f, {-192, -82}, {202, 102}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.h_align) + " " + row.v_align + " x" + std::to_string(row.scale));
        // The image is given for the normal state only; the three null pointers leave the other
        // states without one.
        const auto spot = make_image_button_spot_with_images(face, nullptr, nullptr, nullptr, path,
                                                             vanto::quobel::common_property_manager_id, loader);
        spot->set_position({10, 20}, ButtonWithSpots::normal);
        spot->set_scale(row.scale, ButtonWithSpots::normal);
        spot->set_h_align(row.h_align);
        spot->set_v_align(row.v_align);
        EXPECT_EQ(spot->position(ButtonWithSpots::normal), row.position);
        EXPECT_EQ(spot->dimensions(ButtonWithSpots::normal), row.size);
    }
}

TEST_F(ImageSpots, DrawsAtNaturalSizeScaledFromTheCornerOrNotAtAll)
{
    loader->images["a"] = face;
    // Gives the face the name under which the expected calls below list it.
    Kivo::testing::NamedImage named(face.get(), "face");
    set_layout(path, "normal_image", "a");
    set_layout(path, "normal_position", "100; 50");
    const auto spot = make();
    // Scale 1 takes the plain copy, with no stretching. Another positive scale stretches the full
    // 101 x 51 source into the scaled bounds, here 51 x 26 with the corner kept at 100,50. Zero
    // and negative scales reach the destination with no call at all.
    const struct {
        float scale;
        std::vector<std::string> calls;
    } rows[] = {
        {1.0f, {"Blt face 100,50 (0,0,101,51) FFFFFFFF m0"}},
        {0.5f, {"StretchBlt face (100,50,51,26) (0,0,101,51) clip(0,0,400,400) FFFFFFFF m0"}},
        {0.0f, {}},
        {-1.0f, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scale);
        spot->set_scale(row.scale, ButtonWithSpots::normal);
        EXPECT_EQ(drawn(*spot, ButtonWithSpots::normal), row.calls);
    }
}

TEST_F(ImageSpots, HitsOpaquePixelsOfTheUnscaledImage)
{
    // Opaque but for a transparent 2 x 2 corner at the top left.
    const auto image = solid(10, 10);
    // These pixels stay white and lose only their alpha, so a miss on them shows that the test
    // looks at the alpha and not at the colour.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            image->GetBits()[y * 10 + x] = 0x00FFFFFFu;
    // The pixels were written straight into the buffer, so the image has to be told that they
    // changed.
    image->BitsChanged();
    const auto spot = make_image_button_spot_with_images(image, nullptr, nullptr, nullptr, path,
                                                         vanto::quobel::common_property_manager_id, loader);
    spot->set_position({20, 30}, ButtonWithSpots::normal);
    // The image covers x 20 to 29 and y 30 to 39, and a point is looked up relative to its corner:
    // 21,31 is pixel 1,1 in the transparent part, 29,39 is the last pixel, 9,9. The scale plays no
    // part, so at scale 2 the point 32,35 lies on the drawn image but misses, and at scale 0 an
    // image that is not drawn can still be hit.
    const struct {
        const char* name;
        float scale;
        Point2<int> point;
        bool hit;
    } rows[] = {
        {"opaque pixel", 1.0f, {25, 35}, true},
        {"transparent pixel", 1.0f, {21, 31}, false},
        {"left of the image", 1.0f, {19, 35}, false},
        {"the last column", 1.0f, {29, 39}, true},
        {"beyond the last column", 1.0f, {30, 35}, false},
        {"scale 2 hits only the unscaled area", 2.0f, {32, 35}, false},
        {"scale 0 still hits", 0.0f, {25, 35}, true},
        {"a negative scale still hits", -1.0f, {25, 35}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        spot->set_scale(row.scale, ButtonWithSpots::normal);
        EXPECT_EQ(spot->inside(row.point, ButtonWithSpots::normal), row.hit);
    }
}

TEST_F(ImageSpots, ANameTheLoaderDoesNotKnowLeavesTheStateEmpty)
{
    set_layout(path, "normal_image", "buttons/missing");
    const auto spot = make();
    // The loader is asked once per state, the normal one first, and also for states whose name is
    // empty. A loader must therefore cope with an empty name.
    EXPECT_EQ(loader->asked, (std::vector<std::string>{"buttons/missing", "", "", ""}));
    EXPECT_EQ(spot->image(ButtonWithSpots::normal), nullptr);
    // A state without an image is measured as 0 x 0, draws nothing and is missed even at its own
    // anchor, so callers need no check of their own.
    EXPECT_EQ(spot->dimensions(ButtonWithSpots::normal), (Dimensions2<int>(0, 0)));
    EXPECT_TRUE(drawn(*spot, ButtonWithSpots::normal).empty());
    EXPECT_FALSE(spot->inside({0, 0}, ButtonWithSpots::normal));
}

TEST_F(ImageSpots, WithoutALoaderNothingIsFound)
{
    set_layout(path, "normal_image", "buttons/ok");
    // A null loader is accepted both here and in the later call that sets an image by name; each
    // lookup then ends in a null image.
    const auto spot = make_image_button_spot(path, vanto::quobel::common_property_manager_id, nullptr);
    EXPECT_EQ(spot->image(ButtonWithSpots::normal), nullptr);
    spot->set_image("buttons/ok", ButtonWithSpots::active);
    EXPECT_EQ(spot->image(ButtonWithSpots::active), nullptr);
}

TEST_F(ImageSpots, GivenImagesStayWhateverThePropertiesName)
{
    loader->images["other"] = solid(5, 5);
    set_layout(path, "normal_image", "other");
    const auto active = solid(3, 3);
    const auto spot = make_image_button_spot_with_images(face, active, nullptr, nullptr, path,
                                                         vanto::quobel::common_property_manager_id, loader);
    // Given images replace the lookup for all states, including the two passed as null.
    EXPECT_TRUE(loader->asked.empty());
    EXPECT_EQ(spot->image(ButtonWithSpots::normal), face);
    EXPECT_EQ(spot->image(ButtonWithSpots::active), active);
    set_layout(path, "normal_image", "other");
    EXPECT_EQ(spot->image(ButtonWithSpots::normal), face) << "the image keys are not followed";
}

TEST_F(ImageSpots, WithInputDisabledTheSpotIsDrawnAndMeasuredButNeverHit)
{
    // Only the image keys are ignored when images are given; this one is still read from the
    // properties.
    set_layout(path, "input_enabled", "false");
    const auto spot = make_image_button_spot_with_images(face, nullptr, nullptr, nullptr, path,
                                                         vanto::quobel::common_property_manager_id, loader);
    EXPECT_FALSE(spot->inside({5, 5}, ButtonWithSpots::normal));
    EXPECT_EQ(drawn(*spot, ButtonWithSpots::normal).size(), 1u);
    ButtonWithSpots button;
    button.add_spot(spot, 0);
    // The button's bounds include the spot although it cannot be hit.
    EXPECT_EQ(button.extent(), (Point2<int>(101, 51)));
}

TEST_F(ImageSpots, InsideAButtonTheStateChoosesTheLook)
{
    // The images are passed in the order normal, active, selected, disabled.
    const auto spot = make_image_button_spot_with_images(face, nullptr, solid(4, 4), nullptr, path,
                                                         vanto::quobel::common_property_manager_id, loader);
    ButtonWithSpots button;
    // The button refuses points outside its own rectangle before asking a spot, so it must be
    // large enough to hold the points tested.
    button.set_dimensions({200, 100});
    button.add_spot(spot, 0);
    EXPECT_TRUE(button.inside({50, 30}));
    // Pressing changes the state handed to the spot, and with it the image tested: 50,30 lies far
    // outside the 4 x 4 one, while 3,3 is its last pixel.
    button.set_pressed(true);
    EXPECT_FALSE(button.inside({50, 30})) << "the selected image is 4 x 4";
    EXPECT_TRUE(button.inside({3, 3}));
}

TEST_F(ImageSpots, DesignModeOffersTheAlignmentWords)
{
    // Has to come before the spot is made, because the spot registers its word lists while it is
    // built.
    vanto::properties::make_property_value_selecters();
    const auto spot = make();
    auto* selecters = vanto::properties::property_value_selecters();
    // The cast gives null both when no selecter is registered for the key and when it is of
    // another kind; the assertion further down catches either case.
    const auto h = std::dynamic_pointer_cast<vanto::properties::StringListPropertyValueSelecter>(
        selecters->find(path, "h_align"));
    const auto v = std::dynamic_pointer_cast<vanto::properties::StringListPropertyValueSelecter>(
        selecters->find(path, "v_align"));
    // Cleared before the assertions because a failing ASSERT leaves the test at once and would let
    // the global registry reach later tests. The two shared pointers keep the found selecters
    // alive.
    vanto::properties::clear_property_value_selecters();
    ASSERT_TRUE(h && v);
    // The count is asserted first so that the index below stays in range; items are numbered from
    // 0, so 1 is the middle word.
    ASSERT_EQ(h->count(), 3u);
    EXPECT_EQ(h->item(1), "center");
    ASSERT_EQ(v->count(), 3u);
    EXPECT_EQ(v->item(2), "bottom");
}
