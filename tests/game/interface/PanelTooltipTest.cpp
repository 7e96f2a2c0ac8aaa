// A spots panel drawn into a tooltip's picture: the picture covers the
// panel's extent, at least one pixel and at most the limit a side, and the
// tooltip shows it as its content.

#include "game/interface/PanelTooltip.h"

#include "framework/display/MemoryImage.h"
#include "game/scene/Scene.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vanto::quobel_game::vor_lane;
namespace gui = vanto::quobel_game::gui;
namespace math = vanto::math;

namespace {

// A spot of a fixed place and size that draws nothing.
class Box : public gui::SpotsPanel::BaseSpot {
public:
    Box(math::Point2<int> at, math::Dimensions2<int> size) : at_(at), size_(size) {}
    void draw(Kivo::Graphics&, const math::Point2<int>&) override {}
    math::Point2<int> position() override { return at_; }
    math::Dimensions2<int> dimensions() override { return size_; }

private:
    math::Point2<int> at_;
    math::Dimensions2<int> size_;
};

TEST(PanelPicture, CoversTheExtentFromOnePixelUpToTheLimitASide)
{
    struct Case {
        math::Point2<int> at;
        math::Dimensions2<int> size;
        int width;
        int height;
    };
    const Case cases[] = {
        {{0, 0}, {30, 20}, 30, 20},
        {{10, 4}, {30, 20}, 40, 24},
        {{0, 0}, {9000, 10}, panel_picture_limit, 10},
        {{5000, 5000}, {1, 1}, panel_picture_limit, panel_picture_limit},
        {{-50, -50}, {10, 10}, 1, 1},
    };
    for (const Case& c : cases) {
        gui::SpotsPanel panel;
        panel.add_spot(std::make_shared<Box>(c.at, c.size));
        const std::shared_ptr<Kivo::MemoryImage> picture = draw_panel_picture(panel);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), c.width) << c.at.x << "," << c.at.y;
        EXPECT_EQ(picture->GetHeight(), c.height) << c.at.x << "," << c.at.y;
    }
    // A given extent stands for the panel's own, within the same bounds.
    gui::SpotsPanel wide;
    wide.add_spot(std::make_shared<Box>(math::Point2<int>{0, 0}, math::Dimensions2<int>{300, 200}));
    const std::shared_ptr<Kivo::MemoryImage> back = draw_panel_picture(wide, {120, 80});
    EXPECT_EQ(back->GetWidth(), 120);
    EXPECT_EQ(back->GetHeight(), 80);
    EXPECT_EQ(draw_panel_picture(wide, {0, 99999})->GetHeight(), panel_picture_limit);
    EXPECT_EQ(draw_panel_picture(wide, {0, 99999})->GetWidth(), 1);
    // An empty panel's extent is negative.
    gui::SpotsPanel empty;
    const std::shared_ptr<Kivo::MemoryImage> picture = draw_panel_picture(empty);
    EXPECT_EQ(picture->GetWidth(), 1);
    EXPECT_EQ(picture->GetHeight(), 1);
}

TEST(PanelTooltip, ShowsThePanelsPictureAsItsContent)
{
    Scene scene;
    gui::SpotsPanel panel;
    panel.add_spot(std::make_shared<Box>(math::Point2<int>{0, 0}, math::Dimensions2<int>{9000, 12}));
    const std::shared_ptr<vanto::quobel::Tooltip> tooltip = make_panel_tooltip(scene, panel);
    ASSERT_NE(tooltip, nullptr);
    ASSERT_NE(tooltip->content(), nullptr);
    EXPECT_EQ(tooltip->content()->dimensions().width, panel_picture_limit);
    EXPECT_EQ(tooltip->content()->dimensions().height, 12);
    EXPECT_EQ(tooltip->parent(), nullptr) << "not attached";
}

} // namespace
