/*
 * Supplies the lists of values that design mode offers for a property, and registers a maker for
 * each kind under a name. Selecters built on SceneListSelecter look the scene up and refill on
 * every count(), and item() then reads what that call stored, so count() has to come first. The
 * catalogue item lists also read the group from a neighbouring property at that moment, so they
 * follow a changed group. The job, map character and duel opponent lists are taken once, when the
 * selecter is made, and the word lists are constant. install_design_pickers() ties the names to
 * the makers and also registers the way-point editor.
 */
#include "game/design/ValueSelecters.h"

#include "game/catalogues/ClothingsSceneObject.h"
#include "game/catalogues/FoodsSceneObject.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/catalogues/PerformancesSceneObject.h"
#include "game/catalogues/PetsSceneObject.h"
#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/catalogues/VehiclesSceneObject.h"
#include "game/design/DesignSubjectWaysControl.h"
#include "game/design/MapPickers.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/town/MapCharacterSceneObject.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"

#include <cstdint>
#include <utility>

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_selecter_from_strings;
using vanto::properties::make_selecter_from_text;

namespace {

// A static inside the function is built at the first call, so a source can be set from other
// static initialisers without depending on their order. It stays empty until
// set_design_scene_source() fills it.
DesignSceneSource& scene_source()
{
    static DesignSceneSource source;
    return source;
}

// The names of a grouped catalogue's records of the group, in list order.
template <class Catalogue>
void group_items(const Catalogue* catalogue, const std::string& group, std::vector<std::string>& out)
{
    // A scene without this catalogue yields no names, which callers rely on when they pass the raw
    // pointer unchecked.
    if (catalogue == nullptr)
        return;
    const std::uint32_t count = catalogue->item_count(group);
    // A null record is skipped, so the list can be shorter than count and an index in it need not
    // be the record's index in the group.
    for (std::uint32_t i = 0; i < count; ++i)
        if (const auto* item = catalogue->item_at(group, i))
            out.push_back(item->name);
}

// Hands out a pointer into the catalogue, not a copy, with null for a missing catalogue. Use it at
// once, as CatalogueGroupsSelecter::fill() does; it is good only while the catalogue lives.
template <class Catalogue>
const std::vector<std::string>* groups_of(const std::shared_ptr<Catalogue>& catalogue)
{
    return catalogue ? &catalogue->group_names() : nullptr;
}

// The clothing catalogue binds its groups only once the hero has a look.
const std::vector<std::string>* clothing_groups(Scene& scene)
{
    ClothingsSceneObject* clothings = scene.clothings().get();
    if (clothings == nullptr)
        return nullptr;
    // Must come before the names are read, or groups bound by this very call would be missing from
    // the list. It runs at each listing because the look may arrive after the selecter was made.
    clothings->load_groups();
    return &clothings->group_names();
}

// Written out because this catalogue names its accessors clothing_count() and clothing_at(), while
// group_items() needs item_count() and item_at(). The null checks follow the same rule as there.
void clothing_items(Scene& scene, const std::string& group, std::vector<std::string>& out)
{
    ClothingsSceneObject* clothings = scene.clothings().get();
    if (clothings == nullptr)
        return;
    const std::uint32_t count = clothings->clothing_count(group);
    for (std::uint32_t i = 0; i < count; ++i)
        if (const ClothingDataProp* item = clothings->clothing_at(group, i))
            out.push_back(item->name);
}

// Takes the place of group_items() for spells, whose catalogue has accessors of its own. SpellPVS
// calls it with the group read from a property, SpellsByGroupPVS with a fixed one.
void spell_items(Scene& scene, const std::string& group, std::vector<std::string>& out)
{
    const SpellsSceneObject* spells = scene.spells().get();
    if (spells == nullptr)
        return;
    const std::uint32_t count = spells->spell_count(group);
    for (std::uint32_t i = 0; i < count; ++i)
        if (const SpellDataProp* spell = spells->spell_at(group, i))
            out.push_back(spell->name);
}

// The same walk for skill courses, again because the accessor names differ from those the template
// expects.
void course_items(Scene& scene, const std::string& group, std::vector<std::string>& out)
{
    const SkillCoursesSceneObject* courses = scene.skill_courses().get();
    if (courses == nullptr)
        return;
    const std::uint32_t count = courses->course_count(group);
    for (std::uint32_t i = 0; i < count; ++i)
        if (const SkillCourseDataProp* course = courses->course_at(group, i))
            out.push_back(course->name);
}

// Local to this source file; other code gets it as a SelecterRef from
// make_spell_groups_selecter().
class SpellGroupsPVS : public CatalogueGroupsSelecter {
public:
    SpellGroupsPVS() : CatalogueGroupsSelecter([](Scene& s) { return groups_of(s.spells()); }) {}
};

class SpellPVS : public CatalogueItemsSelecter {
public:
    // Both flags are fixed to false, so a spell list cannot be given options, unlike most of the
    // other item lists.
    SpellPVS(std::string node_path, std::string group_property, std::string manager_id)
        : CatalogueItemsSelecter(std::move(node_path), std::move(group_property), std::move(manager_id), false, false,
                                 spell_items)
    {
    }
};

// Lists the spells of one group given when the selecter is made. Unlike SpellPVS it reads no
// property, so the group stays the same for its whole life, while the spells are still fetched
// anew at each count().
class SpellsByGroupPVS : public SceneListSelecter {
public:
    explicit SpellsByGroupPVS(std::string group) : group_(std::move(group)) {}
    bool option2() const override { return true; }
    bool option3() const override { return true; }

protected:
    void fill(Scene& scene, std::vector<std::string>& out) override { spell_items(scene, group_, out); }

private:
    std::string group_;
};

// Wraps a list that is complete by now; later changes in the scene do not reach it. The options
// are off unless the caller asks for them.
SelecterRef fixed(std::vector<std::string> items, bool option1 = false, bool option2 = false, bool option3 = false)
{
    return make_selecter_from_strings(items, option1, option2, option3);
}

} // namespace

