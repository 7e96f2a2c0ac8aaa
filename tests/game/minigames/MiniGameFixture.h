/*
 * Runs a mini game inside a real session without its pictures, sounds or level files, and records
 * what it sends out. The constructor installs the property managers and the sound player as
 * process-wide hooks, attaches the game and then registers recorders with the session's
 * dispatcher; the destructor takes the hooks out again. A test fills settings and animation
 * tables, adds its handler to the scene, drives it with scene updates and compares the recorded
 * lists. For save tests, a scene can also be passed through a byte stream and comes back as a
 * separate one without a session.
 */
#pragma once

// A running session whose game holds the active town scene "main" with its
// resources object, the interface object, the hero and the map input
// handler; pictures and animations of the scene come from tables the test
// fills; the level and layout property managers exist; every action the
// mini games post and every sound they play is recorded.

#include "game/minigames/MiniGameSupport.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/MapInput.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/hero/HeroSceneObject.h"
#include "game_framework/Identifiers.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "quobel/PropertyManagers.h"
#include "vanto/TypeName.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include "framework/raster/TriangleRasteriser.h"
#include "game/session/SessionTestSupport.h"
#include "quobel/animation/AnimationFixtures.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace minigame_test {

namespace logic = vanto::quobel_game::logic;
using namespace vanto::quobel_game::vor_lane;

// The town scene with pictures and animations from tables.
struct PictureScene : Scene {
    // The name ties the scene to the level's property manager, which is also called "main", and to
    // the "root/scenes/main" nodes that tests write.
    PictureScene() : Scene("main") {}
    // An unknown name gives null, which stands for a picture that does not exist. The table is
    // searched at each call, so a test may add entries after the scene is already running.
    std::shared_ptr<Kivo::Image> scene_image(const std::string& name) const override
    {
        auto it = images.find(name);
        return it != images.end() ? it->second : nullptr;
    }
    vanto::quobel::a3d::AnimationRef scene_animation(const std::string& name) const override
    {
        auto it = animations.find(name);
        return it != animations.end() ? it->second : nullptr;
    }
    std::map<std::string, std::shared_ptr<Kivo::Image>> images;
    std::map<std::string, vanto::quobel::a3d::AnimationRef> animations;
};

// An opaque square animation of `size` pixels from its origin, played for a
// second.
inline vanto::quobel::a3d::AnimationRef square_animation(int size)
{
    // The square starts at the origin, so an item drawn at 100, 100 with size 40 covers 100 to 140
    // on both axes. Tests work out their pointer positions from this.
    auto a = std::make_shared<vanto::quobel::a3d::Animation>();
    auto& mesh = anim_test::add_quad(*a, 0, 0, static_cast<float>(size), static_cast<float>(size),
                                     anim_test::solid_image(size, size, 0xFFFFFFFF));
    // These bounds give the animation its length of one second, so an update of two seconds is
    // sure to end it.
    mesh.transform.range_start = 0;
    mesh.transform.range_end = 1;
    return a;
}

// One recorded post. It shares ownership of the renderable, so a test can still ask whether it is
// dead after the game has let it go.
struct PostedRenderable {
    std::shared_ptr<vanto::quobel_game::BaseRenderable> renderable;
    int layer;
    int level;
};

