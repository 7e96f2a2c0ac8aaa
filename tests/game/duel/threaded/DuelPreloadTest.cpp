// The duel window's preload: a worker at idle priority loads the listed
// entries of the scene's group while the hero is in the stadium; whoever
// needs them finished raises and joins it; the entries go back to the
// delayed state only after the join.

#include "game/duel/DuelPreload.h"

#include "game_framework/resources/FakeResourceLoaders.h"
#include "game_framework/resources/ResourceInfo.h"
#include "game_framework/screens/MainThreadLoads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace vanto::quobel_game;
using namespace vanto::quobel_game::vor_lane;
using platform::ThreadPriority;

namespace {

// Image loads that wait until the test opens the gate (with a limit, so
// that a fault fails the test instead of hanging it).
class GatedLoaders : public resources_test::FakeLoaders {
public:
    std::shared_ptr<Kivo::Image> load_image(const std::string& path) override
    {
        // Counted before the wait, so wait_for_entry() can tell that a load stands at the gate and
        // not that it is done.
        ++entered;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!open.load() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return FakeLoaders::load_image(path);
    }
    std::atomic<int> entered{0};
    // Open from the start, so tests that do not close the gate load at once. Atomic because the
    // test thread writes it while a worker reads it.
    std::atomic<bool> open{true};
};

struct DuelPreload : ::testing::Test {
    void SetUp() override
    {
        // The seed and the test's name keep the folders of different tests apart.
        folder = std::filesystem::temp_directory_path() /
                 ("duel_preload_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        list = (folder / "common.xml").string();
        write_list("<root><delay_load_objects enemy_idle=\"\" background=\"\"/></root>");
        std::vector<ResourceInfo> items;
        for (const char* name : {"background", "enemy_idle", "you_win"})
            items.push_back({resource_image, duel_window_folder + "/" + name, std::string("duel/") + name, true});
        // The three entries start in the delayed state, the last field being true. you_win is in
        // the group but not in the list, so loading it would show up as a mistake.
        group->set_resources(items);
    }
    void TearDown() override
    {
        // Both switches reach beyond the fixture, so they are turned off here or the next test
        // would run with them.
        platform::RefuseThreadStarts(false);
        gui::set_loads_on_main_thread(false);
        std::filesystem::remove_all(folder);
    }
    void write_list(const std::string& text) { std::ofstream(list, std::ios::binary) << text; }
    bool loaded(const char* name)
    {
        ResourceInfo info;
        // An entry counts as loaded once its delay flag is cleared; an unknown name counts as not
        // loaded.
        return group->get_info(duel_window_folder + "/" + name, info) && !info.delay_load;
    }
    void wait_for_entry(int n)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (loaders->entered.load() < n && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Starts the worker in the stadium and waits until it stands at the
    // closed gate with its first image.
    void start_gated_worker()
    {
        // The gate has to be closed before the poll, as the worker may reach its first image
        // before poll() returns.
        loaders->open = false;
        preload.poll(group, list, true, false);
        wait_for_entry(1);
    }
    // Runs the joining step while another thread opens the gate a moment
    // later.
    template <class Join>
    void join_while_gate_opens(Join join)
    {
        // join blocks this thread until the worker is done, and the worker waits at the gate, so
        // someone else must open it. The 20 ms give the join time to begin first.
        std::thread opener([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            loaders->open = true;
        });
        join();
        opener.join();
    }
    // Polls in the stadium until the worker has been joined.
    void poll_until_joined(bool in_stadium)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A poll does not wait for the worker, hence the loop. It stops right after the poll that
        // joined, so callers see the state that this one poll left.
        while (preload.worker_held() && std::chrono::steady_clock::now() < limit) {
            preload.poll(group, list, in_stadium, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::filesystem::path folder;
    std::string list;
    std::shared_ptr<GatedLoaders> loaders = std::make_shared<GatedLoaders>();
    std::shared_ptr<ResourcesLoader> group = std::make_shared<ResourcesLoader>(loaders);
    // Declared last and so destroyed first, while the group and the loaders its worker uses still
    // exist.
    DuelWindowPreload preload;
};

} // namespace

TEST_F(DuelPreload, TheListNamesTheAttributesUnderTheDuelFolderInNameOrder)
{
    preload.collect_delay_load_objects(list);
    // The file lists enemy_idle before background, so the expected order comes from sorting, not
    // from the file.
    EXPECT_EQ(preload.names(),
              (std::vector<std::string>{"gui/windows/duel/background", "gui/windows/duel/enemy_idle"}));
    write_list("<root><delay_load_objects you_win=\"\"/></root>");
    preload.collect_delay_load_objects(list);
    EXPECT_EQ(preload.names().size(), 2u) << "a filled list is kept";
}

TEST_F(DuelPreload, ANewPreloadHasLoadedNothingAndReleasesWithoutAWorker)
{
    EXPECT_FALSE(preload.preloaded());
    preload.poll(group, list, false, false);
    EXPECT_FALSE(preload.worker_held()) << "outside the stadium no worker starts";
    EXPECT_FALSE(preload.preloaded());
    preload.join_and_release(group, list);
    EXPECT_FALSE(preload.preloaded());
    EXPECT_FALSE(loaded("background"));
    // An empty list of priorities means that no worker was started up to here, by the poll or by
    // the release.
    EXPECT_TRUE(preload.priorities_asked().empty());

    preload.finish(group, list);
    EXPECT_TRUE(preload.preloaded());
    EXPECT_TRUE(loaded("background"));
}

TEST_F(DuelPreload, EnteringTheStadiumStartsOneIdleWorkerThatALaterUpdateJoins)
{
    loaders->open = false;
    preload.poll(group, list, true, false);
    ASSERT_TRUE(preload.worker_held());
    EXPECT_EQ(preload.priorities_asked(), (std::vector<ThreadPriority>{ThreadPriority::Idle}));
    wait_for_entry(1);
    // The gate is still closed. A poll that waited for the worker would stand here until the
    // gate's limit of 10 seconds.
    preload.poll(group, list, true, false);
    EXPECT_TRUE(preload.worker_held()) << "a running worker is only asked, never waited for";
    EXPECT_EQ(preload.priorities_asked().size(), 1u) << "no second worker";

    loaders->open = true;
    poll_until_joined(true);
    EXPECT_FALSE(preload.worker_held());
    EXPECT_TRUE(preload.preloaded());
    EXPECT_TRUE(loaded("background"));
    EXPECT_TRUE(loaded("enemy_idle"));
    EXPECT_FALSE(loaded("you_win")) << "only the listed entries";

    preload.poll(group, list, true, false);
    EXPECT_FALSE(preload.worker_held()) << "loaded: no new worker while in the stadium";
    EXPECT_TRUE(preload.preloaded());
}

TEST_F(DuelPreload, LeavingBeforeTheEndReleasesOnlyAfterTheJoin)
{
    start_gated_worker();
    // The hero has left, but the entries cannot be released while the worker is still loading
    // them, so it stays held.
    preload.poll(group, list, false, false);
    EXPECT_TRUE(preload.worker_held());
    loaders->open = true;
    poll_until_joined(false);
    EXPECT_TRUE(preload.preloaded()) << "the update that joins does nothing else";
    EXPECT_TRUE(loaded("background"));

    preload.poll(group, list, true, true);
    EXPECT_TRUE(preload.preloaded()) << "an open duel screen keeps them";
    // Release takes a poll with the hero outside the stadium, no duel screen open and the worker
    // already joined.
    preload.poll(group, list, false, false);
    EXPECT_FALSE(preload.preloaded());
    EXPECT_FALSE(loaded("background"));
    EXPECT_FALSE(loaded("enemy_idle"));
}

TEST_F(DuelPreload, ADuelMidLoadRaisesAndJoinsTheWorker)
{
    start_gated_worker();
    join_while_gate_opens([this] { preload.finish(group, list); });
    EXPECT_FALSE(preload.worker_held());
    EXPECT_TRUE(preload.preloaded());
    EXPECT_TRUE(loaded("enemy_idle"));
    // Two priorities but a single worker: it started at Idle and was raised so that the waiting
    // duel is not held up.
    EXPECT_EQ(preload.priorities_asked(),
              (std::vector<ThreadPriority>{ThreadPriority::Idle, ThreadPriority::TimeCritical}));
}

TEST_F(DuelPreload, ADuelWithoutAVisitStartsAWorkerAndJoinsItAtOnce)
{
    // With no worker to raise, finish() starts one at TimeCritical and waits for it, so Idle is
    // never asked for.
    preload.finish(group, list);
    EXPECT_FALSE(preload.worker_held());
    EXPECT_TRUE(preload.preloaded());
    EXPECT_TRUE(loaded("background"));
    EXPECT_EQ(preload.priorities_asked(), (std::vector<ThreadPriority>{ThreadPriority::TimeCritical}));

    preload.finish(group, list);
    EXPECT_EQ(loaders->calls_of("duel/background"), 1) << "a finished load is not done again";
}

TEST_F(DuelPreload, DeactivationJoinsARunningWorkerThenReleases)
{
    start_gated_worker();
    // The order matters: entries released before the join could be loaded again by the worker
    // still running.
    join_while_gate_opens([this] { preload.join_and_release(group, list); });
    EXPECT_FALSE(preload.worker_held());
    EXPECT_FALSE(preload.preloaded());
    EXPECT_FALSE(loaded("background"));
    EXPECT_FALSE(loaded("enemy_idle"));
}

TEST_F(DuelPreload, AMissingOrBrokenListStillEndsPreloadedAndIsTriedAgain)
{
    for (const char* text : {"", "<root><other/></root>"}) {
        SCOPED_TRACE(text);
        DuelWindowPreload fresh;
        // The empty text stands for a missing file, not for an empty one.
        if (*text == '\0')
            std::filesystem::remove(list);
        else
            write_list(text);
        fresh.finish(group, list);
        // The preload counts as done although nothing was loaded; otherwise a duel would wait for
        // a list that cannot be read.
        EXPECT_TRUE(fresh.preloaded());
        EXPECT_TRUE(fresh.names().empty());
        EXPECT_FALSE(loaded("background"));
        fresh.release_delay_load_objects(group, list);
        EXPECT_FALSE(fresh.preloaded());

        write_list("<root><delay_load_objects background=\"\"/></root>");
        // Only a filled list is kept. This one stayed empty, so the file is read again and the
        // entry is found.
        fresh.collect_delay_load_objects(list);
        EXPECT_EQ(fresh.names(), (std::vector<std::string>{"gui/windows/duel/background"}));
    }
}

TEST_F(DuelPreload, WithoutThreadsOrWithMainThreadLoadsTheListLoadsAtOnce)
{
    for (const bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "refused thread" : "main-thread loads");
        // Each pass turns on exactly one of the two switches, so both reasons for doing without a
        // worker are tried alone.
        platform::RefuseThreadStarts(refuse);
        gui::set_loads_on_main_thread(!refuse);
        DuelWindowPreload fresh;
        fresh.poll(group, list, true, false);
        // The load ran inside poll() on this thread, so one call is enough and there is nothing to
        // join.
        EXPECT_FALSE(fresh.worker_held());
        EXPECT_TRUE(fresh.preloaded());
        EXPECT_TRUE(loaded("background"));
        // This release also puts the entries back to delayed, so the second pass really has
        // something to load.
        fresh.poll(group, list, false, false);
        EXPECT_FALSE(fresh.preloaded());
        EXPECT_FALSE(loaded("background"));
    }
}
