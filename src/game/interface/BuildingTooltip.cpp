/*
 * Composes the picture shown for a building on the map, places it inside the window and previews
 * on the HUD what the walk there would do to the hero's stats. show_building_tooltip drives the
 * work: facts are gathered from the scene, turned into lines, drawn as text, framed and set beside
 * an icon. The result is wrapped in a renderable that the caller keeps and later passes to
 * leave_building_tooltip, which removes it and clears the previews.
 */
#include "game/interface/BuildingTooltip.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/Catalogues.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/base/ActionRecords.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/TasksSceneObject.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/render/ImageUtils.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

// A disabled building uses this node's name with "_not_available" appended.
const char* const frame_node = "root/common/tooltips/building_desc";
const char* const offsets_node = "root/common/building_info_tooltip/";
// The learning line drops below a task line by this much.
constexpr int learning_line_drop = 20;

// Gives an empty text when no skin exists, so the line is still made but has no words.
std::u16string building_tooltip_skin_text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : std::u16string();
}

// Here name is the placeholder as written in the skin text, percent signs included, and value is
// what replaces it.
std::u16string building_tooltip_skin_format(const std::string& key, const std::u16string& name, const std::u16string& value)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text(key, {{name, value}}) : std::u16string();
}

// The first of the names the hero has begun and not finished; a name the
// level no longer defines counts as unfinished.
template <class Catalogue, class Record>
const std::string* first_unfinished(const Catalogue& catalogue, const std::string& group,
                                    const std::vector<std::string>& names,
                                    const Record* (Catalogue::*find)(const std::string&, const std::string&) const)
{
    for (const std::string& name : names) {
        float progress = 0.0f;
        // A false return means the hero has not begun this item, so it is passed over.
        if (!catalogue.learn_progress(group, name, progress))
            continue;
        const Record* record = (catalogue.*find)(group, name);
        // The null test must come first, as it guards the read of learn_units. With learn_units at
        // 10, progress 4 returns the name and progress 10 moves on to the next. The pointer refers
        // into names, so it is valid as long as that vector is unchanged.
        if (record == nullptr || progress < record->learn_units)
            return &name;
    }
    return nullptr;
}

// The building "ministerstvo" gets up to one line for each spell group, in the order of
// group_names. Other buildings are looked up by name among the course groups and get one line at
// most. A missing catalogue or group adds nothing.
void add_learning_lines(const TooltipFacts& facts, const std::string& building, const math::Point2<int>& offset,
                        std::vector<TooltipLine>& lines)
{
    const std::string suffix = "/progress_not_complete";
    if (building == "ministerstvo") {
        const SpellsSceneObject* spells = facts.spells;
        if (spells == nullptr)
            return;
        for (const std::string& group : spells->group_names()) {
            const auto found = spells->groups().find(group);
            if (found == spells->groups().end())
                continue;
            if (const std::string* spell =
                    first_unfinished(*spells, group, found->second->item_names, &SpellsSceneObject::find_spell))
                lines.push_back({suffix,
                                 building_tooltip_skin_format("root/common/@building_info_spell_not_complete", u"%spell_name%",
                                             building_tooltip_skin_text("root/spell_names/@" + *spell)),
                                 offset});
        }
        return;
    }
    const SkillCoursesSceneObject* courses = facts.courses;
    if (courses == nullptr)
        return;
    const auto found = courses->groups().find(building);
    if (found == courses->groups().end())
        return;
    if (const std::string* course =
            first_unfinished(*courses, building, found->second->item_names, &SkillCoursesSceneObject::find_course))
        lines.push_back({suffix,
                         building_tooltip_skin_format("root/common/@building_info_skill_course_not_complete", u"%skill_course_name%",
                                     building_tooltip_skin_text("root/skill_courses_names/@" + *course)),
                         offset});
}

