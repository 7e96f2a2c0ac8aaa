// Arbitrary bytes read as the level file of the town scene "main": the
// scene's way points and catalogues bind it when the scene starts, then
// answer lookups, routes and walking distances among the first 32 points,
// wages and one programme of the day, the shops' clothes, goods, pets and
// offers, and the task race: "set_1" activated and raced over a few days
// with the opponents' places and faculties.  Nothing may read out of bounds, loop without end or leak,
// whatever the counts, lists and numbers say.
#include "framework/util/MTRand.h"
#include "game/catalogues/Catalogues.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/TasksSceneObject.h"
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

// The clothes of the hero's look worn and taken off, goods given and taken
// back, the owned pets, and the offer of the day with the visits to every
// offer's place over a few days.
void ask_shops(Scene& scene, ClothingsSceneObject& clothings, GoodsSceneObject& goods, PetsSceneObject& pets,
               DiscountsSceneObject& discounts)
{
    std::vector<std::string> names;
    for (const std::string& group : clothings.group_names()) {
        clothings.sub_groups(group, names);
        for (const std::string& sub_group : std::vector<std::string>(names))
            clothings.clothings_of_sub_group(sub_group, group, names);
        const std::uint32_t count = std::min<std::uint32_t>(clothings.clothing_count(group), 32);
        for (std::uint32_t i = 0; i < count; ++i)
            if (const ClothingDataProp* item = clothings.clothing_at(group, i)) {
                clothings.add_owned(item->name, group, {});
                clothings.put_on(group, item->name);
            }
        while (clothings.worn_count(group) > 0)
            clothings.take_off(group, std::string(clothings.worn_at(group, 0)));
    }
    for (const std::string& group : goods.group_names()) {
        const std::uint32_t count = std::min<std::uint32_t>(goods.item_count(group), 32);
        for (int pass = 0; pass < 2; ++pass)
            for (std::uint32_t i = 0; i < count; ++i)
                if (const GoodsDataProp* item = goods.item_at(group, i)) {
                    const std::string name = item->name;
                    if (pass == 0)
                        goods.add_item(group, name);
                    else
                        goods.remove_item(group, name);
                }
    }
    std::vector<const PetDataProp*> owned;
    for (const std::string& group : pets.group_names()) {
        pets.sub_groups(group, names);
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(pets.item_count(group), 32); ++i)
            if (const PetDataProp* pet = pets.item_at(group, i))
                pets.owned()[group].insert(pet->name);
    }
    pets.owned_items(owned);
    discounts.discounts_enabled = true;
    for (std::uint32_t day = 1; day <= 4; ++day) {
        scene.set_day(day);
        const DiscountData offer = *discounts.today_discount();
        (void)discounts.apply_visit_bonus(offer.place);
        discounts.subscribe();
        (void)discounts.is_subscribed();
    }
}

// The first set with every task done in turn, and the opponents asked for
// their places in it.
void race(Scene& scene, TasksSceneObject& tasks, OpponentsSceneObject& opponents)
{
    tasks.activate_task_set("set_1");
    for (std::uint32_t day = 0; day < 4; ++day) {
        scene.set_day(day);
        for (const std::string& name : std::vector<std::string>(opponents.opponents()))
            (void)opponents.opponent_place(name, tasks.current_task_set());
        if (day < tasks.tasks().size())
            tasks.tasks()[day]->complete = true;
        tasks.on_update(0.0f);
    }
    for (const std::string& name : std::vector<std::string>(opponents.opponents()))
        (void)opponents.opponent_faculty(name);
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
        auto clothings = std::make_shared<ClothingsSceneObject>();
        auto goods = std::make_shared<GoodsSceneObject>();
        auto pets = std::make_shared<PetsSceneObject>();
        auto discounts = std::make_shared<DiscountsSceneObject>();
        auto opponents = std::make_shared<OpponentsSceneObject>();
        auto tasks = std::make_shared<TasksSceneObject>();
        hero->look_set = "boy_set";
        for (const std::shared_ptr<vanto::quobel_game::logic::BaseSceneObject>& o :
             std::vector<std::shared_ptr<vanto::quobel_game::logic::BaseSceneObject>>{
                 hero, jobs, foods, vehicles, furnitures, super_market, performances, clothings, goods, pets,
                 discounts, opponents, tasks})
            scene->add_object(o);
        scene->activate();
        ask(*scene, *hero, *jobs, *foods, *vehicles, *furnitures, *super_market, *performances);
        ask_shops(*scene, *clothings, *goods, *pets, *discounts);
        race(*scene, *tasks, *opponents);
        scene->deactivate();
    }
    vanto::quobel::PropertyManagers::set_instance(nullptr);
    return 0;
}
