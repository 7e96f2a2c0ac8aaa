// A dialog shown by its control: skips and their delay, pages ending by
// duration, the page actions' timing, spots carried to later pages, which
// cursor events the dialog takes, and descriptions without pages.

#include "game_framework/dialogs/DialogControl.h"
#include "game_framework/dialogs/DialogPageImageSpot.h"
#include "game_framework/dialogs/DialogTestSupport.h"

#include "quobel/gui/Events.h"

#include <gtest/gtest.h>

using namespace dialog_test;
using vanto::math::Point2;
using vanto::quobel::ContextPressEvent;
using vanto::quobel::Input;
using vanto::quobel::PositionEvent;
using vanto::quobel::SelectPressEvent;

namespace {

struct Dialogs : DialogFixture {
    int closes = 0;
    Input input;

    // Three pages, each with one scene action; a balloon on page 1.
    void three_pages()
    {
        describe({{"root/dlg", "pages_count", "3"},
                  {"root/dlg/page_1", "spots", "image"},
                  {"root/dlg/page_1/actions", "actions", "act1"},
                  {"root/dlg/page_2/actions", "actions", "act2"},
                  {"root/dlg/page_3/actions", "actions", "act3"}});
    }
    std::unique_ptr<DialogControl> shown()
    {
        auto control = make_control();
        control->set_close_callback([this] { ++closes; });
        return control;
    }
    template <class E>
    bool press(DialogControl& control, Point2<int> at = {10, 10})
    {
        input.set_position(at);
        E event(input);
        return control.handle(event).value();
    }
    static std::string first_page(const DialogControl& control)
    {
        return control.pages().empty() ? "<none>" : control.pages().front()->name();
    }
};

} // namespace

TEST_F(Dialogs, ClicksWaitForTheDenySkipDelay)
{
    struct Case {
        const char* deny_skip;
        float waited;
        bool skips;
    };
    const Case cases[] = {
        {"0.5", 0.4f, false}, {"0.5", 0.5f, true}, {"0.5", 0.6f, true},
        {"0", 0.0f, true},    {"-1", 0.0f, false}, {"-1", 60.0f, false}, // a negative delay never runs out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deny_skip) + " after " + std::to_string(c.waited));
        three_pages();
        set_layout("root/dlg", "deny_skip", c.deny_skip);
        auto control = shown();
        control->update(c.waited);
        press<SelectPressEvent>(*control);
        EXPECT_EQ(control->page_index(), c.skips ? 1 : 0);
        EXPECT_EQ(first_page(*control), c.skips ? "root/dlg/page_2" : "root/dlg/page_1");
        dispatcher->dispatched.clear();
    }

    // Without skips the page still ends by itself.
    three_pages();
    describe({{"root/dlg", "deny_skip", "-1"}, {"root/dlg/page_1", "duration", "1"}});
    auto control = shown();
    control->update(0.5f);
    control->update(0.5f);
    press<ContextPressEvent>(*control);
    EXPECT_EQ(first_page(*control), "root/dlg/page_1");
    control->update(0.5f);
    EXPECT_EQ(first_page(*control), "root/dlg/page_2");
    EXPECT_LT(control->deny_skip_time(), 0.0f) << "never counted down";
}

TEST_F(Dialogs, ASelectSkipsOnePageAndAContextPressSkipsTheRest)
{
    three_pages();
    auto control = shown();
    control->update(0.5f);
    press<SelectPressEvent>(*control);
    EXPECT_EQ(dispatcher->dispatched, std::vector<std::string>{"act1"});
    EXPECT_EQ(closes, 0);

    press<ContextPressEvent>(*control);
    EXPECT_EQ(dispatcher->dispatched, (std::vector<std::string>{"act1", "act2", "act3"}));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(first_page(*control), "root/dlg/page_3") << "the last page stays until the manager closes";

    // Clicks and updates before the manager takes the dialog away.
    press<SelectPressEvent>(*control);
    press<ContextPressEvent>(*control);
    control->update(0.1f);
    EXPECT_EQ(dispatcher->dispatched.size(), 3u) << "the last page's actions ran once";
    EXPECT_EQ(closes, 1);
}

TEST_F(Dialogs, PressesOutsideTheControlSkipNothing)
{
    three_pages();
    auto control = shown();
    control->update(1);
    EXPECT_TRUE(press<SelectPressEvent>(*control, {500, 500})) << "still taken: the dialog is opaque";
    press<ContextPressEvent>(*control, {500, 500});
    EXPECT_EQ(control->page_index(), 0);
}

