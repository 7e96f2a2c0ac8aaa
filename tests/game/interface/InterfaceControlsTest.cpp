// Message boxes and tooltips made for a scene: the layout's own text unless
// one is given, the supplied image, and the tooltip's text and
// colour from the tooltip layout.

#include "game/scene/Helpers.h"

#include "game/scene/Scene.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/TextSpot.h"
#include "quobel/gui/Tooltip.h"

#include "game_framework/gui/SpotTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel_game::gui::SpotsPanelImageSpot;
using vanto::quobel_game::gui::SpotsPanelTextSpot;

namespace {

// Builds message boxes and tooltips through the scene's factory helpers and checks the finished
// control trees. The fixture writes a small layout and the language text first, because the
// helpers take their texts and colours from there. The tests then reach into the spots and
// contents of the controls they get back.
const std::string kBox = "root/gui/message_box/notice";

struct SceneControls : spot_test::SpotFixture {
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");

    void SetUp() override
    {
        SpotFixture::SetUp();
        vanto::quobel::Skin::instance()->set_text("root/texts/notice", u"The layout's own");
        // The order counts: the tests take the image from the first spot and the text from the
        // last.
        set_layout(kBox + "/back_panel", "spots", "image; text");
        set_layout(kBox + "/back_panel/image", "image", "gui/back");
        set_layout(kBox + "/back_panel/text", "text_key", "root/texts/notice");
        set_layout(kBox + "/buttons/ok", "dimensions", "80; 30");
    }

    static std::u16string text_of(vanto::quobel_game::gui::MessageBoxControl& box)
    {
        auto* spot = dynamic_cast<SpotsPanelTextSpot*>(box.panel().spots().back().get());
        // A last spot of another type gives a marker string, so the comparison fails with a
        // readable message instead of a null dereference.
        return spot ? spot->markup().text() : u"<no text spot>";
    }
};

} // namespace

TEST_F(SceneControls, MessageBoxesKeepTheLayoutsTextUnlessGivenOne)
{
    // The empty text and the null image together ask for what the layout holds.
    const auto plain = make_message_box("notice", "ok", *scene, u"", nullptr);
    ASSERT_EQ(plain->panel().spots().size(), 2u);
    EXPECT_EQ(text_of(*plain), u"The layout's own");
    EXPECT_EQ(plain->buttons().count("ok"), 1u);
    EXPECT_EQ(plain->parent(), nullptr) << "built, not attached";

    const auto picture = spot_test::solid(4, 4);
    const auto given = make_message_box("notice", "ok", *scene, u"Given", picture);
    EXPECT_EQ(text_of(*given), u"Given");
    auto* image = dynamic_cast<SpotsPanelImageSpot*>(given->panel().spots().front().get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image(), picture);
}

TEST_F(SceneControls, TooltipsHoldTheTextInTheLayoutsColour)
{
    const auto white = make_tooltip(*scene, u"Hello", 120);
    auto* content = dynamic_cast<vanto::quobel::StaticText*>(white->content().get());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->text(), u"Hello");
    EXPECT_EQ(content->spot().color(), Kivo::Color(255, 255, 255, 255));
    EXPECT_EQ(white->parent(), nullptr);

    // The first tooltip was made with no colour set and came out opaque white. The edit comes
    // before the second is made, so that one picks up 10, 20, 30.
    set_language("root/common/tooltips/tooltip", "color", "10; 20; 30");
    const auto coloured = make_tooltip(*scene, u"Hi", 80);
    auto* second = dynamic_cast<vanto::quobel::StaticText*>(coloured->content().get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->spot().color(), Kivo::Color(10, 20, 30));
}
