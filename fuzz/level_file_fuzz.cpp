// Arbitrary bytes read as the level file of the town scene "main": the
// scene's way points, catalogues, buildings, home and home upgrades bind it
// when the scene starts in a session, then answer lookups, routes and
// walking distances among the first 32 points, wages and one programme of
// the day, the shops' clothes, goods, pets and offers, and the courses and
// spells with their learned tests and the tooltip's learning lines; each
// building is hovered and clicked and hears the four building scripts; and
// the task race: "set_1" and then "set_2" activated and raced over a few
// days each with the opponents' places and faculties.  Every input runs
// twice, the second time in design mode: the objects bind their nodes with
// updaters, the buildings get their default scripts, the duel spells their
// battle nodes and every key that names something of the game its pick list or map
// picker.  That pass then edits as a designer would: each registered list
// is read past its end and its property set to one of its items, each map
// picker is started, swept and clicked and its result taken, the objects'
// places, levels and visibility and the way points' places and links are
// edited through the property tree, and the way-point editor is shown,
// dragged, keyed and drawn.  Nothing may read out of bounds, loop without
// end or leak, whatever the counts, lists and numbers say.
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/MTRand.h"
#include "game/base/GameEvents.h"
#include "game/base/Options.h"
#include "game/design/DesignSubjectWaysControl.h"
#include "game/design/MapPickers.h"
#include "game/design/ValueSelecters.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/catalogues/Catalogues.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/interface/BuildingTooltip.h"
#include "game/town/MapObjects.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "platform/Backend.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/PropertyWnd.h"
#include "quobel/gui/Events.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "FuzzHeadlessApp.h"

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

// Each building is hovered, clicked and sent the building scripts by name;
// the scene updates between them so that walks, arrivals and screens run.
void visit_buildings(Scene& scene, vanto::quobel_game::logic::ActionDispatcher& dispatcher,
                     const std::vector<std::shared_ptr<BuildingSceneObject>>& buildings)
{
    using vanto::quobel_game::NamedProperties;
    const auto script = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& params) {
        NamedProperties record(name);
        for (const auto& [key, value] : params)
            record.set_string(key, value);
        dispatcher.dispatch(vanto::quobel_game::logic::CustomAction(record));
    };
    for (const std::shared_ptr<BuildingSceneObject>& building : buildings) {
        const std::string& name = building->name();
        building->on_over();
        building->on_click({0, 0});
        building->on_leave();
        script("move_hero_to_building", {{"building_name", name}, {"instantly", "false"}, {"call_on_arrive", "true"}});
        for (int i = 0; i < 5; ++i)
            scene.on_update(0.05f);
        script("visit_building", {{"building_name", name}});
        scene.on_update(0.05f);
        script("close_screen", {});
        script("enable_building", {{"building_name", name}, {"enable", "false"}});
        building->on_click({0, 0});
        script("enable_building", {{"building_name", name}, {"enable", "true"}});
        scene.on_update(0.05f);
    }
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

// Four days of the current set: a task done each day and the opponents
// asked for their places in it.
void race_days(Scene& scene, TasksSceneObject& tasks, OpponentsSceneObject& opponents, std::uint32_t first_day)
{
    for (std::uint32_t day = 0; day < 4; ++day) {
        scene.set_day(first_day + day);
        for (const std::string& name : std::vector<std::string>(opponents.opponents()))
            (void)opponents.opponent_place(name, tasks.current_task_set());
        if (day < tasks.tasks().size())
            tasks.tasks()[day]->complete = true;
        tasks.on_update(0.0f);
    }
}

// The first set raced, then the second, whether the first one's end
// activated it or not, and the opponents' faculties.
void race(Scene& scene, TasksSceneObject& tasks, OpponentsSceneObject& opponents)
{
    tasks.activate_task_set("set_1");
    race_days(scene, tasks, opponents, 0);
    if (tasks.current_task_set() != "set_2")
        tasks.activate_task_set("set_2");
    race_days(scene, tasks, opponents, 4);
    for (const std::string& name : std::vector<std::string>(opponents.opponents()))
        (void)opponents.opponent_faculty(name);
}


// ---- Design mode ------------------------------------------------------------

namespace q = vanto::quobel;
namespace props = vanto::properties;

