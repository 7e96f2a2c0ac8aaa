// The town hall's job list: the plates sorted by catalogue wage with ties in
// catalogue order, the wage and the expert progress they show, the click
// rules of available, current and locked jobs with their boxes and walks,
// the rebuild after a new job, and the tooltip's lines and place.

#include "game/building_screens/JobButtonsControl.h"

#include "game/base/Options.h"
#include "game/support/SceneFixture.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "quobel/ConfigStore.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace scene_test;
using vanto::math::Point2;
namespace gui = vanto::quobel_game::gui;

const std::string kJobListLayout = "root/gui/game_screens/job";

// The last part of a layout node.
std::string leaf(const std::string& node) { return node.substr(node.rfind('/') + 1); }
// Each UTF-16 unit is cut down to one char, so the result is faithful only for ASCII, which is
// what these tests' texts and layout keys use.
std::string narrow_text(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A test first stores the layout and the jobs, then calls open(), which builds the list from them.
// Whatever is changed after that shows only once the buttons are rebuilt, either by
// recreate_buttons() directly or by update() when the list is marked dirty.
struct JobList : SceneFixture {
    std::shared_ptr<JobButtonsControl> list;

    // The list was built on a raw pointer to the scene, so it has to go before the base fixture
    // takes the scene down.
    void TearDown() override
    {
        list.reset();
        SceneFixture::TearDown();
    }

    // Plates of 100 x 40 under the node, laid out `cols` to a row from
    // (20, 30) with gaps of 10 x 5.
    void layout(const std::string& cols = "2")
    {
        // The pictures' size is what gives a plate its 100 x 40, so the step from plate to plate
        // is 110 across and 45 down. With two columns the first three plates stand at (20, 30),
        // (130, 30) and (20, 75). Open and locked jobs use differently named nodes, which lets a
        // test tell them apart by the holder's name.
        picture("plate", 100, 40);
        picture("locked", 100, 40);
        layout_xml(R"(<gui><game_screens><job position="0; 0" dimensions="1024; 768" cols=")" + cols +
                   R"(" button_offset="10; 5" first_position="20; 30">
              <panel position="0; 0" dimensions="600; 600"/>
              <button><back normal_image="plate" active_image="plate" selected_image="plate"
                disabled_image="plate"/></button>
              <button_deny><back normal_image="locked" active_image="locked" selected_image="locked"
                disabled_image="locked"/></button_deny>
              <tooltip left_bottom_pos="100; 500"/>
            </job></game_screens></gui>)");
    }
    void open()
    {
        start();
        list = std::make_shared<JobButtonsControl>(scene.get());
        host.install(*list);
    }
    // One short frame. Clicks and box answers leave work for the update, so tests call this before
    // they look at rebuilt buttons or released boxes.
    void update() { list->on_update(0.01f); }
    std::vector<std::string> order() const
    {
        std::vector<std::string> out;
        for (const auto& b : list->buttons())
            out.push_back(b->name);
        return out;
    }
    // A missing name throws instead of returning null, which ends the test with the name in the
    // message. Ask again after a rebuild rather than keeping the reference, since the rebuild
    // replaces the buttons.
    const ScrolledListControl::ButtonData& button(const std::string& name) const
    {
        for (const auto& b : list->buttons())
            if (b->name == name)
                return *b;
        throw std::runtime_error("no button " + name);
    }
    // The button's spots: the node's last part, and the text of a text spot.
    std::vector<std::string> spots(const std::string& name) const
    {
        // The spots keep the button's own order, so a comparison with the whole vector also checks
        // the order. A text without a translation appears as its key, for example
        // root/job_names/@never, while one set through text() appears with its placeholders filled
        // in.
        std::vector<std::string> out;
        for (const auto& entry : button(name).button->spots()) {
            if (auto* t = dynamic_cast<gui::TextButtonSpot*>(entry.spot.get()))
                out.push_back(narrow_text(t->markup(vanto::quobel::BasicButton::normal).text()));
            else if (auto* i = dynamic_cast<gui::ImageButtonSpot*>(entry.spot.get()))
                out.push_back(leaf(i->holder().name()));
            else
                out.push_back("?");
        }
        return out;
    }
    // The text of the button's spot whose text starts with the prefix.
    std::string spot_text(const std::string& name, const std::string& prefix) const
    {
        // rfind with position 0 can match only at the start, so this is a prefix test, and the
        // first match wins. An image spot is listed by its node name, so the prefix "progress "
        // with its space passes over the image "progress" and finds the text "progress 38".
        for (const std::string& s : spots(name))
            if (s.rfind(prefix, 0) == 0)
                return s;
        return "<none>";
    }
    // The tooltip's lines: node, y and text.
    std::vector<std::string> tooltip_lines(const std::string& job)
    {
        // Each call fills a fresh panel, so lines of an earlier job can't mix in. The job has to
        // be in the catalogue, because a false result from fill_tooltip fails the test here. A
        // text line is the node's name, a space and the text; an image line, such as
        // requirements_check_box, is the name alone.
        gui::SpotsPanel panel;
        EXPECT_TRUE(list->fill_tooltip(panel, job));
        std::vector<std::string> out;
        for (const auto& spot : panel.spots()) {
            auto* t = dynamic_cast<gui::SpotsPanelTextSpot*>(spot.get());
            auto* i = dynamic_cast<gui::SpotsPanelImageSpot*>(spot.get());
            out.push_back((t ? leaf(t->holder().name()) : i ? leaf(i->holder().name()) : "?") +
                          (t ? " " + narrow_text(t->markup().text()) : ""));
        }
        return out;
    }
    // The scene's jobs, each {name, wage, extra keys...}.
    void jobs_xml(const std::string& body) { level_xml(body); }
};

