// The layout check on a small layout of one screen: a window with a title
// on its picture, two buttons side by side and a line of text, which passes
// as it stands and fails on each fault made in it.

#include "LayoutCheck.h"

#include "framework/graphics/Font.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using vanto::properties::PropertyManager;

// Eight pixels a character, sixteen a line.
class EvenFont : public Kivo::Font {
public:
    EvenFont()
    {
        height = 16;
        ascent = 12;
    }
    int StringWidth(const std::u16string& text) override { return 8 * static_cast<int>(text.size()); }
    int GetHeight() override { return 16; }
    int GetLineSpacing() override { return 16; }
    Kivo::Font* Duplicate() override { return new EvenFont(*this); }
};

void set(PropertyManager& manager, const std::string& node, const std::string& key, const std::string& value)
{
    vanto::properties::Properties* n = manager.find(node);
    if (n == nullptr)
        n = manager.create_node(node);
    n->add_property(std::make_shared<vanto::properties::Property>(key, value));
}

struct LayoutCheck : ::testing::Test {
    PropertyManager layout, looks;
    EvenFont font;
    std::map<std::string, std::u16string> texts;
    layout_check::Sources sources;
    // The window's picture: dark blue, luminance about 0.02.
    double window_luminance = layout_check::luminance(20, 30, 80);

    void SetUp() override
    {
        const std::string window = "root/gui/window";
        set(layout, window, "position", "100; 100");
        set(layout, window, "dimensions", "400; 300");
        set(layout, window, "image", "window_back");
        // The title, centred on the window: "Your saved game", 120 px.
        set(layout, window + "/title", "position", "200; 16");
        set(layout, window + "/title", "h_align", "center");
        set(layout, window + "/title", "text_key", "root/texts/@title");
        set(looks, window + "/title", "font", "even");
        set(looks, window + "/title", "color", "255; 226; 160");
        texts["root/texts/@title"] = u"Your saved game";
        // Two buttons side by side, 160 x 48 each, 20 apart, their labels
        // centred on them.
        for (const auto& [name, x] : {std::pair{"ok", "20"}, std::pair{"cancel", "200"}}) {
            const std::string button = window + "/" + name;
            set(layout, button, "position", std::string(x) + "; 220");
            set(layout, button, "dimensions", "160; 48");
            set(layout, button, "normal_image", "button_normal");
            set(layout, button + "/text", "normal_position", "80; 16");
            set(layout, button + "/text", "h_align", "center");
            set(layout, button + "/text", "text_key", std::string("root/texts/@") + name);
            set(looks, button + "/text", "normal_font", "even");
            set(looks, button + "/text", "normal_color", "255; 255; 255");
        }
        texts["root/texts/@ok"] = u"Take the job today"; // 144 px of 160
        texts["root/texts/@cancel"] = u"Not today"; // 72 px
        // A line that wraps at 200 px, in the window's 300 px height.
        set(layout, window + "/info", "position", "20; 60");
        set(layout, window + "/info", "max_width", "200");
        set(layout, window + "/info", "text_key", "root/texts/@info");
        set(looks, window + "/info", "font", "even");
        set(looks, window + "/info", "color", "255; 255; 255");
        // "You earn 120 gold a day" once the wage is in: 23 characters,
        // 184 px in one line.
        texts["root/texts/@info"] = u"You earn %wage% gold a day";

        sources.layout = &layout;
        sources.looks = &looks;
        sources.text = [this](const std::string& key) -> std::optional<std::u16string> {
            const auto it = texts.find(key);
            return it == texts.end() ? std::nullopt : std::optional(it->second);
        };
        sources.font = [this](const std::string& name) -> Kivo::Font* { return name == "even" ? &font : nullptr; };
        sources.picture = [](const std::string& name) { return name == "window_back" || name == "button_normal"; };
        sources.sound = [](const std::string& name) {
            return name == "click_activated" || name == "click_deactivated" || name == "click_selected" ||
                   name == "click_deselected";
        };
        sources.ground = [this](const std::string& name, const layout_check::Rect&) -> std::optional<double> {
            if (name == "window_back")
                return window_luminance;
            if (name == "button_normal")
                return layout_check::luminance(90, 40, 20);
            return std::nullopt;
        };
        sources.longest = {{u"%wage%", u"120"}};
    }
};

} // namespace