// Design mode switched on for the life of this object, with the registry of
// pick lists and the running scene the pickers look at.
struct DesignMode {
    explicit DesignMode(std::shared_ptr<Scene> scene)
    {
        switch_to(true);
        props::make_property_value_selecters();
        install_design_pickers();
        set_design_scene_source([scene] { return scene; });
    }
    ~DesignMode()
    {
        props::clear_property_value_selecters();
        set_design_scene_source(nullptr);
        switch_to(false);
    }
    DesignMode(const DesignMode&) = delete;
    DesignMode& operator=(const DesignMode&) = delete;

    static void switch_to(bool on)
    {
        q::ConfigStore::application().set_config_bool("debug/@design_mode", on);
        design_mode_value.sync();
    }
};

// The pointer over a coarse grid of the map and a press at one point, as
// the designer sweeps over the map and clicks; Escape first when asked.
void sweep_overlay(q::Control& overlay, const vanto::math::Point2<int>& click, bool escape)
{
    q::Input input;
    if (escape)
        overlay.handle(q::KeyPressEvent(input, 27, false));
    for (int y = -40; y < 800; y += 160)
        for (int x = -40; x < 1100; x += 160) {
            input.set_position({x, y});
            overlay.handle(q::PositionEvent(input, {0, 0}));
        }
    input.set_position(click);
    overlay.handle(q::PositionEvent(input, {0, 0}));
    overlay.handle(q::SelectPressEvent(input));
    overlay.handle(q::SelectReleaseEvent(input));
}

// Where a pick clicks: the n-th way point's centre, or a fixed spot.
vanto::math::Point2<int> click_spot(const Scene& scene, std::size_t n)
{
    if (const std::shared_ptr<SubjectPointsHolder>& points = scene.subject_points())
        if (points->size() > 0)
            if (SubjectPointPtr point = points->point(point_name(static_cast<int>(n % points->size()) + 1)))
                return point->position;
    return {static_cast<int>(n * 37 % 1024), static_cast<int>(n * 53 % 768)};
}