// Sizes below one are raised to one, so an empty panel still gives a 1 by 1 picture.
std::shared_ptr<Kivo::MemoryImage> blank_image(int width, int height)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(std::max(width, 1), std::max(height, 1));
    image->Clear();
    return image;
}

// Draws the panel into a picture of its size, from its top-left spot.
std::shared_ptr<Kivo::MemoryImage> draw_panel(gui::SpotsPanel& panel, bool from_top_left)
{
    // With from_top_left the picture begins at the panel's own corner: a corner of (-10, -5) and
    // an extent of (200, 100) give 210 by 105 pixels. Otherwise it begins at (0, 0) and the space
    // before the first spot is kept.
    const math::Point2<int> top_left = from_top_left ? panel.top_left() : math::Point2<int>(0, 0);
    const math::Point2<int> extent = panel.extent();
    auto image = blank_image(extent.x - top_left.x, extent.y - top_left.y);
    // Moves the panel's corner to the picture's (0, 0), so it has to be set before the draw; in
    // the example above the origin is (10, 5).
    panel.set_origin({-top_left.x, -top_left.y});
    Kivo::Graphics g(image.get());
    panel.draw(g);
    return image;
}

// Null when the scene has no resources or the name is empty, as it is when a layout gives no frame
// image.
std::shared_ptr<Kivo::Image> scene_image(Scene& scene, const std::string& name)
{
    return scene.resources() && !name.empty() ? scene.resources()->get_image_resource(name) : nullptr;
}

} // namespace

// The line suffixes start with a slash and are appended straight to this path.
std::string building_info_layout_path()
{
    return game_screen_layout_path("game") + "/building_info";
}

// Parts the scene lacks are left out of the facts. The course and spell pointers are borrowed from
// the scene, so the facts must not outlive those objects.
TooltipFacts tooltip_facts(const Scene& scene)
{
    TooltipFacts facts;
    if (const HeroSceneObject* hero = scene.hero().get(); hero != nullptr && scene.jobs() != nullptr)
        if (const JobsSceneObject::JobDataProp* job = scene.jobs()->find_job(hero->params.job))
            facts.job_building = job->building;
    if (scene.tasks() != nullptr)
        facts.tasks = scene.tasks()->tasks();
    facts.courses = scene.skill_courses().get();
    facts.spells = scene.spells().get();
    return facts;
}

// The suffix of a line names its layout node under the building_info path, and the order here is
// the order in which the spots are added. A disabled building gets the not-available lines in
// place of all the others.
std::vector<TooltipLine> building_tooltip_lines(const TooltipFacts& facts, const TooltipBuilding& building)
{
    std::vector<TooltipLine> lines;
    if (!building.enabled) {
        lines.push_back({"/not_available_icon", {}, {0, 0}});
        lines.push_back({"/not_available", building_tooltip_skin_text("root/common/@building_not_available"), {0, 0}});
        if (!building.disabled_reason.empty())
            lines.push_back({"/disabled_reason", building.disabled_reason, {0, 0}});
        return lines;
    }
    lines.push_back({"/name", building_tooltip_skin_text("root/building_names/@" + building.name), {0, 0}});
    lines.push_back({"/desc", building_tooltip_skin_text("root/building_desc/@" + building.name), {0, 0}});
    // The empty test keeps a hero without a known job from matching a building whose name is
    // empty.
    if (!facts.job_building.empty() && facts.job_building == building.name)
        lines.push_back({"/work_here", {}, {0, 0}});
    bool task_line = false;
    // Stops at the first open task aimed at this building, so at most one task line appears
    // however many tasks match.
    for (const std::shared_ptr<BaseTaskSceneObject>& task : facts.tasks)
        if (task && !task->complete && task->target_name() == building.name) {
            lines.push_back({"/task_info", task->description(), {0, 0}});
            task_line = true;
            break;
        }
    // Comes after the task search because its result sets the offset: 20 pixels down with a task
    // line, 0 without.
    add_learning_lines(facts, building.name, {0, task_line ? learning_line_drop : 0}, lines);
    return lines;
}

