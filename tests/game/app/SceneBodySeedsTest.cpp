// The seeds of the scene-body fuzz target (fuzz/corpus/fuzz_scene_body):
// the town's saved body as today's writers write it, taken from a new
// sample game once its town runs and after the race, the rivals on the
// map, the tutorial, the beggar and the task kinds with counters and
// stages have been given state.  Beside it, the same town with one block
// in each older layout its reader still takes (the opponents, the task set,
// the trophy count's escaped form, the map character, the tutorial, the
// river, the clouds and the spending), built by the older-block builders
// the unit tests use.
//
// Every seed in the corpus must read whole with today's readers.  To make
// the seeds again after a saved layout changed:
//
//   VORLANE_BACKEND=headless VORLANE_WRITE_SEEDS=fuzz/corpus/fuzz_scene_body
//     build/test/tests/vorlane_game_tests --gtest_filter='SceneBodySeeds.*'
//
// (one command line, run from the source tree's root).

#include "support/TestPaths.h"
#include "RunGameHarness.h"

#include "game/catalogues/Catalogues.h"
#include "game/catalogues/OpponentsSceneObject.h"
#include "game/duel/DuelSpells.h"
#include "game/hero/HeroClasses.h"
#include "game/support/OlderBlocks.h"
#include "game/tasks/ApplySpellTask.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/CloudsRepairSkillSleepTasks.h"
#include "game/tasks/DuelFoodJobFunTasks.h"
#include "game/tasks/OpponentActionsVisualizerSceneObject.h"
#include "game/tasks/RiverHomeJobTasks.h"
#include "game/tasks/SpendingNewsTasks.h"
#include "game/tasks/TaskClasses.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/tasks/Trophies.h"
#include "game/tasks/VisitWatchTasks.h"
#include "game/town/MapCharacterSceneObject.h"
#include "game/town/TownFactories.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "vanto/TypeName.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace run_game_test;
using byte_fixtures::u32_bytes;