// Replaces the source for all selecters and pickers at once, as they all get their scene through
// design_scene(). An empty source brings back current_scene().
void set_design_scene_source(DesignSceneSource source) { scene_source() = std::move(source); }

// A source that is set has the last word: if it returns null there is no fallback to
// current_scene(), and the scene lists come out empty.
std::shared_ptr<Scene> design_scene() { return scene_source() ? scene_source()() : current_scene(); }

// Does the real work of the selecter: it drops the old values, fills them from the present scene
// and returns how many there are. Without a scene the result is 0, and no values of an earlier
// scene remain.
std::size_t SceneListSelecter::count()
{
    values_.clear();
    if (const std::shared_ptr<Scene> scene = design_scene())
        fill(*scene, values_);
    return values_.size();
}

// Reads the values stored by the last count() and never refills them, so a loop over the items
// sees one consistent list. An index past the end gives an empty string: with three values,
// item(3) is empty.
std::string SceneListSelecter::item(std::size_t index)
{
    return index < values_.size() ? values_[index] : std::string();
}

// Assigns where the item lists append; the result is the same because count() has cleared the
// vector. A null from the callback leaves it empty.
void CatalogueGroupsSelecter::fill(Scene& scene, std::vector<std::string>& out)
{
    if (const std::vector<std::string>* groups = groups_(scene))
        out = *groups;
}

// Only stores where the group is to be found. Neither the node nor the manager is touched before
// fill(), so the selecter can be made before either exists.
CatalogueItemsSelecter::CatalogueItemsSelecter(std::string node_path, std::string group_property,
                                               std::string manager_id, bool first_flag, bool second_flag, Items items)
    : node_path_(std::move(node_path)), group_property_(std::move(group_property)), manager_id_(std::move(manager_id)),
      first_flag_(first_flag), second_flag_(second_flag), items_(std::move(items))
{
}

