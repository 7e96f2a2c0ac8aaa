// The credits and the final screen: a click during the fade-in fades out
// from where it stood; the roll starts again from the bottom once the
// image has passed the top; the final screen's clicks open one hall of
// fame, whose closing runs the owner's callback once and fades the screen
// out; the pictures of the places are transparent beyond the character.

#include "game/menu/CreditsScreen.h"
#include "game/menu/FinalScreen.h"
#include "game/menu/HighScoresScreen.h"

#include "game/hero/HeroSceneObject.h"
#include "game/base/ControlMovers.h"
#include "game/base/MenuIds.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game_framework/screens/ScreensTestSupport.h"
#include "platform/ScratchFolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"

#include "framework/display/MemoryImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace vanto::quobel_game::vor_lane;

// Holds the input that the key and select events are built from; the screens themselves are
// created inside each test.
struct Credits : screens_test::GameScreensFixture {
    vanto::quobel::Input input;
};

TEST_F(Credits, AnEarlyClickFadesOutForAsLongAsItHadFadedIn)
{
    CreditsScreenControl credits(nullptr);
    // Four steps of 0.1 bring alpha from 0 to 0.4, so the screen is still fading in when the click
    // comes.
    for (int i = 0; i < 4; ++i)
        credits.on_update(0.1f);
    EXPECT_NEAR(credits.alpha, 0.4f, 1e-5f);
    EXPECT_TRUE(credits.accepts(vanto::quobel::KeyPressEvent(input, 65, false)));
    EXPECT_TRUE(credits.handle(vanto::quobel::SelectPressEvent(input)));
    EXPECT_TRUE(credits.leaving);
    // Leaving from 0.4, three steps of 0.1 leave about 0.1, so the screen must not be finished
    // yet.
    for (int i = 0; i < 3; ++i)
        credits.on_update(0.1f);
    EXPECT_FALSE(credits.finished);
    // The last step is slightly longer than the 0.1 that remains, so rounding left by the earlier
    // steps cannot keep alpha above zero; the clamp then makes the exact comparison with 0 valid.
    credits.on_update(0.11f);
    EXPECT_TRUE(credits.finished);
    EXPECT_EQ(credits.alpha, 0.0f);
}

TEST_F(Credits, TheRollStartsAgainFromTheBottomOnceItHasPassedTheTop)
{
    vanto::quobel::QuobelPropertyHolder holder("root/common/credits", vanto::quobel::common_property_manager_id);
    CreditsRoll roll(holder);
    EXPECT_EQ(roll.scroll_speed, 50.0f);
    auto image = std::make_shared<Kivo::MemoryImage>();
    // The height of 100 decides the restart: the roll has passed the top when offset plus 100
    // reaches 0.
    image->Create(40, 100);
    roll.image = image;
    roll.scroll_offset = 600.0f;
    // 700 pixels at 50 per second: the bottom edge reaches the top.
    for (int i = 0; i < 139; ++i)
        roll.scroll(0.1f, 600);
    // 139 steps of 5 pixels move the offset from 600 to -95, which leaves the last 5 pixels of the
    // image below the top edge. The tolerance covers the rounding of repeated float steps.
    EXPECT_NEAR(roll.scroll_offset, -95.0f, 1e-2f);
    roll.scroll(0.1f, 600);
    EXPECT_EQ(roll.scroll_offset, 600.0f) << "again from the bottom edge";
    // With no image there is no height to measure the end by, so the offset just goes on falling,
    // even from far above the top.
    roll.image.reset();
    roll.scroll_offset = -5000.0f;
    roll.scroll(0.1f, 600);
    EXPECT_LT(roll.scroll_offset, -5000.0f) << "without an image it never restarts";
}

TEST(FadeStep, InOutAndClamped)
{
    // The second row would reach 1.4 and is held at 1, the last would reach -0.3 and is held at 0.
    // Only that last row reports done: a completed fade-in does not count as an end.
    const struct {
        float alpha;
        bool leaving;
        float dt;
        float after;
        bool done;
    } rows[] = {
        {0.0f, false, 0.25f, 0.25f, false}, {0.9f, false, 0.5f, 1.0f, false},
        {0.5f, true, 0.25f, 0.25f, false},  {0.2f, true, 0.5f, 0.0f, true},
    };
    for (const auto& row : rows) {
        // fade_step changes alpha in place, so each const row is copied first.
        float alpha = row.alpha;
        EXPECT_EQ(fade_step(alpha, row.leaving, row.dt), row.done) << row.alpha;
        EXPECT_FLOAT_EQ(alpha, row.after) << row.alpha;
    }
}

