// The story intro on a loader that loads at once: the page table and its
// file names, page times from the layout, a click early in a page ends the
// intro and a later one turns the page, a page whose next files are not in
// stays, and pages 1 to 3 keep their frame control while the talker
// changes.

#include "game/menu/IntroScreen.h"

#include "game_framework/screens/MainThreadLoads.h"
#include "game_framework/screens/ScreensTestSupport.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vanto::quobel_game::vor_lane::VorlaneIntro;

// The intro holds a reference to the parent control and a loader that appends to the path list, so
// both are declared before it and outlive it. Member order matters here for destruction.
struct Intro : screens_test::GameScreensFixture {
    vanto::quobel::Control parent;
    std::vector<std::string> loaded;
    std::unique_ptr<VorlaneIntro> intro;

    void SetUp() override
    {
        GameScreensFixture::SetUp();
        // Loading on the main thread is a setting outside the fixture. TearDown switches it back,
        // or tests that run later would inherit it.
        vanto::quobel_game::gui::set_loads_on_main_thread(true);
    }
    void TearDown() override
    {
        // The intro goes while the base fixture's objects still exist; the base TearDown runs
        // last.
        intro.reset();
        vanto::quobel_game::gui::set_loads_on_main_thread(false);
        GameScreensFixture::TearDown();
    }
    VorlaneIntro& make()
    {
        // The loader notes the path and returns an empty animation, so no intro file is needed.
        // The path list is not cleared when make is called again, so it grows with further intros
        // in one test.
        intro = std::make_unique<VorlaneIntro>(parent, [this](const std::string& path) {
            loaded.push_back(path);
            return VorlaneIntro::AnimationPtr();
        });
        return *intro;
    }
    // Updates in steps of 0.1 s.
    void run(float seconds)
    {
        // The half added before the cast rounds the step count, so 5.2 s gives 52 steps whichever
        // way the float product errs.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i)
            intro->update(0.1f);
    }
};

TEST_F(Intro, LoadsTheTenFilesInPageOrderAndNamesThemByThePageTable)
{
    VorlaneIntro& i = make();
    EXPECT_TRUE(i.ready()) << "without a worker the files load at once";
    // The order follows the pages, and a file used again is not loaded again: frame_1 serves pages
    // 1, 2, 3, 5 and 9 but appears once. Paths reach the loader in lower case, while frame_file
    // and talker_file below return them with their capitals.
    const std::vector<std::string> order = {
        "data_en/intro/frame_1/part_1.a3d", "data_en/intro/talker/dumb_1.a3d", "data_en/intro/talker/dumb_2.a3d",
        "data_en/intro/talker/dumb_3.a3d",  "data_en/intro/frame_2/part_2.a3d", "data_en/intro/talker/dumb_4.a3d",
        "data_en/intro/frame_3/part_3.a3d", "data_en/intro/frame_4/part_4.a3d", "data_en/intro/frame_5/part_5.a3d",
        "data_en/intro/talker/dumb_5.a3d"};
    EXPECT_EQ(loaded, order);
    EXPECT_EQ(VorlaneIntro::frame_file(2), "data_en/intro/frame_3/part_3.A3D");
    EXPECT_EQ(VorlaneIntro::talker_file(4), "data_en/intro/talker/Dumb_5.A3D");
    // The pairs are zero-based frame and talker indices, and -1 stands for a page without a
    // talker. Page 5, for example, is {0, 3}: frame_1 again with the fourth talker.
    const std::vector<std::pair<int, int>> table = {{0, 0}, {0, 1}, {0, 2}, {1, -1}, {0, 3},
                                                    {2, -1}, {3, -1}, {4, -1}, {0, 4}};
    ASSERT_EQ(i.pages().size(), table.size());
    for (std::size_t p = 0; p < table.size(); ++p) {
        EXPECT_EQ(i.pages()[p].frame, table[p].first) << "page " << p + 1;
        EXPECT_EQ(i.pages()[p].talker, table[p].second) << "page " << p + 1;
    }
}

