// The screen control: the background read from the skin, the events it
// swallows, and the inactive-screen drawer that greys a screen while modal
// screens alone cover it.

#include "quobel/gui/ScreenTestSupport.h"

#include "framework/display/MemoryImage.h"
#include "quobel/animation/AnimationRender.h"
#include "framework/graphics/Graphics.h"

#include <cstdint>

using namespace screen_test;

namespace {

// Fills its own area with one opaque colour.
class Fill : public Control {
public:
    Fill(Control& parent, Kivo::Color color) : Control(&parent, "", lang_property_manager_id), color_(color) {}
    void on_draw(Kivo::Graphics& g) override
    {
        // A control draws in its own coordinates, so the rectangle starts at 0, 0 wherever the
        // control sits on its parent.
        g.SetColor(color_);
        g.FillRect(0, 0, dimensions().width, dimensions().height);
    }

private:
    Kivo::Color color_;
};

// Gives the caller a new w x h picture whose pixels all hold the same 0xAARRGGBB value.
std::unique_ptr<Kivo::MemoryImage> one_colour_image(int w, int h, std::uint32_t pixel)
{
    auto image = std::make_unique<Kivo::MemoryImage>();
    image->Create(w, h);
    for (int i = 0; i < w * h; ++i)
        image->GetBits()[i] = pixel;
    // The pixels were written straight through GetBits(), so the image is told of the change
    // before it gets drawn.
    image->BitsChanged();
    return image;
}

struct ScreenControls : ScreenFixture {
    std::string skin_body() const override
    {
        // SetUp puts this text inside the root element, which is why the tests use paths such as
        // "root/scr/grey". The fixture does not write bg.png: a test that uses bg or bga writes it
        // before making its screen.
        return "<scr>"
               "<grey><InactiveScreenDrawer><BlackAndWhite enabled=\"true\" alpha_inc_time=\"0.5\"/>"
               "</InactiveScreenDrawer></grey>"
               "<off><InactiveScreenDrawer><BlackAndWhite enabled=\"false\"/></InactiveScreenDrawer></off>"
               "<bg><background-image path=\"bg.png\"/></bg>"
               "<bga><backgroundA3D-image path=\"bg.png\"/></bga>"
               "</scr>";
    }

