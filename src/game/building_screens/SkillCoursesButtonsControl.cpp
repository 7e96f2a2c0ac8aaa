/*
 * Feeds the base lesson list with the courses of one building. The building's name doubles as the
 * course group, so it selects the plates, the tooltips and the place that charges. Course data and
 * progress stay in the scene's course catalogue, which is fetched again at each use and may be
 * absent: lookups then answer false and progress is not stored. The base class asks for the plates
 * through add_lessons and reads or writes lesson state through the small overrides. Completing a
 * course changes the hero's stats, and enrolling or completing is announced by a dispatched
 * action.
 */
#include "game/building_screens/SkillCoursesButtonsControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/PanelTooltip.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/town/MapObjects.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueText.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string icons_root = "gui/icons/skill_courses/";
// The order matters: add_lessons fills the icon array by this index, so a look moved here would
// land in another slot of the plate.
const char* const looks[] = {"_normal", "_active", "_selected", "_disabled"};

} // namespace

// The scene is dereferenced at once, so it must not be null. The base is built before building_,
// so nothing run by the base constructor can use the building's name yet.
SkillCoursesButtonsControl::SkillCoursesButtonsControl(Scene* scene, std::string building)
    : LearningListControl(*scene, "skill_courses", "gui/windows/skill_courses_back",
                          "root/screens/titles/@building_skill_course"),
      building_(std::move(building))
{
}

SkillCoursesButtonsControl::~SkillCoursesButtonsControl() = default;

const LearningListControl::Words& SkillCoursesButtonsControl::words() const
{
    // Built once and shared by all instances, since callers get a reference. The texts are matched
    // to the fields of Words by position, so a field added or moved there must be moved here too.
    static const Words course_words{"root/common/@skill_course_complete_prc",
                                    "root/common/@skill_course_complete",
                                    "skill_course_started",
                                    "skill_course_continue",
                                    "skill_course_complete",
                                    "root/skill_courses/@in_progress",
                                    "root/skill_courses/info/@requirements_text"};
    return course_words;
}

// On a miss the lesson is left untouched, so a fresh one keeps its zero price, time and units.
bool SkillCoursesButtonsControl::find_lesson(const std::string& group, const std::string& name, Lesson& lesson) const
{
    const SkillCoursesSceneObject* courses = scene().skill_courses().get();
    const SkillCourseDataProp* course = courses ? courses->find_course(group, name) : nullptr;
    if (course == nullptr)
        return false;
    lesson.price = course->price;
    lesson.time = course->time;
    lesson.learn_units = course->learn_units;
    lesson.skill = course->used_skill;
    return true;
}

bool SkillCoursesButtonsControl::lesson_progress(const std::string& group, const std::string& name,
                                                 float& progress) const
{
    const SkillCoursesSceneObject* courses = scene().skill_courses().get();
    return courses != nullptr && courses->learn_progress(group, name, progress);
}

void SkillCoursesButtonsControl::set_lesson_progress(const std::string& group, const std::string& name, float progress)
{
    // The value replaces the stored one: it is the new total, not the gain of the lesson.
    if (SkillCoursesSceneObject* courses = scene().skill_courses().get())
        courses->course_progress[group][name] = progress;
}

bool SkillCoursesButtonsControl::lesson_available(const std::string& group, const std::string& name) const
{
    const SkillCoursesSceneObject* courses = scene().skill_courses().get();
    return courses != nullptr && courses->is_available(group, name);
}

bool SkillCoursesButtonsControl::lesson_learned(const std::string& group, const std::string& name) const
{
    const SkillCoursesSceneObject* courses = scene().skill_courses().get();
    return courses != nullptr && courses->is_learned(group, name);
}

// Plates are compared by name alone, which is enough because add_lessons only adds courses of
// building_. The pointer belongs to the list's own entry, so look the plate up again after a
// rebuild instead of keeping it.
const LearningListControl::ButtonData* SkillCoursesButtonsControl::find_button(const std::string& course) const
{
    for (auto it = buttons().rbegin(); it != buttons().rend(); ++it)
        if ((*it)->name == course)
            return it->get();
    return nullptr;
}

