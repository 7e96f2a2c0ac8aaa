// The queue of dialogs: when a pushed dialog is shown and closed, the
// default description copied in design mode, and a voice line that
// completes its page once the headless mixer has played past its end.

#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/dialogs/DialogTestSupport.h"

#include "framework/sound/DSoundManager.h"
#include "platform/headless/HeadlessAudio.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/Sound.h"
#include "support/SoundBytes.h"

#include <gtest/gtest.h>

using namespace dialog_test;

namespace {

struct Manager : DialogFixture {
    std::vector<std::string> shown_names;
    std::unique_ptr<DialogManager> manager;

    void SetUp() override
    {
        DialogFixture::SetUp();
        manager = make_manager(false);
    }
    void TearDown() override
    {
        manager.reset();
        DialogFixture::TearDown();
    }
    std::unique_ptr<DialogManager> make_manager(bool design_mode)
    {
        return std::make_unique<DialogManager>(
            [this] { shown_names.push_back(manager->control() ? manager->control()->name() : "<none>"); },
            read_actions, sound_player, design_mode);
    }
    void push(const std::string& name)
    {
        manager->push_dialog(resources, dispatcher, name, vanto::quobel::common_property_manager_id);
    }
};

} // namespace

TEST_F(Manager, AnUpdateOfZeroRightAfterAPushShowsTheDialogAtOnce)
{
    push("root/a");
    EXPECT_FALSE(manager->control());
    manager->update(0);
    ASSERT_TRUE(manager->control());
    EXPECT_EQ(manager->control()->name(), "root/a");
    EXPECT_EQ(shown_names, std::vector<std::string>{"root/a"});
    EXPECT_FLOAT_EQ(manager->control()->deny_skip_time(), 0.5f) << "its first update ran with dt 0";
}

TEST_F(Manager, TwoDialogsPushedInOneFrameFollowEachOther)
{
    describe({{"root/a", "deny_skip", "0"}, {"root/b", "deny_skip", "0"}});
    push("root/a");
    push("root/b");
    manager->update(0.01f);
    EXPECT_EQ(shown_names, std::vector<std::string>{"root/a"});
    manager->update(0.01f);
    EXPECT_EQ(manager->control()->name(), "root/a");

    manager->control()->skip_page(); // its only page: it asks to close
    EXPECT_EQ(manager->control()->name(), "root/a") << "still shown until the next update";
    manager->update(0.01f);
    ASSERT_TRUE(manager->control());
    EXPECT_EQ(manager->control()->name(), "root/b");
    EXPECT_EQ(shown_names, (std::vector<std::string>{"root/a", "root/b"}));

    manager->control()->skip_page();
    manager->update(0.01f);
    EXPECT_FALSE(manager->control());
    EXPECT_FALSE(manager->current());
}

TEST_F(Manager, ClearDropsTheDialogAtOnceAndALaterPushStillShows)
{
    set_layout("root/a", "deny_skip", "0");
    push("root/a");
    push("root/b");
    manager->update(0);
    manager->control()->skip_page();
    manager->clear();
    EXPECT_FALSE(manager->control());
    EXPECT_TRUE(manager->queue().empty());
    EXPECT_TRUE(manager->close_requested());

    push("root/c");
    manager->update(0);
    ASSERT_TRUE(manager->control());
    EXPECT_EQ(manager->control()->name(), "root/c");
    EXPECT_FALSE(manager->close_requested());
}

TEST_F(Manager, ADialogWithoutPagesIsClosedByTheNextUpdate)
{
    set_layout("root/empty", "pages_count", "0");
    push("root/empty");
    push("root/b");
    manager->update(0);
    EXPECT_TRUE(manager->close_requested());
    manager->update(0);
    ASSERT_TRUE(manager->control());
    EXPECT_EQ(manager->control()->name(), "root/b");
}

TEST_F(Manager, DesignModeCopiesTheDefaultDescriptionOnlyUnderItsOwnName)
{
    describe({{"root/common/default_dialog", "pages_count", "2"},
              {"root/common/default_dialog/page_1", "duration", "3"},
              {"root/common/default_dialog2", "pages_count", "9"},
              {"root/common/default_dialog2/page_1", "duration", "9"}});
    set_language("root/common/default_dialog/page_1/baloon", "font", "big");
    manager = make_manager(true);
    push("root/new");
    manager->update(0);
    const char* common = vanto::quobel::common_property_manager_id;
    const char* lang = vanto::quobel::lang_property_manager_id;
    EXPECT_EQ(value(common, "root/new", "pages_count"), "2");
    EXPECT_EQ(value(common, "root/new/page_1", "duration"), "3");
    EXPECT_EQ(value(lang, "root/new/page_1/baloon", "font"), "big");
    EXPECT_FALSE(managers.find(common)->find("root/new2")) << "default_dialog2 is another dialog";
    EXPECT_EQ(manager->control()->pages().size(), 2u);
}

TEST_F(Manager, DesignModeLeavesAnExistingDescriptionAlone)
{
    describe({{"root/common/default_dialog", "pages_count", "2"}, {"root/mine", "deny_skip", "1"}});
    manager = make_manager(true);
    push("root/mine");
    manager->update(0);
    EXPECT_EQ(value(vanto::quobel::common_property_manager_id, "root/mine", "pages_count"), "1");
    EXPECT_EQ(manager->control()->pages().size(), 1u);
}

TEST_F(Manager, OutsideDesignModeNothingIsCopied)
{
    set_layout("root/common/default_dialog", "pages_count", "2");
    push("root/new");
    manager->update(0);
    EXPECT_EQ(value(vanto::quobel::common_property_manager_id, "root/new", "pages_count"), "1");
}