// Draws in three stages: the lines into a text picture, that picture inside a tooltip frame, and
// the framed picture together with the building's icon. Each stage needs the finished size of the
// one before.
std::shared_ptr<Kivo::MemoryImage> compose_building_tooltip(Scene& scene, const TooltipFacts& facts,
                                                            const TooltipBuilding& building)
{
    vanto::ScopeProfiler scope("compose_building_tooltip");
    // Without the layouts (a scene run outside the game) there is nothing
    // to lay out.
    if (quobel::PropertyManagers::find_by_id(quobel::common_property_manager_id) == nullptr ||
        quobel::PropertyManagers::find_by_id(quobel::lang_property_manager_id) == nullptr)
        return blank_image(1, 1);
    const std::string manager = quobel::common_property_manager_id;
    const std::string layout = building_info_layout_path();
    const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene.resources());
    const std::shared_ptr<BaseFontLoader> fonts = gui::make_font_loader(get_game_resources(scene));

    gui::SpotsPanel inner;
    // The icon and the "/work_here" line carry no text of their own, so their spots are made from
    // the layout node alone. The remaining lines bring their text and an offset.
    for (const TooltipLine& line : building_tooltip_lines(facts, building)) {
        const std::string path = layout + line.suffix;
        if (line.suffix == "/not_available_icon") {
            inner.add_spot(gui::make_image_spot(path, manager, images));
        } else if (line.suffix == "/work_here") {
            inner.add_spot(gui::make_text_spot(path, manager, fonts));
        } else {
            auto spot = gui::make_text_spot_with_text(line.text, path, manager, fonts);
            spot->set_offset(line.offset);
            inner.add_spot(spot);
        }
    }
    // Drawn from (0, 0), so the spots keep the distance from the left and top edges that their
    // layout gives them.
    const std::shared_ptr<Kivo::MemoryImage> text = draw_panel(inner, false);

    const std::string frame = building.enabled ? std::string(frame_node) : std::string(frame_node) + "_not_available";
    quobel::Tooltip tooltip(frame);
    // The tooltip gets a raw pointer, so this local holds the image until the frame has been drawn
    // below.
    const std::shared_ptr<Kivo::Image> background =
        scene_image(scene, quobel::QuobelPropertyHolder(frame, manager).text("frame_image", ""));
    tooltip.set_background(background.get());
    auto content = std::make_shared<quobel::StaticImage>();
    content->set_shared_image(text);
    content->set_dimensions({text->GetWidth(), text->GetHeight()});
    tooltip.set_content(content);
    // Flattens the frame and its content into one image, so the outer panel can treat them as a
    // single spot.
    const std::shared_ptr<Kivo::MemoryImage> framed = create_control_image(tooltip);

    gui::SpotsPanel outer;
    outer.add_spot(gui::make_image_spot_with_image(framed, layout + "/back", manager, images));
    if (building.enabled)
        outer.add_spot(gui::make_image_spot_with_image(
            scene_image(scene, "gui/icons/job/" + building.name + "_normal"), layout + "/icon", manager, images));
    // Measured from the panel's own corner, so an icon that reaches left of or above the frame is
    // not cut off.
    return draw_panel(outer, true);
}

