// The exit buttons of the statistics, task list and race windows in the
// packed sample content: each label is laid out where its text spot reads
// it, so it stands inside its button in every state.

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

} // namespace

TEST_F(WindowExitContent, EachWindowsExitLabelStandsInsideItsButton)
{
    using vanto::quobel::common_property_manager_id;
    using State = vanto::quobel_game::gui::TextButtonSpot::State;
    const vanto::properties::PropertyManager* common = managers.find(common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const auto game = game_content_test::loaded_game_resources();
    const auto fonts = vanto::quobel_game::gui::make_font_loader(game);
    for (const char* window : {"stats", "tasks", "task_progress"}) {
        SCOPED_TRACE(window);
        const std::string exit = std::string("root/gui/game_screens/") + window + "/exit";
        const vanto::properties::Properties* node = common->find(exit);
        const vanto::properties::Property* size = node ? node->find("dimensions") : nullptr;
        int width = 0, height = 0;
        ASSERT_TRUE(size != nullptr && std::sscanf(size->value().c_str(), "%d; %d", &width, &height) == 2);
        auto label = vanto::quobel_game::gui::make_text_button_spot_with_text(u"OK", exit + "/text",
                                                                             common_property_manager_id, fonts);
        for (const State state : {State::normal, State::active, State::selected, State::disabled}) {
            SCOPED_TRACE(static_cast<int>(state));
            const vanto::math::Point2<int> at = label->position(state);
            const vanto::math::Dimensions2<int> text = label->dimensions(state);
            EXPECT_GT(text.width, 0) << "the label has its font";
            EXPECT_GE(at.x, 0);
            EXPECT_GE(at.y, 0);
            EXPECT_LE(at.x + text.width, width);
            EXPECT_LE(at.y + text.height, height);
        }
    }
}
