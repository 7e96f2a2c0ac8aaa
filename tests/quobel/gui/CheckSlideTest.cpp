// The image check button: its eight skin looks through hover, press, drag
// and release, the toggle before the click callback, the disabled looks;
// the slide bar: percent values, ids, the value-changed callback through the
// shared listener, and its skin layout.

#include "quobel/gui/CheckSlide.h"
#include "quobel/gui/ButtonFeed.h"
#include "quobel/gui/SkinnedControlFixture.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vanto::quobel;
using Log = std::vector<std::string>;

namespace {

// The position of a look picks its colour: "checked-disabled" at 7 gives 0xFF1020A0. The checked
// looks follow the unchecked ones in the same order, four places on. One test asks for the colour
// of "active" as look_color(1), so that entry has to stay second.
const char* const kLooks[] = {"normal",         "active",         "selected",         "disabled",
                              "checked-normal", "checked-active", "checked-selected", "checked-disabled"};

// The colour of look i.
std::uint32_t look_color(int i) { return 0xFF102030u + static_cast<std::uint32_t>(i) * 0x10u; }

struct CheckSlide : quobel_test::SkinnedControlFixture {
    std::string skin_body() const override
    {
        return R"(<opt><volume position="100;50" dimensions="200;20"/><thin position="0;0" dimensions="80;20"/></opt>)";
    }
    std::string make_resources() override
    {
        std::string body;
        // The looks are 2 x 2, far smaller than the 40 x 20 button, so a stretched look would show
        // up outside its own four pixels.
        for (int i = 0; i < 8; ++i)
            body += solid_image(std::string("root/opt/check/") + kLooks[i], kLooks[i], 2, 2, look_color(i));
        body += solid_image("root/opt/volume/thumb", "thumb", 20, 20, 0xFFFFFFFFu);
        body += solid_image("root/opt/volume/track", "track", 30, 10, 0xFF808080u);
        body += solid_image("root/opt/thin/thumb", "thin_thumb", 10, 20, 0xFFFFFFFFu);
        return body;
    }

    static Kivo::Image* look(const std::string& name)
    {
        // Gives the skin's own image pointer, so comparing it with current_image() checks
        // identity, not equal pixels.
        return name.empty() ? nullptr : Skin::instance()->find_image("root/opt/check/" + name).GetImage();
    }
};

// A check button at (10, 10), 40 x 20, logging its state changes and clicks.
struct LoggedCheck {
    Log log;
    ImageCheckButton button{nullptr, "root/opt/check"};
    LoggedCheck()
    {
        button.set_position({10, 10});
        button.set_dimensions({40, 20});
        // The callbacks capture this object, so a LoggedCheck must stay where it was built: a copy
        // would still write to the log of the first one.
        button.set_on_checked_changed([this](bool on) { log.push_back(on ? "checked" : "unchecked"); });
        button.set_on_click([this] { log.push_back("click"); });
    }
};

// The pixel at (x, y) after drawing the button into a cleared 40 x 20 image.
std::uint32_t drawn_pixel(ImageCheckButton& button, int x, int y)
{
    Kivo::MemoryImage target;
    target.Create(40, 20);
    target.Clear();
    Kivo::Graphics g(&target);
    // The graphics has no offset, so x and y count from the button's own corner, not from its (10,
    // 10).
    button.on_draw(g);
    return target.GetBits()[y * 40 + x];
}

} // namespace

TEST_F(CheckSlide, ACheckButtonTogglesWhenAClickCompletesOverItBeforeTheClickCallback)
{
    const struct {
        const char* name;
        std::vector<std::string> steps; // in, out, press, release, check
        Log log;
        bool checked;
        const char* look;
    } scenarios[] = {
        {"hover", {"in"}, {}, false, "active"},
        {"click", {"in", "press", "release"}, {"checked", "click"}, true, "checked-active"},
        {"two clicks", {"in", "press", "release", "press", "release"}, {"checked", "click", "unchecked", "click"},
         false, "active"},
        {"held", {"in", "press"}, {}, false, "selected"},
        {"held while checked", {"check", "in", "press"}, {"checked"}, true, "checked-selected"},
        {"drag off and release outside", {"in", "press", "out", "release"}, {}, false, "normal"},
        {"checked, drag off and release outside", {"check", "in", "press", "out", "release"}, {"checked"}, true,
         "checked-normal"},
        {"dragged off and back in, still held", {"in", "press", "out", "in"}, {}, false, "selected"},
        {"dragged off and back in, released", {"in", "press", "out", "in", "release"}, {"checked", "click"}, true,
         "checked-active"},
        {"press outside, release over it", {"out", "press", "in", "release"}, {}, false, "active"},
        {"checked, hovered and left", {"check", "in", "out"}, {"checked"}, true, "checked-normal"},
        {"checked while hovered", {"in", "check"}, {"checked"}, true, "checked-active"},
        // A second press releases the button: a toggle without a click.
        {"a second press", {"in", "press", "press"}, {"checked"}, true, "checked-active"},
    };
    for (const auto& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        LoggedCheck l;
        EXPECT_EQ(l.button.current_image(), look("normal"));
        quobel_test::ButtonFeed feed;
        for (const std::string& step : sc.steps) {
            // (20, 15) lies within the button's 10 to 50 by 10 to 30, and (100, 100) outside it.
            // Press and release name no point, so a scenario moves the cursor first.
            if (step == "in")
                feed.move(l.button, 20, 15);
            else if (step == "out")
                feed.move(l.button, 100, 100);
            else if (step == "press")
                feed.press(l.button);
            else if (step == "release")
                feed.release(l.button);
            else
                l.button.set_checked(true);
        }
        EXPECT_EQ(l.log, sc.log);
        EXPECT_EQ(l.button.checked(), sc.checked);
        // The look depends on the cursor and the held button together: while pressed, leaving
        // shows the plain look and coming back shows the selected one again.
        EXPECT_EQ(l.button.current_image(), look(sc.look));
    }
}

