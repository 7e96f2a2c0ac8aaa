/*
 * Lets the designer pick buildings or a way point by clicking on the map. start() lays an overlay
 * control over the window and keeps the cursor state it found; the overlay turns moves into a
 * hovered object, a press into a choice and Escape into a cancel, and records the outcome in
 * flags. The owner reads these through has_result() and poll(), fetches result() while the overlay
 * still stands, and then calls stop(), which takes the overlay down and gives the cursors back.
 * The overlays hold scene objects weakly, so an object that goes away during a pick simply drops
 * out.
 */
#include "game/design/MapPickers.h"

#include "game/design/ValueSelecters.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/town/MapObjects.h"
#include "game/town/SceneObjectRenderable.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/render/BaseRenderable.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/gui/Events.h"
#include "vanto/properties/ValueText.h"

#include "framework/app/KivoAppBase.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"

#include <string>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr int escape_key = 27;

// Puts the overlay over the whole window with the focus, and the system
// cursor on; the state of the image cursors before it.
bool show_overlay(quobel::Control& overlay)
{
    Kivo::KivoAppBase* app = Kivo::gApp;
    // A property edit still open is ended before the overlay takes the focus.
    if (quobel::QuobelVisualHoldersManager::editing())
        quobel::QuobelVisualHoldersManager::instance()->stop_editing();
    // Without an application there is no window to fill and no cursor to switch; true matches the
    // initial value of custom_cursors_ in the pickers.
    if (app == nullptr) {
        overlay.set_position({0, 0});
        return true;
    }
    overlay.set_position({0, 0});
    overlay.set_dimensions({app->width, app->height});
    if (app->widgetManager) {
        app->widgetManager->AddWidget(overlay.impl());
        app->widgetManager->SetFocus(overlay.impl());
    }
    // Has to be read before the switch below, or hide_overlay() would get false back and leave the
    // image cursors off after the pick.
    const bool custom = app->customCursors;
    app->SetCursor(0);
    app->EnableCustomCursors(false);
    return custom;
}

// Undoes show_overlay() and needs the value that call returned. An overlay shown without an
// application or widget manager has no parent, hence the check before the removal.
void hide_overlay(quobel::Control& overlay, bool custom_cursors)
{
    if (overlay.impl()->mParent != nullptr)
        overlay.impl()->mParent->RemoveWidget(overlay.impl());
    if (Kivo::KivoAppBase* app = Kivo::gApp)
        app->EnableCustomCursors(custom_cursors);
}

// Called on every poll, so it raises the window only when it is shown and lacks the focus;
// otherwise each poll would raise it again.
void focus_main_window()
{
    if (Kivo::KivoAppBase* app = Kivo::gApp; app != nullptr && app->mainWindow.IsShown() && !app->mainWindow.IsFocused())
        app->mainWindow.Raise();
}

bool is_escape(const quobel::events::Event& event)
{
    const auto* key = dynamic_cast<const quobel::KeyPressEvent*>(&event);
    return key != nullptr && key->key() == escape_key;
}

// The building's own position and level are the reference. hover() changes only the renderable, so
// copying both back undoes it exactly, however often it ran.
void restore_placement(BuildingSceneObject& building)
{
    if (const auto& renderable = building.renderable()) {
        renderable->set_position(building.position());
        renderable->base().set_level(building.deep_level());
    }
}

} // namespace

// The box is half open: for a centre of 100 the coordinates 90 to 109 are inside and 110 is
// outside, which makes exactly 20.
bool in_point_box(const math::Point2<int>& centre, const math::Point2<int>& point)
{
    return point.x >= centre.x - 10 && point.x < centre.x + 10 && point.y >= centre.y - 10 && point.y < centre.y + 10;
}

