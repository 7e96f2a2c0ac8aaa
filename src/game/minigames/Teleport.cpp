/*
 * Lets the player choose a building on the map and then moves the hero there with an animated
 * effect. The picker holds the map between activate and deactivate; cursor moves record the
 * building under the pointer in hovered_, and a press takes its target from there. The press
 * creates the effect and then removes the picker, so the effect keeps its own weak scene reference
 * and the way point's name. From then on the effect's updates drive the hero through two phases,
 * and one shared clock, time_, serves both the drawing and the switches.
 */
#include "game/minigames/Teleport.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"
#include "game/tasks/SavedParts.h"
#include "game/town/MapIcons.h"
#include "game/town/MapObjects.h"
#include "game/town/SceneObjectRenderable.h"
#include "game/town/SubjectRenderable.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/Identifiers.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/render/ImageRenderable.h"
#include "game_framework/render/ImageUtils.h"
#include "vanto/ScopeProfiler.h"

#include <optional>

namespace vanto::quobel_game::vor_lane {

namespace {

const SavedClass<TeleportInputHandler> teleport_class("TeleportInputHandler");

const std::string teleport_layout = "root/common/teleport";

} // namespace

TeleportInputHandler::TeleportInputHandler() = default;

TeleportInputHandler::~TeleportInputHandler() = default;

// Writes the scene object part alone, and read must mirror it. The panel is built again by the
// first update in a scene, the outline by the next cursor move onto a building.
void TeleportInputHandler::write(vanto::io::OStream& stream) const
{
    write_scene_object_part(stream);
}

void TeleportInputHandler::read(vanto::io::IStream& stream)
{
    read_scene_object_part(stream);
}

bool TeleportInputHandler::has_eligible_building(const Scene& scene)
{
    for (const std::string& name : scene.building_names()) {
        const BuildingSceneObject* building = scene.find_building(name);
        if (building != nullptr && building->visible() && building->enabled())
            return true;
    }
    return false;
}

void TeleportInputHandler::activate()
{
    BaseInputHandler::activate();
    if (Scene* map = mini_game_scene(*this))
        take_over_map(*map);
}

void TeleportInputHandler::deactivate()
{
    BaseInputHandler::deactivate();
    Scene* map = mini_game_scene(*this);
    if (map != nullptr)
        give_back_map(*map);
    dispatcher().dispatch(logic::SetCursorAction("normal"));
    // kill() ends the renderable for whoever else shares it; resetting the pointer alone would
    // just drop this handler's share.
    if (highlight_) {
        highlight_->kill();
        highlight_.reset();
    }
    if (hint_panel_) {
        hint_panel_->kill();
        hint_panel_.reset();
    }
}

void TeleportInputHandler::cancel()
{
    if (logic::BaseScene* owner = scene())
        owner->remove_object(this);
}

void TeleportInputHandler::on_update(float dt)
{
    (void)dt;
    Scene* map = mini_game_scene(*this);
    if (map == nullptr)
        return;
    // Checked on every update because buildings can be hidden or disabled while the picker waits.
    // Nothing may touch a member after cancel(), since the removal can release the last reference
    // to this handler.
    if (!has_eligible_building(*map)) {
        cancel();
        return;
    }
    // The pointer doubles as the built-already flag; deactivate clears it, so a picker activated
    // again gets a new panel.
    if (hint_panel_)
        return;
    hint_panel_ = std::make_shared<SpotsPanelRenderable>();
    hint_panel_->panel().add_spot(gui::make_color_spot(teleport_layout + "/back", lang_property_manager_id));
    hint_panel_->panel().add_spot(
        gui::make_text_spot(teleport_layout + "/text", common_property_manager_id, scene_font_loader(*map)));
    hint_panel_->set_level(1);
    dispatcher().dispatch(logic::AddRenderableAction(hint_panel_, 0, 2));
}

void TeleportInputHandler::on_cursor_moved(bool handled)
{
    vanto::ScopeProfiler scope("TeleportInputHandler::on_cursor_moved()");
    Scene* map = mini_game_scene(*this);
    if (handled || map == nullptr || !map->scene_resources_loaded() || !map->visited_building().empty())
        return;
    dispatcher().dispatch(logic::SetCursorAction("teleport"));
    const std::shared_ptr<BuildingSceneObject> building = map->building_at_point(cursor());
    // The same building needs no new outline. Two nulls count as unchanged only when no highlight
    // is left: if an outlined building has been destroyed, hovered_ locks to null and equals an
    // empty spot, yet its outline must still be removed.
    if (building == hovered_.lock() && (building || !highlight_))
        return;
    hovered_ = building;
    if (highlight_) {
        highlight_->kill();
        highlight_.reset();
    }
    // A building without a renderable stays in hovered_ and can be pressed; it just gets no
    // outline.
    if (building && building->renderable())
        outline(*building);
}

// Draws the building's picture into an offscreen image of the same size, derives a glow from it
// and lays that over the building on the map.
void TeleportInputHandler::outline(BuildingSceneObject& building)
{
    SceneObjectRenderableInterface& picture = *building.renderable();
    const math::Dimensions2<int> size = picture.dimensions();
    if (size.width <= 0 || size.height <= 0)
        return;
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(size.width, size.height);
    image->Clear();
    // The picture is moved to the origin so that it lands inside the image, then put back; without
    // the second move the building would stay at 0, 0.
    const math::Point2<int> noted = picture.position();
    picture.set_position({0, 0});
    {
        Kivo::Graphics g(image.get());
        picture.base().draw(g);
    }
    picture.set_position(noted);
    math::Point2<int> offset{0, 0};
    std::shared_ptr<Kivo::MemoryImage> glow =
        make_outline(*image, Kivo::Color(150, 150, 255, 255), OutlineOuter, 1, 5, false, &offset);
    highlight_ = std::make_shared<ImageRenderable>(glow, 0);
    // The glow need not start where the picture does, so the offset reported by make_outline is
    // added: a picture at 300, 200 with an offset of -5, -5 puts it at 295, 195.
    highlight_->set_position({noted.x + offset.x, noted.y + offset.y});
    dispatcher().dispatch(logic::AddRenderableAction(highlight_, 0, 2));
}

void TeleportInputHandler::on_press(bool handled)
{
    Scene* map = mini_game_scene(*this);
    const std::shared_ptr<BuildingSceneObject> building = hovered_.lock();
    if (handled || map == nullptr || !building)
        return;
    logic::ActionDispatcher& actions = map->dispatcher();
    // The effect's constructor runs before this dispatch, so the hero's walk is already stopped
    // when the spell is reported as applied. The picker's own removal comes last because it may
    // destroy this object.
    actions.dispatch(
        logic::AddRenderableAction(std::make_shared<TeleportToBuildingRenderable>(map, building->name()), 0, 1));
    actions.dispatch(logic::SpellAppliedAction("global", "teleport"));
    map->remove_object(this);
}

namespace {

// The centre of a way point of the scene, or none.
std::optional<math::Point2<int>> point_centre(const Scene& scene, const std::string& name)
{
    const SubjectPointsHolder* points = scene.subject_points().get();
    const SubjectPoint* point = points != nullptr ? points->find_point(name) : nullptr;
    if (point == nullptr)
        return std::nullopt;
    return point->position;
}

void show_figure(HeroSceneObject& hero, bool visible)
{
    if (hero.renderable())
        hero.renderable()->set_visible(visible);
}

// The hero shown standing at the way point.
void place_hero(const std::weak_ptr<Scene>& held, const std::string& point)
{
    // The scene is held weakly because the constructor stores this call in the scene's own spells
    // object; a shared pointer there would form a cycle and keep the scene alive.
    const std::shared_ptr<Scene> scene = held.lock();
    if (!scene || !scene->hero())
        return;
    HeroSceneObject& hero = *scene->hero();
    hero.walker.set_target(point, true);
    show_figure(hero, true);
}

} // namespace

TeleportToBuildingRenderable::TeleportToBuildingRenderable(Scene* scene, std::string building)
    : building_(std::move(building))
{
    const BuildingSceneObject* target = scene != nullptr ? scene->find_building(building_) : nullptr;
    if (target == nullptr) {
        kill();
        return;
    }
    scene_ = held_scene(*scene);
    target_point_ = target->subject_point();
    // The hero leaves by magic: the building he was walking to (or stood
    // waiting at while a window was open) does not open behind him.
    for (const std::string& name : scene->building_names())
        if (BuildingSceneObject* other = scene->find_building(name))
            other->cancel_arrival();
    if (const std::shared_ptr<HeroSceneObject>& hero = scene->hero()) {
        hero->walker.set_target("", false);
        // The walker's position is the fallback for when the scene has no way point under the name
        // he walks from.
        drawing_position_ = hero->walker.position();
        if (const auto at = point_centre(*scene, hero->walker.from()))
            drawing_position_ = *at;
    }
    animation_ = scene->scene_animation("gui/common/teleport");
    play_mini_game_sound("teleport_hide", *scene);
    // owes_ is still false here, so placing the hero at once drops no owed cast.
    if (!animation_) {
        show_hero_at_target();
        kill();
        return;
    }
    // The animation is not saved: a game saved before the hero appears
    // has him at the building.
    if (const std::shared_ptr<SpellsSceneObject>& spells = scene->spells()) {
        // The closure copies the weak scene and the point's name instead of capturing this, so it
        // can still run after the effect is gone.
        spells->owe_cast([held = scene_, point = target_point_] { place_hero(held, point); });
        owes_ = true;
    }
}

void TeleportToBuildingRenderable::show_hero_at_target()
{
    hero_visible_ = true;
    placed_ = true;
    const std::shared_ptr<Scene> scene = scene_.lock();
    // Dropped only if this effect registered it; otherwise a cast owed by something else could be
    // lost.
    if (owes_ && scene && scene->spells())
        scene->spells()->drop_owed_cast();
    owes_ = false;
    place_hero(scene_, target_point_);
}

void TeleportToBuildingRenderable::on_update(float dt)
{
    if (!animation_ || is_dead())
        return;
    const std::shared_ptr<Scene> scene = scene_.lock();
    time_ += dt;
    const float length = animation_->play_time();
    // With a 1 s animation and steps of 0.25 s, the hero hides at the second update (0.5), the
    // fourth moves the animation and restarts the clock, the sixth shows him and the eighth ends
    // the effect.
    if (phase_ == 0) {
        if (hero_visible_ && time_ >= switch_time) {
            hero_visible_ = false;
            if (scene && scene->hero())
                show_figure(*scene->hero(), false);
        }
        if (time_ >= length) {
            if (scene)
                if (const auto at = point_centre(*scene, target_point_))
                    drawing_position_ = *at;
            time_ = 0;
            phase_ = 1;
            if (scene)
                play_mini_game_sound("teleport_show", *scene);
        }
        return;
    }
    if (!hero_visible_ && time_ >= switch_time)
        show_hero_at_target();
    // With a 0.3 s animation and 0.1 s steps, the first play ends before 0.42, so hero_visible_
    // never turns false and the test above never passes. placed_ is the flag that reveals this
    // case.
    if (time_ >= length) {
        // An animation shorter than the switch time still lands the hero.
        if (!placed_)
            show_hero_at_target();
        kill();
    }
}

void TeleportToBuildingRenderable::on_draw(Kivo::Graphics& g)
{
    if (animation_)
        animation_->render_at(g, static_cast<float>(drawing_position_.x), static_cast<float>(drawing_position_.y),
                              time_, 1.0f, quobel::a3d::Animation::Rgba{}, -1);
}

// The result carries no information. Referring to this function makes the linker keep this object
// file when it comes from a static library, and with it the static teleport_class.
bool teleport_classes_linked()
{
    return true;
}

} // namespace vanto::quobel_game::vor_lane