TEST_F(CheckSlide, SetCheckedCallsNothingWhenUnchangedAndTheStateOutlivesDisabling)
{
    LoggedCheck l;
    l.button.set_checked(false);
    EXPECT_TRUE(l.log.empty());
    l.button.set_checked(true);
    l.button.set_checked(true);
    // Two calls, one entry: the second finds the button checked and reports nothing.
    EXPECT_EQ(l.log, Log{"checked"});
    EXPECT_EQ(l.button.current_image(), look("checked-normal"));
    l.button.disable();
    l.button.set_enabled(true);
    EXPECT_TRUE(l.button.checked());
}

TEST_F(CheckSlide, ACheckButtonDrawsTheDisabledLookOfItsStateAtItsOwnSize)
{
    // The last row takes away the checked-disabled image. A checked button that is disabled then
    // falls back to its checked-normal look, not to the unchecked disabled one.
    const struct {
        const char* name;
        bool checked, enabled, keep_checked_disabled;
        const char* look;
    } cases[] = {
        {"unchecked", false, true, true, "normal"},
        {"unchecked, disabled", false, false, true, "disabled"},
        {"checked", true, true, true, "checked-normal"},
        {"checked, disabled", true, false, true, "checked-disabled"},
        {"checked, disabled, no checked-disabled look", true, false, false, "checked-normal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoggedCheck l;
        l.button.set_checked(c.checked);
        l.button.set_enabled(c.enabled);
        if (!c.keep_checked_disabled)
            l.button.set_checked_disabled_image(nullptr);
        int index = 0;
        // The search stops only at a match, so a look named in the table has to be one of kLooks.
        // "checked-normal" stops at 4 and expects 0xFF102070.
        while (kLooks[index] != std::string(c.look))
            ++index;
        // (1, 1) is the last pixel a 2 x 2 look covers from the corner, and (2, 2) the first one
        // beyond it.
        EXPECT_PRED2(quobel_test::close_colors, drawn_pixel(l.button, 1, 1), look_color(index));
        EXPECT_EQ(drawn_pixel(l.button, 2, 2), 0u) << "not stretched over the button";
    }
}

TEST_F(CheckSlide, ACheckButtonWithoutLooksDrawsNothingUntilItGetsANormalImage)
{
    ImageCheckButton bare(nullptr, "root/opt/none");
    bare.set_dimensions({40, 20});
    EXPECT_EQ(bare.current_image(), nullptr);
    EXPECT_EQ(drawn_pixel(bare, 0, 0), 0u);
    // With no current image yet, the first normal image set is taken as current at once. The next
    // call leaves the current image alone.
    bare.set_normal_image(look("active"));
    EXPECT_EQ(bare.current_image(), look("active"));
    bare.set_normal_image(look("normal"));
    EXPECT_EQ(bare.current_image(), look("active")) << "only the first becomes current";
    EXPECT_PRED2(quobel_test::close_colors, drawn_pixel(bare, 0, 0), look_color(1));
}

TEST(Slidebar, KeepsWholePercentsAndTruncatesFractions)
{
    Slidebar bar(nullptr, nullptr, nullptr);
    const struct {
        int set;
        double slider;
        int value;
    } percents[] = {{150, 1.0, 100}, {-5, 0.0, 0}, {50, 0.5, 50}, {100, 1.0, 100}};
    for (const auto& p : percents) {
        bar.set_value(p.set);
        // The slider holds a fraction from 0 to 1, and value() gives a whole percent. Input out of
        // range is clamped: 150 is held as 1.0 and read back as 100, -5 as 0.0 and 0.
        EXPECT_DOUBLE_EQ(bar.mVal, p.slider) << p.set;
        EXPECT_EQ(bar.value(), p.value) << p.set;
    }
    const struct {
        float fraction;
        int value;
    } fractions[] = {{0.999f, 99}, {0.5f, 50}, {0.0049f, 0}, {1.5f, 100}};
    for (const auto& f : fractions) {
        // Fractions are cut, not rounded: 0.999 is 99.9 percent and reads 99, 0.0049 is 0.49
        // percent and reads 0. Above 1 they are clamped, so 1.5 reads 100.
        bar.set_fraction(f.fraction);
        EXPECT_EQ(bar.value(), f.value) << f.fraction;
    }
    // Every whole percent comes back whole, however it was set (29 / 100.0
    // times 100 is a hair below 29).
    for (int percent = 0; percent <= 100; ++percent) {
        bar.set_value(percent);
        EXPECT_EQ(bar.value(), percent);
        // A float is less exact than a double, 0.29f being about 0.28999999, so the truncation has
        // to absorb that small error too, yet still leave 0.999 at 99.
        bar.set_fraction(static_cast<float>(percent) / 100.0f);
        EXPECT_EQ(bar.value(), percent);
    }
}

TEST(Slidebar, IdsCountUpAndAreNeverReused)
{
    int first = 0;
    {
        Slidebar a(nullptr, nullptr, nullptr);
        Slidebar b(nullptr, nullptr, nullptr);
        first = a.id();
        // Other tests may have made slide bars before this one, so the first id is only known to
        // be at least 1, and the later ids are checked relative to it.
        EXPECT_GE(first, 1);
        EXPECT_EQ(b.id(), first + 1);
    }
    Slidebar c(nullptr, nullptr, nullptr);
    // The first two bars are gone by now, yet their ids stay used. A reused id could send a late
    // report to the wrong bar.
    EXPECT_EQ(c.id(), first + 2);
}

TEST_F(CheckSlide, ASkinnedSlidebarIsLaidOutAndReportsUserChangesInPercent)
{
    Kivo::WidgetManager& widgets = *app->widgetManager;
    // Declared outside the block because the callback holds a reference to the list, and the id is
    // needed after the bar has gone.
    std::vector<int> changes;
    int gone_id = 0;
    {
        Slidebar bar(&widgets, "root/opt/volume");
        EXPECT_EQ(bar.path(), "root/opt/volume");
        EXPECT_EQ(bar.mThumbImage, Skin::instance()->find_image("root/opt/volume/thumb").GetImage());
        EXPECT_EQ(bar.mTrackImage, Skin::instance()->find_image("root/opt/volume/track").GetImage());
        EXPECT_EQ(bar.GetRect(), Kivo::Rect(100, 50, 200, 20));
        EXPECT_TRUE(widgets.HasWidget(&bar));
        bar.set_on_change([&](int percent) { changes.push_back(percent); });

        bar.set_value(40);
        EXPECT_TRUE(changes.empty()) << "a value set by the program is not reported";
        // A click on the track three quarters along, reported at the release.
        widgets.MouseMove(250, 60);
        // The bar starts at 100 and is 200 wide, so 250 is 150 into it, and 150 / 200 gives 75
        // percent. The move before the press puts the bar under the cursor.
        widgets.MouseDown(250, 60, 1);
        widgets.MouseUp(250, 60, 1);
        EXPECT_EQ(changes, std::vector<int>{75});
        EXPECT_EQ(bar.value(), 75);

        // The shared listener truncates like value().
        bar.mListener->OnSliderValue(bar.id(), 0.999);
        EXPECT_EQ(changes, (std::vector<int>{75, 99}));
        gone_id = bar.id();
    }
    EXPECT_TRUE(widgets.GetChildren().empty()) << "a destroyed slide bar leaves its container";

    // A report for a slide bar that is gone is ignored.
    Slidebar other(nullptr, nullptr, nullptr);
    // Negated, so a report that wrongly reached this bar would add -50 and could not be mistaken
    // for the 50 of the old callback.
    other.set_on_change([&](int percent) { changes.push_back(-percent); });
    // The listener is shared, so it can be called through another bar. It is given an id, and one
    // that belongs to no living bar must lead to no callback.
    other.mListener->OnSliderValue(gone_id, 0.5);
    EXPECT_EQ(changes, (std::vector<int>{75, 99}));
}

TEST_F(CheckSlide, ASkinnedSlidebarNeedsItsThumbButNotItsTrack)
{
    Slidebar thin(nullptr, "root/opt/thin");
    EXPECT_NE(thin.mThumbImage, nullptr);
    EXPECT_EQ(thin.mTrackImage, nullptr);
    try {
        Slidebar none(nullptr, "root/opt/none");
        ADD_FAILURE() << "a slide bar without a thumb was made";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Image resource not found: root/opt/none/thumb"), std::string::npos)
            << e.what();
    }
}
