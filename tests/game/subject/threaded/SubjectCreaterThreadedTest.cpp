// Pictures created and released on a loading thread while the main thread
// looks the same subject data up.

#include "game/subject/LayerFixtures.h"
#include "game/subject/SubjectCreater.h"
#include "game/subject/SubjectImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vanto::quobel_game::vor_lane;

// One picture of boy_set stays alive on the main thread while a worker creates and drops 200
// short-lived ones through the same provider. The main thread meanwhile queries that provider, and
// the use counts are compared once the worker has ended.
TEST(SubjectCreaterThreads, CreatesReleasesAndLookupsOnTwoThreadsKeepTheCountsRight)
{
    const auto document = subject_test::layer_document({
        {"boy_set/head/1/face", "0; 0", "1"},
        {"boy_set/head/1/fill_white", "0; 0", "2"},
        {"girl_set/head/1/face", "0; 0", "1"},
    });
    auto creater = std::make_shared<SubjectCreater>(
        [&](const std::string&) -> std::shared_ptr<const vanto::quobel::xml::Document> { return document; });
    auto loader = std::make_shared<subject_test::FakeImageLoader>();
    loader->answer_all = true;
    set_subject_data_provider(creater);

    SubjectImage kept;
    // Must precede the thread: a failing ASSERT returns at once, and destroying a joinable
    // std::thread terminates the program.
    ASSERT_TRUE(kept.create("boy_set", "hero", "f", loader));
    std::atomic<bool> failed{false};
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            SubjectImage image;
            // Even turns take girl_set and odd ones boy_set, 100 each.
            if (!image.create(i % 2 ? "boy_set" : "girl_set", "hero", "f", loader))
                failed = true;
            image.set_part_set("head", 0);
            if (!image.create_image())
                failed = true;
        }
    });
    for (int i = 0; i < 200; ++i) {
        // `kept` holds one use throughout, so the worker's releases must never bring this below 1.
        if (creater->use_count("f", "hero", "boy_set") < 1)
            failed = true;
        creater->links_of("f", "hero", "boy_set", "clothes");
        creater->subject_data("f", "hero", "girl_set")->variant_count("head");
        kept.get_default_colors("head", 0, 0);
    }
    // Joining first makes the counts below final: only `kept` remains.
    worker.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(creater->use_count("f", "hero", "boy_set"), 1);
    EXPECT_EQ(creater->use_count("f", "hero", "girl_set"), 0);
    kept.release();
    set_subject_data_provider(nullptr);
}
