// The a3d cursor: the animation's origin on the cursor point.
#include "quobel/animation/AnimationFixtures.h"
#include "quobel/gui/A3dCursorDrawer.h"

#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

namespace {

using namespace anim_test;
using vanto::quobel::A3DCursorDrawer;

class A3dCursorDrawerTest : public RasterTest {};

TEST_F(A3dCursorDrawerTest, DrawsTheAnimationFromTheCursorPointThroughTheFrameworkFace)
{
    auto animation = std::make_shared<Animation>();
    // Drawn at (7, 5) the quad covers x from 7 to 12 and y from 5 to 8.
    add_quad(*animation, 0, 0, 6, 4, solid_image(4, 4, 0xFF00FF00));
    A3DCursorDrawer drawer(animation);
    // Update() and Draw() are called through the framework's base class and must reach the
    // drawer's own clock and drawing. The time checked below shows that the first one does.
    Kivo::BaseCursorDrawer& cursor = drawer;

    Kivo::MemoryImage screen;
    screen.Create(20, 16);
    Kivo::Graphics g(&screen);
    cursor.Update(0.25f);
    cursor.Draw(&g, 7, 5);
    EXPECT_FLOAT_EQ(drawer.time(), 0.25f);
    const std::uint32_t* px = screen.GetBits();
    auto at = [&](int x, int y) { return px[y * 20 + x]; };
    // Not centred: the quad starts at the point and runs right and down.
    EXPECT_EQ(at(9, 6) >> 24, 0xFFu);
    EXPECT_GT((at(9, 6) >> 8) & 0xFF, 200u);
    // A quad centred on the cursor would cover x from 4 to 9 and y from 3 to 6, and so hit this
    // pixel and the next one checked. Both must stay clear.
    EXPECT_EQ(at(5, 4) >> 24, 0u);
    EXPECT_EQ(at(4, 3) >> 24, 0u);
}

TEST_F(A3dCursorDrawerTest, WithoutAnAnimationDrawsNothing)
{
    // A null animation is allowed: updating and drawing go through and leave the 8 x 8 = 64 pixels
    // untouched.
    A3DCursorDrawer drawer(nullptr);
    Kivo::MemoryImage screen;
    screen.Create(8, 8);
    Kivo::Graphics g(&screen);
    drawer.update(1);
    drawer.draw(g, 2, 2);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(screen.GetBits()[i], 0u) << i;
}

} // namespace
