// The options panel: opening changes no volume and stores only the running
// screen mode; OK is enabled exactly while a control differs from its
// stored option; the sliders and the cursor box preview at once; cancel and
// a click outside put the stored values back and store nothing; OK stores
// every value and switches the screen mode and the cursors.

#include "game/menu/OptionsScreen.h"

#include "game/base/Options.h"
#include "game_framework/screens/ScreensTestSupport.h"
#include "quobel/ConfigStore.h"
#include "quobel/gui/Events.h"

#include "framework/widgets/SliderListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel::ConfigStore;

// The arguments of one SwitchScreenMode call. The fields keep the order of the parameters because
// push_back fills them by position; with three bools, a swapped pair would still compile.
struct ModeSwitch {
    bool windowed;
    bool three_d;
    bool force;
};

// Records each mode switch and does nothing else. The override doesn't call the base version, so
// app->windowed keeps the value SetUp gave it even after OK has asked for full screen.
class ModeApp : public screens_test::TestGameApp {
public:
    std::vector<ModeSwitch> switches;
    void SwitchScreenMode(bool wantWindowed, bool want3D, bool force) override
    {
        switches.push_back({wantWindowed, want3D, force});
    }
};

struct OptionsScreen : screens_test::GameScreensFixture {
    std::unique_ptr<OptionsScreenControl> options;
    // Not owned: it points into the object held by app, so it is valid only until app is reset or
    // replaced.
    ModeApp* mode_app = nullptr;

    // SetUp below calls create_screen_system itself, once the ModeApp has taken the place of the
    // first app.
    bool make_system_at_once() const override { return false; }

    void SetUp() override
    {
        GameScreensFixture::SetUp();
        // The first app is destroyed before the ModeApp is built, so the two never exist side by
        // side.
        app.reset();
        auto made = std::make_unique<ModeApp>();
        mode_app = made.get();
        app = std::move(made);
        vanto::quobel::PropertyManagers::set_instance(&managers);
        app->create_screen_system();
        app->windowed = true;
        ConfigStore& store = ConfigStore::user();
        // Deliberately at odds with windowed = true above: opening the panel then has a wrong
        // value to correct, and the first test can see that it did.
        store.set_config_bool("options/@full_screen", true);
        store.set_config_bool("options/@custom_cursor", false);
        store.set_config_bool("options/@acceleration_3d", true);
        // Options hold percentages while the app takes fractions, so 75 here pairs with 0.75 below
        // and 50 with 0.5. The pairs must agree, or the checks that opening changes no volume
        // would start from a mismatch.
        set_option_sfx_volume(75);
        set_option_music_volume(50);
        app->SetSfxVolume(0.75);
        app->SetMusicVolume(0.5);
        app->EnableCustomCursors(false);
    }
    void TearDown() override
    {
        // The panel was built on sys(), so it goes before the base class tears its side down. Left
        // to the member's own destructor, it would outlive that.
        options.reset();
        GameScreensFixture::TearDown();
    }
    OptionsScreenControl& open()
    {
        // A second call builds the new panel while the previous one is still alive, and the
        // assignment then destroys the old one. References from an earlier open() dangle from here
        // on.
        options = std::make_unique<OptionsScreenControl>(sys());
        options->on_update(0.01f);
        return *options;
    }
    // As the player drags a slider: the slider's own listener hears it.
    static void slide(vanto::quobel::Slidebar& slider, int percent)
    {
        slider.set_value(percent);
        // The listener takes a fraction: 30 percent arrives as 0.3.
        slider.mListener->OnSliderValue(slider.mId, percent / 100.0);
    }
    // Runs an update before reading the button, so that a change made just before the call is
    // taken into account.
    bool ok_enabled()
    {
        options->on_update(0.01f);
        return options->ok_button().enabled();
    }
    // The stored values other than the two the panel brings in line.
    static std::vector<unsigned> stored_choices()
    {
        const ConfigStore& store = ConfigStore::user();
        // The fallbacks differ from what SetUp establishes (false, 75, 50), and 1000 is no
        // percentage, so a lost key shows up as a changed value. The bool becomes 0 or 1 so that
        // one vector comparison covers all three.
        return {store.get_config_bool("options/@custom_cursor", true) ? 1u : 0u,
                store.get_uint("options/@sfx_volume", 1000), store.get_uint("options/@music_volume", 1000)};
    }
};

TEST_F(OptionsScreen, OpeningChangesNoVolumeAndStoresTheRunningScreenMode)
{
    // Taken before open(), so that anything written while the panel is constructed counts as a
    // change.
    const std::vector<unsigned> before = stored_choices();
    OptionsScreenControl& o = open();
    EXPECT_EQ(app->GetSfxVolume(), 0.75);
    EXPECT_EQ(app->GetMusicVolume(), 0.5);
    EXPECT_EQ(o.sfx_slider().value(), 75);
    EXPECT_EQ(o.music_slider().value(), 50);
    // The application runs in a window without 3D: that is what is stored.
    EXPECT_FALSE(ConfigStore::user().get_config_bool("options/@full_screen", true));
    EXPECT_EQ(ConfigStore::user().get_config_bool("options/@acceleration_3d", false), app->Is3DAccelerated());
    EXPECT_FALSE(o.full_screen_box().checked());
    EXPECT_FALSE(o.custom_cursor_box().checked());
    EXPECT_EQ(stored_choices(), before);
    EXPECT_FALSE(o.ok_button().enabled());
    EXPECT_FALSE(o.closed());
}