void CatalogueItemsSelecter::fill(Scene& scene, std::vector<std::string>& out)
{
    // The manager is looked up first, since the holder below is built on its id. With no such
    // manager the list is simply empty.
    if (quobel::PropertyManagers::find_by_id(manager_id_) == nullptr)
        return;
    std::string group;
    {
        // The block ends the holder's life before the catalogue is asked, so no holder on the node
        // is open while items_ runs. Reading the group here and not in the constructor makes the
        // list follow the property: if it changes from one group to another, the next count()
        // lists the new group.
        quobel::QuobelPropertyHolder node(node_path_, manager_id_);
        group = node.text(group_property_, "");
    }
    items_(scene, group, out);
}

// Uses clothing_groups() in place of the plain groups_of(), because this catalogue has to load its
// groups first.
ClothingGroupsPVS::ClothingGroupsPVS() : CatalogueGroupsSelecter(clothing_groups) {}
// Like the other item selecters with flags, this one adds only the function that lists a group;
// reading the group and storing the values is left to the base classes.
ClothingPVS::ClothingPVS(std::string node_path, std::string group_property, std::string manager_id, bool first_flag,
                         bool second_flag)
    : CatalogueItemsSelecter(std::move(node_path), std::move(group_property), std::move(manager_id), first_flag,
                             second_flag, clothing_items)
{
}

FoodGroupsPVS::FoodGroupsPVS() : CatalogueGroupsSelecter([](Scene& s) { return groups_of(s.foods()); }) {}
// Takes no flags and passes false for both, as the spell list does.
FoodPVS::FoodPVS(std::string node_path, std::string group_property, std::string manager_id)
    : CatalogueItemsSelecter(std::move(node_path), std::move(group_property), std::move(manager_id), false, false,
                             [](Scene& s, const std::string& g, std::vector<std::string>& out) {
                                 // get() may return null for a scene without foods; group_items()
                                 // does the check, here and in the similar lambdas below.
                                 group_items(s.foods().get(), g, out);
                             })
{
}

FurnitureGroupsPVS::FurnitureGroupsPVS() : CatalogueGroupsSelecter([](Scene& s) { return groups_of(s.furnitures()); })
{
}
// Lists one group of the furniture catalogue through group_items(); the two flags go to the base
// class unchanged.
FurniturePVS::FurniturePVS(std::string node_path, std::string group_property, std::string manager_id,
                           bool first_flag, bool second_flag)
    : CatalogueItemsSelecter(std::move(node_path), std::move(group_property), std::move(manager_id), first_flag,
                             second_flag, [](Scene& s, const std::string& g, std::vector<std::string>& out) {
                                 group_items(s.furnitures().get(), g, out);
                             })
{
}

GoodsGroupsPVS::GoodsGroupsPVS() : CatalogueGroupsSelecter([](Scene& s) { return groups_of(s.goods()); }) {}
GoodsPVS::GoodsPVS(std::string node_path, std::string group_property, std::string manager_id, bool first_flag,
                   bool second_flag)
    : CatalogueItemsSelecter(std::move(node_path), std::move(group_property), std::move(manager_id), first_flag,
                             second_flag, [](Scene& s, const std::string& g, std::vector<std::string>& out) {
                                 group_items(s.goods().get(), g, out);
                             })
{
}

PerformanceGroupsPVS::PerformanceGroupsPVS()
    : CatalogueGroupsSelecter([](Scene& s) { return groups_of(s.performances()); })
{
}
PerformancePVS::PerformancePVS(std::string node_path, std::string group_property, std::string manager_id,
                               bool first_flag, bool second_flag)
    : CatalogueItemsSelecter(std::move(node_path), std::move(group_property), std::move(manager_id), first_flag,
                             second_flag, [](Scene& s, const std::string& g, std::vector<std::string>& out) {
                                 group_items(s.performances().get(), g, out);
                             })
{
}

