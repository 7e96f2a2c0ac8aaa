// The text push button laid out from properties: centring in its area,
// fonts applied when the font loader comes, the label from a text key, and
// looks shared through a named button style.

#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/gui/SpotTestSupport.h"

#include "quobel/gui/FixedMetricFont.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace vanto::quobel_game::gui;
using quobel_test::FixedMetricFont;
using vanto::math::Dimensions2;
using vanto::math::Point2;

namespace {

// The same path is used in two managers: text_key, position and dimensions are read from the
// layout manager, button_style from the language manager. The style constant is the default style
// handed to the constructor.
constexpr const char* path = "root/gui/menu/play";
constexpr const char* style = "root/gui/button_styles/menu";
constexpr const char* layout = vanto::quobel::common_property_manager_id;
constexpr const char* language = vanto::quobel::lang_property_manager_id;

// Hands out raw pointers without owning them; the fonts belong to the fixture and must outlive the
// buttons that use them. An unknown name gives null and, through find, adds no entry to the map.
struct MapButtonFontLoader : StringPushButtonProp::FontLoader {
    Kivo::Font* load(const std::string& name) override
    {
        const auto it = fonts.find(name);
        return it == fonts.end() ? nullptr : it->second;
    }
    std::map<std::string, Kivo::Font*> fonts;
};

// The fonts and the parent are members, so they outlive the buttons, which are locals of a test
// body and hold their addresses.
struct PushButtons : spot_test::SpotFixture {
    // 11 pixels a character, 30 high: "ABCDEFGHIJK" is 121 x 30.
    FixedMetricFont big{11, 30, 20};
    // 5 pixels a character, 10 high: "ABCDE" is 25 x 10.
    FixedMetricFont small{5, 10, 8};
    std::shared_ptr<MapButtonFontLoader> loader = std::make_shared<MapButtonFontLoader>();
    vanto::quobel::Control parent;

    void SetUp() override
    {
        // The base comes first, because the setters below need its managers and its skin.
        SpotFixture::SetUp();
        loader->fonts = {{"fonts/big", &big}, {"fonts/small", &small}};
        vanto::quobel::Skin::instance()->set_text("root/texts/play", u"ABCDEFGHIJK");
        vanto::quobel::Skin::instance()->set_text("root/texts/quit", u"ABCDE");
        set_language(style, "normal_font", "fonts/big");
        set_language(style, "active_font", "fonts/small");
        set_layout(path, "text_key", "root/texts/play");
        set_layout(path, "position", "100; 300");
        set_layout(path, "dimensions", "200; 50");
    }

    // The font loader is set after construction, so a button made here already has its style fonts
    // and its centred position. Only the node differs between buttons; the default style and the
    // layout manager are shared.
    std::unique_ptr<StringPushButtonProp> make(const std::string& at = path)
    {
        auto button = std::make_unique<StringPushButtonProp>(&parent, at, style, layout);
        button->set_font_loader(loader);
        return button;
    }
};

} // namespace

