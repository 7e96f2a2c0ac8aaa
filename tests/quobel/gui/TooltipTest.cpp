// Tooltips: the frame read from the common skin, the layout around the
// content, the nine parts and their mirroring, placing at an anchor, and the
// popup taken away only by the tooltip that is shown.

#include "quobel/gui/Tooltip.h"

#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestSupport.h"
#include "quobel/QuobelTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

using namespace vanto::quobel;
using vanto::math::Dimensions2;
using vanto::math::Point2;

namespace {

constexpr Kivo::Color red(255, 0, 0);
constexpr Kivo::Color green(0, 255, 0);

// A control of fixed size, so that the tooltip's layout can be worked out in numbers.
class Box : public Control {
public:
    Box(int w, int h) { set_dimensions({w, h}); }
};

// A common skin over empty stores; "tip" has borders 2, 3, 4, 5 and no
// paddings, "padded" the same borders and paddings 1, 1, 1, 1.
struct Tooltips : ::testing::Test {
    // Has to exist before the skin, which works on these stores.
    quobel_test::PublishedStores stores;
    Tooltips()
    {
        Skin::create_common_instance(nullptr);
        // "small" gets the same borders; the tests use it for a frame too small to hold them.
        for (const char* node : {"tip/border", "padded/border", "small/border"})
            sides(node, 2, 3, 4, 5);
        sides("padded/padding", 1, 1, 1, 1);
    }
    // The destructor's body runs before the members are destroyed, so the skins are gone before
    // the stores.
    ~Tooltips() override { Skin::destroy_instances(); }
    // Writes the four sides as separate properties of one node. A tooltip reads them when it is
    // constructed, so they have to be set before.
    void sides(const std::string& node, int left, int top, int right, int bottom)
    {
        const char* names[] = {"left", "top", "right", "bottom"};
        const int values[] = {left, top, right, bottom};
        for (int i = 0; i < 4; ++i)
            stores.set(common_property_manager_id, node, names[i], std::to_string(values[i]));
    }
    // The tooltip drawn alone into a cleared image of its size.
    static std::unique_ptr<Kivo::MemoryImage> drawn(Tooltip& tip)
    {
        auto image = std::make_unique<Kivo::MemoryImage>();
        image->Create(tip.dimensions().width, tip.dimensions().height);
        // Cleared pixels have alpha 0, which the tests use to recognise places where nothing was
        // drawn.
        image->Clear();
        Kivo::Graphics g(image.get());
        tip.on_draw(g);
        return image;
    }
};

// Drawing through the blitters may round a channel by a few steps.
bool near(const Kivo::Color& got, const Kivo::Color& want)
{
    auto close = [](int a, int b) { return a - b <= 8 && b - a <= 8; };
    return close(got.red, want.red) && close(got.green, want.green) && close(got.blue, want.blue) &&
           close(got.alpha, want.alpha);
}

// 12 x 12, green with a red top-left block of the left and top borders.
std::unique_ptr<Kivo::MemoryImage> frame_image(int w = 12, int h = 12)
{
    auto image = std::make_unique<Kivo::MemoryImage>();
    image->Create(w, h);
    image->FillRect(Kivo::Rect(0, 0, w, h), green, 0);
    // The red block is 2 x 3, just the top-left corner part for borders 2 and 3. Its colour shows
    // where mirroring has taken that corner.
    image->FillRect(Kivo::Rect(0, 0, 2, 3), red, 0);
    return image;
}

} // namespace

TEST_F(Tooltips, TheFrameComesFromTheSkinAndSizesAroundTheContent)
{
    auto content = std::make_shared<Box>(20, 10);
    Tooltip tip("tip", content);
    EXPECT_EQ((std::array{tip.border_left(), tip.border_top(), tip.border_right(), tip.border_bottom()}),
              (std::array{2, 3, 4, 5}));
    EXPECT_EQ((std::array{tip.padding_left(), tip.padding_top(), tip.padding_right(), tip.padding_bottom()}),
              (std::array{2, 3, 4, 5}))
        << "paddings default to the borders";
    EXPECT_EQ(content->parent(), &tip);
    EXPECT_EQ(content->position(), (Point2<int>(2, 3)));
    // Paddings plus content: 2 + 20 + 4 = 26 across and 3 + 10 + 5 = 18 down.
    EXPECT_EQ(tip.dimensions(), (Dimensions2<int>(26, 18)));
    EXPECT_TRUE(tip.impl()->mTranslucent);

    Tooltip padded("padded", std::make_shared<Box>(1, 1));
    EXPECT_EQ(padded.content()->position(), (Point2<int>(1, 1)));
    // The content with its paddings would need only 3 x 3, so the borders decide: 2 + 4 = 6 and 3
    // + 5 = 8.
    EXPECT_EQ(padded.dimensions(), (Dimensions2<int>(6, 8))) << "at least the borders";

    // Without a frame image only the content is drawn.
    auto image = drawn(tip);
    // Row 0 lies above the content, which starts at y 3, so a painted pixel here could only come
    // from a frame.
    for (int x = 0; x < 26; x += 5)
        EXPECT_EQ(image->get_pixel(x, 0).alpha, 0);
}