void SkillCoursesButtonsControl::on_enrolled(const std::string& group, const std::string& name)
{
    const ButtonData* plate = find_button(name);
    if (plate == nullptr)
        return;
    // The action carries the plate's rectangle as two corners. A plate at x 700 that is 60 wide
    // sends 700 and 760. The sums are made in long long, so a large position cannot overflow int
    // before the clamp.
    const math::Point2<int> at = plate->button->absolute_position();
    const math::Dimensions2<int> size = plate->button->dimensions();
    dispatch(SkillCourseEnrolledAction(group, name, at.x, at.y, clamp_layout(static_cast<long long>(at.x) + size.width),
                                       clamp_layout(static_cast<long long>(at.y) + size.height)));
}

void SkillCoursesButtonsControl::on_learned(const std::string& group, const std::string& name)
{
    const SkillCoursesSceneObject* courses = scene().skill_courses().get();
    const SkillCourseDataProp* course = courses ? courses->find_course(group, name) : nullptr;
    // The stats are raised before the action goes out, so whoever handles it already finds the
    // improved hero. The action is sent even when the course or the hero is not found.
    HeroSceneObject* hero = scene().hero().get();
    if (course != nullptr && hero != nullptr)
        for (const auto& [skill, change] : course->improved_skills)
            hero->add_stat(skill, change.value, change.max_value);
    dispatch(ItemEventAction(skill_course_learned_id, group, name));
}

std::string SkillCoursesButtonsControl::icon_base(const SkillCourseDataProp& course) const
{
    const std::string own = icons_root + building_ + "/" + course.name;
    // Only the "_normal" picture is probed; once it exists, the other three looks are taken from
    // the same base name too.
    if (scene().scene_image(own + "_normal"))
        return own;
    const std::string skill = course.improved_skills.empty() ? std::string() : course.improved_skills.begin()->first;
    return icons_root + skill;
}

void SkillCoursesButtonsControl::add_lessons()
{
    vanto::ScopeProfiler scope("SkillCoursesButtonsControl::recreate_buttons()");
    const SkillCoursesSceneObject* courses = scene().skill_courses().get();
    if (courses == nullptr)
        return;
    quobel::Skin* skin = quobel::Skin::instance();
    const std::uint32_t count = courses->course_count(building_);
    for (std::uint32_t i = 0; i < count; ++i) {
        const SkillCourseDataProp* course = courses->course_at(building_, i);
        // Either flag is enough: a course enabled in the catalogue, or one enabled for this
        // building through is_enabled.
        if (course == nullptr || !(course->enabled || courses->is_enabled(building_, course->name)))
            continue;
        Lesson lesson;
        find_lesson(building_, course->name, lesson);
        // The button text has its own optional entry; without it, or without a skin, the plate
        // shows the full course name that the tooltip also uses.
        const std::u16string label =
            skin != nullptr && skin->attribute_text_exists("root/skill_courses_button_names", course->name)
                ? skin->text("root/skill_courses_button_names/@" + course->name)
                : skin_text("root/skill_courses_names/@" + course->name);
        const std::string icon = icon_base(*course);
        std::array<std::shared_ptr<Kivo::Image>, 4> icons;
        for (int k = 0; k < 4; ++k)
            icons[k] = scene().scene_image(icon + looks[k]);
        add_lesson_button(building_, course->name, lesson, courses->is_available(building_, course->name), label,
                          "course_name", icons);
    }
}

