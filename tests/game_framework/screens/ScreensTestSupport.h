#pragma once

// A game framework application that is made but not started (headless
// backend, its widget manager and a 800 x 600 size), with empty property
// managers, the language and common skins, and a screen system whose
// session counts its updates.  The system is made through the application,
// as at start-up.

#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/BaseInputHandler.h"
#include "game_framework/screens/BaseGameScreen.h"
#include "game_framework/screens/GameApp.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "vanto/io/Object.h"

#include "framework/resources/ResourceTestSupport.h"
#include "platform/Backend.h"
#include "platform/files/Folders.h"
#include "quobel/AppPaths.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace screens_test {

namespace logic = vanto::quobel_game::logic;
namespace fw = vanto::quobel_game::gui;

class CountingSession : public logic::BaseGameSession {
public:
    std::vector<float> updates;

protected:
    void on_update(float dt) override { updates.push_back(dt); }
};

class TestScreenSystem : public fw::GameScreenSystem {
public:
    using fw::GameScreenSystem::GameScreenSystem;
    std::shared_ptr<logic::BaseGameSession> create_session() override { return std::make_shared<CountingSession>(); }
    CountingSession& counting_session() { return static_cast<CountingSession&>(*session()); }
    // The hook the layer's calculation runs, for the tests that step it.
    using fw::GameScreenSystem::on_calculate;
};

class TestGameApp : public fw::App {
public:
    TestGameApp()
    {
        width = 800;
        height = 600;
        productName = "GameScreensTest";
        companyName = "Tarvik";
    }
    // The settings and the single-instance lock of a started application.
    void use_folder(const std::string& folder)
    {
        SetSettingsFolder(folder + "/settings");
        singleInstanceFolder = folder;
    }
    fw::GameScreenSystem* make_game_screen_system() override { return new TestScreenSystem(*this); }
    TestScreenSystem& screens() { return static_cast<TestScreenSystem&>(*game_screen_system()); }
};

// A logic input handler that writes what it gets into a trace.
class TraceHandler : public logic::BaseInputHandler {
public:
    TraceHandler(std::string name, std::vector<std::string>& trace) : name_(std::move(name)), trace_(trace) {}

    std::function<void()> during_press;

    void on_cursor_moved(bool handled) override
    {
        trace_.push_back(name_ + " move " + std::to_string(cursor().x) + "," + std::to_string(cursor().y) +
                         (handled ? " handled" : ""));
    }
    void on_press(bool handled) override
    {
        trace_.push_back(name_ + " press" + (handled ? " handled" : ""));
        if (during_press) {
            auto action = std::move(during_press);
            during_press = nullptr;
            action();
        }
    }
    void on_release(bool handled) override { trace_.push_back(name_ + " release" + (handled ? " handled" : "")); }
    void write(vanto::io::OStream&) const override {}
    void read(vanto::io::IStream&) override {}

private:
    std::string name_;
    std::vector<std::string>& trace_;
};

// An empty skin document in the test's files serves as both property
// files of an 800 x 600 layout, English, without a language document.
inline void use_blank_skin(Kivo::testing::ResourceFiles& files)
{
    files.Write("xml/skin.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root></root>\n");
    using vanto::quobel::Skin;
    Skin::set_language_id("en");
    Skin::set_data_folder("");
    Skin::set_layout_size(800, 600);
    Skin::set_language_properties_path("xml/skin.xml");
    Skin::set_common_properties_path("xml/skin.xml");
    Skin::set_language_document_path("");
}

// Empty common and language managers that never save become the published
// ones, and the skins are made over them.
inline void install_memory_managers(vanto::quobel::PropertyManagers& managers)
{
    managers.disable_saving();
    managers.add(vanto::quobel::common_property_manager_id, "");
    managers.add(vanto::quobel::lang_property_manager_id, "");
    vanto::quobel::PropertyManagers::set_instance(&managers);
    vanto::quobel::Skin::create_instance(nullptr);
    vanto::quobel::Skin::create_common_instance(nullptr);
}

struct GameScreensFixture : ::testing::Test {
    Kivo::testing::ResourceFiles files;
    vanto::quobel::PropertyManagers managers;
    std::string old_folder = platform::CurrentDirectory();
    std::unique_ptr<TestGameApp> app;

    void SetUp() override
    {
        ASSERT_TRUE(platform::StartBackend("headless"));
        ASSERT_TRUE(platform::SetCurrentDirectory(files.dir()));
        setenv("XDG_DATA_HOME", (files.dir() + "/share").c_str(), 1);
        vanto::quobel::reset_paths();
        vanto::quobel::set_path_postfix("Tarvik/GameScreensTest");
        use_blank_skin(files);
        app = std::make_unique<TestGameApp>();
        // The application publishes its own (still empty) managers; the
        // tests' ones are in memory only.
        install_memory_managers(managers);
        if (make_system_at_once())
            app->create_screen_system();
    }
    // Off for the tests that start the application themselves.
    virtual bool make_system_at_once() const { return true; }
    void TearDown() override
    {
        // The skins' cached images go while the application lives.
        vanto::quobel::Skin::destroy_instances();
        app.reset();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
        platform::SetCurrentDirectory(old_folder);
        platform::StopBackend();
        vanto::quobel::reset_paths();
    }

    TestScreenSystem& sys() { return app->screens(); }
    logic::ActionDispatcher& dispatcher() { return sys().session()->dispatcher(); }
    void attach(bool push_now) { dispatcher().dispatch(logic::AttachGameAction(nullptr, push_now)); }
    void detach() { dispatcher().dispatch(logic::DetachGameAction(nullptr)); }
    void send(const vanto::NameId& id) { dispatcher().dispatch(logic::BaseAction(id)); }
};

} // namespace screens_test