PetGroupsPVS::PetGroupsPVS() : CatalogueGroupsSelecter([](Scene& s) { return groups_of(s.pets()); }) {}
PetPVS::PetPVS(std::string node_path, std::string group_property, std::string manager_id, bool first_flag,
               bool second_flag)
    : CatalogueItemsSelecter(std::move(node_path), std::move(group_property), std::move(manager_id), first_flag,
                             second_flag, [](Scene& s, const std::string& g, std::vector<std::string>& out) {
                                 group_items(s.pets().get(), g, out);
                             })
{
}

// The group names fit the common groups_of(); only the records of this catalogue need a function
// of their own.
SkillCourseGroupsPVS::SkillCourseGroupsPVS()
    : CatalogueGroupsSelecter([](Scene& s) { return groups_of(s.skill_courses()); })
{
}
// Passes course_items directly, as it already has the signature the base class expects.
SkillCoursePVS::SkillCoursePVS(std::string node_path, std::string group_property, std::string manager_id,
                               bool first_flag, bool second_flag)
    : CatalogueItemsSelecter(std::move(node_path), std::move(group_property), std::move(manager_id), first_flag,
                             second_flag, course_items)
{
}

VehicleGroupsPVS::VehicleGroupsPVS() : CatalogueGroupsSelecter([](Scene& s) { return groups_of(s.vehicles()); }) {}
VehiclesPVS::VehiclesPVS(std::string node_path, std::string group_property, std::string manager_id, bool first_flag,
                         bool second_flag)
    : CatalogueItemsSelecter(std::move(node_path), std::move(group_property), std::move(manager_id), first_flag,
                             second_flag, [](Scene& s, const std::string& g, std::vector<std::string>& out) {
                                 group_items(s.vehicles().get(), g, out);
                             })
{
}

// The three fixed entries are offered even without a hero; the hero's skills follow them in their
// own order. A hero with two skills thus gives five entries.
void SkillsPropertyValueSelecter::fill(Scene& scene, std::vector<std::string>& out)
{
    out = {"time_units", "magic_units", "morale"};
    // The range is built from two calls of names(), so names() must return a reference to one
    // list; a copy from each call would give iterators of two different vectors.
    if (const HeroSceneObject* hero = scene.hero().get())
        out.insert(out.end(), hero->skills.names().begin(), hero->skills.names().end());
}

SelecterRef make_clothing_groups_selecter() { return std::make_shared<ClothingGroupsPVS>(); }
SelecterRef make_food_groups_selecter() { return std::make_shared<FoodGroupsPVS>(); }
SelecterRef make_furniture_groups_selecter() { return std::make_shared<FurnitureGroupsPVS>(); }
SelecterRef make_goods_groups_selecter() { return std::make_shared<GoodsGroupsPVS>(); }
SelecterRef make_performance_groups_selecter() { return std::make_shared<PerformanceGroupsPVS>(); }
SelecterRef make_pet_groups_selecter() { return std::make_shared<PetGroupsPVS>(); }
SelecterRef make_skill_course_groups_selecter() { return std::make_shared<SkillCourseGroupsPVS>(); }
SelecterRef make_spell_groups_selecter() { return std::make_shared<SpellGroupsPVS>(); }
SelecterRef make_vehicle_groups_selecter() { return std::make_shared<VehicleGroupsPVS>(); }

