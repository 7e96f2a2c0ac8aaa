// The a3d button: one animation per state and nothing for a state without
// one, the clock and its reset on state changes, and the property-bound
// button that reloads an animation when its name is edited.

#include "quobel/gui/A3dButton.h"
#include "quobel/gui/Events.h"

#include "quobel/QuobelTestSupport.h"
#include "quobel/animation/AnimationFixtures.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace anim_test;
using namespace vanto::quobel;

constexpr std::uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, grey = 0xFF808080u;

// A 10 x 10 quad of one colour from the origin.
AnimationRef quad_of(std::uint32_t argb)
{
    auto animation = std::make_shared<Animation>();
    // The 4 x 4 image is stretched over the whole quad, so the middle pixel shows the plain
    // colour. A new animation is made on each call, which lets tests tell a reload from a kept
    // animation by comparing pointers.
    add_quad(*animation, 0, 0, 10, 10, solid_image(4, 4, argb));
    return animation;
}

// The colour of the middle pixel of the button's drawing (0 when nothing
// was drawn).
std::uint32_t drawn(Animation3dButton& button)
{
    // Drawing also hands the button's clock to the animation of its current state. Some tests call
    // this just for that effect, read chunks_time afterwards and ignore the colour.
    Kivo::MemoryImage target;
    target.Create(10, 10);
    target.Clear();
    Kivo::Graphics g(&target);
    button.on_draw(g);
    // Row 5, column 5 of a target 10 pixels wide, which is index 55.
    return target.GetBits()[5 * 10 + 5];
}

// Channel by channel, within what the rasteriser's rounding moves.
bool near(std::uint32_t a, std::uint32_t b)
{
    // Alpha is compared as well, so an empty pixel (0) is never near one of the opaque colours. A
    // difference of up to 10 per channel passes.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 10)
            return false;
    return true;
}

// Hover, leave and press the button through the input router's events.
struct Pointer {
    // Holds the pointer's place between calls, so press() acts where the last move() left it.
    Input input;
    void move(BasicButton& b, int x, int y)
    {
        input.set_position({x, y});
        PositionEvent e(input, {0, 0});
        // An event the button does not accept is dropped, so a call here may leave the button as
        // it was. Tests therefore check the state after it where that matters.
        if (b.accepts(e))
            b.handle(e);
    }
    void press(BasicButton& b)
    {
        SelectPressEvent e(input);
        if (b.accepts(e))
            b.handle(e);
    }
};

class A3dButtonTest : public RasterTest {
protected:
    void SetUp() override
    {
        RasterTest::SetUp();
        // The size fits the 10 x 10 target and quad, and decides which moves count as hovering:
        // (5, 5) is inside and (50, 50) outside.
        button.set_dimensions({10, 10});
    }
    Animation3dButton button;
    Pointer pointer;
};

TEST_F(A3dButtonTest, DrawsTheAnimationOfItsStateAndNothingForAStateWithoutOne)
{
    button.set_animation(BasicButton::normal, quad_of(red));
    EXPECT_TRUE(near(drawn(button), red));
    pointer.move(button, 5, 5);
    ASSERT_EQ(button.state(), BasicButton::active);
    // Exactly 0 rather than near(): nothing at all may be drawn on the cleared target.
    EXPECT_EQ(drawn(button), 0u) << "no fallback to the normal look";
    pointer.press(button);
    ASSERT_EQ(button.state(), BasicButton::selected);
    EXPECT_EQ(drawn(button), 0u);
    button.disable();
    EXPECT_EQ(drawn(button), 0u);

    button.set_animation(BasicButton::active, quad_of(green));
    button.set_animation(BasicButton::selected, quad_of(blue));
    button.set_animation(BasicButton::disabled, quad_of(grey));
    EXPECT_TRUE(near(drawn(button), grey));
    // The press was never released, so enabling the button brings back the selected look, not the
    // normal one.
    button.set_enabled(true);
    EXPECT_TRUE(near(drawn(button), blue));
    // The pointer still rests at (5, 5), so letting go leads to the hovered look. It takes the
    // move to (50, 50) to get back to normal.
    button.release();
    EXPECT_TRUE(near(drawn(button), green));
    pointer.move(button, 50, 50);
    EXPECT_TRUE(near(drawn(button), red));
}

