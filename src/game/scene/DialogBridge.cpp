/*
 * Ties dialogs to the scene they run in, holding only weak references that are saved along with
 * them. dispatch passes a page's actions to run_actions, while the lookups lock the resources
 * object and ask either that object or the game's resources, reached through scene, game and
 * session. Any missing link ends in a null result or in no action, so callers must expect null.
 */
#include "game/scene/DialogBridge.h"

#include "game/scene/ActionScripts.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/tasks/SavedParts.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/resources/GameResources.h"
#include "vanto/io/SharedRefs.h"

namespace vanto::quobel_game::vor_lane {

namespace {

const SavedClass<DialogPageSceneActionDispatcher> dispatcher_class("DialogPageSceneActionDispatcher");
const SavedClass<DialogResources> resources_class("DialogResources");

// The game resources of the session whose game holds the object's scene.
std::shared_ptr<GameResources> game_resources_of(const SceneResourcesObject& object)
{
    // The raw pointers serve only this walk; the caller receives a shared pointer and so holds the
    // resources during its lookup.
    const logic::BaseScene* scene = object.scene();
    const logic::BaseGame* game = scene ? scene->game() : nullptr;
    const logic::BaseGameSession* session = game ? game->session() : nullptr;
    return session ? session->resources() : nullptr;
}

} // namespace

void DialogPageSceneActionDispatcher::write(vanto::io::OStream& stream) const
{
    using vanto::io::operator<<;
    stream.write_u32(0);
    stream << scene_;
}

void DialogPageSceneActionDispatcher::read(vanto::io::IStream& stream)
{
    using vanto::io::operator>>;
    std::uint32_t version = 0;
    // Must be read even though nothing branches on it, because the reference starts after it.
    stream.read_u32(version);
    stream >> scene_;
}

void DialogPageSceneActionDispatcher::dispatch(const std::list<NamedProperties>& actions)
{
    // The locked pointer lasts for the whole call, so the scene stays alive even if an action
    // drops its other owners.
    if (std::shared_ptr<Scene> scene = scene_.lock())
        run_actions(actions, *scene);
}

void DialogResources::write(vanto::io::OStream& stream) const
{
    using vanto::io::operator<<;
    stream.write_u32(0);
    stream << resources_object_;
}

void DialogResources::read(vanto::io::IStream& stream)
{
    using vanto::io::operator>>;
    std::uint32_t version = 0;
    stream.read_u32(version);
    stream >> resources_object_;
}

std::shared_ptr<Kivo::Image> DialogResources::image(const std::string& name, bool common)
{
    std::shared_ptr<SceneResourcesObject> object = resources_object_.lock();
    if (!object)
        return nullptr;
    // The flag picks exactly one source: a name not found there is not looked up in the other.
    if (!common)
        return object->get_image_resource(name);
    std::shared_ptr<GameResources> game = game_resources_of(*object);
    return game ? game->get_image(name) : nullptr;
}

std::shared_ptr<quobel::a3d::Animation> DialogResources::animation(const std::string& name, bool common)
{
    std::shared_ptr<SceneResourcesObject> object = resources_object_.lock();
    if (!object)
        return nullptr;
    if (!common)
        return object->get_animation_resource(name);
    std::shared_ptr<GameResources> game = game_resources_of(*object);
    return game ? game->get_animation(name) : nullptr;
}

std::shared_ptr<Kivo::Font> DialogResources::font(const std::string& name, bool common)
{
    // Tested before locking, since the scene's own resources are never asked for a font.
    if (!common)
        return nullptr;
    std::shared_ptr<SceneResourcesObject> object = resources_object_.lock();
    if (!object)
        return nullptr;
    std::shared_ptr<GameResources> game = game_resources_of(*object);
    return game ? game->get_font(name) : nullptr;
}

// A linker takes a unit from a static library only when something in it is referenced. A call here
// is such a reference, and brings in dispatcher_class and resources_class with their constructors.
bool dialog_bridge_classes_linked()
{
    return true;
}

} // namespace vanto::quobel_game::vor_lane