// The constructor takes its strings by value, so the selecter owns copies and the caller's strings
// may go away right after this call. The other makers of item lists work the same way.
SelecterRef make_clothing_selecter(const std::string& node_path, const std::string& group_property,
                                   const std::string& manager_id, bool first_flag, bool second_flag)
{
    return std::make_shared<ClothingPVS>(node_path, group_property, manager_id, first_flag, second_flag);
}
SelecterRef make_furniture_selecter(const std::string& node_path, const std::string& group_property,
                                    const std::string& manager_id, bool first_flag, bool second_flag)
{
    return std::make_shared<FurniturePVS>(node_path, group_property, manager_id, first_flag, second_flag);
}
SelecterRef make_goods_selecter(const std::string& node_path, const std::string& group_property,
                                const std::string& manager_id, bool first_flag, bool second_flag)
{
    return std::make_shared<GoodsPVS>(node_path, group_property, manager_id, first_flag, second_flag);
}
SelecterRef make_performance_selecter(const std::string& node_path, const std::string& group_property,
                                      const std::string& manager_id, bool first_flag, bool second_flag)
{
    return std::make_shared<PerformancePVS>(node_path, group_property, manager_id, first_flag, second_flag);
}
SelecterRef make_pet_selecter(const std::string& node_path, const std::string& group_property,
                              const std::string& manager_id, bool first_flag, bool second_flag)
{
    return std::make_shared<PetPVS>(node_path, group_property, manager_id, first_flag, second_flag);
}
SelecterRef make_skill_course_selecter(const std::string& node_path, const std::string& group_property,
                                       const std::string& manager_id, bool first_flag, bool second_flag)
{
    return std::make_shared<SkillCoursePVS>(node_path, group_property, manager_id, first_flag, second_flag);
}
SelecterRef make_vehicle_selecter(const std::string& node_path, const std::string& group_property,
                                  const std::string& manager_id, bool first_flag, bool second_flag)
{
    return std::make_shared<VehiclesPVS>(node_path, group_property, manager_id, first_flag, second_flag);
}
// No flags in the signature, to match FoodPVS, which has them fixed.
SelecterRef make_food_selecter(const std::string& node_path, const std::string& group_property,
                               const std::string& manager_id)
{
    return std::make_shared<FoodPVS>(node_path, group_property, manager_id);
}
SelecterRef make_spell_selecter(const std::string& node_path, const std::string& group_property,
                                const std::string& manager_id)
{
    return std::make_shared<SpellPVS>(node_path, group_property, manager_id);
}
SelecterRef make_spells_by_group_selecter(const std::string& group) { return std::make_shared<SpellsByGroupPVS>(group); }
// Needs neither a node nor a group, since the list depends on the hero alone; just the two flags
// are passed on.
SelecterRef make_skills_selecter(bool first_flag, bool second_flag)
{
    return std::make_shared<SkillsPropertyValueSelecter>(first_flag, second_flag);
}

// Takes the job names once, at the moment of making. Jobs loaded later, or another scene, show up
// only in a newly made selecter.
SelecterRef make_jobs_selecter()
{
    std::vector<std::string> names;
    // The scene declared in the condition lives until the end of the if statement, which keeps the
    // jobs object valid through the loop. It is tested before jobs() is called on it.
    if (const std::shared_ptr<Scene> scene = design_scene(); scene && scene->jobs()) {
        const JobsSceneObject& jobs = *scene->jobs();
        // item_names() gives the bound, but the name is taken from the job record, and an entry
        // without a record is skipped.
        for (std::uint32_t i = 0; i < jobs.item_names().size(); ++i)
            if (const JobsSceneObject::JobDataProp* job = jobs.job_at(i))
                names.push_back(job->name);
    }
    return fixed(std::move(names));
}

// Goes through the whole depth list and keeps the objects that are map characters, in the order of
// that list. Names are not made unique: two characters of one name give two entries. Like the job
// list it is a snapshot.
SelecterRef make_map_characters_selecter()
{
    std::vector<std::string> names;
    if (const std::shared_ptr<Scene> scene = design_scene())
        for (const std::shared_ptr<MaterialSceneObject>& object : scene->depth_list())
            if (dynamic_cast<const MapCharacterSceneObject*>(object.get()) != nullptr)
                names.push_back(object->name());
    return fixed(std::move(names));
}

