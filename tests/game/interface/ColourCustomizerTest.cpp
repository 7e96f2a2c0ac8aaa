// The colour customizer over a small layout: the palettes' columns, the
// sliders' ends and drags, presets and channels, shorter preset lists, the
// design-mode copy and paste, and clearing.

#include "game/interface/ColourCustomizer.h"

#include "framework/display/MemoryImage.h"
#include "game/base/Options.h"
#include "game/interface/InterfaceTestSupport.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace interface_test;
using vanto::quobel::Input;

// Builds a customizer from a small layout and checks the colours it stores, shows and draws. SetUp
// writes the nodes, a test may add its own, and make() then creates the control from that path.
// Colours enter as presets through set_colors, select_set copies one into the channels, and a
// press on a channel square or a call to select_color opens the editor. Its three sliders write
// back to the edited channel, so the tests read the outcome from colors, channel_color, the slider
// values and the palette pixels.
const std::string kPath = "root/gui/color_customizer";

// Pixels lie row by row, so (35, 19) in a strip 255 wide is index 19 * 255 + 35 = 4880. The
// const_cast is there only to call GetBits; the pixel is read, not written. Nothing checks the
// range, so x and y must lie inside the image.
std::uint32_t colour_customizer_pixel(const Kivo::MemoryImage& image, int x, int y)
{
    return const_cast<Kivo::MemoryImage&>(image).GetBits()[static_cast<std::ptrdiff_t>(y) * image.GetWidth() + x];
}

// Packs through the display library's own colour type, so an expected value is compared with a
// stored pixel as one whole number, its top byte included.
std::uint32_t rgb(int r, int g, int b)
{
    return Kivo::Color(r, g, b).ToInt();
}

ColorEntries entries(std::initializer_list<PartColor> colors)
{
    ColorEntries list;
    // The order is kept: colour i of the braces becomes channel i of the preset.
    for (const PartColor& c : colors)
        list.push_back({"", c});
    return list;
}

struct Customizer : LevelFixture {
    std::unique_ptr<ColorCustomizerControl> customizer;

    void SetUp() override
    {
        // The base must be set up first, because managers and node() used below come from it.
        LevelFixture::SetUp();
        managers.add(vanto::quobel::lang_property_manager_id, "");
        // Three channels of 20 x 20, 30 pixels apart, on a button at
        // (100, 50); the sliders 200 wide with thumbs of 20.
        node(kPath + "/buttons/selected_button", {{"position", "100; 50"}, {"dimensions", "100; 20"}});
        // Button n carries n squares, so the loops write 1 + 2 + 3 = 6 nodes for each of the two
        // skins, with squares at x = 0, 30 and 60.
        for (int n = 1; n <= 3; ++n)
            for (int i = 1; i <= n; ++i) {
                const std::string x = std::to_string((i - 1) * 30);
                node(kPath + "/selected_button_skin/button_" + std::to_string(n) + "/color_elem_" + std::to_string(i),
                     {{"position", x + "; 0"}, {"dimensions", "20; 20"}});
                node(kPath + "/buttons_skin/button_" + std::to_string(n) + "/color_elem_" + std::to_string(i),
                     {{"position", x + "; 0"}, {"dimensions", "10; 10"}});
            }
        for (const char* slider : {"/slider_palette", "/slider_lighter_palette", "/slider_darker_palette"})
            node(kPath + slider, {{"position", "10; 300"}, {"dimensions", "200; 20"}});
    }
    void TearDown() override
    {
        // GoogleTest destroys the fixture's members only after TearDown, so without this reset the
        // control would outlive what the base tears down.
        customizer.reset();
        LevelFixture::TearDown();
    }

    // Call it after the test's own node() calls. A second call destroys the earlier control, and
    // with it the references a test took from it.
    ColorCustomizerControl& make()
    {
        customizer = std::make_unique<ColorCustomizerControl>(nullptr, "level", kPath);
        // With a track of 200 and a thumb of 20 the thumb can travel 180 pixels; the expected
        // positions and drag values below rest on that number.
        for (auto* slider : {&customizer->hue_slider(), &customizer->lighter_slider(), &customizer->darker_slider()})
            slider->thumb().set_dimensions({20, 20});
        return *customizer;
    }