namespace {

// A real sound manager over the headless device, and a 0.1 s voice line.
struct Voices : DialogFixture {
    std::shared_ptr<platform::HeadlessAudioDevice> device = std::make_shared<platform::HeadlessAudioDevice>();

    void SetUp() override
    {
        DialogFixture::SetUp();
        vanto::quobel::reset_sound_state();
        app->soundManager = std::make_unique<Kivo::DSoundManager>(device);
        using namespace sound_test;
        files.Write("voice.wav", AsString(MakeWav(WavLayout{}, Pcm16(std::vector<std::int16_t>(4410, 1000)))));
        sound_player = [this](const std::string& name) {
            played.push_back(name);
            return vanto::quobel::play_sound(name, false, false);
        };
    }
    void TearDown() override
    {
        vanto::quobel::reset_sound_state();
        DialogFixture::TearDown();
    }
};

} // namespace

TEST_F(Voices, AVoiceLineCompletesItsPageOnceItHasPlayed)
{
    describe({{"root/dlg", "pages_count", "2"},
              {"root/dlg/page_1/sounds", "sounds", "line; missing"},
              {"root/dlg/page_1/sounds/line", "res_id", "voice"},
              {"root/dlg/page_1/sounds/line", "start_time", "0.05"},
              {"root/dlg/page_1/sounds/line", "page_complete_on_play_over", "true"},
              {"root/dlg/page_1/sounds/missing", "page_complete_on_play_over", "true"}});
    auto control = make_control();
    const DialogPage* page = control->pages().front().get();
    control->update(0.01f);
    EXPECT_EQ(played, std::vector<std::string>{"missing"}) << "the line waits for its start time";
    EXPECT_EQ(page->sounds().size(), 1u) << "a sound that cannot play is dropped";
    control->update(0.05f);
    ASSERT_EQ(played, (std::vector<std::string>{"missing", "voice"}));
    const int play_id = page->sounds().front().play_id;
    EXPECT_TRUE(vanto::quobel::is_sound_playing(play_id));

    for (int i = 0; i < 3; ++i)
        control->update(0.01f);
    EXPECT_FALSE(page->complete()) << "still playing";
    device->Render(44100 / 5); // past its end
    EXPECT_FALSE(vanto::quobel::is_sound_playing(play_id));
    control->update(0.01f);
    EXPECT_TRUE(page->complete());
    control->update(0.01f);
    EXPECT_EQ(control->page_index(), 1);
}

TEST_F(Voices, SkippingAPageStopsItsVoiceAndPlaysNoneNotYetStarted)
{
    describe({{"root/dlg", "pages_count", "2"},
              {"root/dlg", "deny_skip", "0"},
              {"root/dlg/page_1/sounds", "sounds", "now; later"},
              {"root/dlg/page_1/sounds/now", "res_id", "voice"},
              {"root/dlg/page_1/sounds/later", "res_id", "voice"},
              {"root/dlg/page_1/sounds/later", "start_time", "5"}});
    auto control = make_control();
    control->update(0.01f);
    ASSERT_EQ(played.size(), 1u);
    const int play_id = control->pages().front()->sounds().front().play_id;
    ASSERT_TRUE(vanto::quobel::is_sound_playing(play_id));
    control->skip_page();
    EXPECT_FALSE(vanto::quobel::is_sound_playing(play_id));
    control->update(10);
    EXPECT_EQ(played.size(), 1u);
}

TEST_F(Manager, WhileTheLayoutIsEditedTheDialogStandsStill)
{
    // The language texts go back to their file once editing ends, and only
    // in design mode.
    const std::string texts = "<root><a title=\"x\"/></root>";
    files.Write("xml_en/en.xml", texts);
    vanto::quobel::Skin::set_language_document_path("xml_en/en.xml");
    vanto::quobel::Skin::create_instance(nullptr);
    vanto::quobel::Skin::set_language_document_path("");
    for (const bool design_mode : {false, true}) {
        SCOPED_TRACE(design_mode ? "design mode" : "plain");
        vanto::quobel::QuobelVisualHoldersManager editor;
        vanto::quobel::QuobelVisualHoldersManager::set_instance(&editor);
        manager = make_manager(design_mode);
        push("root/a");
        manager->update(0);
        editor.start_editing();
        manager->update(1);
        EXPECT_FLOAT_EQ(manager->control()->pages().front()->elapsed(), 0.0f);
        EXPECT_FLOAT_EQ(manager->control()->deny_skip_time(), 0.5f);
        EXPECT_EQ(platform_test::ReadFileBytes(files.Path("xml_en/en.xml")), texts) << "not saved while editing";
        editor.stop_editing();
        manager->update(1);
        EXPECT_FLOAT_EQ(manager->control()->pages().front()->elapsed(), 1.0f);
        EXPECT_EQ(platform_test::ReadFileBytes(files.Path("xml_en/en.xml")) != texts, design_mode);
        files.Write("xml_en/en.xml", texts);
        manager->update(1);
        EXPECT_EQ(platform_test::ReadFileBytes(files.Path("xml_en/en.xml")), texts) << "saved once";
        manager.reset();
        vanto::quobel::QuobelVisualHoldersManager::set_instance(nullptr);
    }
}

TEST_F(Manager, AControlKeptPastItsManagerAsksNobody)
{
    set_layout("root/a", "deny_skip", "0");
    push("root/a");
    manager->update(0);
    const std::shared_ptr<DialogControl> kept = manager->control();
    manager.reset();
    kept->skip_page(); // the last page asks to close
    EXPECT_EQ(kept->page_index(), 1);
}