TEST_F(PushButtons, CentresTheButtonInItsArea)
{
    // Each coordinate is the area's position plus half of the area size minus the button size.
    // Integer division truncates towards zero: (100 - 121) / 2 is -10, not -11, and in the last
    // row -1 / 2 is 0, where rounding down would move the button to -1.
    const struct {
        const char* name;
        const char* area_position;
        const char* area_size;
        Point2<int> position;
    } rows[] = {
        {"a wider area", "100; 300", "200; 50", {139, 310}},   // (200 - 121) / 2, (50 - 30) / 2
        {"a smaller area", "100; 300", "100; 20", {90, 295}},  // offset (-10, -5)
        {"an odd difference", "0; 0", "122; 31", {0, 0}},      // halves truncated
        {"overhanging by an odd amount", "0; 0", "120; 29", {0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        set_layout(path, "position", row.area_position);
        set_layout(path, "dimensions", row.area_size);
        const auto button = make();
        EXPECT_EQ(button->dimensions(), (Dimensions2<int>(121, 30)));
        EXPECT_EQ(button->position(), row.position);
    }
}

TEST_F(PushButtons, TheAreaIsAPlainSiblingControlBoundToThePath)
{
    // The area keeps the raw property values, while the button holds the centred position. They
    // share a parent, so neither position is relative to the other.
    const auto button = make();
    EXPECT_EQ(button->parent(), &parent);
    EXPECT_EQ(button->area().parent(), &parent);
    EXPECT_EQ(button->area().position(), (Point2<int>(100, 300)));
    EXPECT_EQ(button->area().dimensions(), (Dimensions2<int>(200, 50)));
    EXPECT_EQ(&button->button(), button.get());
}

TEST_F(PushButtons, FontsComeWhenTheFontLoaderIsSet)
{
    // Built directly instead of through make, to see the state before a loader is set: the label
    // is already resolved, the fonts are still null.
    StringPushButtonProp button(&parent, path, style, layout);
    EXPECT_EQ(button.font(), nullptr);
    EXPECT_EQ(button.active_font(), nullptr);
    EXPECT_EQ(button.label(), u"ABCDEFGHIJK");
    button.set_font_loader(loader);
    EXPECT_EQ(button.font(), &big);
    EXPECT_EQ(button.active_font(), &small);
    // The fixture names no disabled font in the style, so a loader alone does not supply one.
    EXPECT_EQ(button.disabled_font(), nullptr);
    // Setting the loader also centres again, as the label's size is only known with a font.
    EXPECT_EQ(button.position(), (Point2<int>(139, 310)));
}

TEST_F(PushButtons, ALabelOrAreaChangeCentresAgainAndAnActiveFontChangeDoesNot)
{
    const auto button = make();
    // The button is not rebuilt here; each property change must reach the existing object.
    set_layout(path, "text_key", "root/texts/quit");
    EXPECT_EQ(button->label(), u"ABCDE");
    EXPECT_EQ(button->position(), (Point2<int>(172, 310))); // (200 - 55) / 2

    set_layout(path, "position", "0; 0");
    EXPECT_EQ(button->area().position(), (Point2<int>(0, 0)));
    EXPECT_EQ(button->position(), (Point2<int>(72, 10)));
    set_layout(path, "dimensions", "55; 30");
    EXPECT_EQ(button->position(), (Point2<int>(0, 0)));

    // A position set by hand serves as a marker: centring would put the button back at (0, 0), so
    // (7, 7) shows that the active font has no part in the placing.
    button->set_position({7, 7});
    set_language(style, "active_font", "fonts/big");
    EXPECT_EQ(button->active_font(), &big);
    EXPECT_EQ(button->position(), (Point2<int>(7, 7)));
    set_language(style, "normal_font", "fonts/small");
    EXPECT_EQ(button->font(), &small);
    EXPECT_EQ(button->position(), (Point2<int>(15, 10))); // 25 x 10 in 55 x 30
}

TEST_F(PushButtons, AStyleThatDoesNotExistYetIsCreatedWithTheDefaults)
{
    const std::string fresh = "root/gui/button_styles/fresh";
    // The button_style property on the button's own node wins over the default style passed by
    // make.
    set_language(path, "button_style", fresh);
    const auto button = make();
    EXPECT_EQ(value(language, fresh, "normal_font"), "");
    EXPECT_EQ(value(language, fresh, "normal_color"), "255; 255; 255; 255");
    EXPECT_EQ(value(language, fresh, "active_color"), "255; 255; 255; 255");
    EXPECT_EQ(value(language, fresh, "disabled_color"), "255; 255; 255; 255");
    EXPECT_EQ(value(language, fresh, "on_select_scale"), "0.95");
    EXPECT_EQ(value(language, fresh, "sound"), "");
    EXPECT_EQ(button->font(), nullptr);
    EXPECT_EQ(button->normal_color(), Kivo::Color(255, 255, 255, 255));
    EXPECT_FLOAT_EQ(button->select_scale(), 0.95f);
    EXPECT_EQ(button->sound(), "");
}

TEST_F(PushButtons, ButtonsNamingOneStyleChangeTogether)
{
    const std::string other = "root/gui/menu/quit";
    set_layout(other, "text_key", "root/texts/quit");
    const auto play = make();
    const auto quit = make(other);
    // The second node named no style, so the default was written into it.
    EXPECT_EQ(value(language, other, "button_style"), style);

    // Both buttons exist by now, so one change to the shared node has to reach both of them.
    set_language(style, "active_color", "1; 2; 3; 255");
    set_language(style, "on_select_scale", "0.5");
    set_language(style, "sound", "sounds/click_%state%");
    for (const StringPushButtonProp* b : {play.get(), quit.get()}) {
        EXPECT_EQ(b->active_color(), Kivo::Color(1, 2, 3, 255));
        EXPECT_FLOAT_EQ(b->select_scale(), 0.5f);
        // The %state% placeholder is kept as written; sound does not expand it.
        EXPECT_EQ(b->sound(), "sounds/click_%state%");
    }
}