// A wage that is not a number breaks ordinary comparison, so it needs a fixed place: e comes
// first. Then b and d tie at 40 and keep their catalogue order, followed by c at 50 and a at 60.
TEST_F(JobList, SortedByCatalogueWageWithTiesInCatalogueOrder)
{
    layout();
    jobs_xml(R"(<jobs jobs="a; b; c; d; e">
        <a building="ratusha" wage="60"/>
        <b building="ratusha" wage="40" times_to_expert="1" expert_bonus_k="2"/>
        <c building="ratusha" wage="50"/>
        <d building="ratusha" wage="40"/>
        <e building="ratusha" wage="nan"/>
      </jobs>)");
    open();
    // Sorting by the shown wage would put b last, since 120 is above a's 60. The expected order
    // has it still tied with d at 40, which proves that the catalogue wage is the key.
    jobs->shifts_worked["b"] = 1; // an expert: the shown wage is 120, the place stays
    list->recreate_buttons();
    EXPECT_EQ(order(), (std::vector<std::string>{"e", "b", "d", "c", "a"}));
}

// The fit happens while the list is being opened: the mode is switched off again before the sizes
// are read, and they stay. In design mode the screen takes the back picture's 300 x 200, or keeps
// its stored 1024 x 768 when there is no such picture, and the scroll bar takes its least size.
TEST_F(JobList, DesignModeFitsTheStoredLayoutToTheBackAndTheScrollBar)
{
    using vanto::quobel::ConfigStore;
    using Size = vanto::math::Dimensions2<int>;
    struct Case {
        bool design;
        bool back;
        Size screen;
    };
    // The scroll bar's stored size is 50 x 4; its arrows need more height
    // and less width than that.
    const Case cases[] = {
        {false, true, {1024, 768}},
        {true, true, {300, 200}},
        {true, false, {1024, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.design ? "design" : "plain") + (c.back ? " with back" : " without back"));
        if (c.back)
            picture("gui/windows/job_perk_back", 300, 200);
        layout_xml(R"(<gui><game_screens><job position="0; 0" dimensions="1024; 768">
              <scroll position="10; 10" dimensions="50; 4"/></job></game_screens></gui>)");
        // The setting belongs to the whole application, so it is put back right after open() to
        // keep it from reaching later cases and tests. Each change needs the sync() to bring
        // design_mode_value up to date.
        ConfigStore::application().set_config_bool("debug/@design_mode", c.design);
        design_mode_value.sync();
        open();
        ConfigStore::application().set_config_bool("debug/@design_mode", false);
        design_mode_value.sync();
        const Size least = list->scroll_bar().min_dimensions();
        // These two guards keep the later comparison meaningful. A fit that could only grow would
        // leave the width at 50, and one that could only shrink would leave the height at 4, so
        // the expected size needs both directions.
        ASSERT_LT(least.width, 50);
        ASSERT_GT(least.height, 4);
        EXPECT_EQ(list->dimensions(), c.screen);
        const Size scroll = c.design ? least : Size{50, 4};
        EXPECT_EQ(list->scroll_bar().dimensions(), scroll);
        // The list points into the scene, so it is released before restart() prepares the next
        // case.
        list.reset();
        restart();
    }
}