TEST_F(Dialogs, APageThatCannotBeSkippedEndsOnlyThroughItsDuration)
{
    three_pages();
    describe({{"root/dlg/page_2", "can_skip", "false"}, {"root/dlg/page_2", "duration", "2"}});
    auto control = shown();
    control->update(1);
    press<ContextPressEvent>(*control);
    EXPECT_EQ(first_page(*control), "root/dlg/page_2") << "skip-all stops before it";
    press<SelectPressEvent>(*control);
    press<ContextPressEvent>(*control);
    EXPECT_EQ(first_page(*control), "root/dlg/page_2");

    // Its first update is the next one: elapsed reaches 2 after four halves.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(control->pages().front()->complete()) << i;
        control->update(0.5f);
    }
    EXPECT_TRUE(control->pages().front()->complete());
    EXPECT_EQ(first_page(*control), "root/dlg/page_2") << "drawn once more";
    control->update(0.5f);
    EXPECT_EQ(first_page(*control), "root/dlg/page_3");
    EXPECT_EQ(dispatcher->dispatched, (std::vector<std::string>{"act1", "act2"}));
}

TEST_F(Dialogs, ActionTimesActRoundedToHundredths)
{
    struct Case {
        const char* start_time;
        const char* stored;
        int updates_before; // updates of 0.005 s before the spot shows
    };
    const Case cases[] = {{"0.004", "0.00", 1}, {"0.006", "0.01", 2}, {"0.0149", "0.01", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start_time);
        describe({{"root/dlg/page_1", "spots", "image"},
                  {"root/dlg/page_1/image", "actions", "show"},
                  {"root/dlg/page_1/image/show", "start_time", c.start_time}});
        auto control = shown();
        const DialogPage& page = *control->pages().front();
        std::string stored;
        page.spot_actions().at("image").front().get_string("start_time", stored);
        EXPECT_EQ(stored, c.stored);
        const auto& spot = page.spots().at("image");
        int updates = 0;
        while (spot->alpha() == 0 && updates < 10) {
            control->update(0.005f);
            ++updates;
        }
        EXPECT_EQ(updates, c.updates_before);
        EXPECT_FLOAT_EQ(spot->alpha(), 1.0f);
    }
}

TEST_F(Dialogs, TwoShowsOnOneSpotTheLaterReplacesTheFirstFade)
{
    describe({{"root/dlg/page_1", "spots", "image"},
              {"root/dlg/page_1/image", "actions", "show; show2"},
              {"root/dlg/page_1/image/show", "show_time", "2"},
              {"root/dlg/page_1/image/show2", "start_time", "1"},
              {"root/dlg/page_1/image/show2", "alpha", "0.2"}});
    auto control = shown();
    const auto& spot = control->pages().front()->spots().at("image");
    control->update(0);
    control->update(1); // the first fade runs for one second, then show2 acts at once
    EXPECT_FLOAT_EQ(spot->alpha(), 0.2f);
    control->update(1);
    EXPECT_FLOAT_EQ(spot->alpha(), 0.2f);
}

TEST_F(Dialogs, SpotsLiveOnUnderTheirCarriedNamesWithTheirOwnActions)
{
    describe({{"root/dlg", "pages_count", "5"},
              {"root/dlg", "deny_skip", "0"},
              {"root/dlg/page_1", "spots", "baloon; image"},
              {"root/dlg/page_1/baloon", "die_on_page", "2"},
              {"root/dlg/page_1/baloon/page_2_actions", "actions", "hide"},
              {"root/dlg/page_1/baloon/page_2_actions/hide", "alpha", "0.5"},
              {"root/dlg/page_1/image", "die_on_page", "0"},
              {"root/dlg/page_1/image/page_5_actions", "actions", "show"},
              {"root/dlg/page_1/image/page_5_actions/show", "alpha", "0.7"}});
    auto control = shown();
    const auto balloon = control->pages().front()->spots().at("baloon");
    const auto image = control->pages().front()->spots().at("image");
    control->skip_page();
    {
        const DialogPage& page2 = *control->pages().front();
        EXPECT_EQ(page2.spots().count("page_1_baloon"), 1u);
        EXPECT_EQ(page2.spots().count("page_1_image"), 1u);
        EXPECT_EQ(page2.spots().at("page_1_baloon"), balloon);
    }
    control->update(0);
    EXPECT_FLOAT_EQ(balloon->alpha(), 0.5f) << "its page-2 actions";
    EXPECT_FALSE(balloon->is_dead());

    control->skip_page();
    EXPECT_EQ(control->pages().front()->spots().count("page_1_baloon"), 0u) << "gone with page 2";
    EXPECT_EQ(control->pages().front()->spots().count("page_1_image"), 1u);
    control->skip_page();
    control->skip_page();
    const DialogPage& page5 = *control->pages().front();
    EXPECT_EQ(page5.name(), "root/dlg/page_5");
    ASSERT_EQ(page5.spots().count("page_1_image"), 1u);
    EXPECT_FLOAT_EQ(image->alpha(), 0.0f);
    control->update(0);
    EXPECT_FLOAT_EQ(image->alpha(), 0.7f) << "its page-5 actions";
    EXPECT_EQ(image->owner_layer(), &control->pages().front()->render_layer());
}