TEST_F(Intro, PagesLastTheirLayoutTimeAndTheLastOneEndsTheIntro)
{
    vanto::quobel::QuobelPropertyHolder timings("root/common/intro", vanto::quobel::common_property_manager_id);
    // Asking for the two values with a default leaves the properties in the node, so that find can
    // return them. They are set before make, because the intro has its page times once it is
    // built.
    timings.get_float("page_time_1", 0.0f);
    timings.get_float("page_time_2", 0.0f);
    timings.properties()->find("page_time_1")->set_value("0.3");
    timings.properties()->find("page_time_2")->set_value("2");
    VorlaneIntro& i = make();
    EXPECT_FLOAT_EQ(i.timings()[0].page_time, 0.3f);
    EXPECT_FLOAT_EQ(i.timings()[1].page_time, 2.0f);
    EXPECT_FLOAT_EQ(i.timings()[2].page_time, 5.0f) << "the default";
    EXPECT_FLOAT_EQ(i.timings()[2].smart_skip_time, 1.0f);
    // Two steps leave the intro at 0.2 s of the first page's 0.3 s, and the third turns the page.
    // The clock starts afresh on the second page: 1.9 s are still short of its 2 s.
    run(0.2f);
    EXPECT_EQ(i.current(), 0);
    run(0.1f);
    EXPECT_EQ(i.current(), 1) << "after 0.3 s";
    run(1.9f);
    EXPECT_EQ(i.current(), 1);
    run(0.1f);
    EXPECT_EQ(i.current(), 2);
    // Pages 3 to 9 take 5 s each.
    run(36.0f);
    EXPECT_EQ(i.current(), 8);
    EXPECT_TRUE(i.is_finished(nullptr));
    EXPECT_TRUE(i.skip(true)) << "a click on the last page ends the intro";
}

TEST_F(Intro, AClickEarlyInAPageEndsTheIntroALaterOneTurnsThePage)
{
    const struct {
        const char* name;
        float after;
        bool ends;
        int page;
    } rows[] = {
        {"at 0.5 s", 0.5f, true, 0},
        {"at 2 s", 2.0f, false, 1},
    };
    // Both rows rest on the defaults of 5 s for a page and 1 s for the early click: 0.5 s is below
    // the limit and ends the intro, while 2 s is past it with the page still showing. A new intro
    // is made for each row.
    for (const auto& row : rows) {
        VorlaneIntro& i = make();
        run(row.after);
        EXPECT_EQ(i.skip(true), row.ends) << row.name;
        EXPECT_EQ(i.current(), row.page) << row.name;
    }
    // A second click right after the page changed ends it.
    VorlaneIntro& i = make();
    // The limit counts from the page change, not from the start of the intro: the second click
    // comes 0.1 s into page 2, although 2.1 s have passed in all.
    run(2.0f);
    EXPECT_FALSE(i.skip(true));
    run(0.1f);
    EXPECT_TRUE(i.skip(true));
}

TEST_F(Intro, APageWaitsForTheNextPagesFilesAndPagesOneToThreeKeepTheirFrame)
{
    VorlaneIntro& i = make();
    // As if the worker had only the first two files in.
    i.data()->talkers_loaded.store(2);
    run(0.1f);
    ASSERT_TRUE(i.started());
    const auto frame = i.frame_control();
    const auto first_talker = i.talker_control();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(first_talker, nullptr);
    // With the first step this makes 5.1 s, just past the default page time, so exactly one page
    // has turned.
    run(5.0f);
    ASSERT_EQ(i.current(), 1);
    EXPECT_EQ(i.frame_control(), frame) << "the same frame stays";
    EXPECT_NE(i.talker_control(), first_talker) << "the talker changes";
    // Ten seconds are twice the page time. An expired page that waits stays current and shows
    // neither an end nor a jump over the page whose file is absent.
    run(10.0f);
    EXPECT_EQ(i.current(), 1) << "page 3's talker is not loaded yet";
    EXPECT_FALSE(i.skip(true)) << "a late click waits too";
    EXPECT_EQ(i.current(), 1);
    i.data()->talkers_loaded.store(3);
    // One step is enough because the page's time ran out long ago; the missing file was the one
    // thing that held it.
    run(0.1f);
    EXPECT_EQ(i.current(), 2) << "on as soon as it is in";
    EXPECT_EQ(i.frame_control(), frame);
    // Page 4 has no talker, so the counter may stay at 3 and the page still turns once 5 s are
    // over.
    run(5.2f);
    EXPECT_EQ(i.current(), 3);
    EXPECT_NE(i.frame_control(), frame) << "page 4 has another frame";
    EXPECT_EQ(i.talker_control(), nullptr) << "and no talker";
}

} // namespace
