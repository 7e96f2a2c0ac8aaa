/*
 * Turns pointer moves, presses and releases into calls on one map object, and asks for the
 * matching cursor by dispatching an action. The three event handlers pick their target through the
 * same search of the scene's depth list and do nothing while the suspend count is above 0. Hovered
 * and pressed objects are remembered weakly between events, so remembering them does not keep a
 * removed object alive.
 */
#include "game/scene/MapInput.h"

#include "game/scene/Scene.h"
#include "game/town/RenderableSceneObject.h"
#include "game_framework/Identifiers.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

namespace vanto::quobel_game::vor_lane {

InputHandler::InputHandler() = default;

InputHandler::~InputHandler() = default;

void InputHandler::activate()
{
    BaseInputHandler::activate();
    registrator_ = std::make_unique<logic::PacketActionRegistrator>(dispatcher());
    // The handler captures this, so deactivate drops the registrator before the base class shuts
    // down.
    registrator_->add_handler(set_cursor_id, [this](const logic::BaseAction& action) {
        cursor_name_ = static_cast<const logic::SetCursorAction&>(action).name;
    });
}

void InputHandler::deactivate()
{
    registrator_.reset();
    BaseInputHandler::deactivate();
}

void InputHandler::write(vanto::io::OStream& stream) const
{
    // Must stay in step with read, which consumes exactly this one word.
    stream.write_u32(0);
}

void InputHandler::read(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_u32(version);
}

Scene* InputHandler::town() const
{
    return dynamic_cast<Scene*>(scene());
}

std::shared_ptr<MaterialSceneObject> InputHandler::hit_test_topmost(const Scene& scene,
                                                                    const vanto::math::Point2<int>& point)
{
    const auto& list = scene.depth_list();
    // Scene::insert_by_depth sorts by rising level and puts equals last, so the walk starts at the
    // back: of levels 1, 3, 3 the 3 filed later is tested first.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->visible() && (*it)->hit_test(point))
            return *it;
    return nullptr;
}

void InputHandler::on_cursor_moved(bool handled)
{
    Scene* map = town();
    if (suspend_count_ > 0 || map == nullptr)
        return;
    if (handled) {
        // The pointer went straight from an object onto a control over the
        // map (the HUD, a window): the object is left, or its tooltip and
        // the bars' preview would stay as if the pointer rested on it.  A
        // building's screen drops the tooltip itself, and its controls show
        // previews of their own on the bars, which a leave would clear.
        if (const std::shared_ptr<MaterialSceneObject> previous = hovered_.lock();
            previous && map->game_running() && map->visited_building().empty()) {
            previous->on_leave();
            hovered_.reset();
        }
        return;
    }
    std::string wanted = "normal";
    if (map->game_running()) {
        std::shared_ptr<MaterialSceneObject> top = hit_test_topmost(*map, cursor());
        if (top)
            wanted = top->cursor();
        const std::shared_ptr<MaterialSceneObject> previous = hovered_.lock();
        // The old object is left before the new one is entered; a move within the same object
        // causes neither call.
        if (previous && previous != top)
            previous->on_leave();
        if (top && top != previous)
            top->on_over();
        hovered_ = top;
    }
    if (wanted != cursor_name_) {
        dispatcher().dispatch(logic::SetCursorAction(wanted));
        cursor_name_ = wanted;
    }
}

void InputHandler::on_press(bool handled)
{
    Scene* map = town();
    if (handled || suspend_count_ > 0 || map == nullptr || !map->game_running())
        return;
    // Cleared first, so a press on empty ground does not leave an older object waiting for the
    // next release.
    pressed_.reset();
    if (std::shared_ptr<MaterialSceneObject> top = hit_test_topmost(*map, cursor())) {
        top->on_click(cursor());
        pressed_ = top;
    }
}

void InputHandler::on_release(bool handled)
{
    Scene* map = town();
    if (handled || suspend_count_ > 0 || map == nullptr || !map->game_running())
        return;
    std::shared_ptr<MaterialSceneObject> top = hit_test_topmost(*map, cursor());
    // The pressed object gets the release even when the pointer has moved off it. The object under
    // the pointer is used when nothing was pressed or the pressed one is gone.
    if (std::shared_ptr<MaterialSceneObject> pressed = pressed_.lock())
        pressed->on_release(cursor());
    else if (top)
        top->on_release(cursor());
    pressed_.reset();
}

} // namespace vanto::quobel_game::vor_lane