TEST_F(A3dButtonTest, SettingAHighStateGrowsTheListWithEmptyEntries)
{
    const AnimationRef disabled = quad_of(grey);
    button.set_animation(BasicButton::disabled, disabled);
    // The disabled state has index 3, so setting it first makes a list of four, with null in
    // places 0 to 2.
    EXPECT_EQ(button.animation_count(), 4u);
    for (int state : {0, 1, 2})
        EXPECT_EQ(button.animation(state), nullptr) << state;
    EXPECT_EQ(button.animation(3), disabled);
    EXPECT_EQ(drawn(button), 0u) << "the normal state has no animation";
}

TEST_F(A3dButtonTest, DrawsAtItsOwnClockWhichAStateChangeResetsOnlyWhenAsked)
{
    const AnimationRef normal = quad_of(red), active = quad_of(green);
    button.set_animation(BasicButton::normal, normal);
    button.set_animation(BasicButton::active, active);

    // Called for its effect on chunks_time, not for the colour.
    drawn(button);
    EXPECT_FLOAT_EQ(normal->chunks_time, 0) << "never advanced: always time 0";

    button.advance(0.25f);
    button.advance(0.5f);
    drawn(button);
    // The two advances add up: 0.25 + 0.5 = 0.75.
    EXPECT_FLOAT_EQ(normal->chunks_time, 0.75f);
    pointer.move(button, 5, 5);
    drawn(button);
    EXPECT_FLOAT_EQ(active->chunks_time, 0.75f) << "the hovered look goes on at the clock's time";

    button.set_reset_time_on_state_change(true);
    // Leaving the button is a state change too, so the clock drops from 0.75 to 0 here, before
    // anything is drawn.
    pointer.move(button, 50, 50);
    EXPECT_FLOAT_EQ(button.time(), 0);
    button.advance(0.5f);
    // Entering again resets the 0.5 s just added, which is why the hovered animation is drawn at
    // 0.
    pointer.move(button, 5, 5);
    drawn(button);
    EXPECT_FLOAT_EQ(active->chunks_time, 0) << "the hovered look starts at time 0";
    button.advance(9.0f);
    EXPECT_FLOAT_EQ(button.time(), 9.0f) << "the button never wraps its clock";
}

// Gives a fresh quad for every name it knows and logs every name asked for.
class NamedLoader : public Animation3dLoader {
public:
    AnimationRef load(const std::string& name) override
    {
        // Logged before the lookup, so empty and unknown names show up in the list as well. Tests
        // use it to see exactly which loads a button asked for.
        asked.push_back(name);
        auto it = colours.find(name);
        return it != colours.end() ? quad_of(it->second) : AnimationRef();
    }
    std::map<std::string, std::uint32_t> colours{{"red", red}, {"green", green}, {"blue", blue}};
    std::vector<std::string> asked;
};

class A3dButtonPropTest : public RasterTest {
protected:
    quobel_test::PublishedStores stores;
    // Shared with the buttons under test, so the fixture can read the log while they use the
    // loader.
    std::shared_ptr<NamedLoader> loader = std::make_shared<NamedLoader>();

    std::string value(const std::string& name) { return stores.value(common_property_manager_id, "menu/play", name); }
    // Changes a property of "menu/play". Before a button exists this prepares what its constructor
    // will read; afterwards the living button reacts during the call.
    void edit(const std::string& name, const std::string& text)
    {
        stores.set(common_property_manager_id, "menu/play", name, text);
    }
};

