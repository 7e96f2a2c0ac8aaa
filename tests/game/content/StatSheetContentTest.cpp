// The statistics sheet of a new hero as the sample's level and language
// give it: he starts on a vehicle the sheet can name, and the job he does
// not have yet leaves no empty brackets.

#include "game/base/GamePaths.h"
#include "game/hero/HeroSceneObject.h"
#include "game/windows/StatScreenControl.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"

#include "LoadedTownLevel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vanto::quobel_game::vor_lane;

namespace {

using StatSheetContent = game_content_test::LoadedTownLevelFile;

std::string shown(const std::u16string& text)
{
    std::string out;
    for (const char16_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace

TEST_F(StatSheetContent, ANewHeroWalksOnAVehicleTheSheetNamesAndHisMissingJobLeavesNoBrackets)
{
    vanto::quobel::QuobelPropertyHolder params(scene_params_path("main"), "main");
    const std::string group = params.text("vehicle_group", "");
    const std::string vehicle = params.text("vehicle", "");
    ASSERT_FALSE(vehicle.empty()) << "the hero starts on no vehicle, and the sheet names none";
    vanto::quobel::QuobelPropertyHolder catalogue("root/scenes/main/vehicles/" + group + "/" + vehicle, "main");
    EXPECT_NE(catalogue.properties(), nullptr) << group << "/" << vehicle << " is no vehicle of the level";
    const std::string key = "root/vehicle_names/@" + vehicle;
    EXPECT_NE(shown(vanto::quobel::Skin::instance()->text(key)), key);

    auto hero = std::make_shared<HeroSceneObject>();
    scene->add_object(hero);
    const StatScreenControl::InfoControl info(scene.get());
    EXPECT_EQ(info.text().find(u"()"), std::u16string::npos) << shown(info.text());
}
