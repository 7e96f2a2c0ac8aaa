// Arbitrary bytes read as one property file that is the level file of the
// town scene "main" (the jobs catalogue with its wages, shifts, morale and
// conditions; the discounts; the rivals), the layout of the building
// screens ("root/gui/game_screens/job" and its buttons, grid and tooltip)
// and of the day-end and task windows (sleep, stats, tasks,
// task_progress), and the language text file the night report's advices
// come from ("root/advises").  Its node "root/fuzz_windows" gives what a
// saved game would: the seven night values ("night"), the play time, the
// day, the high-score place, the money earned and the sizes of the race's
// bars and balls and of the windows' backgrounds.
// The town hall's pair of screens is made by the building screens factory
// on a headless application over the main screen's layout
// ("root/gui/game_screens/main" and the movers of
// "root/common/arrive_controllers") and plays a fixed script: the arrival,
// the work panel with the pointer over do_work and three shifts, back, the
// list with a click on and the pointer over every job, each box answered,
// back, the message line and the leaving; then arrivals with and without
// work at both of the tutorial's places, each left by going to sleep.  Then the night
// report is clicked through with the pointer over its lines, the
// statistics, the task list (help on every line, each box answered) and
// the race are drawn and closed.
// The college's courses and the spells (their prices, lessons, raised
// skills and requirements) and the layouts "skill_courses" and "spells"
// serve the college's and the ministry's pairs last: they play lessons on
// every plate (until learned or refused), each box answered, the pointer
// over every plate and the duel's spell tooltip of every spell, for a hero
// whose skill and morale maxima are 0, negative and not a number.
// The character wizard last: the faculties ("root/common/faculties"), the
// heroes' layers (the input read as the layer file: "root/boy_set" and
// "root/girl_set") and their preset colours (the "subjects" set, so colour
// lists of any count and length) for both modes and tutorial histories,
// through colouring, storing a default, heads both ways, Next, the mode
// and either answer to the tutorial question.
// The home before the wizard: its layout ("root/gui/game_screens/home"
// with the upgrade window, the kitchen's potions and the repair groups),
// the upgrade levels and repair parts ("home"), the furniture
// ("furnitures") and potions ("super_market"), and the room and kitchen
// read as layers of the set "home" with the preset colours of "subjects",
// played through relax, buys, drinks, repairs applied and cancelled, the
// trophy room and sleep.
// An input plays the parts its node "root/fuzz_screens" names in "play",
// separated by ";": "town_hall" (the first pair's script), "arrivals" (the
// arrivals after it), "windows" (the night report and the other windows,
// on the town the parts before played), "courses" (the college), "spells"
// (the ministry), "home" and "wizard"; an input that names none plays one
// part, chosen by its length.  So an execution builds a few screens, not
// every one, and the runs move on through the inputs several times faster,
// while every part is played in full by the inputs that name it.
// Nothing may read out of bounds, overflow the layout's arithmetic, loop
// without end or leak.
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/MTRand.h"
#include "game/building_screens/JobButtonsControl.h"
#include "game/building_screens/LearningListControl.h"
#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/interface/SpellTooltip.h"
#include "game/app/HeroImageSet.h"
#include "game_framework/gui/ResourceLoaders.h"
#include "game/interface/ColourCustomizer.h"
#include "game/base/ControlMovers.h"
#include "game/hero/FacultyParams.h"
#include "game/make_character/MakeCharacterScreenControl.h"
#include "game/session/CharacterImageSet.h"
#include "game/subject/SubjectCreater.h"
#include "quobel/xml/Document.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/building_screens/home/HomeScreenControl.h"
#include "game/building_screens/home/KitchenControl.h"
#include "game/building_screens/home/RepairControl.h"
#include "game/building_screens/home/UpgradeControl.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/catalogues/SuperMarketSceneObject.h"
#include "game/scene/BuildingScreens.h"
#include "game/catalogues/OpponentsSceneObject.h"
#include "game/interface/MainBuildingScreenControl.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/windows/AdviceList.h"
#include "game/windows/SleepScreenControl.h"
#include "game/windows/StatScreenControl.h"
#include "game/windows/TaskProgressScreenControl.h"
#include "game/windows/TasksScreenControl.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "platform/Backend.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"