TEST_F(Tooltips, MirroringSwapsTheSidesAndFlipsTheParts)
{
    Tooltip tip("tip", std::make_shared<Box>(20, 10));
    auto frame = frame_image();
    tip.set_background(frame.get());
    auto plain = drawn(tip);
    EXPECT_TRUE(near(plain->get_pixel(0, 0), red));
    EXPECT_TRUE(near(plain->get_pixel(25, 0), green));
    // Inside the borders the frame has 6 x 4 pixels left; they are stretched over the 20 x 10 of
    // the content.
    EXPECT_TRUE(near(plain->get_pixel(13, 9), green)) << "the stretched centre";

    tip.mirror_horizontal();
    EXPECT_TRUE(tip.mirrored_horizontally());
    // The sides trade places, so the left border is the former right one, and the content moves
    // from x 2 to x 4. The total size stays 26 x 18.
    EXPECT_EQ(tip.border_left(), 4);
    EXPECT_EQ(tip.padding_right(), 2);
    EXPECT_EQ(tip.content()->position(), (Point2<int>(4, 3)));
    auto flipped = drawn(tip);
    EXPECT_TRUE(near(flipped->get_pixel(0, 0), green));
    EXPECT_TRUE(near(flipped->get_pixel(25, 0), red));
    // Flipping works on the tooltip's own parts, so the caller's image can be used again.
    EXPECT_TRUE(near(frame->get_pixel(0, 0), red)) << "the frame image itself stays";

    tip.mirror_vertical();
    auto both = drawn(tip);
    EXPECT_TRUE(near(both->get_pixel(25, 17), red));
    EXPECT_TRUE(near(both->get_pixel(25, 0), green));
    // Undone in the other order than a stack would need: vertical was applied last and goes first,
    // and the two directions do not depend on each other.
    tip.mirror_vertical();
    tip.mirror_horizontal();
    EXPECT_FALSE(tip.mirrored_horizontally());
    EXPECT_EQ(tip.border_left(), 2);
    EXPECT_EQ(tip.content()->position(), (Point2<int>(2, 3)));
    auto back = drawn(tip);
    // Compared pixel by pixel with the first drawing, so that a part left flipped or misplaced
    // anywhere would show.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 26; ++x)
            ASSERT_TRUE(near(back->get_pixel(x, y), plain->get_pixel(x, y))) << x << "," << y;

    tip.set_background(nullptr);
    EXPECT_TRUE(near(drawn(tip)->get_pixel(0, 0), red)) << "null keeps the parts";
}

TEST_F(Tooltips, AFrameSmallerThanItsBordersDrawsOnlyTheWholeParts)
{
    Tooltip tip("small", std::make_shared<Box>(20, 10));
    // The borders need 6 x 8 and the frame has 4 x 4, so the centre would get a negative size, 4 -
    // 6 and 4 - 8. Such parts have to be left out.
    auto frame = frame_image(4, 4); // borders 2 + 4 across, 3 + 5 down
    tip.set_background(frame.get());
    auto image = drawn(tip);
    EXPECT_TRUE(near(image->get_pixel(0, 0), red)) << "the top-left corner fits";
    EXPECT_EQ(image->get_pixel(13, 9).alpha, 0) << "no centre";
    tip.mirror_horizontal();
    tip.mirror_vertical();
    // The pixels are not checked; mirroring and drawing just have to get through with parts
    // missing.
    drawn(tip);
}

TEST_F(Tooltips, PlacedAtAnAnchorByTheMirrorState)
{
    struct Case { bool h, v; Point2<int> expected; };
    const Case cases[] = {
        {false, false, {100 - 26 + 5, 200 - 18}},
        {true, false, {100 - 5, 200 - 18}},
        {false, true, {100 - 26 + 5, 200}},
        {true, true, {100 - 5, 200}},
    };
    for (const Case& c : cases) {
        // A new tooltip per case, because mirroring toggles and would carry over into the next
        // one.
        auto tip = std::make_shared<Tooltip>("tip", std::make_shared<Box>(20, 10));
        if (c.h)
            tip->mirror_horizontal();
        if (c.v)
            tip->mirror_vertical();
        // The tooltip is 26 x 18. Unmirrored it ends 5 past the anchor and sits on top of it, at
        // (79, 182). Mirrored horizontally it starts 5 before the anchor, at x 95; mirrored
        // vertically it hangs below, at y 200.
        Tooltip::place_at_anchor(tip, {100, 200}, 5);
        EXPECT_EQ(tip->position(), c.expected) << c.h << c.v;
    }
}

TEST_F(Tooltips, OnlyTheShownTooltipTakesThePopupAway)
{
    Kivo::test::FakeWidgetApp app;
    // The manager keeps the app's address, so the app is declared first and destroyed last.
    Kivo::WidgetManager manager(&app);
    auto shown = std::make_unique<Tooltip>("tip");
    // Built from the same skin node as the shown one, so only the identity of the widget can tell
    // them apart.
    auto rebuilt = std::make_unique<Tooltip>("tip");
    manager.SetPopup(shown->impl());
    manager.AddWidget(rebuilt->impl()); // in the manager, but not its popup
    EXPECT_TRUE(shown->is_shown());
    EXPECT_FALSE(rebuilt->is_shown());
    rebuilt.reset();
    // Destroying a tooltip that is not the popup must leave the shown one in place, as when a new
    // tooltip is already up while an old one goes.
    EXPECT_EQ(manager.mPopupWidget, shown->impl());
    shown.reset();
    EXPECT_EQ(manager.mPopupWidget, nullptr);
    // Both tooltips also took their widgets out of the manager when they were destroyed, so it
    // holds no pointer to a dead widget.
    EXPECT_TRUE(manager.mWidgets.empty());
}
