// The table of screen makers: a name asks for its maker with the scene and
// the rule's values, an unknown name or a maker that makes nothing gives no
// screen, a second registration replaces the first, and only a screen that
// tells its close counts as closed.

#include "game/session/ScreenMakers.h"

#include "game/scene/Scene.h"
#include "quobel/gui/Control.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

using namespace vanto::quobel_game::vor_lane;

namespace {

struct Closing : vanto::quobel::Control, ClosingScreen {
    bool done = false;
    bool closed() const override { return done; }
};

// Names of these tests' own, apart from the game's.
constexpr const char* probe = "screen_makers_test.probe";
constexpr const char* empty = "screen_makers_test.empty";

} // namespace

TEST(ScreenMakers, TheMakerGetsTheSceneAndTheValuesOfTheRule)
{
    const auto scene = std::make_shared<Scene>("main");
    Scene* seen_scene = nullptr;
    std::string seen_value;
    register_screen_maker(probe, [&](Scene* made_for, const std::any& values) {
        seen_scene = made_for;
        const auto* text = std::any_cast<std::string>(&values);
        seen_value = text != nullptr ? *text : "no string";
        return std::make_shared<vanto::quobel::Control>();
    });
    EXPECT_NE(make_screen(probe, scene.get(), std::string("the building")), nullptr);
    EXPECT_EQ(seen_scene, scene.get());
    EXPECT_EQ(seen_value, "the building");
    EXPECT_NE(make_screen(probe, nullptr), nullptr);
    EXPECT_EQ(seen_value, "no string") << "no values: an empty record";
    // The maker holds this test's locals.
    register_screen_maker(probe, {});
}

TEST(ScreenMakers, NoScreenWithoutAMakerOrWhenTheMakerMakesNone)
{
    EXPECT_EQ(make_screen("screen_makers_test.never_registered", nullptr), nullptr);
    register_screen_maker(empty, {});
    EXPECT_EQ(make_screen(empty, nullptr), nullptr) << "an empty function";
    register_screen_maker(empty, [](Scene*, const std::any&) { return std::shared_ptr<vanto::quobel::Control>(); });
    EXPECT_EQ(make_screen(empty, nullptr), nullptr);
}

TEST(ScreenMakers, ALaterRegistrationReplacesTheFirst)
{
    auto first = std::make_shared<vanto::quobel::Control>();
    auto second = std::make_shared<vanto::quobel::Control>();
    register_screen_maker(probe, [first](Scene*, const std::any&) { return first; });
    register_screen_maker(probe, [second](Scene*, const std::any&) { return second; });
    EXPECT_EQ(make_screen(probe, nullptr), second);
}

TEST(ScreenMakers, OnlyAScreenThatTellsItsCloseIsClosed)
{
    Closing closing;
    EXPECT_FALSE(screen_closed(&closing));
    closing.done = true;
    EXPECT_TRUE(screen_closed(&closing));
    const vanto::quobel::Control plain;
    EXPECT_FALSE(screen_closed(&plain)) << "a screen that does not tell";
    EXPECT_FALSE(screen_closed(nullptr));
}
