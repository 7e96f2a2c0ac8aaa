// A loading thread steps a resource group while the main thread polls its
// counts, gets resources, loads deferred ones on demand and unloads others,
// as the menus and the game screen do.  Built on its own so that it can
// run under ThreadSanitizer.

#include "game_framework/resources/ResourcesLoader.h"

#include "game_framework/resources/FakeResourceLoaders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using resources_test::FakeLoaders;
using vanto::quobel_game::ResourceInfo;
using vanto::quobel_game::ResourcesLoader;
using vanto::quobel_game::resource_sound_refs;

namespace {

constexpr int image = 1, sound = 4;
constexpr int entries = 300;

std::string name_of(int i)
{
    return "r" + std::to_string(1000 + i);
}

// Every 7th image is missing, every 5th entry deferred, every 3rd a sound;
// sounds share four files, so records of one id are made and dropped on
// both threads.
std::vector<ResourceInfo> fixture(FakeLoaders& fake)
{
    std::vector<ResourceInfo> items;
    for (int i = 0; i < entries; ++i) {
        const bool is_sound = i % 3 == 0;
        const std::string path = is_sound ? "s/" + std::to_string(i % 4) : "p/" + std::to_string(i);
        if (!is_sound && i % 7 == 0)
            fake.missing.insert(path);
        items.push_back({is_sound ? sound : image, name_of(i), path, i % 5 == 0});
    }
    return items;
}

} // namespace

TEST(ResourcesLoaderThreads, MainThreadGetsAndLoadsWhileAWorkerSteps)
{
    auto fake = std::make_shared<FakeLoaders>();
    fake->slow = true;
    std::vector<ResourceInfo> items = fixture(*fake);
    int held_sound = -1;
    {
        ResourcesLoader group(fake);
        group.set_resources(items);

        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            while (!stop.load() && group.load_next()) {
            }
            done.store(true);
        });

        int round = 0;
        while (!done.load() || round < 100) {
            const std::uint32_t loaded = group.loaded_count();
            const std::uint32_t count = group.resource_count();
            ASSERT_LE(loaded, count);
            const int i = (round * 37) % entries;
            const std::string name = name_of(i);
            if (i % 3 == 0) {
                group.get_sound_id(name); // -1 while a pending entry is not stepped yet
            } else {
                group.load(name);
                if (round % 11 == 0 && i % 7 != 0)
                    group.unload(name);
                else
                    group.get_image(name);
            }
            std::vector<ResourceInfo> list;
            group.get_list(list);
            ++round;
        }
        worker.join();

        EXPECT_EQ(group.loaded_count(), group.resource_count());
        for (int i = 0; i < entries; ++i) {
            const bool missing = i % 3 != 0 && i % 7 == 0;
            ResourceInfo info;
            // A missing image that was deferred stays until a getter tries it.
            if (missing && i % 5 != 0) {
                EXPECT_FALSE(group.get_info(name_of(i), info)) << i;
            }
            if (!missing && i % 3 != 0) {
                EXPECT_NE(group.get_image(name_of(i)), nullptr) << i;
            }
        }
        held_sound = group.get_sound_id(name_of(0));
        ASSERT_NE(held_sound, -1);
        EXPECT_GT(resource_sound_refs(held_sound), 0);
    }
    EXPECT_EQ(resource_sound_refs(held_sound), 0);
    EXPECT_EQ(fake->uses_of(held_sound), 0);
}