TEST_F(LayoutCheck, TheWindowAsLaidOutPassesEveryCheck)
{
    for (const auto& faults :
         {layout_check::texts_that_do_not_fit(sources), layout_check::controls_over_each_other(sources),
          layout_check::resources_not_found(sources), layout_check::texts_too_faint(sources)})
        EXPECT_TRUE(faults.empty()) << layout_check::listed(faults);
}

TEST_F(LayoutCheck, ATextOneWordTooLongForItsBoxIsNamedWithItsWidths)
{
    const struct {
        const char* key;
        std::u16string text;
        const char* node;
        const char* numbers;
    } cases[] = {
        // 176 px on a 160 px button.
        {"root/texts/@ok", u"Take the job today now", "root/gui/window/ok/text", "from x -8 to 168"},
        // 152 px on the 160 px button: it fits, but tight against the edges.
        {"root/texts/@ok", u"Take the job today!", "root/gui/window/ok/text",
         "from x 4 to 156, the box of root/gui/window/ok is 160 wide, less 8 px at either edge"},
        // A word of 216 px in a 200 px wrapping width.
        {"root/texts/@info", u"You earn %wage% gold a day, Unonimousunonimousunonimous", "root/gui/window/info",
         "is 216 px wide, its box 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        const std::u16string before = texts[c.key];
        texts[c.key] = c.text;
        const auto faults = layout_check::texts_that_do_not_fit(sources);
        ASSERT_EQ(faults.size(), 1u) << layout_check::listed(faults);
        EXPECT_EQ(faults[0].screen, "root/gui/window");
        EXPECT_EQ(faults[0].node, c.node);
        EXPECT_NE(faults[0].what.find(c.numbers), std::string::npos) << faults[0].what;
        texts[c.key] = before;
    }
}

TEST_F(LayoutCheck, ATextTheCodePutsIntoAPlateCountsAtThePlatesWidth)
{
    // "Expert: 100%" from x 176 of a 260 px plate: 96 px, to 272.
    set(layout, "root/gui/window/plate/in_progress", "normal_position", "176; 74");
    set(looks, "root/gui/window/plate/in_progress", "normal_font", "even");
    texts["root/texts/@in_progress"] = u"Expert: %percent%%";
    sources.longest[u"%percent%"] = u"100";
    sources.code_texts = {{"root/gui/window/plate/in_progress", "root/texts/@in_progress", 260},
                          {"root/gui/window/gone", "root/texts/@ok", 0}};
    const auto faults = layout_check::texts_that_do_not_fit(sources);
    ASSERT_EQ(faults.size(), 2u) << layout_check::listed(faults);
    EXPECT_EQ(faults[0].what, "no layout node for the text root/texts/@ok");
    EXPECT_NE(faults[1].what.find("from x 176 to 272"), std::string::npos) << faults[1].what;
}

TEST_F(LayoutCheck, WrappedLinesBelowTheirHoldersBoxAreNamed)
{
    // Nineteen lines of 16 px from y 60 reach past the window's 300.
    std::u16string many;
    for (int i = 0; i < 19; ++i)
        many += u"Twenty-four characters. ";
    texts["root/texts/@info"] = many;
    const auto faults = layout_check::texts_that_do_not_fit(sources);
    ASSERT_EQ(faults.size(), 1u) << layout_check::listed(faults);
    EXPECT_NE(faults[0].what.find("19 lines from y 60 to 364"), std::string::npos) << faults[0].what;
}

TEST_F(LayoutCheck, APlaceholderCountsAtItsLongestValue)
{
    // "You earn 12000 gold a day": 25 characters, 200 px, still one line.
    sources.longest[u"%wage%"] = u"12000";
    EXPECT_TRUE(layout_check::texts_that_do_not_fit(sources).empty());
    // With "1200000" the text wraps; the wrapped lines still fit.
    sources.longest[u"%wage%"] = u"1200000";
    EXPECT_TRUE(layout_check::texts_that_do_not_fit(sources).empty());
    // A value alone longer than the width does not.
    sources.longest[u"%wage%"] = u"120000000000000000000000000";
    EXPECT_EQ(layout_check::texts_that_do_not_fit(sources).size(), 1u);
    EXPECT_EQ(layout_check::longest_form(u"%wage% and %wage%", {{u"%wage%", u"%wage%9"}}), u"%wage%9 and %wage%9");
}

TEST_F(LayoutCheck, AControlMovedOverAnotherIsNamedUnlessTheLayoutMeansIt)
{
    // Cancel 40 px to the left: 20 px over Ok.
    set(layout, "root/gui/window/cancel", "position", "160; 220");
    auto faults = layout_check::controls_over_each_other(sources);
    ASSERT_EQ(faults.size(), 1u) << layout_check::listed(faults);
    EXPECT_EQ(faults[0].node, "root/gui/window");
    EXPECT_EQ(faults[0].what, "cancel (160, 220 160 x 48) and ok (20, 220 160 x 48) overlap by 20 x 48");

    sources.on_purpose.push_back({"root/gui/window", "ok", "cancel", "only one of them is shown at a time"});
    EXPECT_TRUE(layout_check::controls_over_each_other(sources).empty());
    // Controls of different holders are not compared: their places are
    // each in their own holder.
    sources.on_purpose.clear();
    set(layout, "root/gui/other/panel", "position", "20; 220");
    set(layout, "root/gui/other/panel", "dimensions", "160; 48");
    set(layout, "root/gui/window/cancel", "position", "200; 220");
    EXPECT_TRUE(layout_check::controls_over_each_other(sources).empty());
}

TEST_F(LayoutCheck, ATitleGivenItsBackgroundsColourIsNamedWithTheContrast)
{
    set(looks, "root/gui/window/title", "color", "20; 30; 80");
    const auto faults = layout_check::texts_too_faint(sources);
    ASSERT_EQ(faults.size(), 1u) << layout_check::listed(faults);
    EXPECT_EQ(faults[0].node, "root/gui/window/title");
    EXPECT_NE(faults[0].what.find("contrast 1.00:1, a title needs 3.00:1"), std::string::npos) << faults[0].what;

    // Body text needs more than a title: light grey on a mid grey ground
    // reads as a title (about 3.2:1) but not as body text.
    set(looks, "root/gui/window/title", "color", "255; 226; 160");
    window_luminance = layout_check::luminance(110, 110, 110);
    set(looks, "root/gui/window/info", "color", "240; 240; 240");
    set(looks, "root/gui/window/title", "color", "240; 240; 240");
    const auto body = layout_check::texts_too_faint(sources);
    ASSERT_EQ(body.size(), 1u) << layout_check::listed(body);
    EXPECT_EQ(body[0].node, "root/gui/window/info");
}

TEST_F(LayoutCheck, APictureOrSoundThatIsNotFoundIsNamed)
{
    set(layout, "root/gui/window/ok", "active_image", "button_active");
    set(looks, "root/gui/window/cancel", "sound", "click_%state%");
    set(looks, "root/gui/window/ok", "sound", "clack_%state%");
    const auto faults = layout_check::resources_not_found(sources);
    ASSERT_EQ(faults.size(), 5u) << layout_check::listed(faults);
    EXPECT_EQ(faults[0].what, "active_image \"button_active\" is not found");
    EXPECT_EQ(faults[1].what, "sound \"clack_activated\" is not found");
}