TEST_F(Dialogs, WhichCursorEventsTheDialogTakes)
{
    struct Case {
        const char* name;
        const char* transparent;
        const char* spots;
        const char* page_mode;
        Point2<int> at;
        bool handled;
    };
    // The picture lies at (0, 0), 20 x 20, shown; (30, 30) is off it.
    const Case cases[] = {
        {"opaque dialog, anywhere", "false", "false", "unset", {700, 700}, true},
        {"transparent dialog", "true", "false", "unset", {5, 5}, false},
        {"transparent, on a spot", "true", "true", "unset", {5, 5}, true},
        {"transparent, off the spots", "true", "true", "unset", {30, 30}, false},
        {"page non_transparent wins", "true", "false", "non_transparent", {30, 30}, true},
        {"page transparent wins", "false", "false", "transparent", {5, 5}, false},
        {"page transparent, on a spot", "false", "true", "transparent", {5, 5}, true},
    };
    resources->scene_images["p"] = spot_test::solid(20, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        describe({{"root/dlg", "input_transparancy", c.transparent},
                  {"root/dlg", "non_transparent_spots", c.spots},
                  {"root/dlg/page_1", "input_transparancy", c.page_mode},
                  {"root/dlg/page_1", "spots", "image"},
                  {"root/dlg/page_1/image", "image", "p"},
                  {"root/dlg/page_1/image", "actions", "show"}});
        auto control = shown();
        control->update(0);
        input.set_position(c.at);
        PositionEvent move(input, {1, 1});
        EXPECT_EQ(control->handle(move).value(), c.handled);
    }
}

TEST_F(Dialogs, ASpotNotYetShownIsNotHit)
{
    resources->scene_images["p"] = spot_test::solid(20, 20);
    describe({{"root/dlg", "input_transparancy", "true"},
              {"root/dlg", "non_transparent_spots", "true"},
              {"root/dlg/page_1", "spots", "image"},
              {"root/dlg/page_1/image", "image", "p"}});
    auto control = shown();
    control->update(0);
    EXPECT_FALSE(press<SelectPressEvent>(*control, {5, 5}));
}

TEST_F(Dialogs, AnEventAlreadyHandledIsIgnoredCompletely)
{
    three_pages();
    auto control = shown();
    control->update(1);
    vanto::quobel::Control other;
    input.set_position({10, 10});
    SelectPressEvent event(input);
    event.set_handler(&other);
    EXPECT_FALSE(control->handle(event).value());
    EXPECT_EQ(control->page_index(), 0);
    EXPECT_TRUE(control->accepts(event).value());
}

TEST_F(Dialogs, PageCountsAreCappedAndNoPagesClosesAtTheFirstUpdate)
{
    const std::pair<const char*, std::size_t> cases[] = {{"30", 25u}, {"0", 0u}, {"-2", 0u}};
    for (const auto& [count, pages] : cases) {
        SCOPED_TRACE(count);
        set_layout("root/dlg", "pages_count", count);
        closes = 0;
        auto control = shown();
        EXPECT_EQ(control->pages().size(), pages);
        control->update(0.01f);
        EXPECT_EQ(closes, pages == 0 ? 1 : 0);
        control->update(0.01f);
        EXPECT_EQ(closes, pages == 0 ? 1 : 0) << "asked once";
    }
}

TEST_F(Dialogs, AMissingDescriptionGivesOneEmptySkippablePage)
{
    auto control = make_control("root/nowhere");
    control->set_close_callback([this] { ++closes; });
    ASSERT_EQ(control->pages().size(), 1u);
    control->update(0.5f);
    EXPECT_FALSE(control->pages().front()->complete());
    press<SelectPressEvent>(*control);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(dispatcher->dispatched, std::vector<std::string>{""});
}

TEST_F(Dialogs, InDesignModeTheDescriptionIsFollowedAsItChanges)
{
    app->width = 1024;
    app->height = 768;
    describe({{"root/dlg", "pages_count", "2"},
              {"root/dlg/page_1", "spots", "baloon"},
              {"root/dlg/page_1/baloon", "text_key", "@root/texts/hello"},
              {"root/dlg/page_1/sounds", "sounds", "baloon"}});
    auto control = make_control("root/dlg", true);
    EXPECT_EQ(value(vanto::quobel::common_property_manager_id, "root/dlg", "dimensions"), "1024; 768")
        << "a new dialog starts full-screen in the editor";
    EXPECT_EQ(control->pages().front()->sounds().front().res_id, "texts/hello") << "the balloon's voice line";

    set_layout("root/dlg", "pages_count", "3");
    EXPECT_EQ(control->pages().size(), 3u);
    set_layout("root/dlg/page_1", "spots", "image");
    const DialogPage& page = *control->pages().front();
    EXPECT_EQ(page.spots().count("baloon"), 0u);
    ASSERT_EQ(page.spots().count("image"), 1u);
    set_layout("root/dlg/page_1/image", "actions", "show");
    EXPECT_EQ(page.spot_actions().count("image"), 1u);
}