TEST(RenderPictureTexture, TransparentBeyondThePicture)
{
    Kivo::MemoryImage picture;
    picture.Create(4, 4);
    for (int i = 0; i < 16; ++i)
        picture.GetBits()[i] = 0xFF00FF00u;
    picture.BitsChanged();
    // At scale 1 the 4 by 4 picture placed at {3, 2} covers columns 3 to 6 and rows 2 to 5 of the
    // 10 by 10 texture.
    const auto texture = render_picture_texture({10, 10}, {3, 2}, &picture, 1.0f);
    auto* image = dynamic_cast<Kivo::MemoryImage*>(texture.get());
    ASSERT_NE(image, nullptr);
    // The pixel indexes below are row * 10 + column, so they hold only for this width.
    ASSERT_EQ(image->GetWidth(), 10);
    EXPECT_EQ(image->GetBits()[0], 0u);
    const std::uint32_t drawn = image->GetBits()[2 * 10 + 3];
    EXPECT_EQ(drawn >> 24, 0xFFu) << "the picture at the offset";
    // The green channel may lose a little in drawing, hence a lower bound instead of an exact
    // value.
    EXPECT_GE((drawn >> 8) & 0xFFu, 0xF0u);
    // Column 7, row 6 is the first pixel diagonally past the picture's far corner.
    EXPECT_EQ(image->GetBits()[6 * 10 + 7], 0u);
    EXPECT_NE(render_picture_texture({8, 8}, {0, 0}, nullptr, 1.0f), nullptr) << "blank without a picture";
}

// Builds a session with an attached game whose main scene contains a hero. The scratch folder is
// declared before the session, which is given its path, so the folder outlives it.
struct Final : screens_test::GameScreensFixture {
    platform_test::ScratchFolder profiles;
    std::shared_ptr<GameSession> session;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    vanto::quobel::Input input;

    void SetUp() override
    {
        GameScreensFixture::SetUp();
        session = std::make_shared<GameSession>(profiles.path());
        // The hero and the scene are put in place first, so the game is already populated when the
        // session attaches it.
        scene->add_object(std::make_shared<HeroSceneObject>());
        game->add_object(scene);
        session->attach_game(game, true);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the game is detached while the session still exists, and the
        // session goes before the base fixture is torn down.
        session->detach_game();
        session.reset();
        GameScreensFixture::TearDown();
    }
};

TEST_F(Final, AClickOpensOneHallOfFameWhoseClosingFadesTheScreenOut)
{
    FinalScreenControl final_screen(*scene);
    // A very high speed lets the hall of fame arrive within the ten updates below.
    final_screen.arrive().set_speeds(1e6f, 0.0f);
    int closed = 0;
    final_screen.on_closed = [&] { ++closed; };
    EXPECT_EQ(final_screen.alpha, 1.0f) << "shown at once";
    EXPECT_TRUE(final_screen.handle(vanto::quobel::SelectPressEvent(input)));
    // Keeping a shared pointer lets the test recognise the same hall after the second click and
    // still use it when the screen drops its own.
    const std::shared_ptr<HighScoresScreenControl> hall = final_screen.high_scores();
    ASSERT_NE(hall, nullptr);
    EXPECT_FALSE(final_screen.leaving) << "a click never ends the final screen";
    EXPECT_TRUE(final_screen.handle(vanto::quobel::SelectPressEvent(input)));
    EXPECT_EQ(final_screen.high_scores(), hall) << "no second hall of fame";
    for (int i = 0; i < 10; ++i)
        final_screen.on_update(0.1f);
    EXPECT_TRUE(final_screen.arrive().is_shown(highscore_screen_name));
    EXPECT_EQ(closed, 0);

    // Sets the flag directly instead of sending a press; the screen reacts to it during its
    // following updates.
    hall->back_pressed = true;
    // The limit of ten updates makes a hall that never closes fail the checks below instead of
    // looping forever.
    for (int i = 0; i < 10 && final_screen.high_scores(); ++i)
        final_screen.on_update(0.1f);
    EXPECT_EQ(final_screen.high_scores(), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(final_screen.leaving);
    // The click is still reported as handled during the fade, although it has no effect.
    EXPECT_TRUE(final_screen.handle(vanto::quobel::SelectPressEvent(input)));
    EXPECT_EQ(final_screen.high_scores(), nullptr) << "a click while it fades opens nothing";
    // Fading from 1 in steps of 0.1 takes ten updates; the eleventh allows for float rounding.
    for (int i = 0; i < 11 && !final_screen.finished; ++i)
        final_screen.on_update(0.1f);
    EXPECT_TRUE(final_screen.finished);
    // Finishing the fade must not run the callback a second time.
    EXPECT_EQ(closed, 1);
}

} // namespace