    // One step of the screen's controls: the root, then the drawer.
    static void update(BasicScreen& s, float dt)
    {
        // The drawer is fetched after the root's update, so the step goes to whichever drawer the
        // root has by then.
        s.control().on_update(dt);
        if (InactiveScreenDrawer* drawer = s.control().inactive_drawer())
            drawer->on_update(dt);
    }
    static InactiveScreenDrawer_BlackAndWhite* drawer_of(BasicScreen& s)
    {
        // Null when there is no drawer and also when it is of another kind, so a single null check
        // covers both.
        return dynamic_cast<InactiveScreenDrawer_BlackAndWhite*>(s.control().inactive_drawer());
    }
};

TEST_F(ScreenControls, GreyOnlyWhileModalScreensAloneCoverTheScreen)
{
    // A screen turns grey when it has at least one cover and each cover is modal. One normal
    // screen among them is enough to prevent it, whether it lies below or above the modal one.
    struct Case {
        const char* what;
        std::vector<bool> covers; // pushed over the screen in order; true = modal
        bool grey;
    };
    const Case cases[] = {
        {"on top", {}, false},
        {"one modal", {true}, true},
        {"two modal", {true, true}, true},
        {"a normal screen", {false}, false},
        {"a normal, then a modal screen", {false, true}, false},
        {"a modal, then a normal screen", {true, false}, false},
    };
    for (const Case& c : cases) {
        SizedScreen s(*sys, "root/scr/grey", 8, 8);
        std::vector<std::unique_ptr<SizedScreen>> covers;
        sys->push_screen(s);
        for (bool modal : c.covers) {
            // Screens are pushed by reference, so each cover is allocated on its own and keeps its
            // address while the vector grows.
            covers.push_back(std::make_unique<SizedScreen>(*sys, "", 4, 4));
            if (modal)
                sys->push_modal_screen(*covers.back());
            else
                sys->push_screen(*covers.back());
        }
        // Pushes and pops wait for calculate(), so the stack has to be settled before the update
        // looks at what covers the screen.
        sys->calculate();
        update(s, 0.1f);
        // The drawer exists in the uncovered cases too; what comes and goes is its picture.
        ASSERT_NE(drawer_of(s), nullptr) << c.what;
        EXPECT_EQ(drawer_of(s)->grey_picture() != nullptr, c.grey) << c.what;
        // The screens of this case die at the end of the loop body, so they leave the system
        // first, and calculate() carries the removal out.
        sys->pop_all_screens();
        sys->calculate();
    }
}

TEST_F(ScreenControls, ThePictureIsTheWholeScreenGreyedAndFadesIn)
{
    SizedScreen s(*sys, "root/scr/grey", 8, 8);
    auto background = one_colour_image(8, 8, 0xFF1E3C5A); // (30, 60, 90)
    s.control().set_background_image(background.get());
    Fill red(s.control(), Kivo::Color(255, 0, 0, 255));
    // Red covers the left four of the eight columns, so in the first row pixel 0 shows the control
    // and pixel 7 the background.
    red.set_dimensions({4, 8});
    SizedScreen dialog(*sys, "", 4, 4);
    sys->push_screen(s);
    sys->calculate();
    update(s, 0.1f);
    ASSERT_NE(drawer_of(s), nullptr);
    // Uncovered, the drawer already has the size of the screen but holds no picture.
    EXPECT_EQ(drawer_of(s)->grey_picture(), nullptr);
    EXPECT_EQ(drawer_of(s)->dimensions(), (vanto::math::Dimensions2<int>(8, 8)));

    sys->push_modal_screen(dialog);
    sys->calculate();
    // With alpha_inc_time 0.5 the fade gains 255 * 0.25 / 0.5 = 127.5 in this first step under the
    // cover.
    update(s, 0.25f);
    const auto& picture = drawer_of(s)->grey_picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetWidth(), 8);
    // Grey is the mean of the three channels: 255 / 3 = 85, which is 0x55.
    EXPECT_EQ(picture->GetBits()[0], 0xFF555555u) << std::hex << picture->GetBits()[0] << ": the red control";
    // The background (grey 60) is in the picture too; the blit may round it by one.
    const std::uint32_t bg = picture->GetBits()[7];
    // Equal channels prove the pixel is grey whatever the rounding did; the expected level is (30
    // + 60 + 90) / 3 = 60.
    EXPECT_EQ(bg & 0xFF, (bg >> 8) & 0xFF) << std::hex << bg;
    EXPECT_EQ(bg & 0xFF, (bg >> 16) & 0xFF) << std::hex << bg;
    EXPECT_NEAR(static_cast<int>(bg & 0xFF), 60, 1) << std::hex << bg << ": the background";
    EXPECT_FLOAT_EQ(drawer_of(s)->alpha(), 127.5f);
    // Another half second would add 255 to 127.5, so this step and the next show that alpha stops
    // at 255.
    update(s, 0.5f);
    EXPECT_FLOAT_EQ(drawer_of(s)->alpha(), 255.0f);
    update(s, 0.5f);
    EXPECT_FLOAT_EQ(drawer_of(s)->alpha(), 255.0f);

    sys->pop_screen();
    sys->calculate();
    update(s, 0.1f);
    EXPECT_EQ(drawer_of(s)->grey_picture(), nullptr) << "dropped once the cover is gone";
}

TEST_F(ScreenControls, ASkinWithoutTheDrawerEnabledMakesNone)
{
    // Three ways to have no drawer: the element present but disabled, a path the skin lacks, and
    // no path at all.
    for (const char* path : {"root/scr/off", "root/scr/none", ""}) {
        SizedScreen s(*sys, path, 8, 8);
        update(s, 0.1f);
        EXPECT_EQ(s.control().inactive_drawer(), nullptr) << path;
    }
}