    // Positions are absolute: with the button at (100, 50) the squares cover x from 100, 130 and
    // 160, each 20 wide, and y from 50 to 70. The press goes straight to the customizer, with no
    // handler set.
    void click(const vanto::math::Point2<int>& at)
    {
        Input input;
        input.set_position(at);
        vanto::quobel::SelectPressEvent press(input);
        customizer->handle(press);
    }
};

// The fields are hue, lighter and darker. Hue goes round the colour circle from 0 to 1, so a third
// is green and two thirds blue; 0 for the other two leaves the pure hue.
const PartColor kRed{0.0f, 0.0f, 0.0f};
const PartColor kGreen{1.0f / 3.0f, 0.2f, 0.1f};
const PartColor kBlue{2.0f / 3.0f, 0.5f, 0.3f};
const PartColor kGrey{0.5f, 0.6f, 0.6f};

TEST_F(Customizer, TheHueStripRunsSixRunsOfFortyThreeColumnsCutAtItsWidth)
{
    ColorCustomizerControl& c = make();
    c.set_colors(entries({kRed}), true);
    c.select_color();
    const auto& strip = c.hue_palette();
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->GetWidth(), 255);
    ASSERT_EQ(strip->GetHeight(), 20);
    // Column x belongs to run x / 43 at step x % 43 of 42. Column 21 is halfway, 255 * 0.5 + 0.5 =
    // 128; columns 42 and 43 are both yellow because one run ends on the colour the next starts
    // with. Six runs need 258 columns, so the strip of 255 ends at step 39.
    const struct {
        int x;
        std::uint32_t color;
    } columns[] = {
        {0, rgb(255, 0, 0)},    {21, rgb(255, 128, 0)}, {42, rgb(255, 255, 0)}, {43, rgb(255, 255, 0)},
        {86, rgb(0, 255, 0)},   {129, rgb(0, 255, 255)}, {172, rgb(0, 0, 255)}, {215, rgb(255, 0, 255)},
        {254, rgb(255, 0, 18)}, // three columns short of red
        // 35 / 42 in float times 255.0 in double, plus 0.5: 212.99999..., so 212.
        {35, rgb(255, 212, 0)}, {78, rgb(43, 255, 0)},
    };
    for (const auto& column : columns) {
        EXPECT_EQ(colour_customizer_pixel(*strip, column.x, 0), column.color) << "column " << column.x;
        // The last row must equal the first, since the hue changes only along x.
        EXPECT_EQ(colour_customizer_pixel(*strip, column.x, 19), column.color) << "column " << column.x;
    }
}

TEST_F(Customizer, AStripNarrowerThanSixColumnsStillDraws)
{
    // Must come before make(), so that the control is built with these palette dimensions.
    node(kPath, {{"palette_dim", "4; 6"}});
    ColorCustomizerControl& c = make();
    c.set_colors(entries({kRed}), true);
    c.select_color();
    const auto& strip = c.hue_palette();
    ASSERT_TRUE(strip);
    EXPECT_EQ(colour_customizer_pixel(*strip, 0, 0), rgb(255, 0, 0));
    // A run is two columns here, its start and its end: red and yellow, then yellow and green. A
    // run of one column would leave no step between its ends to divide by.
    EXPECT_EQ(colour_customizer_pixel(*strip, 1, 5), rgb(255, 255, 0));
    EXPECT_EQ(colour_customizer_pixel(*strip, 2, 0), rgb(255, 255, 0));
    EXPECT_EQ(colour_customizer_pixel(*strip, 3, 0), rgb(0, 255, 0));
    ASSERT_TRUE(c.lighter_palette());
    EXPECT_EQ(colour_customizer_pixel(*c.lighter_palette(), 0, 0), rgb(255, 255, 255));
    EXPECT_EQ(colour_customizer_pixel(*c.darker_palette(), 0, 0), rgb(0, 0, 0));
}