// Walks the requirements in the order they were built and stops at the first one that opens a box,
// so a click never opens two.
bool SkillCoursesButtonsControl::explain_requirements(const std::string& group, const std::string& name)
{
    std::vector<RequirementText> lines;
    build_requirement_texts(lines, skill_course_requirements_path(scene().name(), group, name), scene());
    for (const RequirementText& line : lines) {
        if (line.met)
            continue;
        // Other kinds of requirement have no box here; when only those are unmet, the loop runs
        // out and the result is false.
        if (line.kind != RequirementText::item_exist && line.kind != RequirementText::skill_course_learned)
            continue;
        // For both kinds the line's group names a building. One that is not in the scene or not
        // enabled is passed over, and a later requirement may still be offered.
        const BuildingSceneObject* target = scene().find_building(line.group);
        if (target == nullptr || !target->enabled())
            continue;
        if (line.kind == RequirementText::item_exist) {
            TextParams params;
            set_text_param_wstring(params, u"%item_name%", skin_text("root/goods_names/@" + line.name));
            show_requirement_box("not_enough_dialog", "yes; no",
                                 skin_format("root/not_enough_dialog/@skill_course_need_item", params), line.group);
            return true;
        }
        const bool here = line.group == building_;
        // A number of 1 means any one of several courses will do, and the line's name is then a
        // list. Two entries come out as their two display names joined by ", ".
        const bool any = line.number == 1.0f;
        std::u16string names;
        if (any) {
            for (const std::string& item : properties::split_list(line.name)) {
                if (!names.empty())
                    names += u", ";
                names += skin_text("root/skill_courses_names/@" + item);
            }
        } else {
            names = skin_text("root/skill_courses_names/@" + line.name);
        }
        TextParams params;
        set_text_param_wstring(params, u"%skill_course_name%", names);
        // The suffixes are joined in a fixed order, giving four possible keys; a choice of courses
        // in this same building ends in "_here_any".
        const std::string key = std::string("root/not_enough_dialog/@skill_course_need_skill_course") +
                                (here ? "_here" : "") + (any ? "_any" : "");
        show_requirement_box("not_enough_dialog", here ? "ok" : "yes; no", skin_format(key, params), line.group);
        return true;
    }
    return false;
}

bool SkillCoursesButtonsControl::fill_tooltip(gui::SpotsPanel& panel, const std::string& name)
{
    const SkillCoursesSceneObject* courses = scene().skill_courses().get();
    const SkillCourseDataProp* course = courses ? courses->find_course(building_, name) : nullptr;
    if (course == nullptr)
        return false;
    // Without the common layout the course still counts as found, but the panel stays empty.
    if (!has_common_layout())
        return true;
    const std::string path = tooltip_path();
    const std::shared_ptr<BaseFontLoader> fonts = game_fonts();
    panel.add_spot(gui::make_text_spot_with_text(skin_text("root/skill_courses_names/@" + course->name), path + "/title",
                                                 manager, fonts));
    quobel::QuobelPropertyHolder layout(path, manager);
    const int improve_step = layout.get_int("improve_y_offset", 20);
    long long y = 0;
    if (!course->improved_skills.empty()) {
        panel.add_spot(gui::make_text_spot_with_text(skin_text("root/skill_courses/info/@improve_text"),
                                                     path + "/improve_text", manager, fonts));
        bool first = true;
        // The first row sits at offset 0 and each later one a step lower: with the default step of
        // 20, three rows land at 0, 20 and 40. The step is added before a row, not after it, so y
        // ends on the last row drawn.
        const auto row = [&](const std::string& skill, float amount, const char* key) {
            if (!first)
                y = clamp_layout(y + improve_step);
            first = false;
            TextParams params;
            set_text_param_wstring(params, u"%skill_name%", skin_text("root/skill_names/@" + skill));
            set_text_param_wstring(params, u"%count%", decimal(round_to_int(amount)));
            auto spot = gui::make_text_spot_with_text(skin_format(std::string("root/skill_courses/info/@") + key, params),
                                                      path + "/improve_param", manager, fonts);
            spot->set_offset({0, clamp_layout(y)});
            panel.add_spot(spot);
        };
        // One skill can take two rows, one for its value and one for its maximum; an amount of
        // zero or less gets none.
        for (const auto& [skill, change] : course->improved_skills) {
            if (change.value > 0.0f)
                row(skill, change.value, "improve_param");
            if (change.max_value > 0.0f)
                row(skill, change.max_value, "improve_max_param");
        }
    }
    std::vector<RequirementText> lines;
    build_requirement_texts(lines, skill_course_requirements_path(scene().name(), building_, name), scene());
    // The requirements go on from the last improvement's offset: 20 after two rows at the default
    // step, 0 when nothing was listed.
    add_requirement_rows(panel, lines, y);
    return true;
}

std::shared_ptr<quobel::Tooltip> SkillCoursesButtonsControl::make_button_tooltip(const ButtonData& button)
{
    // The name alone identifies the course, as fill_tooltip searches only this building's group; a
    // course it cannot find gets no tooltip.
    gui::SpotsPanel panel;
    if (!fill_tooltip(panel, button.name))
        return nullptr;
    return make_panel_tooltip(scene(), panel);
}

} // namespace vanto::quobel_game::vor_lane