namespace {

const fs::path kCorpus = fs::path(VORLANE_FIXTURES_DIR) / ".." / ".." / "fuzz" / "corpus" / "fuzz_scene_body";

// Every saved class of the game is registered, as in the fuzz target.
bool classes_linked()
{
    return vl::town_factories_linked() && vl::hero_classes_linked() && vl::task_classes_linked() &&
           vl::tutorial_classes_linked() && vl::duel_classes_linked();
}

// How a body read: whether the stream stayed good and the bytes left.
struct BodyRead {
    bool good = false;
    std::int64_t left = -1;
};

BodyRead read_body(const std::string& bytes)
{
    auto scene = std::make_shared<vl::Scene>("main");
    vanto::io::IMemoryStream in(bytes, false, 0);
    scene->read(in);
    return {in.good(), in.bytes_left()};
}

std::uint32_t u32_at(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// Where the stream holds the first object of a class (whose name it spells
// out): its frame's length word and body.
struct Frame {
    std::size_t length_at = 0;
    std::size_t body_at = 0;
    std::size_t length = 0;
};

template <class T>
std::optional<Frame> find_frame(const std::string& bytes)
{
    const std::string& name = vanto::type_name_of<T>();
    const std::string key = u32_bytes(0) + u32_bytes(static_cast<std::uint32_t>(name.size())) + name;
    const std::size_t at = bytes.find(key);
    if (at == std::string::npos || at + key.size() + 4 > bytes.size())
        return std::nullopt;
    Frame f;
    f.length_at = at + key.size();
    f.body_at = f.length_at + 4;
    f.length = u32_at(bytes, f.length_at);
    if (f.body_at + f.length > bytes.size())
        return std::nullopt;
    return f;
}

void set_u32(std::string& bytes, std::size_t at, std::size_t value)
{
    const std::string word = u32_bytes(static_cast<std::uint32_t>(value));
    bytes.replace(at, 4, word);
}

// The body of the first object of class T, given to `edit` and put back,
// with its frame's length fixed and that of the object of class Outer that
// holds it (void: none).
template <class T, class Outer = void>
bool edit_body(std::string& bytes, const std::function<std::string(const std::string&)>& edit)
{
    std::optional<Frame> outer;
    if constexpr (!std::is_void_v<Outer>) {
        outer = find_frame<Outer>(bytes);
        if (!outer)
            return false;
    }
    const std::optional<Frame> f = find_frame<T>(bytes);
    if (!f)
        return false;
    const std::string body = edit(bytes.substr(f->body_at, f->length));
    bytes.replace(f->body_at, f->length, body);
    set_u32(bytes, f->length_at, body.size());
    if (outer) {
        if (f->body_at < outer->body_at || f->body_at + f->length > outer->body_at + outer->length)
            return false;
        set_u32(bytes, outer->length_at, outer->length + body.size() - f->length);
    }
    return true;
}

template <class T>
std::shared_ptr<T> object_of(const vl::Scene& scene)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (auto typed = std::dynamic_pointer_cast<T>(scene.object_at(i)))
            return typed;
    return nullptr;
}

template <class T>
std::shared_ptr<T> task(const std::string& id)
{
    return std::make_shared<T>("set_1", id);
}

// What the filled town held besides its body, for the older blocks.
struct FilledTown {
    std::string body;
    std::map<std::string, std::uint32_t> scores;
    std::map<std::string, std::string> faculties;
    std::size_t trophy_part = 0; // the task set's trophy part: version word and list
    std::size_t day_limits = 0;
    std::size_t task_count = 0;
    std::vector<std::string> spending_buildings;
    std::unique_ptr<vl::TutorialSceneObject> tutorial = std::make_unique<vl::TutorialSceneObject>();
};

// Gives the running sample town state in every saved block, then writes
// its body.
void fill_and_write(vl::Scene& scene, FilledTown& out)
{
    // The race: each rival's place in the first two sets, a faculty and a
    // score.
    vl::OpponentsSceneObject& opponents = *scene.opponents();
    std::uint32_t points = 100;
    for (const std::string& name : std::vector<std::string>(opponents.opponents())) {
        (void)opponents.opponent_place(name, "set_1");
        (void)opponents.opponent_place(name, "set_2");
        (void)opponents.opponent_faculty(name);
        opponents.add_score(name, points);
        points += 150;
    }
    out.scores = {opponents.scores().begin(), opponents.scores().end()};
    out.faculties = {opponents.faculties().begin(), opponents.faculties().end()};

    // The rivals on the map: one at a building with tasks shown, one idle
    // without one and an idle time that is not a number.
    if (auto visualizer = object_of<vl::OpponentActionsVisualizerSceneObject>(scene)) {
        visualizer->states()["lena"] = {"ratusha", "set_1", 2, 0.25f, 1.5f};
        visualizer->states()["oleg"] = {"taverna", "set_1", 1, 0.5f, 0.0f};
        visualizer->states()["dana"] = {"", "set_1", 0, 0.0f, std::numeric_limits<float>::quiet_NaN()};
    }

    // The tutorial half-way through its first day.
    if (const auto& tutorial = scene.tutorial()) {
        tutorial->started = tutorial->town_hall_visited = tutorial->job_chosen = true;
        tutorial->earn_money_shown = tutorial->morale_hint_shown = tutorial->mana_hint_due = true;
        tutorial->first_shift_done = tutorial->task_button_hint_shown = tutorial->course_hint_shown = true;
        tutorial->undescribed_buildings = {"dom", "taverna", "colledge"};
        tutorial->target_building = "taverna";
        tutorial->target_text_key = "want_to_eat";
        tutorial->duel_hints = {true, true, false, false, true, false};
        vanto::io::OMemoryStream copy(false);
        tutorial->write(copy);
        vanto::io::IMemoryStream in(copy.take(), false, 0);
        out.tutorial->read(in);
    }

    // The beggar introduced and asking for money and bread.
    if (auto beggar = object_of<vl::MapCharacterSceneObject>(scene)) {
        beggar->introduced = true;
        beggar->goal_hidden = false;
        beggar->set_item_goal("food", "bread");
    }

    // The kinds with counters and stages beside the set's own tasks.
    vl::TasksSceneObject& tasks = *scene.tasks();
    auto watch = task<vl::WatchPerformanceTaskSceneObject>("watch_performance");
    watch->performance_group = "theatre";
    watch->count = 3;
    watch->viewed_count = 2;
    auto apply = task<vl::ApplySpellTaskSceneObject>("apply_spell");
    apply->spell_group = "global";
    apply->count = 2;
    apply->applied_count = 1;
    auto duel = task<vl::DuelWinTaskSceneObject>("duel_win");
    duel->wins = 1;
    auto relax = task<vl::RelaxTaskSceneObject>("relax");
    relax->relaxed_count = 1;
    auto river = task<vl::HealRiverTaskSceneObject>("heal_river");
    river->map_prepared = river->dialog_shown = river->pollution_started = true;
    auto clouds = task<vl::RemoveCloudsTaskSceneObject>("remove_clouds");
    clouds->building_name = "magia";
    clouds->clouds_placed = clouds->dialog_shown = true;
    auto spending = task<vl::SpendMoneyTaskSceneObject>("spend_money_2");
    spending->need_spend = 30;
    spending->buildings = {"taverna", "magia"};
    spending->remaining = {{"taverna", 5.0f}, {"magia", 30.0f}};
    spending->keys_read = true;
    std::vector<std::shared_ptr<vl::BaseTaskSceneObject>> kinds{watch, apply, duel, relax, river, clouds, spending};
    // And one of every other kind the sample's sets do not hold, the first
    // of them done.
    for (const char* id : {"visit_building_2", "buy_clothing", "buy_furniture", "buy_pet", "buy_goods", "buy_vehicle",
                           "buy_super_market_item", "learn_skill_course", "learn_spell", "job_expert", "skill_value",
                           "sleep", "special_duel_win", "modify_character", "home_upgrade", "repair_home",
                           "subscribe_news", "map_character_2", "have_fun_2"}) {
        kinds.push_back(vl::create_task("set_1", id));
        ASSERT_NE(kinds.back(), nullptr) << id;
    }
    kinds[7]->complete = true;
    for (const std::shared_ptr<vl::BaseTaskSceneObject>& kind : kinds)
        tasks.add_task(kind);
    out.task_count = tasks.tasks().size();
    out.spending_buildings = spending->buildings;
    out.day_limits = tasks.opponent_days().size();

    vanto::io::OMemoryStream body(false);
    scene.write(body);
    out.body = body.take();

    // Two trophies of sets raced before, in the trophy part that a new
    // game leaves empty.
    vanto::io::OMemoryStream empty(false);
    vl::write_trophy_list(tasks.trophies(), empty);
    vl::Trophies won;
    won.trophies.push_back({"set_0", 1, {u"Get a job", u"Earn 150"}});
    won.trophies.push_back({"set_00", -1, {}});
    vanto::io::OMemoryStream list(false);
    vl::write_trophy_list(won, list);
    out.trophy_part = list.data().size();
    const std::size_t empty_part = empty.data().size();
    ASSERT_TRUE(edit_body<vl::TasksSceneObject>(out.body, [&](const std::string& b) {
        const std::size_t at = b.size() - older_blocks::task_set_tail - empty_part;
        return b.substr(0, at) + list.data() + b.substr(b.size() - older_blocks::task_set_tail);
    }));
}

// The seeds by file name.
std::map<std::string, std::string> seeds_of(const FilledTown& town)
{
    namespace ob = older_blocks;
    std::map<std::string, std::string> seeds;
    seeds["town.bin"] = town.body;
    const auto variant = [&](const std::string& name, const std::function<bool(std::string&)>& edit) {
        std::string bytes = town.body;
        EXPECT_TRUE(edit(bytes)) << name;
        seeds[name] = std::move(bytes);
    };
    variant("town_opponents_v0.bin", [&](std::string& b) {
        return edit_body<vl::OpponentsSceneObject>(b, [&](const std::string&) { return ob::opponents_v0_block(town.faculties); });
    });
    variant("town_opponents_v1.bin", [&](std::string& b) {
        return edit_body<vl::OpponentsSceneObject>(
            b, [&](const std::string& v2) { return ob::opponents_v1_block(v2, town.scores); });
    });
    for (std::uint32_t v = 0; v < vl::TasksSceneObject::version; ++v)
        variant("town_tasks_v" + std::to_string(v) + ".bin", [&](std::string& b) {
            return edit_body<vl::TasksSceneObject>(b, [&](const std::string& today) {
                return ob::task_set_block(today, v, town.trophy_part, town.day_limits);
            });
        });
    variant("town_trophies_escaped.bin", [&](std::string& b) {
        return edit_body<vl::TasksSceneObject>(b, [&](const std::string& today) {
            const std::size_t at = today.size() - ob::task_set_tail - town.trophy_part;
            return today.substr(0, at) + ob::escaped_trophy_count(today.substr(at, town.trophy_part)) +
                   today.substr(today.size() - ob::task_set_tail);
        });
    });
    for (std::uint32_t v = 0; v < vl::MapCharacterSceneObject::version; ++v)
        variant("town_map_character_v" + std::to_string(v) + ".bin", [&](std::string& b) {
            return edit_body<vl::MapCharacterSceneObject>(
                b, [&](const std::string& today) { return ob::map_character_block(today, v); });
        });
    for (std::uint32_t v = 0; v < vl::TutorialSceneObject::version; ++v)
        variant("town_tutorial_v" + std::to_string(v) + ".bin", [&](std::string& b) {
            return edit_body<vl::TutorialSceneObject>(
                b, [&](const std::string&) { return ob::tutorial_block(v, *town.tutorial); });
        });
    variant("town_river_v0.bin", [&](std::string& b) {
        return edit_body<vl::HealRiverTaskSceneObject, vl::TasksSceneObject>(b, ob::river_v0_block);
    });
    variant("town_clouds_v0.bin", [&](std::string& b) {
        return edit_body<vl::RemoveCloudsTaskSceneObject, vl::TasksSceneObject>(b, ob::clouds_v0_block);
    });
    variant("town_spending_v0.bin", [&](std::string& b) {
        return edit_body<vl::SpendMoneyTaskSceneObject, vl::TasksSceneObject>(
            b, [&](const std::string& today) { return ob::spending_v0_block(today, town.spending_buildings); });
    });
    return seeds;
}

std::string file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SceneBodySeeds : RunGameHarness {
    void SetUp() override
    {
        ASSERT_TRUE(classes_linked());
        RunGameHarness::SetUp();
    }
};

} // namespace