TEST_F(ScreenControls, HiddenLookDisablesTheDrawer)
{
    SizedScreen s(*sys, "root/scr/grey", 8, 8);
    update(s, 0.1f);
    InactiveScreenDrawer* drawer = s.control().inactive_drawer();
    ASSERT_NE(drawer, nullptr);
    // Hiding keeps the drawer object and switches it off, so the same pointer serves for the
    // checks after showing it again.
    s.control().hide_inactive_look();
    EXPECT_FALSE(drawer->visible());
    EXPECT_FALSE(drawer->enabled());
    s.control().show_inactive_look();
    EXPECT_TRUE(drawer->visible());
    EXPECT_TRUE(drawer->enabled());
}

TEST_F(ScreenControls, GreyKeepsAlphaAndAveragesTheColour)
{
    // Pure red tells a plain mean from a weighted one: 255 / 3 gives 0x55, while luminance weights
    // would give a darker grey. The half alpha 0x80 must come through unchanged.
    auto image = one_colour_image(1, 1, 0x80FF0000);
    convert_to_grey(*image);
    EXPECT_EQ(image->GetBits()[0], 0x80555555u);
}

TEST_F(ScreenControls, TheBackgroundImageComesFromTheSkin)
{
    files.Write("bg.png", Kivo::testing::ResourceFiles::PngBytes(3, 2, [](int, int) { return 0xFF00FF00u; }));
    BasicScreen s(*sys, "root/scr/bg");
    ASSERT_NE(s.control().background_image(), nullptr);
    EXPECT_EQ(s.control().background_image()->GetWidth(), 3);
    // The animation object is there even without an animation, so it can be asked directly, here
    // and for the bare screen.
    EXPECT_FALSE(s.control().background_animation()->has_animation());

    BasicScreen bare(*sys, "root/scr/grey");
    EXPECT_EQ(bare.control().background_image(), nullptr);
    EXPECT_FALSE(bare.control().background_animation()->has_animation());
}

// The a3d key naming a file that is no animation in the data folder but a
// picture on disk gives an image of the common skin; a root without a size
// takes the picture's.
TEST_F(ScreenControls, AnA3dBackgroundKeyNamingAPictureGivesTheImageAndItsSize)
{
    files.Write("bg.png", Kivo::testing::ResourceFiles::PngBytes(3, 2, [](int, int) { return 0xFF00FF00u; }));
    Skin::set_data_folder("data");
    const struct {
        const char* path;
        const char* dimensions; // the layout's, nullptr: none
        // A layout of "0; 0" counts as no size and yields the picture's 3 x 2, while "7; 9" wins
        // over the picture.
        vanto::math::Dimensions2<int> expected;
    } cases[] = {
        {"root/scr/bga", "0; 0", {3, 2}},
        {"root/scr/bga", "7; 9", {7, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.dimensions);
        vanto::properties::PropertyManager* m = managers.find(lang_property_manager_id);
        // Both rows use the same path, so the second finds the node and property of the first and
        // replaces the value instead of adding a second "dimensions".
        vanto::properties::Properties* node = m->find(c.path) ? m->find(c.path) : m->create_node(c.path);
        if (vanto::properties::Property* p = node->find_own("dimensions"))
            p->set_value(c.dimensions);
        else
            node->add_property(std::make_shared<vanto::properties::Property>("dimensions", c.dimensions));
        BasicScreen s(*sys, c.path);
        ASSERT_NE(s.control().background_image(), nullptr);
        EXPECT_FALSE(s.control().background_animation()->has_animation());
        EXPECT_EQ(s.control().background_image()->GetWidth(), 3);
        EXPECT_EQ(s.control().dimensions(), c.expected);
    }
    // The data folder is a static setting of Skin, not part of this fixture, so it is put back to
    // the empty value SetUp uses.
    Skin::set_data_folder("");
}

TEST_F(ScreenControls, CursorMovesReachTheScreen)
{
    SizedScreen s(*sys, "");
    // The screen is not pushed: the root control passes the move straight to its own screen,
    // without help from the stack.
    s.control().on_cursor_moved(3, 4);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"moved 3,4"}));
}

} // namespace