struct MiniGameFixture : ::testing::Test {
    MiniGameFixture()
    {
        Kivo::TriangleRasteriser::FillTable();
        // Saved as the town scene it stands for, so it reads back as one.
        vanto::set_type_name(typeid(PictureScene), "class vanto::quobel_game::vor_lane::Scene");
        // The members, scene and hero included, are built before this body runs, so their
        // constructors cannot use the managers. The managers must be in place before attach_game,
        // which starts the objects.
        vanto::quobel::PropertyManagers::set_instance(&managers);
        managers.disable_saving();
        managers.add("main", "");
        managers.add(vanto::quobel::common_property_manager_id, "");
        managers.add(vanto::quobel::lang_property_manager_id, "");
        // The player is global and captures this fixture, so the destructor has to replace it
        // before the `sounds` list goes.
        set_mini_game_sound_player([this](const std::string& name, Scene&) { sounds.push_back(name); });

        scene->add_object(resources);
        scene->add_object(hud);
        scene->add_object(hero);
        game->add_object(scene);
        session.attach_game(game, true);

        // Registered after the attach, so actions dispatched during it are not recorded. Each
        // handler casts by action id without a check, so an id must always come with the action
        // type named here.
        auto& d = session.dispatcher();
        d.add_handler(vanto::quobel_game::set_cursor_id, [this](const logic::BaseAction& a) {
            cursors.push_back(static_cast<const logic::SetCursorAction&>(a).name);
        });
        d.add_handler(logic::spell_applied_id, [this](const logic::BaseAction& a) {
            const auto& s = static_cast<const logic::SpellAppliedAction&>(a);
            // Kind and name are joined, so the spell "vezun" of kind "global" is recorded as
            // "global/vezun".
            spells.push_back(s.kind + "/" + s.spell);
        });
        d.add_handler(vanto::quobel_game::add_renderable_id, [this](const logic::BaseAction& a) {
            const auto& r = static_cast<const logic::AddRenderableAction&>(a);
            added.push_back({r.renderable, r.layer, r.level});
        });
        d.add_handler(vanto::quobel_game::attach_input_handler_id, [this](const logic::BaseAction& a) {
            attached.push_back(static_cast<const logic::InputHandlerAction&>(a).handler);
        });
        d.add_handler(vanto::quobel_game::detach_input_handler_id, [this](const logic::BaseAction& a) {
            detached.push_back(static_cast<const logic::InputHandlerAction&>(a).handler);
        });
    }
    ~MiniGameFixture() override
    {
        // The game is detached first, while the property managers and the recorders it may use are
        // still there. The global pointer to `managers` is cleared last, before that member is
        // destroyed.
        session.detach_game();
        set_mini_game_sound_player({});
        vanto::properties::clear_property_value_selecters();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
    }

    // The scene's own input handler. Its suspend count shows whether a mini game has the map: 1
    // while it runs and 0 after it gives the map back.
    InputHandler& map_input()
    {
        auto* handler = dynamic_cast<InputHandler*>(scene->input_handler().get());
        EXPECT_NE(handler, nullptr);
        return *handler;
    }

    // Sets key = value on a node of the level's property manager.
    void level_setting(const std::string& node, const std::string& key, const std::string& value)
    {
        setting("main", node, key, value);
    }
    void setting(const std::string& manager, const std::string& node, const std::string& key,
                 const std::string& value)
    {
        // The name must be one of the managers added in the constructor, because the result is
        // used without a check. Nodes are made on demand.
        vanto::properties::PropertyManager* level = managers.find(manager);
        vanto::properties::Properties* n = level->find(node);
        if (n == nullptr)
            n = level->create_node(node);
        // A key that the node already has gets the new value instead of a second entry, so a test
        // can set the same key again for each of its cases.
        if (vanto::properties::Property* p = n->find_own(key))
            p->set_value(value);
        else
            property_test::add(n, key, value);
    }

    // Goes by the object's own link to its scene, so the caller must still hold the object after
    // it was removed.
    bool in_scene(const logic::BaseSceneObject* object) const { return object->scene() == scene.get(); }

    // Declared first and so destroyed last, after the session, the game and the scene objects that
    // read settings from it.
    vanto::quobel::PropertyManagers managers;
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<PictureScene> scene = std::make_shared<PictureScene>();
    std::shared_ptr<SceneResourcesObject> resources = std::make_shared<SceneResourcesObject>();
    std::shared_ptr<InterfaceSceneObject> hud = std::make_shared<InterfaceSceneObject>();
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::vector<std::string> sounds;
    std::vector<std::string> cursors;
    std::vector<std::string> spells;
    std::vector<PostedRenderable> added;
    // Plain pointers, kept only to compare identity. They do not keep a handler alive and should
    // not be followed.
    std::vector<logic::BaseInputHandler*> attached;
    std::vector<logic::BaseInputHandler*> detached;
};

// A scene written into bytes and read back as a new scene.
inline std::shared_ptr<Scene> reloaded(const std::shared_ptr<Scene>& scene)
{
    vanto::io::OMemoryStream os(false);
    // Goes through the shared-reference form, so the type name is stored too. The constructor's
    // renaming makes a PictureScene come back as a plain Scene, without the test's picture tables.
    vanto::io::operator<<(os, scene);
    EXPECT_TRUE(os.good());
    vanto::io::IMemoryStream is(os.data(), false);
    // Stays null when nothing can be read, so callers check it before use. The new scene belongs
    // to no game until the test adds it to one.
    std::shared_ptr<Scene> back;
    vanto::io::operator>>(is, back);
    EXPECT_TRUE(is.good());
    return back;
}

using session_test::object_of;

} // namespace minigame_test
