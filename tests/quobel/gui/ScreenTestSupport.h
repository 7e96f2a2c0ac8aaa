#pragma once

// A headless application with the layer's screen system over its widget
// manager, empty property managers and a language and common skin read from
// a skin file the test writes, in a folder of its own.

#include "quobel/PropertyManagers.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"

#include "framework/app/KivoAppBase.h"
#include "framework/resources/ResourceTestSupport.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Backend.h"
#include "platform/files/Folders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace screen_test {

using namespace vanto::quobel;

struct ScreenFixture : ::testing::Test {
    Kivo::testing::ResourceFiles files;
    PropertyManagers managers;
    std::string old_folder = platform::CurrentDirectory();
    std::unique_ptr<Kivo::KivoAppBase> app;
    std::unique_ptr<ScreenSystem> sys;

    // Skin values below "root"; written before the skins are made.
    virtual std::string skin_body() const { return ""; }

    void SetUp() override
    {
        ASSERT_TRUE(platform::StartBackend("headless"));
        ASSERT_TRUE(platform::SetCurrentDirectory(files.dir()));
        files.Write("xml/skin.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>" + skin_body() +
                                        "</root>\n");
        managers.disable_saving();
        managers.add(vanto::quobel::common_property_manager_id, "");
        managers.add(vanto::quobel::lang_property_manager_id, "");
        PropertyManagers::set_instance(&managers);
        Skin::set_language_id("en");
        Skin::set_data_folder("");
        Skin::set_layout_size(1024, 768);
        Skin::set_language_properties_path("xml/skin.xml");
        Skin::set_common_properties_path("xml/skin.xml");
        Skin::set_language_document_path("");
        Skin::create_instance(nullptr);
        Skin::create_common_instance(nullptr);
        app = std::make_unique<Kivo::KivoAppBase>();
        sys = std::make_unique<ScreenSystem>(*app->widgetManager, nullptr);
    }
    void TearDown() override
    {
        sys.reset();
        // The skins' cached images go while the application lives.
        Skin::destroy_instances();
        app.reset();
        PropertyManagers::set_instance(nullptr);
        platform::SetCurrentDirectory(old_folder);
        platform::StopBackend();
    }

    Kivo::WidgetManager& widgets() { return *app->widgetManager; }

    // The manager's top-level widgets, bottom first.
    std::vector<Kivo::Widget*> widget_order()
    {
        return {widgets().GetChildren().begin(), widgets().GetChildren().end()};
    }
};

// A screen whose root control has a given size.
class SizedScreen : public BasicScreen {
public:
    SizedScreen(ScreenSystem& system, const std::string& path, int width = 1024, int height = 768)
        : BasicScreen(system, path)
    {
        control().set_dimensions({width, height});
    }

    std::vector<std::string> calls;

    void on_escape() override { calls.push_back("escape"); }
    void on_enter() override { calls.push_back("enter"); }
    void on_background_press() override { calls.push_back("background"); }
    void on_cursor_moved(int x, int y) override
    {
        calls.push_back("moved " + std::to_string(x) + "," + std::to_string(y));
    }
};

} // namespace screen_test