// Every (node, key) of the level's bound holders, as the property window
// would list them; a bounded number, taken before any edit changes them.
std::vector<std::pair<std::string, std::string>> window_keys(props::PropertyManager& level)
{
    std::vector<std::pair<std::string, std::string>> keys;
    for (props::PropertyHolder* holder : level.holders()) {
        if (holder == nullptr || holder->properties() == nullptr)
            continue;
        for (const props::Property* property : holder->properties()->values()) {
            if (keys.size() >= 512)
                return keys;
            keys.emplace_back(holder->name(), property->name());
        }
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

void set_value(props::PropertyManager& level, const std::string& node, const std::string& key,
               const std::string& value)
{
    if (props::Properties* n = level.find(node))
        if (props::Property* property = n->find(key))
            q::PropertyWndCallback().set_property_value(property, value);
}

// The window's side of every registered selecter: a list is read (and past
// its end) and one of its items, then all of them, set as the value; a map
// picker is started on the value, swept, clicked or cancelled, polled, and
// its result set when it has one.
void use_selecters(Scene& scene, props::PropertyManager& level)
{
    q::PropertyWndCallback window;
    std::size_t n = 0;
    for (const auto& [node, key] : window_keys(level)) {
        props::PropertyValueSelecter* selecter = window.value_selecter(node, key);
        if (selecter == nullptr)
            continue;
        ++n;
        if (auto* list = dynamic_cast<props::StringListPropertyValueSelecter*>(selecter)) {
            (void)list->option1();
            (void)list->option2();
            (void)list->option3();
            (void)list->is_string_list();
            const std::size_t count = list->count();
            std::string all;
            for (std::size_t i = 0; i < std::min<std::size_t>(count, 16); ++i)
                all += (i ? "; " : "") + list->item(i);
            (void)list->item(count);
            if (count > 0)
                set_value(level, node, key, list->item(n % count));
            // The edit may have replaced the selecter: it is looked up again.
            set_value(level, node, key, all);
        } else if (auto* picker = dynamic_cast<props::CustomPropertyValueSelecter*>(selecter)) {
            const props::Properties* bound = level.find(node);
            const props::Property* property = bound ? bound->find(key) : nullptr;
            picker->start(property ? property->value() : std::string());
            (void)picker->poll();
            q::Control* overlay = nullptr;
            if (auto* buildings = dynamic_cast<SelectBuildingPropertyValueSelecter*>(picker))
                overlay = buildings->overlay().get();
            else if (auto* points = dynamic_cast<SelectSubjectPointPrortyValueSelecter*>(picker))
                overlay = points->overlay().get();
            if (overlay != nullptr)
                sweep_overlay(*overlay, click_spot(scene, n), n % 4 == 3);
            (void)picker->poll();
            const std::optional<std::string> result =
                picker->has_result() ? std::optional<std::string>(picker->result()) : std::nullopt;
            picker->stop();
            if (result)
                set_value(level, node, key, *result);
        }
    }
}

// The objects moved, re-levelled and hidden and shown again, and the first
// way points moved and linked, all through the level's property tree.
void edit_nodes(Scene& scene, props::PropertyManager& level,
                const std::vector<std::shared_ptr<BuildingSceneObject>>& buildings)
{
    int i = 0;
    for (const std::shared_ptr<BuildingSceneObject>& building : buildings) {
        const std::string node = building->object_path();
        ++i;
        set_value(level, node, "position", std::to_string(i * 40) + "; " + std::to_string(500 - i * 30));
        set_value(level, node, "deep_level", std::to_string(10 - i));
        set_value(level, node, "visible", "false");
        set_value(level, node, "visible", "true");
        set_value(level, node, "dimensions", "50; 50");
    }
    const std::shared_ptr<SubjectPointsHolder> points = scene.subject_points();
    if (!points)
        return;
    const int n = static_cast<int>(std::min<std::size_t>(points->size(), 8));
    for (int a = 1; a <= n; ++a) {
        const std::string node = points->node_path() + "/" + point_name(a);
        set_value(level, node, "position", std::to_string(a * 25) + "; " + std::to_string(a * 17));
        set_value(level, node, "linked_points", point_name(a % n + 1) + "; " + point_name(n + 1) + "; ;");
    }
}

// The way-point editor shown by its action: presses and drags on the first
// points and off them, the held number keys with clicks, the arrows, key
// releases, and a draw; then taken away again.
void edit_ways(Scene& scene, vanto::quobel_game::logic::ActionDispatcher& dispatcher, Kivo::Graphics& g)
{
    dispatcher.dispatch(vanto::quobel_game::logic::BaseAction(toggle_design_subject_way_id));
    const auto editor = std::dynamic_pointer_cast<DesignSubjectWaysControl>(scene.design_ways_control());
    if (!editor)
        return;
    q::Input input;
    const auto at = [&](const vanto::math::Point2<int>& p) {
        input.set_position(p);
        editor->handle(q::PositionEvent(input, {0, 0}));
    };
    const auto press = [&](const vanto::math::Point2<int>& p) {
        at(p);
        editor->handle(q::SelectPressEvent(input));
    };
    const auto release = [&] { editor->handle(q::SelectReleaseEvent(input)); };
    for (std::size_t k = 0; k < 6; ++k) {
        const vanto::math::Point2<int> p = click_spot(scene, k);
        press(p);
        at({p.x + 5, p.y});
        at({p.x + 30, p.y - 12});
        release();
    }
    for (int code : {'1', '2', '3'}) {
        editor->handle(q::KeyPressEvent(input, code, false));
        for (std::size_t k = 0; k < 4; ++k) {
            press(click_spot(scene, k));
            release();
        }
        press({code * 7, code * 5});
        release();
        editor->handle(q::KeyReleaseEvent(input, code));
    }
    press(click_spot(scene, 1));
    release();
    for (int code : {37, 38, 39, 40, 40})
        editor->handle(q::KeyPressEvent(input, code, false));
    (void)editor->help_text();
    editor->on_draw(g);
    dispatcher.dispatch(vanto::quobel_game::logic::BaseAction(toggle_design_subject_way_id));
}

// One pass over the level file, in design mode or out of it.
void run(const std::string& path, bool design)
{
    Kivo::SRand(1);
    vanto::quobel::PropertyManagers map;
    vanto::quobel::PropertyManagers::set_instance(&map);
    map.disable_saving();
    map.add("main", path);
    // What reads the common layouts or the language's finds the input there
    // too.
    map.add(vanto::quobel::common_property_manager_id, path);
    map.add(vanto::quobel::lang_property_manager_id, "");
    {
        auto scene = std::make_shared<Scene>("main");
        auto hero = std::make_shared<HeroSceneObject>();
        auto jobs = std::make_shared<JobsSceneObject>();
        auto foods = std::make_shared<FoodsSceneObject>();
        auto vehicles = std::make_shared<VehiclesSceneObject>();
        auto furnitures = std::make_shared<FurnituresSceneObject>();
        auto super_market = std::make_shared<SuperMarketSceneObject>();
        auto performances = std::make_shared<PerformancesSceneObject>();
        auto upgrades = std::make_shared<HomeUpgradeSceneObject>();
        const std::vector<std::shared_ptr<BuildingSceneObject>> buildings{
            std::make_shared<BuildingSceneObject>("ratusha"), std::make_shared<BuildingSceneObject>("stadion"),
            std::make_shared<HomeSceneObject>("dom")};
        auto clothings = std::make_shared<ClothingsSceneObject>();
        auto goods = std::make_shared<GoodsSceneObject>();
        auto pets = std::make_shared<PetsSceneObject>();
        auto discounts = std::make_shared<DiscountsSceneObject>();
        auto opponents = std::make_shared<OpponentsSceneObject>();
        auto tasks = std::make_shared<TasksSceneObject>();
        hero->look_set = "boy_set";
        for (const std::shared_ptr<vanto::quobel_game::logic::BaseSceneObject>& o :
             std::vector<std::shared_ptr<vanto::quobel_game::logic::BaseSceneObject>>{
                 std::make_shared<SceneResourcesObject>(), hero, jobs, foods, vehicles, furnitures, super_market,
                 performances, upgrades, clothings, goods, pets, discounts, opponents, tasks})
            scene->add_object(o);
        for (const std::shared_ptr<BuildingSceneObject>& building : buildings)
            scene->add_object(building);
        auto courses = std::make_shared<SkillCoursesSceneObject>();
        auto spells = std::make_shared<SpellsSceneObject>();
        scene->add_object(courses);
        scene->add_object(spells);
        if (design)
            scene->add_object(std::make_shared<DuelOpponentsSceneObject>());
        std::optional<DesignMode> design_mode;
        if (design)
            design_mode.emplace(scene);
        vanto::quobel_game::logic::BaseGameSession session;
        auto game = std::make_shared<vanto::quobel_game::logic::BaseGame>();
        game->add_object(scene);
        session.attach_game(game, true);
        if (design) {
            if (vanto::properties::PropertyManager* level = map.find("main")) {
                use_selecters(*scene, *level);
                edit_nodes(*scene, *level, buildings);
            }
            Kivo::MemoryImage screen;
            screen.Create(1024, 768);
            Kivo::Graphics g(&screen);
            edit_ways(*scene, session.dispatcher(), g);
            scene->on_update(0.05f);
        }
        ask(*scene, *hero, *jobs, *foods, *vehicles, *furnitures, *super_market, *performances);
        ask_shops(*scene, *clothings, *goods, *pets, *discounts);
        ask_learning(*scene, *courses, *spells);
        visit_buildings(*scene, session.dispatcher(), buildings);
        for (const std::string& item : std::vector<std::string>(upgrades->item_names()))
            (void)upgrades->upgrade(item);
        race(*scene, *tasks, *opponents);
        session.detach_game();
    }
    vanto::quobel::PropertyManagers::set_instance(nullptr);
}

// The headless backend and an application, whose widget manager and cursor
// the map pickers borrow and whose window the message boxes stand for.
struct Headless : FuzzHeadlessApp {
    Headless() : FuzzHeadlessApp("vorlane-fuzz-level-app-", "<?xml version=\"1.0\"?>\n<root/>\n") {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Headless headless;
    static const FuzzScratch scratch("vorlane-fuzz-level-");
    if (!headless.ready)
        return 0;
    const std::string path = scratch.Write("main.xml", data, size);
    if (path.empty())
        return 0;
    run(path, false);
    run(path, true);
    return 0;
}