TEST(SceneBodySeedsCorpus, EverySeedReadsWholeWithTodaysReaders)
{
    ASSERT_TRUE(classes_linked());
    ASSERT_TRUE(fs::is_directory(kCorpus)) << kCorpus;
    std::size_t seen = 0;
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        const BodyRead read = read_body(file_bytes(entry.path()));
        EXPECT_TRUE(read.good);
        EXPECT_EQ(read.left, 0) << "bytes the readers do not reach";
        ++seen;
    }
    EXPECT_GT(seen, 0u);
}

TEST_F(SceneBodySeeds, AFilledSampleTownAndItsOlderBlocksReadWhole)
{
    // The cwd moves into the install folder during the run: take the
    // folder to write to first.
    const char* write_to = std::getenv("VORLANE_WRITE_SEEDS");
    const std::optional<fs::path> out_folder =
        write_to != nullptr && *write_to != '\0' ? std::optional<fs::path>(fs::absolute(write_to)) : std::nullopt;

    install_game();
    FilledTown town;
    bool written = false;
    int running = 0;
    RunSettings settings;
    settings.tutorial = true;
    settings.close_after_town_frames = 0;
    settings.hook = [&](const vl::GameRunView& view, const FrameView& seen) {
        vl::Game* game = game_of(view);
        if (written || !seen.running || game == nullptr || game->current_scene == nullptr)
            return;
        if (++running < 5)
            return;
        vl::Scene& scene = *game->current_scene;
        ASSERT_NE(scene.tasks(), nullptr);
        ASSERT_NE(scene.opponents(), nullptr);
        ASSERT_NE(scene.tutorial(), nullptr);
        fill_and_write(scene, town);
        written = true;
        platform::headless::InjectClose();
    };
    // The clock starts at 0, as under --step-clock, so that the game's
    // random draws start from the same seed in every run.
    platform::SetManualClock(true);
    platform::SetManualClockReading(0);
    const RunResult result = run(settings);
    ASSERT_EQ(result.status, 0);
    ASSERT_TRUE(written) << "the town never ran";

    const std::map<std::string, std::string> seeds = seeds_of(town);
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        const BodyRead read = read_body(bytes);
        EXPECT_TRUE(read.good);
        EXPECT_EQ(read.left, 0);
        if (name != "town.bin") {
            EXPECT_NE(bytes, town.body) << "the older block is not in the seed";
        }
    }
    // The older blocks reach their readers: the oldest tutorial and task
    // set come back with what they hold, the older layouts without the
    // rest.
    {
        auto back = std::make_shared<vl::Scene>("main");
        vanto::io::IMemoryStream in(seeds.at("town_tasks_v4.bin"), false, 0);
        back->read(in);
        ASSERT_NE(back->tasks(), nullptr);
        EXPECT_EQ(back->tasks()->current_task_set(), "set_1");
        EXPECT_TRUE(back->tasks()->trophies().trophies.empty());
        EXPECT_EQ(back->tasks()->tasks().size(), town.task_count);
    }
    {
        auto back = std::make_shared<vl::Scene>("main");
        vanto::io::IMemoryStream in(seeds.at("town.bin"), false, 0);
        back->read(in);
        ASSERT_NE(back->tasks(), nullptr);
        ASSERT_EQ(back->tasks()->trophies().trophies.size(), 2u);
        EXPECT_EQ(back->tasks()->trophies().trophies[0].tasks.size(), 2u);
        ASSERT_NE(back->opponents(), nullptr);
        const auto& scores = back->opponents()->scores();
        EXPECT_EQ((std::map<std::string, std::uint32_t>(scores.begin(), scores.end())), town.scores);
        ASSERT_NE(back->tutorial(), nullptr);
        EXPECT_EQ(back->tutorial()->target_text_key, "want_to_eat");
    }

    if (out_folder) {
        fs::create_directories(*out_folder);
        for (const auto& [name, bytes] : seeds) {
            std::ofstream file(*out_folder / name, std::ios::binary | std::ios::trunc);
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            ASSERT_TRUE(file.good()) << name;
        }
    }
}
