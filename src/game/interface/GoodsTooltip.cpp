/*
 * Builds the tooltip of a goods item as a column of text spots: fill_goods_tooltip writes the
 * lines into a panel from top to bottom, and create_tooltip_info hands the filled panel to
 * make_panel_tooltip. Each line takes its font and base place from a layout node under one tooltip
 * path, and a running y moves it down by the steps of the lines before it. Texts come from the
 * skin, so without one the keys themselves appear.
 */
#include "game/interface/GoodsTooltip.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/interface/PanelTooltip.h"
#include "game/interface/RequirementTexts.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

// Without a skin the bare key is returned and params go unused.
std::u16string format(const std::string& key, const TextParams& params)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text(key, params) : widen(key);
}

std::u16string goods_tooltip_text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : widen(key);
}

} // namespace

void fill_goods_tooltip(gui::SpotsPanel& panel, Scene& scene, const GoodsDataProp& goods, bool show_needing_for)
{
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    // Settled once for the whole call, since both the lines and the layout's steps depend on the
    // property manager.
    const bool laid_out = managers != nullptr && managers->find(manager) != nullptr;
    const std::string path = game_screen_layout_path("goods") + "/tooltip";
    const std::shared_ptr<BaseFontLoader> fonts = gui::make_font_loader(get_game_resources(scene));
    int y = 0;
    // Captures y by reference, so a line lands at the value y has at the moment of the call.
    // Callers raise y afterwards; the title leaves it at 0, so the first line below keeps its own
    // layout place.
    const auto line = [&](const std::u16string& line_text, const std::string& node) {
        if (!laid_out)
            return;
        auto spot = gui::make_text_spot_with_text(line_text, path + node, manager, fonts);
        spot->set_offset({0, y});
        panel.add_spot(spot);
    };
    // These steps hold when there is no layout, and serve as the defaults for properties the
    // layout lacks.
    int skills_step = 20;
    int defence_step = 20;
    int needing_step = 20;
    if (laid_out) {
        quobel::QuobelPropertyHolder layout(path, manager);
        skills_step = layout.get_int("improving_skills_offset_y", skills_step);
        defence_step = layout.get_int("defence_offset_y", defence_step);
        needing_step = layout.get_int("needing_for_offset_y", needing_step);
    }

    line(goods_tooltip_text("root/goods_names/@" + goods.name), "/title");
    for (const auto& [skill, change] : goods.improved_skills) {
        TextParams params;
        set_text_param_wstring(params, u"%skill_name%", goods_tooltip_text("root/skill_names/@" + skill));
        // A nonzero max_value wins over value: a change with value 2 and max_value 5 is told as a
        // raised maximum of 5, and the 2 isn't shown.
        const bool raises_max = change.max_value != 0.0f;
        set_text_param_float(u"%count%", params, raises_max ? change.max_value : change.value);
        line(format(raises_max ? "root/skill_courses/info/@improve_max_param" : "root/skill_courses/info/@improve_param",
                    params),
             "/improve_skill");
        y += skills_step;
    }
    for (const auto& [element, value] : goods.defence) {
        TextParams params;
        set_text_param_wstring(params, u"%type%", goods_tooltip_text("root/duel_element_names/@" + element));
        set_text_param_float(u"%value%", params, value);
        line(format("root/common/@goods_tooltip_defence", params), "/defence");
        y += defence_step;
    }
    // A gap parts the defence lines from the requirements. With one skill and two defence entries
    // at the default steps, the first requirement line is moved down by 20 + 2 x 20 + 10 = 70.
    if (!goods.defence.empty())
        y += 10;
    if (show_needing_for) {
        if (const std::shared_ptr<SkillCoursesSceneObject>& courses = scene.skill_courses()) {
            for (const std::string& group : courses->group_names()) {
                const std::uint32_t count = courses->course_count(group);
                for (std::uint32_t i = 0; i < count; ++i) {
                    const SkillCourseDataProp* course = courses->course_at(group, i);
                    // Skipped when the entry can't be fetched or its requirements don't name this
                    // item in the "market" group. The skip comes before y grows, so it leaves no
                    // hole in the column.
                    if (course == nullptr ||
                        !require_item_exist(skill_course_requirements_path(scene.name(), group, course->name),
                                            goods.name, scene, "market"))
                        continue;
                    TextParams params;
                    set_text_param_wstring(params, u"%skill_course_name%",
                                           goods_tooltip_text("root/skill_courses_names/@" + course->name));
                    line(format("root/common/@goods_needing_for_skill_course", params), "/needing_for");
                    y += needing_step;
                }
            }
        }
        // Spells go through the same scan with their own catalogue and texts, but share the layout
        // node and step of the courses and so continue the same column.
        if (const std::shared_ptr<SpellsSceneObject>& spells = scene.spells()) {
            for (const std::string& group : spells->group_names()) {
                const std::uint32_t count = spells->spell_count(group);
                for (std::uint32_t i = 0; i < count; ++i) {
                    const SpellDataProp* spell = spells->spell_at(group, i);
                    if (spell == nullptr || !require_item_exist(spell_requirements_path(scene.name(), group, spell->name),
                                                                goods.name, scene, "market"))
                        continue;
                    TextParams params;
                    set_text_param_wstring(params, u"%spell_name%", goods_tooltip_text("root/spell_names/@" + spell->name));
                    line(format("root/common/@goods_needing_for_spells", params), "/needing_for");
                    y += needing_step;
                }
            }
        }
    }
}

std::shared_ptr<quobel::Tooltip> create_tooltip_info(Scene& scene, const GoodsDataProp& goods, bool show_needing_for)
{
    vanto::ScopeProfiler scope(
        "create_tooltip_info(const Scene& scene, const GoodsSceneObject::GoodsData& gd, bool show_needing_for)");
    gui::SpotsPanel panel;
    // The panel lives just for this call and the tooltip is made from the lines it holds by then,
    // so filling comes first.
    fill_goods_tooltip(panel, scene, goods, show_needing_for);
    return make_panel_tooltip(scene, panel);
}

} // namespace vanto::quobel_game::vor_lane