#include <algorithm>
#include <map>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FuzzHeadlessApp.h"

namespace {

using namespace vanto::quobel_game::vor_lane;
namespace quobel = vanto::quobel;

// The parts of the play, as the input names them.
enum Part : unsigned {
    town_hall = 1,
    arrivals = 2,
    windows = 4,
    courses = 8,
    spells = 16,
    home = 32,
    wizard = 64,
};

constexpr char skin[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root><common "
    "wage=\"%wage%\" new_job=\"New job\"/><job in_progress=\"%percent%\"/></root>\n";

// The backend, the language skin and the application, made once.
struct Headless : FuzzHeadlessApp {
    Headless() : FuzzHeadlessApp("vorlane-fuzz-game-screens-", skin, true) {}
};

// The picture every screen draws into, made once: a window of 256 x 192 on
// the layout's 1024 x 768.  Whatever lies beyond it is clipped, as the
// screen's own edges clip, so every draw still runs its clipping and its
// arithmetic while blending a sixteenth of a screen's pixels (the dimming
// behind a building screen alone blends them all, which made the runs
// slow).
Kivo::MemoryImage& shared_screen()
{
    static Kivo::MemoryImage* screen = [] {
        auto* made = new Kivo::MemoryImage;
        made->Create(256, 192);
        return made;
    }();
    return *screen;
}

void answer(const std::shared_ptr<vanto::quobel_game::gui::MessageBoxControl>& box, const char* button)
{
    if (box)
        box->on_button(button);
}

void point(quobel::Control& control, int x, int y);

// The town hall's pair for a hero who works there (or not), arrived with
// the tutorial's flags as given; empty when the factory made no list.
struct Pair {
    std::shared_ptr<quobel::Control> root;
    MainBuildingScreenControl* main = nullptr;
    JobButtonsControl* list = nullptr;

    void step(float dt = 0.01f)
    {
        main->on_update(dt);
        list->on_update(dt);
    }
    // Updates until the screen stands (or leaves), bounded: speeds of 0,
    // negative or not a number never get there.  Steps of a fifth of a
    // second: the default arrival takes some fifty of them, the bound lets
    // twenty seconds pass, and every fifteenth is drawn.
    void run_until(bool (MainBuildingScreenControl::*done)() const, Kivo::Graphics& g)
    {
        for (int i = 0; i < 100 && !(main->*done)(); ++i) {
            step(0.2f);
            if (i % 15 == 0)
                main->on_draw(g);
        }
    }
};

Pair open_pair(Scene& scene, bool works_here, bool at_work_panel, bool at_buttons)
{
    VNBuildingScreensFactory factory;
    Pair pair;
    pair.root = factory.create_screen("jobs", "ratusha", scene, works_here);
    pair.main = dynamic_cast<MainBuildingScreenControl*>(pair.root.get());
    pair.list = pair.main ? dynamic_cast<JobButtonsControl*>(pair.main->content().get()) : nullptr;
    if (pair.list == nullptr) {
        pair.main = nullptr;
        return pair;
    }
    pair.main->set_open_at_work_panel(at_work_panel);
    pair.main->set_open_at_buttons(at_buttons);
    return pair;
}

void work_at_town_hall(Scene& scene, Kivo::Graphics& g)
{
    Pair pair = open_pair(scene, true, false, false);
    if (pair.main == nullptr)
        return;
    MainBuildingScreenControl* main = pair.main;
    JobButtonsControl* list = pair.list;
    pair.run_until(&MainBuildingScreenControl::is_shown, g);
    // The work panel: the pointer on and off do_work (the shift's
    // preview), three shifts, back; then the list and back again.
    main->open_work_panel();
    pair.run_until(&MainBuildingScreenControl::is_shown, g);
    const auto at = main->do_work_button().absolute_position();
    point(*main, at.x + 1, at.y + 1);
    for (int shift = 0; shift < 3; ++shift) {
        main->work_shift();
        pair.step();
    }
    point(*main, -1, -1);
    main->on_draw(g);
    main->go_back();
    pair.run_until(&MainBuildingScreenControl::is_shown, g);
    main->open_shop();
    pair.step();
    // Every job clicked (twice, so the hero's job offers work), each box
    // answered in turn, the pointer on each button's centre.
    const char* answers[] = {"yes", "no", "ok"};
    std::vector<std::string> names;
    for (const auto& b : list->buttons())
        names.push_back(b->name);
    int turn = 0;
    for (const std::string& name : names) {
        for (int click = 0; click < 2; ++click) {
            bool available = false;
            for (const auto& b : list->buttons())
                if (b->name == name)
                    available = b->available;
            list->on_job_clicked(name, available);
            answer(list->requirement_dialog(), answers[turn % 3]);
            answer(list->go_work_box(), answers[turn % 2]);
            ++turn;
            pair.step();
        }
    }
    for (const auto& b : std::vector<std::shared_ptr<ScrolledListControl::ButtonData>>(list->buttons())) {
        const auto button_at = b->button->absolute_position();
        const auto size = b->button->dimensions();
        (void)list->update_tooltip({button_at.x + size.width / 2, button_at.y + size.height / 2});
        pair.step();
    }
    (void)list->update_tooltip({-5, -5});
    list->on_job_clicked("no such job", true);
    list->on_job_clicked("no such job", false);
    pair.step();
    main->on_draw(g);
    list->on_draw(g);
    main->go_back();
    main->show_go_sleep_button();
    main->set_message(u"line");
    pair.run_until(&MainBuildingScreenControl::is_shown, g);
    main->set_message({});
    main->start_leaving();
    pair.run_until(&MainBuildingScreenControl::is_hidden, g);
    list->on_close();
}

void play(Scene& scene, unsigned parts)
{
    // The hero works the catalogue's first job, so that the work panel
    // has one to show and shifts are worked.
    HeroSceneObject& hero = *scene.hero();
    if (const std::shared_ptr<JobsSceneObject>& jobs = scene.jobs())
        if (!jobs->item_names().empty())
            hero.params.job = jobs->item_names().front();
    Kivo::Graphics g(&shared_screen());
    if (parts & Part::town_hall)
        work_at_town_hall(scene, g);
    if (!(parts & Part::arrivals))
        return;

    // Arrivals with and without work here and at both of the tutorial's
    // places, each left by going to sleep.
    const float time_units = hero.params.time_units;
    for (const bool works_here : {true, false})
        for (const int flags : {1, 2, 3}) {
            Pair other = open_pair(scene, works_here, (flags & 1) != 0, (flags & 2) != 0);
            if (other.main == nullptr)
                continue;
            other.run_until(&MainBuildingScreenControl::is_shown, g);
            other.main->go_back();
            other.step();
            other.main->go_to_sleep();
            other.main->start_leaving();
            other.run_until(&MainBuildingScreenControl::is_hidden, g);
            hero.params.time_units = time_units;
        }
}

// The town with pictures made to the sizes the input asks for.
class PictureScene : public Scene {
public:
    PictureScene() : Scene("main") {}
    std::shared_ptr<Kivo::Image> scene_image(const std::string& name) const override
    {
        const auto found = images.find(name);
        return found != images.end() ? found->second : nullptr;
    }
    std::map<std::string, std::shared_ptr<Kivo::Image>> images;
};

// A picture of the size, capped so that the input cannot ask for more
// memory than a screen; none when a side is 0 or less.  Its left half is
// transparent, so that clicks fall through the windows' shapes there.
std::shared_ptr<Kivo::Image> picture(vanto::math::Point2<int> size)
{
    const int w = std::min(size.x, 1024), h = std::min(size.y, 768);
    if (w <= 0 || h <= 0)
        return nullptr;
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(w, h);
    std::uint32_t* bits = image->GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                x < w / 2 ? 0x00000000u : 0xFF80A040u;
    image->BitsChanged();
    return image;
}

// A task of the list, done at the place it names.
class PlaceTask : public PlainTaskSceneObject {
public:
    PlaceTask(std::string target, bool done) : target_(std::move(target)) { complete = done; }
    std::u16string description() const override { return u"do it"; }
    std::string target_name() const override { return target_; }

private:
    std::string target_;
};

void press(quobel::Control& control, int x, int y)
{
    quobel::Input input;
    input.set_position({x, y});
    control.handle(quobel::SelectPressEvent(input));
}

void point(quobel::Control& control, int x, int y)
{
    quobel::Input input;
    input.set_position({x, y});
    control.handle(quobel::PositionEvent(input, {0, 0}));
}

void escape(quobel::Control& control)
{
    quobel::Input input;
    control.handle(quobel::KeyPressEvent(input, 27, false));
}

void play_windows(PictureScene& scene, const std::string& path)
{
    quobel::QuobelPropertyHolder values("root/fuzz_windows", "main");
    std::vector<float> night;
    std::string list = values.text("night", "");
    for (std::size_t at = 0; night.size() < 7;) {
        const std::size_t end = list.find(';', at);
        const std::string item = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        night.push_back(item.empty() ? 0.0f : std::strtof(item.c_str(), nullptr));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    night.resize(7, 0.0f);
    for (const char* name : {"gui/windows/task_progress/pink_progress", "gui/windows/task_progress/green_progress"})
        scene.images[name] = picture(values.get_point("bar_size", {250, 20}));
    for (const char* name : {"gui/windows/task_progress/pink_ball", "gui/windows/task_progress/green_ball"})
        scene.images[name] = picture(values.get_point("ball_size", {20, 20}));
    for (const char* name : {"gui/windows/stats/background", "gui/windows/task_window"})
        scene.images[name] = picture(values.get_point("back_size", {600, 400}));
    scene.set_day(static_cast<std::uint32_t>(values.get_int("day", 0)));
    scene.hero()->last_high_score_place = values.get_int("high_score_place", -1);
    if (auto* game = dynamic_cast<Game*>(scene.game()))
        game->play_time = values.get_float("play_time", 0.0f);

    Kivo::Graphics g(&shared_screen());
    {
        SleepScreenControl report(&scene, night[0], night[1], night[2], night[3], night[4], night[5], night[6]);
        for (int i = 0; i < 60 && !report.finished(); ++i) {
            report.on_update(0.1f);
            point(report, (i * 97) % 1024, (i * 61) % 768);
            if (i % 20 == 19)
                press(report, 512, 384);
            report.on_draw(g);
        }
    }
    {
        StatScreenControl stats(&scene);
        stats.on_update(0.01f);
        for (int i = 0; i < 8; ++i)
            point(stats, i * 128, i * 96);
        stats.on_draw(g);
        press(stats, 1, 1);
        escape(stats);
    }
    if (const std::shared_ptr<TasksSceneObject>& tasks = scene.tasks()) {
        TasksScreenControl list(&scene);
        const char* answers[] = {"yes", "no", "ok"};
        int turn = 0;
        for (const std::shared_ptr<BaseTaskSceneObject>& task : std::vector<std::shared_ptr<BaseTaskSceneObject>>(tasks->tasks())) {
            list.on_help(task);
            answer(list.help_box(), answers[turn++ % 3]);
            list.on_update(0.01f);
        }
        list.on_draw(g);
        press(list, 1, 1);
    }
    {
        TaskProgressScreenControl race(&scene);
        race.on_draw(g);
        press(race, -1, -1);
    }
    AdviceList advices;
    advices.fill_from(path);
    (void)advices.pick();
}

// The learning list of the screen key at the building: every plate taken
// lessons from (available or not) until it is learned or refused, each box
// answered, the pointer over every plate, drawn and closed.
void learn(Scene& scene, const char* key, const char* building)
{
    VNBuildingScreensFactory factory;
    const std::shared_ptr<quobel::Control> pair = factory.create_screen(key, building, scene, false);
    auto* main = dynamic_cast<MainBuildingScreenControl*>(pair.get());
    auto* list = main ? dynamic_cast<LearningListControl*>(main->content().get()) : nullptr;
    if (list == nullptr)
        return;
    Kivo::Graphics g(&shared_screen());
    const auto step = [&] {
        main->on_update(0.01f);
        list->on_update(0.01f);
    };
    step();
    const char* answers[] = {"yes", "no", "ok"};
    struct Plate {
        std::string group, name;
        bool available;
    };
    std::vector<Plate> plates;
    for (const auto& b : list->buttons())
        plates.push_back({static_cast<const LearningListControl::LessonButton&>(*b).group, b->name, b->available});
    int turn = 0;
    for (const Plate& plate : plates) {
        // At most a few lessons a plate: a fuzzed course may need millions.
        for (int lesson = 0; lesson < 4; ++lesson) {
            const LearningListControl::Outcome outcome = list->take_lesson(plate.group, plate.name, plate.available);
            answer(list->requirement_dialog(), answers[turn++ % 3]);
            step();
            (void)list->time_preview(plate.group, plate.name);
            if (outcome != LearningListControl::Outcome::progressed)
                break;
        }
    }
    for (const auto& b : std::vector<std::shared_ptr<ScrolledListControl::ButtonData>>(list->buttons())) {
        const auto at = b->button->absolute_position();
        const auto size = b->button->dimensions();
        (void)list->update_tooltip({at.x + size.width / 2, at.y + size.height / 2});
        step();
    }
    (void)list->update_tooltip({-5, -5});
    list->take_lesson("no group", "no such lesson", true);
    list->take_lesson("no group", "no such lesson", false);
    step();
    main->on_draw(g);
    list->on_draw(g);
    if (const SpellsSceneObject* spells = scene.spells().get())
        for (const std::string& group : spells->group_names())
            for (std::uint32_t i = 0; i < spells->spell_count(group); ++i)
                if (const SpellDataProp* spell = spells->spell_at(group, i))
                    (void)create_spell_tooltip_info(scene, *spell);
    main->start_leaving();
    list->on_close();
}

// Any layer picture asked for: a small opaque square.
class SquareLoader : public vanto::quobel_game::BaseImageLoader {
public:
    std::shared_ptr<Kivo::Image> load(const std::string&) override { return picture({8, 8}); }
};

void play_wizard(const std::string& path)
{
    using Wizard = MakeCharacterScreenControl;
    FacultyParams::destroy();
    set_subject_data_provider(std::make_shared<SubjectCreater>([path](const std::string&) {
        auto document = std::make_shared<quobel::xml::Document>();
        if (!document->load(path))
            return std::shared_ptr<const quobel::xml::Document>();
        return std::shared_ptr<const quobel::xml::Document>(document);
    }));
    const CharacterImageSetBuilder saved = character_image_set_callback();
    const auto loader = std::make_shared<SquareLoader>();
    character_image_set_callback() = [loader](const std::string& set,
                                              const std::shared_ptr<vanto::quobel_game::BaseImageLoader>&,
                                              SubjectImage& image) { build_hero_image_set(set, loader, image); };
    Kivo::Graphics g(&shared_screen());
    int turn = 0;
    for (const int mode : {0, 1})
        for (const bool played : {false, true}) {
            Wizard wizard(nullptr, u"", mode == 0 ? "" : "boy_set", played);
            const auto run = [&](int frames) {
                for (int i = 0; i < frames; ++i)
                    wizard.on_update(0.25f);
            };
            run(40);
            wizard.colorize();
            run(40);
            wizard.set_color_default();
            wizard.colorize_complete();
            wizard.character_panel().next_head();
            wizard.character_panel().previous_head();
            wizard.character_panel().previous_head();
            wizard.character_panel().select_boy_set();
            wizard.character_panel().select_girl_set();
            wizard.colorize();
            run(40);
            wizard.colorize_complete();
            press(wizard.character_panel(), 1000, 10);
            wizard.faculty_panel().on_draw(g);
            wizard.character_panel().on_draw(g);
            wizard.next();
            run(40);
            if (wizard.difficulty_panel())
                wizard.difficulty_panel()->choose_mode(mode);
            for (int i = 0; i < 200 && !wizard.is_finished(); ++i) {
                if (wizard.confirm_box() && !wizard.confirm_box()->is_closed() &&
                    wizard.mover().is_shown(Wizard::confirm_dialog))
                    wizard.confirm_box()->on_button(turn++ % 2 == 0 ? "yes" : "no");
                run(1);
            }
            wizard.on_draw(g);
        }
    character_image_set_callback() = saved;
    set_subject_data_provider(nullptr);
    FacultyParams::destroy();
}


// The home made by the building screens factory over the town: its room and
// kitchen pictures from the input's layers and preset colours (parts of any
// count, colour lists of any length), the upgrade levels, the furniture and
// the potions the input lists, every function open.  Relax at no, little
// and much time with the pointer over every button, every upgrade item
// clicked without and with the money through the levels, every potion
// drunk, every repair group and part edited with a colour moved, applied
// and cancelled by turns, the trophy room opened twice, drawn, Escape and
// sleep.
void play_home(PictureScene& scene, HeroSceneObject& hero)
{
    auto* home_object = scene.home_upgrade().get();
    if (home_object == nullptr)
        return;
    for (const char* function : {"upgrade", "kitchen", "repair"}) {
        vanto::quobel_game::NamedProperties record("enable_home_function");
        record.set_string("name", function);
        scene.dispatcher().dispatch(vanto::quobel_game::logic::CustomAction(record));
    }
    VNBuildingScreensFactory factory;
    const std::shared_ptr<quobel::Control> pair = factory.create_screen("home", "dom", scene, false);
    auto* main = dynamic_cast<MainBuildingScreenControl*>(pair.get());
    auto* home = main ? dynamic_cast<HomeScreenControl*>(main->content().get()) : nullptr;
    if (home == nullptr)
        return;
    Kivo::Graphics g(&shared_screen());
    const auto step = [&](int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            main->on_update(0.05f);
            home->on_update(0.05f);
        }
    };
    const auto point_at = [&](quobel::Control& control) {
        const auto at = control.absolute_position();
        const auto size = control.dimensions();
        point(*home, at.x + size.width / 2, at.y + size.height / 2);
    };
    step();
    for (const float time_units : {0.0f, 5.0f, 100.0f}) {
        hero.params.time_units = time_units;
        hero.params.ate_today = time_units > 50.0f;
        for (quobel::Control* button : {static_cast<quobel::Control*>(&home->relax_button()), static_cast<quobel::Control*>(&home->upgrade_button()),
                                        static_cast<quobel::Control*>(&home->kitchen_button()), static_cast<quobel::Control*>(&home->repair_button())})
            point_at(*button);
        (void)home->on_relax_clicked();
        step();
    }
    point(*home, -5, -5);

    home->on_upgrade_clicked();
    step(40);
    for (int round = 0; round < 8; ++round) {
        const std::vector<std::string> items = home->upgrade().button_items();
        if (items.empty())
            break;
        for (std::size_t i = 0; i < items.size() && i < 16; ++i) {
            hero.set_money(0.0f);
            home->upgrade().on_item_clicked(items[i]);
            hero.set_money(1e9f);
            home->upgrade().on_item_clicked(items[i]);
            step();
        }
    }
    home->upgrade().on_item_clicked("no such item");
    home->on_draw(g);
    home->on_back_clicked();
    home->on_upgrade_clicked();
    step(40);

    home->on_kitchen_clicked();
    step(40);
    home->draw_interior(g, 1.5f, -2.5f);
    std::vector<std::string> potions = home->kitchen().potions();
    potions.push_back("no such potion");
    for (std::size_t i = 0; i < potions.size() && i < 16; ++i) {
        hero.params.ate_today = false;
        hero.params.time_units = i % 2 == 0 ? 3.0f : 0.0f;
        (void)home->kitchen().on_potion_clicked(potions[i], home->kitchen().group());
        (void)home->kitchen().on_potion_clicked(potions[i], home->kitchen().group());
        step();
    }
    home->on_back_clicked();

    home->on_repair_clicked();
    step(40);
    auto& groups = home->repair().groups();
    int turn = 0;
    const std::vector<std::string> group_names = groups.group_names();
    for (std::size_t gi = 0; gi < group_names.size() && gi < 8; ++gi) {
        groups.on_group_clicked(group_names[gi]);
        step();
        std::vector<std::string> parts = groups.part_names();
        if (parts.empty())
            parts.push_back({});
        for (std::size_t pi = 0; pi < parts.size() && pi < 8; ++pi) {
            if (!parts[pi].empty())
                groups.on_part_clicked(parts[pi]);
            if (groups.state() != "editing")
                continue;
            ColorCustomizerControl& customizer = home->repair().customizer();
            for (unsigned set = 0; set < customizer.color_sets().size() && set < 6; ++set) {
                customizer.select_set(set);
                step();
            }
            groups.on_edit_color_clicked();
            customizer.select_color();
            customizer.hue_slider().set_value(static_cast<float>(turn % 5) / 4.0f);
            step();
            home->draw_interior(g, 0.0f, 0.0f);
            groups.on_set_default_clicked();
            step();
            if (turn++ % 2 == 0)
                groups.on_apply_clicked();
            else
                groups.on_cancel_clicked();
            step();
        }
        groups.on_groups_back_clicked();
        step();
    }
    groups.on_group_clicked("no such group");
    groups.on_part_clicked("no such part");
    groups.on_cancel_clicked();
    home->on_back_clicked();
    step(40);

    home->on_trophy_clicked();
    home->on_trophy_clicked();
    step(4);
    main->on_draw(g);
    home->draw_interior(g, 0.0f, 0.0f);
    escape(*home);
    hero.params.time_units = 37.5f;
    home->on_sleep_clicked();
    step();
    main->start_leaving();
    home->on_close();
}

unsigned parts_to_play(std::size_t size)
{
    static const std::pair<const char*, Part> names[] = {
        {"town_hall", town_hall}, {"arrivals", arrivals}, {"windows", windows}, {"courses", courses},
        {"spells", spells},       {"home", home},         {"wizard", wizard}};
    quobel::QuobelPropertyHolder values("root/fuzz_screens", "main");
    const std::string list = values.text("play", "");
    unsigned parts = 0;
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = list.find(';', at);
        if (end == std::string::npos)
            end = list.size();
        std::string item = list.substr(at, end - at);
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        for (const auto& [name, part] : names)
            if (item == name)
                parts |= part;
        at = end + 1;
    }
    return parts != 0 ? parts : 1u << (size % std::size(names));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Headless headless;
    if (!headless.ready)
        return 0;
    FuzzLevelInput input(headless.scratch, data, size);
    if (!input.ready)
        return 0;
    const std::string& path = input.path;
    input.managers.add(subjects_property_manager_id, path);
    const unsigned parts = parts_to_play(size);
    if (parts & (Part::town_hall | Part::arrivals | Part::windows)) {
        auto scene = std::make_shared<PictureScene>();
        auto hero = std::make_shared<HeroSceneObject>();
        hero->needs_init = false;
        auto jobs = std::make_shared<JobsSceneObject>();
        auto discounts = std::make_shared<DiscountsSceneObject>();
        auto tasks = std::make_shared<TasksSceneObject>();
        scene->add_object(hero);
        scene->add_object(jobs);
        scene->add_object(discounts);
        scene->add_object(tasks);
        scene->add_object(std::make_shared<OpponentsSceneObject>());
        const FuzzAttachedGame attached(std::make_shared<Game>(), scene);
        hero->params.time_units = 100.0f;
        hero->params.morale = 50.0f;
        for (const char* target : {"ratusha", "apply_spell", "spend_money", "remove_clouds", "nowhere"})
            tasks->add_task(std::make_shared<PlaceTask>(target, false));
        tasks->add_task(std::make_shared<PlaceTask>("taverna", true));
        play(*scene, parts);
        if (parts & Part::windows)
            play_windows(*scene, path);
    }
    for (const float maximum : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN()}) {
        if (!(parts & (Part::courses | Part::spells)))
            break;
        auto scene = std::make_shared<Scene>("main");
        auto hero = std::make_shared<HeroSceneObject>();
        hero->needs_init = false;
        auto courses = std::make_shared<SkillCoursesSceneObject>();
        auto spells = std::make_shared<SpellsSceneObject>();
        auto discounts = std::make_shared<DiscountsSceneObject>();
        scene->add_object(hero);
        scene->add_object(courses);
        scene->add_object(spells);
        scene->add_object(discounts);
        const FuzzAttachedGame attached(std::make_shared<vanto::quobel_game::logic::BaseGame>(), scene);
        hero->params.time_units = 100.0f;
        hero->params.money = 200.0f;
        hero->params.morale = -10.0f;
        hero->params.base_max_morale = maximum;
        for (const char* skill : {"intellect", "charm", "magic_strength"}) {
            hero->skills.set_max_value(skill, maximum);
            hero->skills.set_value(skill, 30.0f);
        }
        if (parts & Part::courses)
            learn(*scene, "skill_courses", "colledge");
        if (parts & Part::spells)
            learn(*scene, "spells", "ministerstvo");
    }
    if (parts & Part::home) {
        set_subject_data_provider(std::make_shared<SubjectCreater>([path](const std::string&) {
            auto document = std::make_shared<quobel::xml::Document>();
            if (!document->load(path))
                return std::shared_ptr<const quobel::xml::Document>();
            return std::shared_ptr<const quobel::xml::Document>(document);
        }));
        auto scene = std::make_shared<PictureScene>();
        auto hero = std::make_shared<HeroSceneObject>();
        hero->needs_init = false;
        auto furnitures = std::make_shared<FurnituresSceneObject>();
        auto market = std::make_shared<SuperMarketSceneObject>();
        auto home = std::make_shared<HomeUpgradeSceneObject>();
        auto tasks = std::make_shared<TasksSceneObject>();
        scene->add_object(hero);
        scene->add_object(furnitures);
        scene->add_object(market);
        scene->add_object(home);
        scene->add_object(tasks);
        scene->add_object(std::make_shared<DiscountsSceneObject>());
        // The provider goes after the game is detached.
        struct ProviderReset {
            ~ProviderReset() { set_subject_data_provider(nullptr); }
        } provider_reset;
        const FuzzAttachedGame attached(std::make_shared<Game>(), scene);
        const auto loader = std::make_shared<SquareLoader>();
        home->home_image.create("home", "home", "home", loader);
        home->kitchen_image.create("home", "kitchen", "home", loader);
        // Every furniture owned, every potion held one to three times.
        for (const std::string& group : furnitures->group_names())
            for (std::uint32_t i = 0; i < furnitures->item_count(group) && i < 64; ++i)
                if (const FurnitureDataProp* item = furnitures->item_at(group, i))
                    furnitures->owned()[group].insert(item->name);
        for (const std::string& group : market->group_names())
            for (std::uint32_t i = 0; i < market->item_count(group) && i < 64; ++i)
                if (const auto* item = market->item_at(group, i))
                    market->counts[group][item->name] = 1 + i % 3;
        hero->params.morale = 50.0f;
        hero->params.magic_units = 10.0f;
        play_home(*scene, *hero);
    }
    if (parts & Part::wizard)
        play_wizard(path);
    return 0;
}