// Boxes may overlap; the earlier point in all_points() then wins. With centres at x = 100 and x =
// 105 on one row, x = 102 lies in both boxes and gives the earlier one.
std::shared_ptr<SubjectPoint> point_under(const SubjectPointsHolder& points, const math::Point2<int>& point)
{
    for (const SubjectPointPtr& p : points.all_points())
        if (in_point_box(p->position, point))
            return p;
    return nullptr;
}

// ---- Buildings --------------------------------------------------------------

namespace {

// Every building of the scene, in the scene's order.
std::vector<std::weak_ptr<BuildingSceneObject>> collect_buildings(Scene& scene)
{
    std::vector<std::weak_ptr<BuildingSceneObject>> buildings;
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (auto building = std::dynamic_pointer_cast<BuildingSceneObject>(scene.object_at(i)))
            buildings.push_back(building);
    return buildings;
}

} // namespace

// Starts from the buildings the property already names, so a click extends the old value instead
// of replacing it.
SelectBuildingPropertyValueSelecter::ObjectSelecterControl::ObjectSelecterControl(Scene& scene,
                                                                                  const std::string& value)
{
    candidates = collect_buildings(scene);
    for (const std::string& name : vanto::properties::split_list(value)) {
        if (scene.find_building(name) == nullptr)
            continue;
        // There is no break after a match: if several buildings carry the name, all of them are
        // chosen. A name listed twice adds nothing, since chosen is a set.
        for (const auto& candidate : candidates)
            if (auto building = candidate.lock(); building && building->name() == name)
                chosen.insert(building);
    }
}

// Without this a pick that ends while a building is hovered would leave it shifted and raised.
SelectBuildingPropertyValueSelecter::ObjectSelecterControl::~ObjectSelecterControl() { restore_hovered(); }

quobel::AcceptResult SelectBuildingPropertyValueSelecter::ObjectSelecterControl::accepts(
    const quobel::events::Event& event)
{
    (void)event;
    return true;
}

void SelectBuildingPropertyValueSelecter::ObjectSelecterControl::restore_hovered()
{
    if (auto building = hovered.lock())
        restore_placement(*building);
    hovered.reset();
}

// Finds the building under the cursor and moves the highlight to it. The first match in scene
// order wins, but the loop runs on to the end so that dead candidates are dropped on every move.
void SelectBuildingPropertyValueSelecter::ObjectSelecterControl::hover(const math::Point2<int>& point)
{
    std::shared_ptr<BuildingSceneObject> hit;
    for (auto it = candidates.begin(); it != candidates.end();) {
        const std::shared_ptr<BuildingSceneObject> building = it->lock();
        // A building may still be alive because someone holds it and yet have left its scene; it
        // must not be picked then either.
        if (!building || building->scene() == nullptr) {
            it = candidates.erase(it);
            continue;
        }
        if (!hit && building->visible() && building->hit_test(point))
            hit = building;
        ++it;
    }
    const std::shared_ptr<BuildingSceneObject> before = hovered.lock();
    // Only a change of building restores the old one; staying on the same building just sets the
    // same shifted position again.
    if (before && before != hit)
        restore_placement(*before);
    hovered = hit;
    if (hit)
        if (const auto& renderable = hit->renderable()) {
            // The shift counts from the building's own position, so repeated moves do not add up:
            // a building at (100, 50) is shown at (97, 47) each time.
            renderable->set_position({hit->position().x - 3, hit->position().y - 3});
            renderable->base().set_level(hovered_level);
        }
}

quobel::HandleResult SelectBuildingPropertyValueSelecter::ObjectSelecterControl::handle(
    const quobel::events::Event& event)
{
    if (const auto* moved = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        // After a choice or a cancel the highlight must stay off until the owner takes the overlay
        // down.
        if (!cancelled && !accepted)
            hover(moved->position());
    } else if (dynamic_cast<const quobel::SelectPressEvent*>(&event) != nullptr) {
        // The press takes the building found by the last move. Over empty ground nothing is
        // hovered, so the press is swallowed and the pick goes on.
        if (auto building = hovered.lock()) {
            chosen.insert(building);
            accepted = true;
            restore_hovered();
        }
    } else if (is_escape(event)) {
        cancelled = true;
    }
    return true;
}