TEST_F(Customizer, ASliderClampsItsValueAndPlacesTheThumbAtTheEnds)
{
    ColorCustomizerControl& c = make();
    auto& slider = c.hue_slider();
    std::vector<float> told;
    // The callback receives the clamped value, and it is called for the first set_value too,
    // although that ends on the 0 the slider starts from.
    slider.set_on_change([&](float v) { told.push_back(v); });
    slider.set_value(-0.5f);
    EXPECT_EQ(slider.value(), 0.0f);
    EXPECT_EQ(slider.thumb().position().x, 0);
    slider.set_value(1.7f);
    EXPECT_EQ(slider.value(), 1.0f);
    // The thumb's left edge is value * (200 - 20), so 1 gives 180 and 0.5 gives 90, and the thumb
    // stays within the track.
    EXPECT_EQ(slider.thumb().position().x, 180);
    slider.set_value(0.5f);
    EXPECT_EQ(slider.thumb().position().x, 90);
    EXPECT_EQ(told, (std::vector<float>{0.0f, 1.0f, 0.5f}));
}

TEST_F(Customizer, DraggingTheThumbFollowsTheCursorAndStopsAtTheEnds)
{
    ColorCustomizerControl& c = make();
    auto& slider = c.hue_slider();
    Input input;
    // The track starts at x = 10 and the thumb at value 0 covers 10 to 30, so x = 100 is well
    // beside it.
    input.set_position({100, 310});
    vanto::quobel::SelectPressEvent beside(input);
    slider.handle(beside); // the track beside the thumb
    EXPECT_FALSE(slider.dragging());

    vanto::quobel::SelectPressEvent press(input);
    // Naming the thumb as the press's handler is what starts the drag; the same press without it
    // was ignored above.
    press.set_handler(&slider.thumb());
    slider.handle(press);
    ASSERT_TRUE(slider.dragging());
    input.set_position({145, 310});
    // The cursor moved 45 of the 180 pixels of travel, which gives 0.25.
    slider.handle(vanto::quobel::PositionEvent(input, {45, 0}));
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    input.set_position({600, 310});
    slider.handle(vanto::quobel::PositionEvent(input, {455, 0}));
    EXPECT_EQ(slider.value(), 1.0f);
    EXPECT_EQ(slider.thumb().position().x, 180);
    slider.handle(vanto::quobel::SelectReleaseEvent(input));
    EXPECT_FALSE(slider.dragging());
    input.set_position({100, 310});
    // After the release a move far to the left must leave the value alone.
    slider.handle(vanto::quobel::PositionEvent(input, {-500, 0}));
    EXPECT_EQ(slider.value(), 1.0f);
}

TEST_F(Customizer, ASliderWithoutRoomForItsThumbDoesNotMove)
{
    ColorCustomizerControl& c = make();
    auto& slider = c.lighter_slider();
    // The thumb now fills the track, so the travel is 200 - 200 = 0 and a drag distance can't be
    // divided by it. The slider then keeps its value and doesn't call back.
    slider.thumb().set_dimensions({200, 20});
    int told = 0;
    slider.set_on_change([&](float) { ++told; });
    Input input;
    input.set_position({20, 310});
    vanto::quobel::SelectPressEvent press(input);
    press.set_handler(&slider.thumb());
    slider.handle(press);
    input.set_position({80, 310});
    slider.handle(vanto::quobel::PositionEvent(input, {60, 0}));
    EXPECT_EQ(slider.value(), 0.0f);
    EXPECT_EQ(told, 0);
    // A value set directly is still placed by value * 0, so the thumb stays at 0.
    slider.set_value(1.0f);
    EXPECT_EQ(slider.thumb().position().x, 0);
}

