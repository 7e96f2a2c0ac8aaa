// Arbitrary bytes read as the level file of the town scene "main": the
// scene's way points and catalogues bind it when the scene starts, then
// answer lookups, routes and walking distances among the first 32 points,
// wages, one programme of the day, the courses and spells with their
// learned tests, and the tooltip's learning lines.  Nothing may read out of bounds,
// loop without end or leak, whatever the counts, lists and numbers say.
#include "framework/util/MTRand.h"
#include "game/catalogues/Catalogues.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/town/BuildingTooltip.h"
#include "game/ways/SubjectWays.h"
#include "quobel/PropertyManagers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzScratch.h"

namespace {

using namespace vanto::quobel_game::vor_lane;

void ask(Scene& scene, HeroSceneObject& hero, JobsSceneObject& jobs, FoodsSceneObject& foods,
         VehiclesSceneObject& vehicles, FurnituresSceneObject& furnitures, SuperMarketSceneObject& super_market,
         PerformancesSceneObject& performances)
{
    const std::shared_ptr<SubjectPointsHolder>& points = scene.subject_points();
    if (points) {
        const int n = static_cast<int>(std::min<std::size_t>(points->size(), 32));
        hero.walker.set_target(point_name(1), true);
        for (int a = 1; a <= n; ++a)
            for (int b = 1; b <= n; ++b) {
                if (std::optional<SubjectWay> way = find_way(*points, point_name(a), point_name(b), {point_name(3)}))
                    (void)way->length();
                (void)points->linked_points(point_name(a));
            }
        for (int b = 1; b <= n; ++b)
            (void)hero.walker.distance_to(point_name(b));
        hero.walker.set_target(point_name(n), false);
        for (int i = 0; i < 50; ++i)
            hero.walker.update(0.05f);
    }
    for (const std::string& job : jobs.item_names()) {
        (void)jobs.wage(job);
        (void)jobs.is_available(job);
    }
    (void)jobs.is_expert_in(jobs.item_names(), 0);
    for (const std::string& group : foods.group_names())
        for (std::uint32_t i = 0; i < foods.item_count(group); ++i)
            (void)foods.item_at(group, i);
    vehicles.update_ranges();
    (void)vehicles.speed_share(100.0f);
    for (const std::string& group : vehicles.group_names())
        for (std::uint32_t i = 0; i < vehicles.item_count(group); ++i)
            if (const VehicleDataProp* v = vehicles.item_at(group, i))
                hero.set_vehicle(group, v->name);
    std::vector<const FurnitureDataProp*> owned;
    furnitures.owned_items(owned);
    for (const std::string& group : super_market.group_names())
        for (std::uint32_t i = 0; i < super_market.item_count(group); ++i)
            if (const SuperMarketItemDataProp* item = super_market.item_at(group, i))
                (void)super_market.has_required_furniture(*item, furnitures);
    if (!performances.group_names().empty())
        (void)performances.todays_programme(performances.group_names().front());
}

// The courses and spells: every record, its conditions, the learned tests
// at and below a record's units, and the tooltip's learning line of each
// group's building.
void ask_learning(Scene& scene, SkillCoursesSceneObject& courses, SpellsSceneObject& spells)
{
    TooltipFacts facts = tooltip_facts(scene);
    for (const std::string& group : courses.group_names()) {
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < courses.course_count(group); ++i)
            if (const SkillCourseDataProp* course = courses.course_at(group, i)) {
                (void)courses.is_available(group, course->name);
                courses.course_progress[group][course->name] = course->learn_units * (i % 2 ? 1.0f : 0.5f);
                (void)courses.is_learned(group, course->name);
                names.push_back(course->name);
            }
        (void)courses.is_learned_in(names, group, 2);
        TooltipBuilding building;
        building.name = group;
        (void)building_tooltip_lines(facts, building);
    }
    for (const std::string& group : spells.group_names())
        for (std::uint32_t i = 0; i < spells.spell_count(group); ++i)
            if (const SpellDataProp* spell = spells.spell_at(group, i)) {
                (void)spells.is_available(group, spell->name);
                spells.set_learn_progress(group, spell->name, spell->learn_units - 1.0f);
                (void)spells.is_learned(group, spell->name);
            }
    TooltipBuilding ministry;
    ministry.name = "ministerstvo";
    (void)building_tooltip_lines(facts, ministry);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzScratch scratch("vorlane-fuzz-level-");
    const std::string path = scratch.Write("main.xml", data, size);
    if (path.empty())
        return 0;
    Kivo::SRand(1);
    vanto::quobel::PropertyManagers map;
    vanto::quobel::PropertyManagers::set_instance(&map);
    map.disable_saving();
    map.add("main", path);
    {
        auto scene = std::make_shared<Scene>("main");
        auto hero = std::make_shared<HeroSceneObject>();
        auto jobs = std::make_shared<JobsSceneObject>();
        auto foods = std::make_shared<FoodsSceneObject>();
        auto vehicles = std::make_shared<VehiclesSceneObject>();
        auto furnitures = std::make_shared<FurnituresSceneObject>();
        auto super_market = std::make_shared<SuperMarketSceneObject>();
        auto performances = std::make_shared<PerformancesSceneObject>();
        for (const std::shared_ptr<vanto::quobel_game::logic::BaseSceneObject>& o :
             std::vector<std::shared_ptr<vanto::quobel_game::logic::BaseSceneObject>>{
                 hero, jobs, foods, vehicles, furnitures, super_market, performances})
            scene->add_object(o);
        auto courses = std::make_shared<SkillCoursesSceneObject>();
        auto spells = std::make_shared<SpellsSceneObject>();
        scene->add_object(courses);
        scene->add_object(spells);
        scene->activate();
        ask(*scene, *hero, *jobs, *foods, *vehicles, *furnitures, *super_market, *performances);
        ask_learning(*scene, *courses, *spells);
        scene->deactivate();
    }
    vanto::quobel::PropertyManagers::set_instance(nullptr);
    return 0;
}