// Offers either the special or the regular opponents, never both, depending on the state of the
// duel object when the selecter is made. Without a scene or duel object the list is empty.
SelecterRef make_duel_opponents_selecter()
{
    std::vector<std::string> names;
    if (const std::shared_ptr<Scene> scene = design_scene(); scene && scene->duel_opponents()) {
        const DuelOpponentsSceneObject& duels = *scene->duel_opponents();
        // An index of -1 stands for no special duel, so the regular names are used; any other
        // value, 0 included, switches to the special ones.
        names = duels.special_index() != -1 ? duels.special_names() : duels.regular_names();
    }
    return fixed(std::move(names));
}

// Ignores special_index(): the special names are listed even while the regular opponents are the
// current ones.
SelecterRef make_special_duel_opponents_selecter()
{
    std::vector<std::string> names;
    if (const std::shared_ptr<Scene> scene = design_scene(); scene && scene->duel_opponents())
        names = scene->duel_opponents()->special_names();
    return fixed(std::move(names));
}

// The words are property values, so a changed spelling here no longer matches values already
// stored with the old one.
SelecterRef make_condition_kinds_selecter()
{
    return make_selecter_from_text("enough_skill; item_exist; skill_course_learned; job_expert; have_mark; random",
                                   false, true, true);
}

// Built at the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<std::string>& screen_names()
{
    static const std::vector<std::string> names{"tasks", "use_spell", "stat", "task_progress"};
    return names;
}

// fixed() takes its list by value, so the selecter works on a copy and the shared list stays as it
// is.
SelecterRef make_screen_names_selecter() { return fixed(screen_names()); }

SelecterRef make_building_screen_selecter()
{
    // Adjacent literals join into one string, so each line but the last must end with the
    // separator and a space. Without it the end of the first line would merge with the next into
    // "vehiclesperformances", and two entries would be lost for one that does not exist.
    return make_selecter_from_text("jobs; skill_courses; spells; foods; pets; furnitures; goods; vehicles; "
                                   "performances; character_modifications; clothing; super_market; news_paper; "
                                   "duel; home",
                                   false, false, false);
}

SelecterRef make_task_kinds_selecter()
{
    // One text across several literals, so the same care with the separators at the line ends
    // applies. Unlike the building screens, this list has the last two flags on.
    return make_selecter_from_text(
        "get_job; learn_skill_course; learn_spell; apply_spell; eat_food; buy_super_market_item; duel_win; "
        "special_duel_win; buy_goods; buy_furniture; buy_clothing; buy_pet; buy_vehicle; watch_performance; "
        "visit_building; skill_value; job_expert; money; spend_money; modify_character; home_upgrade; relax; sleep; "
        "repair_home; subscribe_news; remove_clouds; heal_river; map_character; have_fun",
        false, true, true);
}