// Centres the tooltip on the building's picture, adds the building's own offset and then fits it
// to the window. A building at x 900 with a picture 100 wide and a tooltip 300 wide gives 900 + 50
// - 150 = 800; in a window 1024 wide that becomes 724. Without a renderable the building counts as
// a point.
math::Point2<int> place_building_tooltip(const TooltipBuilding& building, const math::Dimensions2<int>& size,
                                         const math::Dimensions2<int>& window)
{
    const math::Dimensions2<int> picture =
        building.renderable ? building.renderable->dimensions() : math::Dimensions2<int>(0, 0);
    math::Point2<int> at(building.position.x + picture.width / 2 - size.width / 2,
                         building.position.y + picture.height / 2 - size.height / 2);
    if (quobel::PropertyManagers::find_by_id(quobel::common_property_manager_id) != nullptr)
        at = at + quobel::QuobelPropertyHolder(offsets_node + building.name, quobel::common_property_manager_id)
                      .get_point("offset", {0, 0});
    at.x = std::max(at.x, 0);
    at.y = std::max(at.y, 0);
    // The right and bottom limits are applied last and so win over the zero limit: a tooltip 1100
    // wide in a window of 1024 gets x = -76.
    at.x = std::min(at.x, window.width - size.width);
    at.y = std::min(at.y, window.height - size.height);
    return at;
}

// Falls back to a fixed size when no application object exists, so placing still works then.
math::Dimensions2<int> tooltip_window_size()
{
    if (Kivo::gApp == nullptr)
        return {1024, 768};
    return {Kivo::gApp->width, Kivo::gApp->height};
}

// Kills the tooltip shown before, then builds and posts the new one. The new renderable is
// returned on every path, also when there is no session to post it to or no preview to show.
std::shared_ptr<ImageSceneObjectRenderable> show_building_tooltip(
    Scene& scene, const TooltipBuilding& building, const std::shared_ptr<ImageSceneObjectRenderable>& shown)
{
    if (shown)
        shown->kill();
    const std::shared_ptr<Kivo::MemoryImage> picture = compose_building_tooltip(scene, tooltip_facts(scene), building);
    auto tooltip = std::make_shared<ImageSceneObjectRenderable>(picture);
    tooltip->set_position(
        place_building_tooltip(building, {picture->GetWidth(), picture->GetHeight()}, tooltip_window_size()));
    if (scene.game() != nullptr && scene.game()->session() != nullptr)
        scene.dispatcher().dispatch(make_add_renderable_action(tooltip, 0, 2));

    HeroSceneObject* hero = scene.hero().get();
    InterfaceSceneObject* hud = scene.interface_object().get();
    // The preview is meant for a walk the hero could start now, so it is skipped while he walks,
    // when he already stands at the building's point, and for a disabled or click-filtered
    // building.
    if (hud == nullptr || hero == nullptr || !building.enabled || building.click_filtered ||
        hero->walker.walking() || hero->walker.from() == building.subject_point)
        return tooltip;
    const float distance = hero->walker.distance_to(building.subject_point);
    // Ends without a preview on a negative distance, and keeps a zero speed out of the divisions
    // below.
    if (distance < 0.0f || hero->walker.speed() <= 0.0f)
        return tooltip;
    // Distance over speed is the walking time, scaled to time units by time_units_k: distance 300,
    // speed 100 and a factor of 2 cost 6 units.
    const float cost = hero->time_units_k * (distance / hero->walker.speed());
    const float fun = hero->vehicle_fun(cost);
    // Held at zero when the walk costs more than is left: 4 units less a cost of 6 previews 0.
    hud->set_stat_preview("time_units", std::max(hero->stat_value("time_units") - cost, 0.0f));
    // Capped at the hero's maximum: morale 95 with a gain of 10 and a maximum of 100 previews 100.
    hud->set_stat_preview("morale", std::min(hero->stat_value("morale") + fun, hero->max_morale()));
    return tooltip;
}

// Resets the caller's own pointer, so a second call finds nothing to kill. The two stats cleared
// are the same two that show_building_tooltip sets, and they are cleared even if no preview was
// made; a stat added there has to be added here too.
void leave_building_tooltip(Scene& scene, std::shared_ptr<ImageSceneObjectRenderable>& tooltip)
{
    if (tooltip)
        tooltip->kill();
    tooltip.reset();
    if (InterfaceSceneObject* hud = scene.interface_object().get()) {
        hud->clear_stat_preview("time_units");
        hud->clear_stat_preview("morale");
    }
}

} // namespace vanto::quobel_game::vor_lane