TEST_F(Customizer, APresetCopiesItsColoursAndAChannelClickOpensTheEditorOnIt)
{
    ColorCustomizerControl& c = make();
    c.set_colors(entries({kRed, kGreen}), true);
    // With false the list only joins the presets; the channels keep the colours of the first list
    // until select_set is called.
    c.set_colors(entries({kBlue, kGrey}), false);
    ASSERT_EQ(c.variant_buttons().size(), 2u);
    ASSERT_EQ(c.channels().size(), 2u);
    EXPECT_EQ(c.current_set(), 0);
    EXPECT_EQ(c.channel_color(1).ToInt(), color_to_rgb(kGreen, true, true).ToInt());

    c.select_set(1);
    EXPECT_EQ(c.current_set(), 1);
    EXPECT_EQ(c.colors[0].color, kBlue);
    EXPECT_EQ(c.colors[1].color, kGrey);
    EXPECT_EQ(c.channel_color(0).ToInt(), color_to_rgb(kBlue, true, true).ToInt());

    click({90, 60}); // beside the squares: nothing opens
    EXPECT_FALSE(c.hue_slider().visible());
    click({135, 60}); // the second square
    EXPECT_EQ(c.selected_color(), 1);
    EXPECT_TRUE(c.hue_slider().visible());
    EXPECT_TRUE(c.back_button.visible());
    EXPECT_FALSE(c.variant_buttons()[0]->visible());
    EXPECT_FLOAT_EQ(c.hue_slider().value(), kGrey.hue);
    // The lighter and darker sliders run against their fields: grey's 0.6 puts the thumb at 0.4.
    EXPECT_FLOAT_EQ(c.lighter_slider().value(), 1.0f - kGrey.lighter);
    EXPECT_FLOAT_EQ(c.darker_slider().value(), 1.0f - kGrey.darker);

    // The sliders recolour the edited channel only.
    c.hue_slider().set_value(0.0f);
    c.lighter_slider().set_value(1.0f);
    c.darker_slider().set_value(1.0f);
    EXPECT_EQ(c.colors[1].color, (PartColor{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(c.colors[0].color, kBlue);
    EXPECT_EQ(c.channel_color(1).ToInt(), color_to_rgb(c.colors[1].color, true, true).ToInt());
    // The darker palette follows the new red hue and rises from black as x / 255, so its last
    // column holds 254 and not 255.
    EXPECT_EQ(colour_customizer_pixel(*c.darker_palette(), 254, 0), rgb(254, 0, 0));

    // While the editor is open a click on another square moves the sliders
    // to its colour; one beside the squares changes nothing.
    click({105, 60});
    EXPECT_EQ(c.selected_color(), 0);
    EXPECT_FLOAT_EQ(c.hue_slider().value(), kBlue.hue);
    EXPECT_FLOAT_EQ(c.lighter_slider().value(), 1.0f - kBlue.lighter);
    click({190, 60});
    EXPECT_EQ(c.selected_color(), 0);
    EXPECT_TRUE(c.hue_slider().visible());
    EXPECT_EQ(c.colors[0].color, kBlue);

    c.on_back();
    EXPECT_FALSE(c.hue_slider().visible());
    EXPECT_FALSE(c.back_button.visible());
    EXPECT_TRUE(c.variant_buttons()[1]->visible());
}

TEST_F(Customizer, APresetShorterThanTheChannelsSetsOnlyTheColoursItHas)
{
    ColorCustomizerControl& c = make();
    c.set_colors(entries({kRed, kGreen, kBlue}), true);
    c.set_colors(entries({kGrey}), false);
    c.select_set(1);
    // The channel count stays that of the first list; a preset of one colour replaces index 0 and
    // leaves 1 and 2 as they were.
    ASSERT_EQ(c.colors.size(), 3u);
    EXPECT_EQ(c.colors[0].color, kGrey);
    EXPECT_EQ(c.colors[1].color, kGreen);
    EXPECT_EQ(c.colors[2].color, kBlue);
    EXPECT_EQ(c.channel_color(0).ToInt(), color_to_rgb(kGrey, true, true).ToInt());
    EXPECT_EQ(c.channel_color(2).ToInt(), color_to_rgb(kBlue, true, true).ToInt());

    // Lists of another length than the channels are not taken.
    c.update_colors(entries({kRed}));
    EXPECT_EQ(c.colors[0].color, kGrey);
    c.update_colors(entries({kBlue, kBlue, kRed}));
    EXPECT_EQ(c.colors[2].color, kRed);
    EXPECT_EQ(c.channel_color(0).ToInt(), color_to_rgb(kBlue, true, true).ToInt());
}

TEST_F(Customizer, AnEmptyListOrAPresetBeforeTheFirstListChangesNoSquare)
{
    ColorCustomizerControl& c = make();
    c.set_colors({}, true);
    EXPECT_TRUE(c.color_sets().empty());
    EXPECT_TRUE(c.variant_buttons().empty());
    c.set_colors(entries({kGreen, kBlue}), false);
    ASSERT_EQ(c.variant_buttons().size(), 1u);
    EXPECT_FALSE(c.selected_button());
    c.select_set(0);
    // The preset's colours are taken although no squares exist yet, so colors can be longer than
    // channels().
    EXPECT_EQ(c.colors.size(), 2u);
    EXPECT_TRUE(c.channels().empty());
}

TEST_F(Customizer, InDesignModeCtrlCAndCtrlVCopyAPresetOverAnother)
{
    using vanto::quobel::ConfigStore;
    ConfigStore::application().set_config_bool("debug/@design_mode", true);
    // The setting is copied into design_mode_value, so each change of the store needs a sync
    // before the control sees it.
    design_mode_value.sync();
    ColorCustomizerControl& c = make();
    c.set_colors(entries({kRed, kGreen}), true);
    c.set_colors(entries({kBlue, kGrey}), false);
    Input input;
    input.set_key(17, true);
    c.select_set(1);
    c.handle(vanto::quobel::KeyPressEvent(input, 67, false));
    EXPECT_EQ(ColorCustomizerControl::clipboard().size(), 2u);
    c.select_set(0);
    c.handle(vanto::quobel::KeyPressEvent(input, 86, false));
    // Switched off before the assertions, because a failed ASSERT leaves the test at once and the
    // mode would stay on for later tests.
    ConfigStore::application().set_config_bool("debug/@design_mode", false);
    design_mode_value.sync();

    ASSERT_EQ(c.color_sets().size(), 2u);
    EXPECT_EQ(c.color_sets()[0][0].color, kBlue);
    EXPECT_EQ(c.color_sets()[1][1].color, kGrey);
    EXPECT_EQ(c.variant_buttons().size(), 2u);
    EXPECT_EQ(c.current_set(), 0);
    EXPECT_EQ(c.colors[0].color, kBlue);
    EXPECT_EQ(c.channel_color(0).ToInt(), color_to_rgb(kBlue, true, true).ToInt());

    // Out of the design mode the keys do nothing.
    c.select_set(1);
    c.handle(vanto::quobel::KeyPressEvent(input, 67, false));
    c.set_colors(entries({kRed, kRed}), false);
    c.select_set(2);
    // The clipboard still holds blue and grey from the first copy, so a paste that went through
    // would turn this preset's red into blue.
    c.handle(vanto::quobel::KeyPressEvent(input, 86, false));
    EXPECT_EQ(c.color_sets()[2][0].color, kRed);
}

TEST_F(Customizer, ClearingForgetsThePresetsButKeepsTheSquares)
{
    ColorCustomizerControl& c = make();
    c.set_colors(entries({kRed, kGreen}), true);
    c.set_colors(entries({kBlue, kGrey}), false);
    // Opens the editor first, so that the checks below show clear_colors closing it.
    c.select_color();
    c.clear_colors();
    EXPECT_TRUE(c.color_sets().empty());
    EXPECT_TRUE(c.variant_buttons().empty());
    EXPECT_FALSE(c.hue_slider().visible());
    EXPECT_FALSE(c.back_button.visible());
    ASSERT_EQ(c.channels().size(), 2u);
    EXPECT_EQ(c.channel_color(1).ToInt(), color_to_rgb(kGreen, true, true).ToInt());
    EXPECT_EQ(c.colors[1].color, kGreen);
}

TEST_F(Customizer, WithTheBackButtonDisabledTheEditorOpensWithoutIt)
{
    ColorCustomizerControl& c = make();
    // Set before the editor opens, as select_color is the step that would show the button.
    c.back_button_disabled = true;
    c.set_colors(entries({kRed}), true);
    c.select_color();
    EXPECT_FALSE(c.back_button.visible());
    EXPECT_TRUE(c.hue_slider().visible());
    EXPECT_FALSE(c.variant_buttons()[0]->visible());
}

} // namespace
