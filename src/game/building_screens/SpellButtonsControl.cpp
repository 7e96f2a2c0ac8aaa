/*
 * Serves spells to the learning list it derives from: the overrides look a lesson up by group and
 * name in the scene's spell catalogue and pass on its price, progress, availability and learned
 * state. The class keeps no lesson state of its own, so the catalogue is fetched again in each
 * call; while it is null the lookups answer false and progress is not stored. The requirement
 * texts built from one path feed two outputs, the rows of the tooltip and the question box for an
 * unmet requirement.
 */
#include "game/building_screens/SpellButtonsControl.h"

#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/PanelTooltip.h"
#include "game/interface/SkinLookups.h"
#include "game/interface/SpellTooltip.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/town/MapObjects.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueText.h"

namespace vanto::quobel_game::vor_lane {

ItemEventAction make_spell_learned_action(const std::string& group, const std::string& spell)
{
    return ItemEventAction(spell_learned_id, group, spell);
}

namespace {

// Building names: the first is this screen's own building, the second is where an unmet skill
// value sends the hero.
const std::string ministry = "ministerstvo";
const std::string college = "colledge";
// Endings of the icon paths, in the order in which add_lessons fills the array it hands to
// add_lesson_button. For group "g" and spell "s" the first path is gui/icons/spells/g/s_normal.
const char* const looks[] = {"_normal", "_active", "_selected", "_disabled"};

} // namespace

// The scene is dereferenced for the base class straight away, so it must not be null.
SpellButtonsControl::SpellButtonsControl(Scene* scene)
    : LearningListControl(*scene, "spells", "gui/windows/spells_back", "root/screens/titles/@building_spell")
{
}

SpellButtonsControl::~SpellButtonsControl() = default;

const std::string& SpellButtonsControl::building_name() const { return ministry; }

const LearningListControl::Words& SpellButtonsControl::words() const
{
    // Built on the first call and kept for the whole run, because callers receive a reference. The
    // strings are matched to the fields of Words by position alone, so their order must follow
    // that struct.
    static const Words spell_words{"root/common/@spell_complete_prc",
                                   "root/common/@spell_complete",
                                   "learn_spell_started",
                                   "learn_spell_continue",
                                   "learn_spell_complete",
                                   "root/spells/@in_progress",
                                   "root/spells/info/@requirements_text"};
    return spell_words;
}

bool SpellButtonsControl::find_lesson(const std::string& group, const std::string& name, Lesson& lesson) const
{
    const SpellsSceneObject* spells = scene().spells().get();
    const SpellDataProp* spell = spells ? spells->find_spell(group, name) : nullptr;
    // A missing catalogue and an unknown spell end the same way, with lesson left untouched.
    if (spell == nullptr)
        return false;
    lesson.price = spell->price;
    lesson.time = spell->learn_time;
    lesson.learn_units = spell->learn_units;
    // The skill is the same for every spell, whatever its group; price, time and units come from
    // the catalogue entry.
    lesson.skill = "intellect";
    return true;
}

bool SpellButtonsControl::lesson_progress(const std::string& group, const std::string& name, float& progress) const
{
    const SpellsSceneObject* spells = scene().spells().get();
    // Without a catalogue the call is skipped, so progress keeps the value the caller had in it.
    return spells != nullptr && spells->learn_progress(group, name, progress);
}

void SpellButtonsControl::set_lesson_progress(const std::string& group, const std::string& name, float progress)
{
    if (SpellsSceneObject* spells = scene().spells().get())
        spells->set_learn_progress(group, name, progress);
}

bool SpellButtonsControl::lesson_available(const std::string& group, const std::string& name) const
{
    const SpellsSceneObject* spells = scene().spells().get();
    return spells != nullptr && spells->is_available(group, name);
}

bool SpellButtonsControl::lesson_learned(const std::string& group, const std::string& name) const
{
    const SpellsSceneObject* spells = scene().spells().get();
    return spells != nullptr && spells->is_learned(group, name);
}

void SpellButtonsControl::on_learned(const std::string& group, const std::string& name)
{
    // This override only announces the spell; it writes nothing to the catalogue itself.
    dispatch(make_spell_learned_action(group, name));
}

void SpellButtonsControl::add_lessons()
{
    vanto::ScopeProfiler scope("SpellButtonsControl::recreate_buttons()");
    const SpellsSceneObject* spells = scene().spells().get();
    // With no catalogue the list simply gets no plates.
    if (spells == nullptr)
        return;
    quobel::Skin* skin = quobel::Skin::instance();
    for (const std::string& group : spells->group_names()) {
        const std::uint32_t count = spells->spell_count(group);
        for (std::uint32_t i = 0; i < count; ++i) {
            const SpellDataProp* spell = spells->spell_at(group, i);
            // An index that yields no entry is passed over, and the rest of the group still gets
            // its plates.
            if (spell == nullptr)
                continue;
            Lesson lesson;
            // The result is not checked because the name was just read from the same catalogue.
            // Going through find_lesson gives the plate the same fields that any later lookup of
            // this lesson returns.
            find_lesson(group, spell->name, lesson);
            // A text under root/spell_button_names takes precedence and the spell's ordinary name
            // is the fallback. Existence is tested first, so a spell with no special button text
            // still gets a label; the fallback is also used when there is no skin.
            const std::u16string label = skin != nullptr && skin->attribute_text_exists("root/spell_button_names", spell->name)
                                             ? skin->text("root/spell_button_names/@" + spell->name)
                                             : skin_text("root/spell_names/@" + spell->name);
            const std::string icon = "gui/icons/spells/" + group + "/" + spell->name;
            std::array<std::shared_ptr<Kivo::Image>, 4> icons;
            // The bound must equal both the length of looks and the size of icons.
            for (int k = 0; k < 4; ++k)
                icons[k] = scene().scene_image(icon + looks[k]);
            add_lesson_button(group, spell->name, lesson, spells->is_available(group, spell->name), label, "name",
                              icons);
        }
    }
}

bool SpellButtonsControl::explain_requirements(const std::string& group, const std::string& name)
{
    std::vector<RequirementText> lines;
    // The requirements are walked in the order they are built here, and the first unmet one that
    // leads to an enabled building decides the box.
    build_requirement_texts(lines, spell_requirements_path(scene().name(), group, name), scene());
    for (const RequirementText& line : lines) {
        if (line.met)
            continue;
        std::string target;
        // Picks the building to offer. A skill value always leads to the same building, while for
        // an item or a course the requirement's group is itself used as the building's name. Other
        // kinds have no destination and are skipped, so the method can return false even though
        // something is unmet.
        if (line.kind == RequirementText::enough_skill)
            target = college;
        else if (line.kind == RequirementText::item_exist || line.kind == RequirementText::skill_course_learned)
            target = line.group;
        else
            continue;
        // A building that is absent or not enabled cannot be offered, so the search moves on to
        // the next requirement instead of giving up.
        const BuildingSceneObject* building = scene().find_building(target);
        if (building == nullptr || !building->enabled())
            continue;
        TextParams params;
        std::string key;
        if (line.kind == RequirementText::enough_skill) {
            // Without a hero the current value is shown as 0. Both numbers are rounded to whole
            // ones for the text only; whether the requirement is met was settled before.
            const float current = scene().hero() ? scene().hero()->stat_value(line.name) : 0.0f;
            set_text_param_wstring(params, u"%skill_name%", skin_text("root/skill_names/@" + line.name));
            set_text_param_wstring(params, u"%value%", decimal(round_to_int(line.number)));
            set_text_param_wstring(params, u"%current_value%", decimal(round_to_int(current)));
            key = "root/not_enough_dialog/@spell_need_skill_value";
        } else if (line.kind == RequirementText::item_exist) {
            set_text_param_wstring(params, u"%item_name%", skin_text("root/goods_names/@" + line.name));
            key = "root/not_enough_dialog/@spell_need_item";
        } else {
            // A number of exactly 1 marks a list of alternatives: line.name then holds several
            // course names, which are translated one by one and joined. Two courses shown as A and
            // B give "A, B" and a key ending in "_any"; otherwise the whole of line.name is looked
            // up as one course.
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
            set_text_param_wstring(params, u"%skill_course_name%", names);
            key = std::string("root/not_enough_dialog/@spell_need_skill_course") + (any ? "_any" : "");
        }
        // The target goes along with the box so that the answer can be tied to the building.
        // Returning at once keeps it to one box per call.
        show_requirement_box("not_enough_dialog", "yes; no", skin_format(key, params), target);
        return true;
    }
    // Reached when everything is met or no unmet requirement has a building to offer; no box has
    // been shown.
    return false;
}

bool SpellButtonsControl::fill_tooltip(gui::SpotsPanel& panel, const std::string& group, const std::string& name)
{
    const SpellsSceneObject* spells = scene().spells().get();
    const SpellDataProp* spell = spells ? spells->find_spell(group, name) : nullptr;
    // Checked before anything is added, so a failed call leaves the panel as it was.
    if (spell == nullptr)
        return false;
    // The spell's lines come first because they return the height at which the requirement rows
    // have to begin.
    const long long y = add_spell_tooltip_lines(panel, scene(), *spell, true);
    std::vector<RequirementText> lines;
    build_requirement_texts(lines, spell_requirements_path(scene().name(), group, name), scene());
    add_requirement_rows(panel, lines, y);
    return true;
}

std::shared_ptr<quobel::Tooltip> SpellButtonsControl::make_button_tooltip(const ButtonData& button)
{
    // The cast is unchecked: each button passed in must be a LessonButton, since its group and
    // name are read directly.
    const auto& plate = static_cast<const LessonButton&>(button);
    return build_spell_tooltip(plate.group, plate.name);
}

std::shared_ptr<quobel::Tooltip> SpellButtonsControl::build_spell_tooltip(const std::string& group,
                                                                         const std::string& spell)
{
    gui::SpotsPanel panel;
    if (!fill_tooltip(panel, group, spell))
        return nullptr;
    return make_panel_tooltip(scene(), panel);
}

} // namespace vanto::quobel_game::vor_lane
