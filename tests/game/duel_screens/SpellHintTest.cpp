// The opponent's spell icon (fading, hit test at a scale) and the spell
// hint (grey while drawing, colours back in steps, then the fade).

#include "game/duel_screens/SpellHint.h"
#include "game/minigames/MiniGameFixture.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

// A 4 x 2 picture of one saturated colour, opaque.
std::shared_ptr<Kivo::MemoryImage> red_picture()
{
    // The buffer is written directly, so the image is told afterwards that its bits changed.
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(4, 2);
    std::uint32_t* bits = image->GetBits();
    for (int i = 0; i < 8; ++i)
        bits[i] = 0xFFFF0000u;
    image->BitsChanged();
    return image;
}

// The cast is unchecked, so only an image that really is a MemoryImage may be passed, as the grey
// copy and red_picture() are here.
std::uint32_t first_pixel(Kivo::Image& image)
{
    return static_cast<Kivo::MemoryImage&>(image).GetBits()[0];
}

// Whether drawing the renderable leaves any pixel painted.
bool paints(vanto::quobel_game::BaseRenderable& r)
{
    // Starts from a cleared 64 x 64 picture, so a non-zero alpha byte anywhere after the draw must
    // come from the renderable.
    Kivo::MemoryImage dest;
    dest.Create(64, 64);
    dest.Clear();
    Kivo::Graphics g(&dest);
    r.draw(g);
    const std::uint32_t* bits = dest.GetBits();
    for (int i = 0; i < 64 * 64; ++i)
        if (bits[i] >> 24)
            return true;
    return false;
}

struct SpellIcons : minigame_test::MiniGameFixture {};

} // namespace

TEST_F(SpellIcons, IconFadesInAndOutAndOneToldToFadeAtOnceNeverShows)
{
    // The picture is registered before the icon is built, because the icon already holds its image
    // when the constructor returns.
    scene->images["spells/duel/fireball"] = red_picture();
    OpponentSpellIconRenderable icon(*scene, "fireball", 1.0f);
    ASSERT_TRUE(icon.image);
    EXPECT_TRUE(icon.visible);
    EXPECT_EQ(icon.alpha, 0.0f);
    // Alpha grows by the elapsed seconds: 0.4 first, then 0.4 + 1.0, which is held at 1.
    icon.update(0.4f);
    EXPECT_FLOAT_EQ(icon.alpha, 0.4f);
    icon.update(1.0f);
    EXPECT_EQ(icon.alpha, 1.0f);
    icon.visible = false;
    // Hiding only turns the fade round: 1 - 0.25 leaves 0.75, and the 5 seconds later on stop at
    // zero, which is when faded_out() holds.
    icon.update(0.25f);
    EXPECT_FLOAT_EQ(icon.alpha, 0.75f);
    EXPECT_FALSE(icon.faded_out());
    icon.update(5.0f);
    EXPECT_TRUE(icon.faded_out());

    OpponentSpellIconRenderable gone(*scene, "fireball", 1.0f);
    // Hidden before its first update, the icon still has alpha 0, so there is nothing to fade and
    // a single short update is enough to finish it.
    gone.visible = false;
    EXPECT_FALSE(paints(gone));
    gone.update(0.01f);
    EXPECT_TRUE(gone.faded_out());
    EXPECT_FALSE(paints(gone));
}

TEST_F(SpellIcons, IconContainsItsScaledImageFromItsCorner)
{
    scene->images["spells/duel/fireball"] = red_picture(); // 4 x 2
    OpponentSpellIconRenderable icon(*scene, "fireball", 2.0f);
    icon.x = 10;
    icon.y = 20;
    struct Case {
        int x, y;
        bool inside;
    };
    // The 4 x 2 picture at scale 2 covers 8 x 4 pixels from (10, 20), so x runs from 10 to 17 and
    // y from 20 to 23. The right and bottom edges, 18 and 24, are already outside.
    const Case cases[] = {{10, 20, true}, {17, 23, true}, {18, 20, false}, {10, 24, false},
                          {9, 20, false}, {10, 19, false}, {13, 21, true}};
    for (const Case& c : cases)
        EXPECT_EQ(icon.contains({c.x, c.y}), c.inside) << c.x << "," << c.y;

    // No picture is registered under this name, so the icon has no area to hit.
    OpponentSpellIconRenderable none(*scene, "unknown", 2.0f);
    EXPECT_FALSE(none.contains({0, 0}));
}

TEST(SpellHint, CastBringsTheColoursBackInStepsThenFadesAtFullColour)
{
    auto picture = red_picture();
    SpellHintRenderable hint(picture, 0.5f);
    EXPECT_EQ(hint.alpha(), 0.5f);
    EXPECT_EQ(hint.grey(), 1.0f);
    ASSERT_TRUE(hint.shown_picture());
    EXPECT_NE(hint.shown_picture(), picture);
    EXPECT_EQ(first_pixel(*hint.shown_picture()), 0xFF555555u); // (255 + 0 + 0) / 3

    // Idle while not active: grey and half transparent.
    hint.update(0.3f);
    EXPECT_EQ(hint.alpha(), 0.5f);
    EXPECT_EQ(hint.grey(), 1.0f);

    hint.active = true;
    // Holds the grey level at which each new picture appeared. It starts with 1.0, the level of
    // the fully grey picture shown before the cast.
    std::vector<float> rebuilt_at{1.0f};
    std::shared_ptr<Kivo::Image> shown = hint.shown_picture();
    int frames = 0;
    // The frame limit turns a grey level that never reaches zero into a failed assertion instead
    // of an endless loop.
    while (hint.grey() != 0.0f && frames < 1000) {
        hint.update(0.01f);
        ++frames;
        if (hint.shown_picture() != shown) {
            shown = hint.shown_picture();
            rebuilt_at.push_back(hint.grey());
        }
    }
    ASSERT_EQ(hint.grey(), 0.0f);
    EXPECT_EQ(hint.shown_picture(), picture);
    EXPECT_EQ(hint.alpha(), 1.0f);
    // Consecutive pictures lie at least 0.05 of grey apart, although grey moves by about 0.01 a
    // frame. The last change is left out, since the step that ends at zero may be shorter; the
    // 1e-5 absorbs rounding from the repeated subtraction.
    for (std::size_t i = 1; i + 1 < rebuilt_at.size(); ++i)
        EXPECT_GE(rebuilt_at[i - 1] - rebuilt_at[i], 0.05f - 1e-5f) << i;
    EXPECT_GT(rebuilt_at.size(), 10u);

    // Then the fade at full colour, after which the hint is idle again.
    hint.update(0.5f);
    EXPECT_FLOAT_EQ(hint.alpha(), 0.5f);
    EXPECT_EQ(hint.shown_picture(), picture);
    EXPECT_TRUE(hint.active);
    // 0.5 - 0.6 would go below zero; alpha stops at 0 and the hint switches itself off.
    hint.update(0.6f);
    EXPECT_EQ(hint.alpha(), 0.0f);
    EXPECT_FALSE(hint.active);
}

TEST(SpellHint, HintWithoutStartAlphaShowsOnlyDuringItsCast)
{
    SpellHintRenderable hint(red_picture(), 0.0f);
    EXPECT_FALSE(paints(hint));
    hint.active = true;
    // With a start alpha of 0 the cast raises alpha from 0 to 0.2 while grey falls from 1 to 0.8
    // in the same update.
    hint.update(0.2f);
    EXPECT_TRUE(paints(hint));
    EXPECT_FLOAT_EQ(hint.alpha(), 0.2f);
    EXPECT_FLOAT_EQ(hint.grey(), 0.8f);
}