void SelectBuildingPropertyValueSelecter::ObjectSelecterControl::on_draw(Kivo::Graphics& g)
{
    const Kivo::Color before = g.GetColor();
    const std::shared_ptr<BuildingSceneObject> over = hovered.lock();
    const auto outline = [&g](const BuildingSceneObject& building) {
        // A building without a renderable has no known size and gets an outline of zero size.
        const math::Dimensions2<int> size =
            building.renderable() ? building.renderable()->dimensions() : math::Dimensions2<int>{0, 0};
        g.DrawRect(building.position().x, building.position().y, size.width, size.height);
    };
    g.SetColor(Kivo::Color(255, 255, 255));
    // The hovered building is left out here, as it gets its own colour below even when it is
    // already chosen.
    for (const auto& weak : chosen)
        if (auto building = weak.lock(); building && building != over)
            outline(*building);
    if (over) {
        g.SetColor(Kivo::Color(0, 255, 0));
        outline(*over);
        // Without a font host no font is made; the outline is still drawn and only the label is
        // missing.
        if (!label_font && Kivo::GetFontHost() != nullptr)
            label_font = std::make_unique<Kivo::SysFont>("Courier New", 12, false, false, false);
        if (Kivo::SysFont* font = label_font.get()) {
            const std::u16string name = widen(over->name());
            const int x = over->position().x;
            const int y = over->position().y;
            g.SetColor(Kivo::Color(255, 255, 255));
            // DrawString() takes y as the baseline, so the background starts one ascent higher:
            // with y = 200 and an ascent of 9 it begins at 191.
            g.FillRect(x, y - font->GetAscent(), font->StringWidth(name), font->GetHeight());
            g.SetFont(font);
            g.SetColor(Kivo::Color(0, 0, 0));
            g.DrawString(name, x, y);
        }
    }
    g.SetColor(before);
}

// The names come in the order of the set, which compares owners, so it is neither the order of the
// clicks nor the alphabet. Buildings gone since they were chosen are skipped.
std::string SelectBuildingPropertyValueSelecter::ObjectSelecterControl::result_text() const
{
    std::vector<std::string> names;
    for (const auto& weak : chosen)
        if (auto building = weak.lock())
            names.push_back(building->name());
    return join_list(names);
}

SelectBuildingPropertyValueSelecter::~SelectBuildingPropertyValueSelecter() { SelectBuildingPropertyValueSelecter::stop(); }

void SelectBuildingPropertyValueSelecter::start(const std::string& value)
{
    const std::shared_ptr<Scene> scene = design_scene();
    if (!scene)
        return;
    // The scene is checked first, so a start without one leaves a running pick alone. The old
    // overlay must go before the new one is shown, or show_overlay() would save the cursors as
    // already switched off.
    stop();
    overlay_ = std::make_shared<ObjectSelecterControl>(*scene, value);
    custom_cursors_ = show_overlay(*overlay_);
}

void SelectBuildingPropertyValueSelecter::stop()
{
    if (!overlay_)
        return;
    hide_overlay(*overlay_, custom_cursors_);
    overlay_.reset();
}

bool SelectBuildingPropertyValueSelecter::has_result() const { return overlay_ && overlay_->accepted; }

std::string SelectBuildingPropertyValueSelecter::result() const
{
    return overlay_ ? overlay_->result_text() : std::string();
}

// True means that the pick is over without a result, by Escape or because none runs. An accepted
// pick still gives false here, so the owner has to ask has_result() as well.
bool SelectBuildingPropertyValueSelecter::poll()
{
    focus_main_window();
    return !overlay_ || overlay_->cancelled;
}

// ---- Way points -------------------------------------------------------------