TEST_F(OptionsScreen, OkIsEnabledExactlyWhileAControlDiffers)
{
    OptionsScreenControl& o = open();
    // The steps run in order on one panel, in pairs: the first moves a control away from its
    // stored option, the second puts it back. A control left changed would keep OK enabled and
    // fail the later rows that expect false.
    const struct {
        const char* name;
        std::function<void()> change;
        bool enabled;
    } steps[] = {
        {"the sfx slider moved away", [&] { slide(o.sfx_slider(), 30); }, true},
        {"and back", [&] { slide(o.sfx_slider(), 75); }, false},
        {"the music slider moved away", [&] { slide(o.music_slider(), 90); }, true},
        {"and back", [&] { slide(o.music_slider(), 50); }, false},
        {"full screen checked", [&] { o.full_screen_box().set_checked(true); }, true},
        {"and unchecked", [&] { o.full_screen_box().set_checked(false); }, false},
        {"the game cursor checked", [&] { o.custom_cursor_box().set_checked(true); }, true},
        {"and unchecked", [&] { o.custom_cursor_box().set_checked(false); }, false},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(ok_enabled(), step.enabled) << step.name;
    }
    // OK while disabled only cancels: nothing is stored.
    const std::vector<unsigned> before = stored_choices();
    // Called directly and not through the button, so ok() itself has to notice that nothing
    // differs. The last step above left every control at its stored value.
    o.ok();
    EXPECT_TRUE(o.closed());
    EXPECT_TRUE(mode_app->switches.empty());
    EXPECT_EQ(stored_choices(), before);
}

TEST_F(OptionsScreen, TheControlsPreviewAndCancelOrAClickOutsidePutsTheStoredValuesBack)
{
    // Both ways of leaving run against the same app and store, so the second round also relies on
    // the first having put everything back.
    for (const bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "a click outside" : "cancel");
        OptionsScreenControl& o = open();
        // The panel covers x from 100 to 300 and y from 100 to 200: the press at (150, 150) below
        // falls inside, the one at (20, 20) outside.
        o.set_position({100, 100});
        o.set_dimensions({200, 100});
        const std::vector<unsigned> before = stored_choices();
        slide(o.sfx_slider(), 20);
        slide(o.music_slider(), 90);
        o.custom_cursor_box().set_checked(true);
        EXPECT_DOUBLE_EQ(app->GetSfxVolume(), 0.2) << "later sounds play at the new volume";
        EXPECT_DOUBLE_EQ(app->GetMusicVolume(), 0.9);
        EXPECT_TRUE(app->customCursors) << "the cursor follows the box at once";

        vanto::quobel::Input input;
        input.set_position({150, 150});
        EXPECT_TRUE(o.handle(vanto::quobel::SelectPressEvent(input))) << "every event is the panel's";
        EXPECT_FALSE(o.closed()) << "a click inside changes nothing";
        if (outside) {
            input.set_position({20, 20});
            // The press that closes the panel is still reported as handled.
            EXPECT_TRUE(o.handle(vanto::quobel::SelectPressEvent(input)));
        } else {
            o.cancel();
        }
        EXPECT_TRUE(o.closed());
        EXPECT_DOUBLE_EQ(app->GetSfxVolume(), 0.75);
        EXPECT_DOUBLE_EQ(app->GetMusicVolume(), 0.5);
        EXPECT_FALSE(app->customCursors);
        EXPECT_EQ(stored_choices(), before) << "nothing is stored";
        EXPECT_TRUE(mode_app->switches.empty());
    }
}

TEST_F(OptionsScreen, OkStoresEveryValueAndSwitchesTheModeAndTheCursors)
{
    OptionsScreenControl& o = open();
    // Must come after open(), which has just stored the running mode, without 3D. With true put
    // back, the three_d check below shows that OK reads the store and not the app.
    ConfigStore::user().set_config_bool("options/@acceleration_3d", true);
    // Only a volume changed: the mode is still switched, with the stored
    // full-screen and 3D values.
    slide(o.sfx_slider(), 40);
    ASSERT_TRUE(ok_enabled());
    o.ok();
    EXPECT_TRUE(o.closed());
    EXPECT_EQ(option_sfx_volume(), 40u);
    EXPECT_EQ(option_music_volume(), 50u);
    // ASSERT, because indexing an empty vector below would be undefined behaviour.
    ASSERT_EQ(mode_app->switches.size(), 1u);
    // The argument is the inverse of the stored option: full_screen is false, so windowed is true.
    EXPECT_TRUE(mode_app->switches[0].windowed);
    EXPECT_TRUE(mode_app->switches[0].three_d);
    EXPECT_FALSE(mode_app->switches[0].force);

    // The app still counts as windowed, so this opening stores full_screen as false again and
    // checking the box is a real difference. The reference o is dead from here.
    OptionsScreenControl& again = open();
    again.full_screen_box().set_checked(true);
    again.custom_cursor_box().set_checked(true);
    ASSERT_TRUE(ok_enabled());
    again.ok();
    EXPECT_TRUE(ConfigStore::user().get_config_bool("options/@full_screen", false));
    EXPECT_TRUE(ConfigStore::user().get_config_bool("options/@custom_cursor", false));
    // The list accumulates over both panels, so the second OK adds entry 1.
    ASSERT_EQ(mode_app->switches.size(), 2u);
    EXPECT_FALSE(mode_app->switches[1].windowed) << "full screen";
    EXPECT_TRUE(app->customCursors);
}

} // namespace