// Two columns put the third plate at the start of row two, y = 30 + 45 = 75, and the content is
// 250 x 145. Zero columns act as one: the third plate is at y = 30 + 2 * 45 = 120 and the content
// is 140 x 190. Three columns put it at x = 20 + 2 * 110 = 240, with content of 360 x 100.
TEST_F(JobList, GridPlacesAndContentSize)
{
    struct Case {
        const char* cols;
        Point2<int> third;
        vanto::math::Dimensions2<int> content;
    };
    // 100 x 40 plates from (20, 30), gaps 10 x 5; the content is the
    // largest edges plus the first position.
    const Case cases[] = {
        {"2", {20, 75}, {20 + 210 + 20, 30 + 85 + 30}},
        {"0", {20, 120}, {20 + 100 + 20, 30 + 130 + 30}},
        {"3", {240, 30}, {20 + 320 + 20, 30 + 40 + 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cols);
        layout(c.cols);
        // The rising wages make the sorted order a, b, c, so c is the third plate in every case.
        jobs_xml(R"(<jobs jobs="a; b; c"><a building="ratusha" wage="1"/><b building="ratusha" wage="2"/>
            <c building="ratusha" wage="3"/></jobs>)");
        open();
        EXPECT_EQ(button("a").button->position(), (Point2<int>{20, 30}));
        EXPECT_EQ(button("c").button->position(), c.third);
        EXPECT_EQ(list->content().dimensions(), c.content);
        list.reset();
        restart();
    }
}

// The wage is a floating-point number shown as an int. Converting NaN or a value beyond int's
// range is undefined in C++, so the limits have to be applied before the conversion: NaN and
// negative wages give 0, and 1e30 gives the largest int.
TEST_F(JobList, WageShowsTheWholeNumberWithinItsRange)
{
    layout();
    text("root/common/@wage", u"wage %wage%");
    jobs_xml(R"(<jobs jobs="low; none; huge; plain">
        <low building="ratusha" wage="-3"/><none building="ratusha" wage="nan"/>
        <huge building="ratusha" wage="1e30"/><plain building="ratusha" wage="15.7"/></jobs>)");
    open();
    EXPECT_EQ(spot_text("low", "wage"), "wage 0");
    EXPECT_EQ(spot_text("none", "wage"), "wage 0");
    EXPECT_EQ(spot_text("huge", "wage"), "wage " + std::to_string(std::numeric_limits<int>::max()));
    EXPECT_EQ(spot_text("plain", "wage"), "wage 16") << "the catalogue's next pay, rounded";
}

// Progress is shifts worked over shifts needed, shown as a rounded percentage: 3 of 8 is 37.5 and
// shows as 38. At or past the goal, as with 12 of 2, a fixed text replaces the number. When no
// shifts are needed there is nothing to divide by, so the result is 1 after any work and 0 before
// it.
TEST_F(JobList, ExpertProgressAndTheMarkOfTheHerosJob)
{
    layout();
    text("root/job/@in_progress", u"progress %percent%");
    jobs_xml(R"(<jobs jobs="never; some; done; instant; fresh">
        <never building="ratusha" times_to_expert="4"/><some building="ratusha" times_to_expert="8"/>
        <done building="ratusha" times_to_expert="2"/><instant building="ratusha" times_to_expert="0"/>
        <fresh building="ratusha" times_to_expert="0"/></jobs>)");
    // Set before open(), so the first build of the buttons already sees the shifts and the hero's
    // job.
    jobs->shifts_worked = {{"some", 3}, {"done", 12}, {"instant", 1}};
    hero->params.job = "never";
    open();
    // The full list fixes the drawing order as well as the content. A job never worked but needing
    // 4 shifts still shows "progress 0", unlike "fresh" below, which needs none and shows no
    // progress spot at all.
    EXPECT_EQ(spots("never"), (std::vector<std::string>{"back", "progress", "progress 0", "your_job",
                                                         "root/job_names/@never", "root/building_names/@ratusha",
                                                         "root/common/@wage", "icon"}));
    EXPECT_EQ(spot_text("some", "progress "), "progress 38");
    EXPECT_EQ(spot_text("done", "root/job/"), "root/job/@in_progress_complete");
    EXPECT_EQ(spot_text("instant", "root/job/"), "root/job/@in_progress_complete") << "worked once: complete";
    // The prefix has no trailing space here, so it rules out the progress image as well as its
    // text.
    EXPECT_EQ(spot_text("fresh", "progress"), "<none>") << "never worked, no shifts needed: nothing to show";
    EXPECT_EQ(JobButtonsControl::expert_progress(*jobs, "instant"), 1.0f);
    EXPECT_EQ(JobButtonsControl::expert_progress(*jobs, "fresh"), 0.0f);
}

TEST_F(JobList, ANewJobIsTakenAtTheClickAndMarkedOnTheNextUpdate)
{
    layout();
    jobs_xml(R"(<jobs jobs="cook; maid"><cook building="ratusha" wage="1"/><maid building="ratusha" wage="2"/></jobs>)");
    hero->params.job = "cook";
    open();
    // Kept only to compare addresses: the same button must still be there after the click.
    gui::ButtonWithSpots* old = button("cook").button.get();
    // The second argument says whether the job is available. The click changes the hero and the
    // message line at once but only marks the buttons dirty, because the click comes from one of
    // those buttons and a rebuild here would destroy it while its handler is still running.
    list->on_job_clicked("maid", true);
    EXPECT_EQ(hero->params.job, "maid");
    EXPECT_EQ(host.line(), u"root/common/@new_job");
    EXPECT_TRUE(list->buttons_dirty());
    EXPECT_EQ(button("cook").button.get(), old) << "no button goes inside the click";
    EXPECT_EQ(actions, std::vector<std::string>{}) << "nothing is dispatched";
    update();
    EXPECT_FALSE(list->buttons_dirty());
    EXPECT_EQ(spot_text("maid", "your_job"), "your_job");
    EXPECT_EQ(spot_text("cook", "your_job"), "<none>");
}

// Clicking the job the hero already has asks whether to go to work. The walk's target is the
// building in that job's catalogue entry, here taverna, and it is issued although this test adds
// no such building to the town.
TEST_F(JobList, GoWorkYesClosesThenWalksNoOnlyReleases)
{
    layout();
    jobs_xml(R"(<jobs jobs="cook"><cook building="taverna" wage="1"/></jobs>)");
    hero->params.job = "cook";
    open();
    std::vector<std::string> order;
    list->close_callback = [&] { order.push_back("close"); };

    list->on_job_clicked("cook", true);
    // Holding a shared pointer keeps the first box alive, so the second can't be given the same
    // address and the comparison below stays reliable.
    const std::shared_ptr<gui::MessageBoxControl> first = list->go_work_box();
    ASSERT_NE(first, nullptr);
    list->on_job_clicked("cook", true);
    ASSERT_NE(list->go_work_box(), first) << "a second box replaces the first";
    EXPECT_EQ(attached.size(), 2u);
    EXPECT_EQ(attached.back().layer, 2);
    const auto size = list->go_work_box()->dimensions();
    // The box is centred on the 1024 x 768 screen with whole-number division; a box 300 wide, for
    // example, would start at x = 362.
    EXPECT_EQ(list->go_work_box()->position(), (Point2<int>{(1024 - size.width) / 2, (768 - size.height) / 2}));
    EXPECT_EQ(hero->params.job, "cook") << "the hero's own job never changes him";

    list->go_work_box()->on_button("no");
    update();
    EXPECT_EQ(list->go_work_box(), nullptr);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(scene->scripts.empty());

    list->on_job_clicked("cook", true);
    list->go_work_box()->on_button("yes");
    update();
    EXPECT_EQ(order, std::vector<std::string>{"close"});
    EXPECT_EQ(scene->scripts, (std::vector<std::string>{"move_hero_to_building action_delay=-1.00 "
                                                         "building_name=taverna call_on_arrive=true instantly=false"}));
    EXPECT_EQ(list->go_work_box(), nullptr);

    // A job the catalogue no longer holds: the screen closes all the same,
    // and the hero walks nowhere.
    order.clear();
    scene->scripts.clear();
    list->on_job_clicked("cook", true);
    // The job is changed while the box is open. No walk follows, which shows that the target is
    // looked up from the hero's job at the answer and not remembered from the click; otherwise he
    // would still go to taverna.
    hero->params.job = "ghost";
    list->go_work_box()->on_button("yes");
    update();
    EXPECT_EQ(order, std::vector<std::string>{"close"});
    EXPECT_TRUE(scene->scripts.empty());
    EXPECT_EQ(list->go_work_box(), nullptr);

    // Without a close callback only the walk is left.
    hero->params.job = "cook";
    // An empty callback is allowed, so the list has to test it before calling. The scripts were
    // cleared above and the previous answer added none, so the single script counted below is this
    // walk.
    list->close_callback = nullptr;
    list->on_job_clicked("cook", true);
    list->go_work_box()->on_button("yes");
    update();
    EXPECT_EQ(scene->scripts.size(), 1u);
    EXPECT_EQ(list->go_work_box(), nullptr);
}

// Clicking a locked job goes through its conditions in order and offers a box for the first one
// that can be acted on. An item leads to its shop and a skill to the building that trains it,
// provided that building exists and is open and it is not the tutorial's first day. When no
// condition qualifies, only the message line is shown.
TEST_F(JobList, ALockedJobExplainsTheFirstRequirementTheHeroCanActOn)
{
    struct Case {
        const char* name;
        // The text starts inside the boss element's opening tag: first the conditions attribute,
        // then the closing bracket, then the child elements. The loop supplies the tag's beginning
        // and "</boss>".
        const char* conditions; // the job's conditions list, as XML
        bool first_day_with_tutorial;
        // The last case uses a further value, "market closed", which closes the market but leaves
        // colledge open.
        const char* building_state; // "open", "closed" or "missing"
        const char* box;            // the box's buttons, or "" for the message line
        const char* walk;           // the scripts after "yes"
    };
    // These strings are named locals because the cases keep only their c_str() pointers, which
    // must stay valid through the loop. The bar separates two scripts and fixes their order: the
    // screen closes first, then the hero walks.
    const std::string walk_market =
        "close_screen action_delay=-1.00|move_hero_to_building action_delay=-1.00 building_name=market "
        "call_on_arrive=true instantly=false";
    const std::string walk_college =
        "close_screen action_delay=-1.00|move_hero_to_building action_delay=-1.00 building_name=colledge "
        "call_on_arrive=true instantly=false";
    // The expert case gets its "ok" box even on the tutorial's first day and with no buildings,
    // because it only explains and sends the hero nowhere. Luck has no training building and
    // furniture offers no walk, so both fall back to the message. In the last case the closed shop
    // is passed over and the skill behind it decides.
    const Case cases[] = {
        {"item", R"(conditions="item_exist"><item_exist group_name="market" item_name="hat"/>)", false, "open",
         "yes; no", walk_market.c_str()},
        {"item, tutorial's first day", R"(conditions="item_exist"><item_exist group_name="market" item_name="hat"/>)",
         true, "open", "", ""},
        {"item, closed shop", R"(conditions="item_exist"><item_exist group_name="market" item_name="hat"/>)", false,
         "closed", "", ""},
        {"item, no shop", R"(conditions="item_exist"><item_exist group_name="market" item_name="hat"/>)", false,
         "missing", "", ""},
        {"skill", R"(conditions="enough_skill"><enough_skill skill_name="intellect" value="50"/>)", false, "open",
         "yes; no", walk_college.c_str()},
        {"skill, tutorial's first day", R"(conditions="enough_skill"><enough_skill skill_name="intellect" value="50"/>)",
         true, "open", "", ""},
        {"skill, closed college", R"(conditions="enough_skill"><enough_skill skill_name="charm" value="50"/>)", false,
         "closed", "", ""},
        {"skill trained nowhere", R"(conditions="enough_skill"><enough_skill skill_name="luck" value="50"/>)", false,
         "open", "", ""},
        {"expert", R"(conditions="job_expert"><job_expert job_name="cook"/>)", true, "missing", "ok", ""},
        {"furniture only", R"(conditions="furniture_exist"><furniture_exist group_name="mebel" furniture_name="bed"/>)",
         false, "open", "", ""},
        {"closed shop, then a skill",
         R"(conditions="item_exist; enough_skill"><item_exist group_name="market" item_name="hat"/><enough_skill skill_name="intellect" value="50"/>)",
         false, "market closed", "yes; no", walk_college.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout();
        jobs_xml(std::string(R"(<jobs jobs="cook; boss"><cook building="ratusha"/><boss building="ratusha" )") +
                 c.conditions + "</boss></jobs>");
        const std::string state = c.building_state;
        if (state != "missing") {
            // The market is open only for "open", while colledge is open for anything but
            // "closed". That difference is what makes "market closed" work.
            building("market", state == "open");
            building("colledge", state != "closed");
        }
        // The tutorial object has to be in the scene before the click, since the choice between
        // box and message depends on it.
        if (c.first_day_with_tutorial)
            scene->add_object(std::make_shared<TutorialSceneObject>());
        open();
        ASSERT_FALSE(button("boss").available);
        EXPECT_EQ(leaf(button("boss").button->holder()->name()), "button_deny");
        list->on_job_clicked("boss", false);
        const auto& box = list->requirement_dialog();
        if (std::string(c.box).empty()) {
            EXPECT_EQ(box, nullptr);
            EXPECT_EQ(host.line(), u"root/common/@cant_job_now");
        } else {
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->buttons().size(), std::string(c.box) == "ok" ? 1u : 2u);
            EXPECT_EQ(host.line(), u"") << "the line is cleared";
            box->on_button(std::string(c.box) == "ok" ? "ok" : "yes");
            update();
            // The scripts are joined in the order they were issued, so one comparison checks their
            // number, order and arguments. For the "ok" box the expected string is empty.
            std::string scripts;
            for (const std::string& s : scene->scripts)
                scripts += (scripts.empty() ? "" : "|") + s;
            EXPECT_EQ(scripts, c.walk);
            EXPECT_EQ(list->requirement_dialog(), nullptr);
        }
        EXPECT_EQ(hero->params.job, "") << "a locked job is never taken";
        list.reset();
        restart();
    }
}

// The market is open, so the box offers a real walk. Refusing it must issue no script at all, not
// even close_screen, and still release the box on the update.
TEST_F(JobList, NoAnswersWalkNowhere)
{
    layout();
    jobs_xml(R"(<jobs jobs="boss"><boss building="ratusha" conditions="item_exist">
        <item_exist group_name="market" item_name="hat"/></boss></jobs>)");
    building("market");
    open();
    list->on_job_clicked("boss", false);
    ASSERT_NE(list->requirement_dialog(), nullptr);
    list->requirement_dialog()->on_button("no");
    update();
    EXPECT_TRUE(scene->scripts.empty());
    EXPECT_EQ(list->requirement_dialog(), nullptr);
}

// Neither job has conditions, so the building alone decides. The taverna exists and is closed,
// which locks cook; ratusha was never added, and a missing building doesn't lock clerk.
TEST_F(JobList, ABuildingThatIsClosedLocksItsJobs)
{
    layout();
    jobs_xml(R"(<jobs jobs="cook; clerk"><cook building="taverna"/><clerk building="ratusha"/></jobs>)");
    building("taverna", false);
    open();
    EXPECT_FALSE(button("cook").available);
    EXPECT_TRUE(button("clerk").available) << "a building the town lacks leaves the job open";
}

// The sign of the morale picks the line before any rounding, so -0.4 gives the negative line with
// the amount 0, "-0". The minus and plus stand in the texts themselves, so the amount is passed
// without its sign. 2.5 gives 3, so halves round away from zero and not to the even number.
TEST_F(JobList, TooltipLinesMoraleRoundingAndTheClosedBuildingLast)
{
    layout();
    text("root/job/info/@negative_morale", u"-%morale%");
    text("root/job/info/@positive_morale", u"+%morale%");
    jobs_xml(R"(<jobs jobs="tired; glad; even; locked">
        <tired building="ratusha" morale="-0.4"/><glad building="ratusha" morale="2.5"/>
        <even building="ratusha" morale="0"/>
        <locked building="taverna" morale="-1" conditions="enough_skill">
          <enough_skill skill_name="charm" value="5"/></locked></jobs>)");
    building("taverna", false);
    hero->params.job = "glad";
    open();
    EXPECT_EQ(tooltip_lines("tired"), (std::vector<std::string>{"title root/job_names/@tired", "negative_morale -0"}));
    EXPECT_EQ(tooltip_lines("glad"),
              (std::vector<std::string>{"title root/job_names/@gladroot/job/@your_job", "positive_morale +3"}));
    EXPECT_EQ(tooltip_lines("even"),
              (std::vector<std::string>{"title root/job_names/@even", "zero_morale root/job/info/@zero_morale"}));
    // Each failed requirement is a check box image followed by its text. The closed taverna adds
    // one more such pair after the job's own conditions.
    EXPECT_EQ(tooltip_lines("locked"),
              (std::vector<std::string>{"title root/job_names/@locked", "negative_morale -1",
                                        "requirements_text root/job/info/@requirements_text",
                                        "requirements_check_box", "requirements_param root/requirements/@not_enough_skill",
                                        "requirements_check_box",
                                        "requirements_param root/job/info/@building_disabled"}));
    // An unknown job is reported by false, which tooltip_lines() would count as a failure, so the
    // call is made directly.
    gui::SpotsPanel none;
    EXPECT_FALSE(list->fill_tooltip(none, "ghost"));
}

// With two columns, plate a covers x from 20 to 120 and plate b from 130 to 230, both with y from
// 30 to 70. The pointer positions below are chosen from these ranges.
TEST_F(JobList, TheTooltipStandsOnItsBottomLeftPointAndGoesWithThePointer)
{
    layout();
    jobs_xml(R"(<jobs jobs="a; b"><a building="ratusha"/><b building="ratusha"/></jobs>)");
    open();
    // The list has to be put up first for the pointer messages to reach it.
    put_up(list);
    move(70, 50); // on the first plate
    ASSERT_NE(list->shown_tooltip(), nullptr);
    ASSERT_EQ(list->tooltip_button()->name, "a");
    const auto& tooltip = *list->shown_tooltip();
    // The layout gives the bottom left corner, so the top depends on the height: a tooltip 80 high
    // would start at y = 420.
    EXPECT_EQ(tooltip.position(), (Point2<int>{100, 500 - tooltip.dimensions().height}));
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].control, list->shown_tooltip().get());
    EXPECT_EQ(attached[0].layer, 2);

    // A rebuild replaces the button data that the tooltip refers to, so an old pointer would
    // dangle. The lookup by name gives the tooltip its new button while the pointer stays still.
    list->set_buttons_dirty();
    update();
    ASSERT_NE(list->tooltip_button(), nullptr) << "found again by name after the rebuild";
    EXPECT_EQ(list->tooltip_button()->name, "a");

    move(180, 50); // the second plate
    EXPECT_EQ(list->tooltip_button()->name, "b");
    move(5, 5); // between plates, on the screen
    EXPECT_EQ(list->shown_tooltip(), nullptr);
    move(70, 50);
    ASSERT_NE(list->shown_tooltip(), nullptr);
    router->on_input_message(0x0201, 1, window_messages::at(70, 50)); // a press on the plate
    EXPECT_EQ(list->shown_tooltip(), nullptr) << "a press hides it";
    ASSERT_NE(list->pressed_button(), nullptr);
    // (72, 52) is still on plate a, where a plain hover would bring the tooltip back, so its
    // absence comes from the held button.
    move(72, 52);
    EXPECT_EQ(list->shown_tooltip(), nullptr) << "held while the button is pressed";
    // The release ends the press begun above, so the test doesn't finish with a button still held.
    router->on_input_message(0x0202, 0, window_messages::at(72, 52));
}

} // namespace
