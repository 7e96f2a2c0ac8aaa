// The sample dialog and the quit box from the packed sample content, shown
// headless over a base game screen that holds the sample picture: the
// dialog's pages with their balloons, portrait and voice line, driven by
// clicks and steps, and the box answering its buttons.

#include "game/samples/SampleDialog.h"

#include "framework/content/SampleContent.h"
#include "framework/support/Snapshot.h"

#include "game_framework/dialogs/DialogPageBaloonSpot.h"
#include "game_framework/dialogs/DialogPageImageSpot.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/render/ImageRenderable.h"
#include "game_framework/screens/BaseGameScreen.h"
#include "game_framework/screens/GameApp.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/AppPaths.h"
#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/Sound.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/WindowMessages.h"
#include "quobel/utils.h"

#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/sound/DSoundManager.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "platform/files/Folders.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/window/Events.h"

#include "game/samples/PackedSampleGameApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace vanto::quobel_game;
using vanto::math::Dimensions2;
using vanto::math::Point2;
using vanto::quobel::Skin;
using window_messages::at;
namespace msg = platform::msg;

namespace {

class SampleApp : public gui::App {
public:
    SampleApp()
    {
        width = 1024;
        height = 768;
        productName = "SampleDialogTest";
        companyName = "Tarvik";
    }
};

struct SampleOverGame : sample_game_test::PackedSampleGameApp<SampleApp> {
    void SetUp() override
    {
        if (!sample_content::kPackages)
            GTEST_SKIP() << "the sample content is packed only with the game";
        set_up_skins("SampleDialogTest");
        if (HasFatalFailure())
            return;

        // The game screen with the sample picture and the badge in render
        // layer 0.
        app->create_screen_system();
        sys().session()->dispatcher().dispatch(logic::AttachGameAction(nullptr, true));
        sys().calculate();
        ASSERT_NE(sys().game_screen(), nullptr);
        auto background = std::make_shared<ImageRenderable>(vor_lane::skin_image("IMAGE_BACKGROUND"));
        auto badge = std::make_shared<ImageRenderable>(vor_lane::skin_image("IMAGE_BADGE"));
        ASSERT_NE(background->image(), nullptr);
        ASSERT_NE(badge->image(), nullptr);
        badge->set_position({40, 600});
        screen().add_renderable(background, 0, 0);
        screen().add_renderable(badge, 0, 1);
        sys().calculate();
    }
    void TearDown() override
    {
        if (!sample_content::kPackages)
            return;
        tear_down_skins();
    }

    gui::GameScreenSystem& sys() { return *app->game_screen_system(); }
    gui::BaseGameScreen& screen() { return *sys().game_screen(); }

    void click(int x, int y)
    {
        sys().on_input_message(msg::MouseMove, 0, at(x, y));
        sys().on_input_message(msg::LButtonDown, 1, at(x, y));
        sys().on_input_message(msg::LButtonUp, 0, at(x, y));
    }
    std::unique_ptr<Kivo::MemoryImage> picture() { return vanto::quobel::create_screen_image(screen()); }
};

// The sample dialog queued over the game screen, which attaches it when it
// shows; the steps move the screen and the dialog together.
struct DialogOverGame : SampleOverGame {
    std::unique_ptr<gui::DialogManager> manager;
    int shown = 0;

    void SetUp() override
    {
        SampleOverGame::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        manager = vor_lane::make_sample_dialog_manager(
            [this] {
                ++shown;
                screen().attach_control(manager->control().get(), 2, 0);
            },
            false);
        vor_lane::push_sample_dialog(*manager);
    }
    void TearDown() override
    {
        manager.reset();
        SampleOverGame::TearDown();
    }

    // One step of the game screen and of the dialog.
    void step(float dt)
    {
        sys().calculate();
        manager->update(dt);
    }
    void steps(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
            step(dt);
    }
    gui::DialogPage& page() { return *manager->control()->pages().front(); }
    gui::DialogPageSpot* spot(const std::string& name)
    {
        const auto& spots = page().spots();
        const auto it = spots.find(name);
        return it == spots.end() ? nullptr : it->second.get();
    }
};

} // namespace