SelectSubjectPointPrortyValueSelecter::ObjectSelecterControl::ObjectSelecterControl(
    std::weak_ptr<SubjectPointsHolder> points_, const std::string& value)
    : points(std::move(points_))
{
    // The parameter points_ has been moved from, so the lock must go through the member.
    if (auto holder = points.lock())
        chosen = holder->point(value);
}

quobel::AcceptResult SelectSubjectPointPrortyValueSelecter::ObjectSelecterControl::accepts(
    const quobel::events::Event& event)
{
    (void)event;
    return true;
}

quobel::HandleResult SelectSubjectPointPrortyValueSelecter::ObjectSelecterControl::handle(
    const quobel::events::Event& event)
{
    const std::shared_ptr<SubjectPointsHolder> holder = points.lock();
    // Escape is tested before the holder, so the pick can be cancelled even when the points are
    // gone.
    if (is_escape(event)) {
        cancelled = true;
    } else if (holder == nullptr) {
        hovered.reset();
    } else if (const auto* moved = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        hovered = point_under(*holder, moved->position());
    } else if (const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event)) {
        // The press tests its own position and needs no earlier move. A miss clears the chosen
        // mark but does not end the pick.
        const std::shared_ptr<SubjectPoint> hit = point_under(*holder, press->position());
        chosen = hit;
        if (hit) {
            result_text = hit->name;
            accepted = true;
        }
    }
    return true;
}

void SelectSubjectPointPrortyValueSelecter::ObjectSelecterControl::on_draw(Kivo::Graphics& g)
{
    const std::shared_ptr<SubjectPointsHolder> holder = points.lock();
    if (!holder)
        return;
    const Kivo::Color before = g.GetColor();
    const std::shared_ptr<SubjectPoint> over = hovered.lock();
    const std::shared_ptr<SubjectPoint> picked = chosen.lock();
    // Hovered comes before chosen, so a point that is both is drawn white and not green.
    for (const SubjectPointPtr& p : holder->all_points()) {
        if (p == over)
            g.SetColor(Kivo::Color(255, 255, 255));
        else if (p == picked)
            g.SetColor(Kivo::Color(0, 255, 0));
        else
            g.SetColor(Kivo::Color(0, 0, 0));
        g.DrawRect(p->position.x - 10, p->position.y - 10, 20, 20);
    }
    g.SetColor(before);
}

SelectSubjectPointPrortyValueSelecter::~SelectSubjectPointPrortyValueSelecter()
{
    SelectSubjectPointPrortyValueSelecter::stop();
}

void SelectSubjectPointPrortyValueSelecter::start(const std::string& value)
{
    const std::shared_ptr<Scene> scene = design_scene();
    // A scene may have no way points; then nothing is shown, and poll() reports the pick as over
    // unless an earlier one still runs.
    if (!scene || !scene->subject_points())
        return;
    stop();
    overlay_ = std::make_shared<ObjectSelecterControl>(scene->subject_points(), value);
    custom_cursors_ = show_overlay(*overlay_);
}

void SelectSubjectPointPrortyValueSelecter::stop()
{
    if (!overlay_)
        return;
    hide_overlay(*overlay_, custom_cursors_);
    overlay_.reset();
}

bool SelectSubjectPointPrortyValueSelecter::has_result() const { return overlay_ && overlay_->accepted; }

std::string SelectSubjectPointPrortyValueSelecter::result() const
{
    return overlay_ ? overlay_->result_text : std::string();
}

bool SelectSubjectPointPrortyValueSelecter::poll()
{
    focus_main_window();
    return !overlay_ || overlay_->cancelled;
}

std::shared_ptr<SelectBuildingPropertyValueSelecter> make_building_picker()
{
    return std::make_shared<SelectBuildingPropertyValueSelecter>();
}

std::shared_ptr<SelectSubjectPointPrortyValueSelecter> make_subject_point_picker()
{
    return std::make_shared<SelectSubjectPointPrortyValueSelecter>();
}

} // namespace vanto::quobel_game::vor_lane
