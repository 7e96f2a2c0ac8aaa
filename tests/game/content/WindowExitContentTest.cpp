// The exit buttons of the statistics, task list and race windows and the
// HUD's task line in the packed sample content: each label is laid out
// where its text spot reads it, so it stands inside its button in every
// state.

#include "LoadedGameResources.h"
#include "game/samples/PackedSampleScreens.h"

#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using WindowExitContent = sample_fixture::PackedSampleScreens;

// Each state of the label at `label` stands inside the box of `box`'s
// "dimensions", at least `margin` pixels from its left and top edges.
void ExpectLabelInside(const sample_fixture::PackedSampleScreens& screens, const std::string& box,
                       const std::string& label, int margin)
{
    using vanto::quobel::common_property_manager_id;
    using State = vanto::quobel_game::gui::TextButtonSpot::State;
    const vanto::properties::PropertyManager* common = screens.managers.find(common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const auto game = game_content_test::loaded_game_resources();
    const auto fonts = vanto::quobel_game::gui::make_font_loader(game);
    const vanto::properties::Properties* node = common->find(box);
    const vanto::properties::Property* size = node ? node->find("dimensions") : nullptr;
    int width = 0, height = 0;
    ASSERT_TRUE(size != nullptr && std::sscanf(size->value().c_str(), "%d; %d", &width, &height) == 2);
    auto spot = vanto::quobel_game::gui::make_text_button_spot_with_text(u"OK", label, common_property_manager_id,
                                                                        fonts);
    for (const State state : {State::normal, State::active, State::selected, State::disabled}) {
        SCOPED_TRACE(static_cast<int>(state));
        const vanto::math::Point2<int> at = spot->position(state);
        const vanto::math::Dimensions2<int> text = spot->dimensions(state);
        EXPECT_GT(text.width, 0) << "the label has its font";
        EXPECT_GE(at.x, margin);
        EXPECT_GE(at.y, margin);
        EXPECT_LE(at.x + text.width, width);
        EXPECT_LE(at.y + text.height, height);
    }
}

} // namespace

TEST_F(WindowExitContent, EachWindowsExitLabelStandsInsideItsButton)
{
    for (const char* window : {"stats", "tasks", "task_progress"}) {
        SCOPED_TRACE(window);
        const std::string exit = std::string("root/gui/game_screens/") + window + "/exit";
        ExpectLabelInside(*this, exit, exit + "/text", 0);
    }
}

// The HUD's task line reads its texts' places per button state: a bare
// "position" is not read, and the text would touch the line's corner.
TEST_F(WindowExitContent, TheTaskLinesTextsStandInsideTheLineClearOfItsRim)
{
    const std::string line = "root/gui/interface/current_task";
    for (const char* text : {"/text", "/all_complete_text"}) {
        SCOPED_TRACE(text);
        ExpectLabelInside(*this, line, line + text, 4);
    }
}