TEST_F(DialogOverGame, RunsItsThreePagesOverTheGameScreenAndCloses)
{
    manager->update(0);
    ASSERT_NE(manager->control(), nullptr);
    EXPECT_EQ(shown, 1);
    gui::DialogControl& dialog = *manager->control();
    EXPECT_EQ(dialog.dimensions(), (Dimensions2<int>(1024, 768)));
    ASSERT_EQ(dialog.pages().size(), 3u);

    // Page 1: the balloon over the badge and the portrait, both fading in.
    auto* balloon = dynamic_cast<gui::DialogPageBaloonSpot*>(spot("baloon"));
    auto* portrait = dynamic_cast<gui::DialogPageImageSpot*>(spot("image"));
    ASSERT_NE(balloon, nullptr);
    ASSERT_NE(portrait, nullptr);
    steps(3, 0.1f);
    EXPECT_NEAR(balloon->alpha(), 1.0f, 1e-4f) << "shown in 0.3 s";
    EXPECT_NEAR(portrait->alpha(), 0.5f, 1e-4f) << "half way through its 0.6 s";
    step(0.1f);

    const auto page1 = picture();
    ASSERT_NE(balloon->picture(), nullptr) << "the frame, the font and the text were found";
    EXPECT_NE(portrait->image(), nullptr);
    EXPECT_EQ(portrait->image()->GetWidth(), 160);
    // The pointer comes from below: its tip lies on the top of the badge.
    EXPECT_TRUE(balloon->flip_vertical());
    EXPECT_EQ(balloon->position().x + 3, 104);
    EXPECT_EQ(balloon->position().y + balloon->picture_size().height - 3, 600);
    EXPECT_GT(balloon->picture_size().width, 200);
    // Drawn over the game screen: the balloon's paper lies over the hills.
    const Point2<int> inside = balloon->position() + Point2<int>(balloon->picture_size().width - 20, 20);
    const std::uint32_t paper = page1->GetBits()[inside.y * page1->GetWidth() + inside.x];
    EXPECT_GT((paper >> 16) & 0xFF, 240u) << std::hex << paper;
    EXPECT_GT((paper >> 8) & 0xFF, 230u) << std::hex << paper;
    EXPECT_FALSE(Kivo::testing::SaveSnapshot(*page1, "sample_dialog_page_1").empty());

    // Clicks are taken, but skip nothing for the first half second.
    click(100, 650);
    step(0.05f);
    EXPECT_EQ(dialog.page_index(), 0);
    step(0.1f);

    // Then a click anywhere (here on the badge) goes to page 2, which keeps
    // the balloon and the portrait and adds the guide's own balloon.
    click(100, 650);
    step(0.05f);
    ASSERT_EQ(dialog.page_index(), 1);
    EXPECT_EQ(spot("page_1_baloon"), balloon) << "carried by die_on_page 2";
    EXPECT_EQ(spot("page_1_image"), portrait);
    EXPECT_NE(spot("baloon"), nullptr);
    EXPECT_NEAR(balloon->alpha(), 1.0f, 1e-4f);
    steps(7, 0.1f);
    EXPECT_NEAR(portrait->alpha(), 1.0f, 1e-4f);
    EXPECT_FALSE(Kivo::testing::SaveSnapshot(*picture(), "sample_dialog_page_2").empty());

    // Only the voice line ends page 2: clicks do not.
    ASSERT_EQ(page().sounds().size(), 1u);
    const int voice = page().sounds().front().play_id;
    EXPECT_TRUE(vanto::quobel::is_sound_playing(voice));
    // The page stands as long as its voice: long enough to read its line,
    // a second for every 15 characters.
    const int line = vanto::quobel::load_sound(page().sounds().front().res_id);
    EXPECT_GE(vanto::quobel::sound_length(line),
              std::max(2.0, static_cast<double>(Skin::instance()->text("root/dialogs/sample/page_2").size()) / 15.0));
    vanto::quobel::release_sound(line);
    click(500, 300);
    step(0.1f);
    EXPECT_EQ(dialog.page_index(), 1) << "page 2 cannot be skipped";
    device->Render(44100 * 2);
    EXPECT_TRUE(vanto::quobel::is_sound_playing(voice)) << "the line is still spoken after 2 s";
    step(0.1f);
    EXPECT_EQ(dialog.page_index(), 1);
    device->Render(44100 * 4); // past the line's end
    EXPECT_FALSE(vanto::quobel::is_sound_playing(voice));
    steps(2, 0.1f);
    ASSERT_EQ(dialog.page_index(), 2);

    // Page 3: its own balloon over the Close button; the first one is gone
    // and the portrait, carried once more, fades out.
    EXPECT_EQ(spot("page_1_baloon"), nullptr);
    EXPECT_EQ(spot("page_1_image"), portrait);
    auto* last = dynamic_cast<gui::DialogPageBaloonSpot*>(spot("baloon"));
    ASSERT_NE(last, nullptr);
    steps(3, 0.1f);
    EXPECT_NEAR(last->alpha(), 1.0f, 1e-4f);
    EXPECT_NEAR(portrait->alpha(), 0.5f, 1e-4f) << "half way through its 0.6 s";
    steps(4, 0.1f);
    EXPECT_FLOAT_EQ(portrait->alpha(), 0.0f);
    const auto page3 = picture();
    ASSERT_NE(last->picture(), nullptr);
    // Both flipped: the tip lies at the bottom right, on the button's top.
    EXPECT_EQ(last->position().x + last->picture_size().width - 3, 904);
    EXPECT_EQ(last->position().y + last->picture_size().height - 3, 680);
    EXPECT_FALSE(Kivo::testing::SaveSnapshot(*page3, "sample_dialog_page_3").empty());

    // The last click ends the dialog, which leaves the screen.
    click(500, 300);
    step(0.1f);
    step(0.1f);
    EXPECT_EQ(manager->control(), nullptr);
    EXPECT_EQ(shown, 1);
}

TEST_F(SampleOverGame, TheQuitBoxAnswersTheButtonClicked)
{
    const struct {
        const char* button;
        int x;
    } answers[] = {{"yes", 40}, {"no", 200}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.button);
        const std::shared_ptr<gui::MessageBoxControl> box = vor_lane::make_confirm_quit_box(1024, 768);
        ASSERT_EQ(box->buttons().size(), 2u);
        EXPECT_EQ(box->dimensions(), (Dimensions2<int>(360, 180)));
        EXPECT_EQ(box->position(), (Point2<int>(332, 294)));
        ASSERT_EQ(box->panel().spots().size(), 2u);
        auto& text = dynamic_cast<gui::SpotsPanelTextSpot&>(*box->panel().spots().back());
        EXPECT_EQ(text.markup().text(), u"Leave Vorlane for today?");
        screen().attach_control(box.get(), 2, 0);
        sys().calculate();

        click(332 + 180, 294 + 30); // the panel takes it
        EXPECT_FALSE(box->is_closed());
        click(332 + a.x + 60, 294 + 116 + 20);
        EXPECT_TRUE(box->is_closed());
        EXPECT_EQ(box->result(), a.button);
        if (std::string(a.button) == "yes") {
            EXPECT_FALSE(Kivo::testing::SaveSnapshot(*picture(), "sample_quit_box").empty());
        }
    }
}