// Has to run before anything asks for one of these pickers or for the way-point editor by way of
// the registration. Nothing is listed or read from a scene here; that happens when a maker is
// called or later.
void install_design_pickers()
{
    // Pairs the name a picker is asked for with the function that makes it. The names are string
    // literals, so the bare pointers stay valid.
    struct Kind {
        const char* name;
        PickerMaker maker;
    };
    // Built once, at the first call. The lambdas capture nothing, so all that a picker depends on
    // must come in through PickerArgs; each maker reads just the fields it needs and ignores the
    // others.
    static const Kind kinds[] = {
        {"clothing_groups", [](const PickerArgs&) { return make_clothing_groups_selecter(); }},
        {"food_groups", [](const PickerArgs&) { return make_food_groups_selecter(); }},
        {"furniture_groups", [](const PickerArgs&) { return make_furniture_groups_selecter(); }},
        {"goods_groups", [](const PickerArgs&) { return make_goods_groups_selecter(); }},
        {"performance_groups", [](const PickerArgs&) { return make_performance_groups_selecter(); }},
        {"pet_groups", [](const PickerArgs&) { return make_pet_groups_selecter(); }},
        {"skill_course_groups", [](const PickerArgs&) { return make_skill_course_groups_selecter(); }},
        {"spell_groups", [](const PickerArgs&) { return make_spell_groups_selecter(); }},
        {"vehicle_groups", [](const PickerArgs&) { return make_vehicle_groups_selecter(); }},
        {"clothing",
         [](const PickerArgs& a) {
             // Hands over the place of the group property along with the flags. The group itself
             // is not read until the list is counted.
             return make_clothing_selecter(a.node_path, a.group_property, a.manager_id, a.first_flag, a.second_flag);
         }},
        {"furniture",
         [](const PickerArgs& a) {
             return make_furniture_selecter(a.node_path, a.group_property, a.manager_id, a.first_flag, a.second_flag);
         }},
        {"goods",
         [](const PickerArgs& a) {
             return make_goods_selecter(a.node_path, a.group_property, a.manager_id, a.first_flag, a.second_flag);
         }},
        {"performance",
         [](const PickerArgs& a) {
             return make_performance_selecter(a.node_path, a.group_property, a.manager_id, a.first_flag,
                                              a.second_flag);
         }},
        {"pet",
         [](const PickerArgs& a) {
             return make_pet_selecter(a.node_path, a.group_property, a.manager_id, a.first_flag, a.second_flag);
         }},
        {"skill_course",
         [](const PickerArgs& a) {
             return make_skill_course_selecter(a.node_path, a.group_property, a.manager_id, a.first_flag,
                                               a.second_flag);
         }},
        {"vehicle",
         [](const PickerArgs& a) {
             return make_vehicle_selecter(a.node_path, a.group_property, a.manager_id, a.first_flag, a.second_flag);
         }},
        // The food and spell lists keep no options.
        {"food", [](const PickerArgs& a) { return make_food_selecter(a.node_path, a.group_property, a.manager_id); }},
        {"spell",
         [](const PickerArgs& a) { return make_spell_selecter(a.node_path, a.group_property, a.manager_id); }},
        {"spells_by_group", [](const PickerArgs& a) { return make_spells_by_group_selecter(a.group); }},
        {"skills", [](const PickerArgs& a) { return make_skills_selecter(a.first_flag, a.second_flag); }},
        {"jobs", [](const PickerArgs&) { return make_jobs_selecter(); }},
        {"map_characters", [](const PickerArgs&) { return make_map_characters_selecter(); }},
        {"duel_opponents", [](const PickerArgs&) { return make_duel_opponents_selecter(); }},
        {"special_duel_opponents", [](const PickerArgs&) { return make_special_duel_opponents_selecter(); }},
        {"condition_kinds", [](const PickerArgs&) { return make_condition_kinds_selecter(); }},
        {"screen_names", [](const PickerArgs&) { return make_screen_names_selecter(); }},
        {"building_screens", [](const PickerArgs&) { return make_building_screen_selecter(); }},
        {"task_kinds", [](const PickerArgs&) { return make_task_kinds_selecter(); }},
        {"building", [](const PickerArgs&) -> SelecterRef { return make_building_picker(); }},
        {"subject_point", [](const PickerArgs&) -> SelecterRef { return make_subject_point_picker(); }},
    };
    // A new kind needs only a line in the table; this loop registers whatever is there, in table
    // order.
    for (const Kind& kind : kinds)
        register_picker_maker(kind.name, kind.maker);
    // The editor goes through a registration of its own because it is a control over the map and
    // not a selecter. The points are passed on weakly, so neither the maker nor the editor keeps
    // them alive. The stated return type turns the concrete control into the base class that
    // callers know.
    register_ways_editor_maker([](std::weak_ptr<SubjectPointsHolder> points) -> std::shared_ptr<WaysEditorControl> {
        return std::make_shared<DesignSubjectWaysControl>(std::move(points));
    });
}

} // namespace vanto::quobel_game::vor_lane