TEST_F(A3dButtonPropTest, LoadsItsLayoutAndAnimationsFromThePropertiesAndCreatesTheMissingOnes)
{
    edit("position", "30, 40");
    edit("dimensions", "10, 10");
    edit("animation_normal", "red");
    edit("animation_selected", "blue");
    edit("reset_time_on_state_change", "true");
    Animation3dButtonProp button("menu/play", loader, common_property_manager_id);

    // The order is normal, active, selected, disabled. The two empty strings stand for the
    // properties that were not set.
    EXPECT_EQ(loader->asked, (std::vector<std::string>{"red", "", "blue", ""}))
        << "each name in state order, passed unchanged also when empty";
    // The constructor adds a missing property to the store with an empty value, so it is there to
    // be edited later.
    EXPECT_EQ(value("animation_active"), "");
    EXPECT_EQ(value("animation_disabled"), "");
    EXPECT_EQ(button.position(), (vanto::math::Point2<int>{30, 40}));
    EXPECT_EQ(button.dimensions(), (vanto::math::Dimensions2<int>{10, 10}));
    EXPECT_TRUE(button.reset_time_on_state_change());
    // The button sits at (30, 40), yet pixel (5, 5) of the small target is red: on_draw() draws
    // from the button's own corner and leaves the position to its caller.
    EXPECT_TRUE(near(drawn(button), red));
    EXPECT_EQ(button.animation(BasicButton::active), nullptr);

    // A path with nothing set shows the default of the reset flag, both in the store and in the
    // button.
    Animation3dButtonProp fresh("menu/other", loader, common_property_manager_id);
    EXPECT_EQ(stores.value(common_property_manager_id, "menu/other", "reset_time_on_state_change"), "false");
    EXPECT_FALSE(fresh.reset_time_on_state_change());
}

TEST_F(A3dButtonPropTest, AnEditedNameReplacesOnlyItsStatesAnimationAtOnce)
{
    edit("animation_normal", "red");
    edit("animation_selected", "blue");
    Animation3dButtonProp button("menu/play", loader, common_property_manager_id);
    const AnimationRef normal = button.animation(BasicButton::normal);
    // Forgets the four loads made by the constructor, so the list below holds just what the edit
    // caused.
    loader->asked.clear();

    edit("animation_selected", "green");
    EXPECT_EQ(loader->asked, (std::vector<std::string>{"green"}));
    // The loader makes a new quad for each request, so an equal pointer shows that the normal
    // state was not loaded again.
    EXPECT_EQ(button.animation(BasicButton::normal), normal);
    // Brings up the selected state without a pointer event.
    button.set_pressed(true);
    EXPECT_TRUE(near(drawn(button), green));

    edit("animation_selected", "unknown");
    EXPECT_EQ(drawn(button), 0u) << "a name the loader has nothing for leaves the state without a look";
    // The flag follows an edit at once, just like the animation names.
    edit("reset_time_on_state_change", "true");
    EXPECT_TRUE(button.reset_time_on_state_change());
}

TEST_F(A3dButtonPropTest, WithoutALoaderNoStateHasAnAnimation)
{
    edit("animation_normal", "red");
    // A null loader is allowed: names are still read and edited, but no state gets an animation.
    Animation3dButtonProp button("menu/play", nullptr, common_property_manager_id);
    EXPECT_EQ(button.animation(BasicButton::normal), nullptr);
    edit("animation_normal", "blue");
    EXPECT_EQ(button.animation(BasicButton::normal), nullptr);
}

TEST_F(A3dButtonPropTest, AChildButtonOnTheLanguageManagerAndNoEditAfterItIsGone)
{
    Control parent;
    parent.set_position({100, 0});
    stores.set(lang_property_manager_id, "menu/quit", "position", "5, 6");
    stores.set(lang_property_manager_id, "menu/quit", "animation_normal", "red");
    {
        // The inner block ends the button's life while the stores live on, so the edit after it
        // finds the property still there but no button following it.
        Animation3dButtonProp button(&parent, "menu/quit", loader, lang_property_manager_id);
        EXPECT_EQ(button.parent(), &parent);
        // The parent's (100, 0) plus the button's own (5, 6).
        EXPECT_EQ(button.absolute_position(), (vanto::math::Point2<int>{105, 6}));
        EXPECT_NE(button.animation(BasicButton::normal), nullptr);
        EXPECT_TRUE(button.visual_editable());
    }
    loader->asked.clear();
    // "blue" is a name the loader knows, and a button still listening would have put it in the
    // log.
    stores.set(lang_property_manager_id, "menu/quit", "animation_normal", "blue");
    EXPECT_TRUE(loader->asked.empty()) << "the destroyed button no longer follows its properties";
}

} // namespace
