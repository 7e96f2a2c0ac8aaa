#pragma once

// A scene named "level" over a property manager of the same name, with a
// hero, and the language skin over a small text document, for the interface
// helpers that read level nodes and localized texts.

#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "platform/files/Folders.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"

#include "platform/ScratchFolder.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace interface_test {

using namespace vanto::quobel_game::vor_lane;

struct LevelFixture : ::testing::Test {
    platform_test::ScratchFolder dir;
    std::string old_folder = platform::CurrentDirectory();
    vanto::quobel::PropertyManagers managers;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("level");
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();

    // The texts of the language document, inside its root element.
    virtual const char* language_texts() const { return ""; }

    void SetUp() override
    {
        ASSERT_TRUE(platform::SetCurrentDirectory(dir.path()));
        ASSERT_TRUE(platform_test::WriteFileBytes(
            dir / "en.xml", std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n") +
                                language_texts() + "\n</root>\n"));
        managers.disable_saving();
        managers.add("level", "");
        vanto::quobel::PropertyManagers::set_instance(&managers);
        vanto::quobel::Skin::set_language_properties_path("");
        vanto::quobel::Skin::set_language_document_path("en.xml");
        vanto::quobel::Skin::create_instance(nullptr);
        scene->add_object(hero);
    }
    void TearDown() override
    {
        vanto::quobel::Skin::destroy_instances();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
        platform::SetCurrentDirectory(old_folder);
    }

    // A node of the level manager with the attributes.
    void node(const std::string& path, const std::vector<std::pair<std::string, std::string>>& attributes)
    {
        vanto::properties::Properties* n = managers.find("level")->create_node(path);
        for (const auto& [key, value] : attributes)
            property_test::add(n, key, value);
    }
};

} // namespace interface_test
