// The food screen: its plates in a grid, eating with the once-a-day rule
// and the eat-food task's exception, relaxation items, the money and time
// checks with the go_sleep button, the day's free food (only after every
// check, at what was paid), the hover tooltip with the HUD preview, and
// the back's size stored as the screen's in design mode.

#include "game/shops/FoodButtonsControl.h"

#include "game/catalogues/FoodsSceneObject.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/SceneResources.h"
#include "game/shops/ShopFixture.h"
#include "game/tasks/DuelFoodJobFunTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/hud/InterfaceControl.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;
using vanto::math::Point2;

const std::string kFoodScreenLayout = "root/gui/game_screens/food";

// The catalogue, task, resource and HUD objects exist from construction, so a test can write
// levels and offers first; open() then hands them to the scene, starts it and builds the screen.
// The screen pointer is null until open() has run, and the helpers below use it without a check.
struct FoodScreen : ShopFixture {
    std::shared_ptr<FoodsSceneObject> foods = std::make_shared<FoodsSceneObject>();
    std::shared_ptr<TasksSceneObject> tasks = std::make_shared<TasksSceneObject>();
    std::shared_ptr<SceneResourcesObject> resources = std::make_shared<SceneResourcesObject>();
    std::shared_ptr<InterfaceSceneObject> hud = std::make_shared<InterfaceSceneObject>();
    std::shared_ptr<FoodButtonsControl> screen;
    vanto::quobel::Input input;

    void TearDown() override
    {
        // The screen was built on the bare pointer of scene.get(), so it goes before the base
        // tears down. Left to the member's destructor, it would last until after
        // ShopFixture::TearDown() has run.
        screen.reset();
        ShopFixture::TearDown();
    }

    // The taverna's pie (a meal of 5 for 2 time units and 4 morale), tea
    // (a rest of 3 for 1 unit and 2 morale) and stew (a meal of 8 for 5 units).
    void stock()
    {
        level("foods", "groups", "taverna");
        level("foods/taverna", "foods", "pie; tea; stew");
        for (const auto& [name, price, time, morale, food] :
             std::vector<std::tuple<const char*, const char*, const char*, const char*, const char*>>{
                 {"pie", "5", "2", "4", "true"}, {"tea", "3", "1", "2", "false"}, {"stew", "8", "5", "6", "true"}}) {
            level(std::string("foods/taverna/") + name, "price", price);
            level(std::string("foods/taverna/") + name, "time", time);
            level(std::string("foods/taverna/") + name, "morale", morale);
            level(std::string("foods/taverna/") + name, "food", food);
        }
    }
    // Plates of 100 x 40, two to a row with gaps of 10 x 5 from (20, 30).
    void open(const char* cols = "2")
    {
        // Plates, layout and catalogue are written before start() and before the screen is built.
        // An item's level may still be changed later: tests rewrite a time or morale after open()
        // and expect the next eat or hover to use it.
        stock();
        picture("plate", 100, 40);
        set_layout(kFoodScreenLayout, "position", "0; 0");
        set_layout(kFoodScreenLayout, "dimensions", "1024; 768");
        set_layout(kFoodScreenLayout, "cols", cols);
        set_layout(kFoodScreenLayout, "button_offset", "10; 5");
        set_layout(kFoodScreenLayout + "/panel", "position", "0; 0");
        set_layout(kFoodScreenLayout + "/panel", "dimensions", "600; 600");
        set_layout(kFoodScreenLayout + "/panel", "first_position", "20; 30");
        set_layout(kFoodScreenLayout + "/button/back", "normal_image", "plate");
        set_layout(kFoodScreenLayout + "/button_not_food/back", "normal_image", "plate");
        scene->add_object(foods);
        scene->add_object(tasks);
        scene->add_object(resources);
        scene->add_object(hud);
        start();
        auto& d = session.dispatcher();
        // Both handlers append to the actions list that the fixture shares with eat(), so the
        // order of entries is the order of dispatch. The cast in the second one rests on
        // relaxed_id travelling with a NameEventAction, which is the type make_relaxed_action()
        // returns.
        d.add_handler(food_eaten_id, [this](const logic::BaseAction& a) { actions.push_back(describe(a)); });
        d.add_handler(relaxed_id, [this](const logic::BaseAction& a) {
            actions.push_back("relaxed " + static_cast<const NameEventAction&>(a).name);
        });
        // The hero's figures are set after start() and are the base of the sums in the tests: a
        // pie takes money from 100 to 95 and time from 20 to 18, and lifts morale from 50 to 54.
        // The morale cap of 100 leaves room for these gains.
        hero->params.base_max_morale = 100.0f;
        hero->params.base_max_time_units = 40.0f;
        hero->params.money = 100.0f;
        hero->params.time_units = 20.0f;
        hero->params.morale = 50.0f;
        screen = std::make_shared<FoodButtonsControl>(scene.get(), "taverna");
        host.install(*screen);
    }
    // Clearing first makes the result this call's actions alone, and an empty result means the
    // food was refused. For an accepted item that raises morale, the payment stands at index 2,
    // after the morale and time effects; at full morale the first entry is missing and the payment
    // moves to index 1.
    std::vector<std::string> eat(const std::string& food)
    {
        actions.clear();
        screen->eat(food);
        return actions;
    }
    // Today's offer: the food free at the place.
    void free_food(const std::string& place, const std::string& food)
    {
        // One discount with probability 1 leaves the day's offer no choice. Tests call this before
        // open(), or follow it with set_day() so that a new day takes up the changed offer.
        level("discounts", "discounts", "today");
        level("discounts/today", "place", place);
        level("discounts/today", "free_food", food);
        level("discounts/today", "probability", "1");
        discounts->discounts_enabled = true;
    }
    // An empty group or food name accepts any place or food. The task is returned so that the
    // caller can mark it complete, since the tasks object keeps it for the rest of the test.
    std::shared_ptr<EatFoodTaskSceneObject> eat_task(const std::string& group, const std::string& food)
    {
        auto task = std::make_shared<EatFoodTaskSceneObject>();
        tasks->add_task(task);
        // After the scene has bound the task to its (empty) node.
        task->food_group = group;
        task->food_name = food;
        return task;
    }
    Point2<int> centre(const std::string& food) const
    {
        // The food must have a plate here, as the button is used unchecked. Half of 100 x 40 adds
        // 50 and 20 to the plate's absolute corner, which lands well inside it and clear of the
        // gaps.
        const vanto::quobel::Control* button = screen->item_button(food);
        const Point2<int> at = button->absolute_position();
        return {at.x + button->dimensions().width / 2, at.y + button->dimensions().height / 2};
    }
    void move(Point2<int> to, const vanto::quobel::Control* handler = nullptr)
    {
        input.set_position(to);
        vanto::quobel::PositionEvent event(input, {0, 0});
        // The handler stands for the control that took the event before the screen sees it, and
        // null for none. The cast is needed because item_button() gives a const pointer.
        event.set_handler(const_cast<vanto::quobel::Control*>(handler));
        screen->handle(event);
    }
    void press(Point2<int> at)
    {
        input.set_position(at);
        vanto::quobel::SelectPressEvent event(input);
        screen->handle(event);
    }
    std::map<std::string, float> previews() const
    {
        // Without a HUD control the map is empty as well, so a test that expects no previews first
        // asserts that the control exists; otherwise it would pass whatever the screen did.
        return hud->control() ? hud->control()->stat_previews() : std::map<std::string, float>{};
    }
};

TEST_F(FoodScreen, PlatesStandInTheGridInCatalogueOrder)
{
    open("2");
    ASSERT_EQ(screen->buttons().size(), 3u);
    EXPECT_EQ(screen->buttons()[0]->food_name, "pie");
    // A column step is 100 + 10 = 110 and a row step 40 + 5 = 45. From (20, 30) the second plate
    // stands at x = 130, and the third wraps to the next row at y = 75.
    EXPECT_EQ(screen->buttons()[0]->button->position(), (Point2<int>{20, 30}));
    EXPECT_EQ(screen->buttons()[1]->button->position(), (Point2<int>{130, 30}));
    EXPECT_EQ(screen->buttons()[2]->button->position(), (Point2<int>{20, 75}));
    EXPECT_EQ(screen->buttons()[2]->button->dimensions(), (vanto::math::Dimensions2<int>{100, 40}));
}

TEST_F(FoodScreen, NoColumnsCountAsOne)
{
    open("0");
    // With one column the third plate is two row steps down: 30 + 2 * 45 = 120.
    EXPECT_EQ(screen->buttons()[2]->button->position(), (Point2<int>{20, 120}));
}

TEST_F(FoodScreen, NegativeColumnsPutEveryPlateInTheFirstRow)
{
    open("-1");
    // No wrap happens, so the third plate is two column steps along: 20 + 2 * 110 = 240.
    EXPECT_EQ(screen->buttons()[2]->button->position(), (Point2<int>{240, 30}));
}

TEST_F(FoodScreen, AMealPaysSpendsGainsAndTellsInOrder)
{
    open();
    EXPECT_EQ(eat("pie"), (std::vector<std::string>{"get_stat_param_effect morale", "spend_stat_param_effect time_units",
                                                     "money_spent taverna 5", "food_eaten taverna/pie"}));
    EXPECT_FLOAT_EQ(hero->money(), 95.0f);
    EXPECT_FLOAT_EQ(hero->params.time_units, 18.0f);
    EXPECT_FLOAT_EQ(hero->params.morale, 54.0f);
    EXPECT_TRUE(hero->params.ate_today);
    // This fixture stores no text for the key, so the line shown is the key's path itself.
    EXPECT_EQ(host.line(), u"root/common/@tasty");
    EXPECT_FLOAT_EQ(hero->money_earned(), 0.0f);
    EXPECT_EQ(played_sounds(), (std::vector<std::string>{"money_spent", "eat_food"})) << "the town's, then the meal's";
}

TEST_F(FoodScreen, ARestNeverCountsAsTheMealAndMayBeHadAgain)
{
    open();
    // The meal is marked as had beforehand, so a rest that fell under the once-a-day rule would be
    // refused on the first pass. Two teas at 3 leave 94 of 100. The actions are cleared for each
    // eat, while the sounds pile up over both.
    hero->params.ate_today = true;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(eat("tea"), (std::vector<std::string>{"get_stat_param_effect morale",
                                                         "spend_stat_param_effect time_units", "money_spent taverna 3",
                                                         "relaxed taverna"}));
    EXPECT_EQ(host.line(), u"root/common/@relaxy");
    EXPECT_FLOAT_EQ(hero->money(), 94.0f);
    EXPECT_EQ(played_sounds(), (std::vector<std::string>{"money_spent", "relax_taverna", "money_spent", "relax_taverna"}))
        << "the place's own";
}

TEST_F(FoodScreen, ASecondMealOnlyForAnOpenEatFoodTaskThatWantsIt)
{
    const struct {
        const char* name;
        bool task;
        const char* group;
        const char* food;
        bool complete;
        bool eaten;
    } cases[] = {
        {"no task", false, "", "", false, false},         {"any group, any food", true, "", "", false, true},
        {"this place, this food", true, "taverna", "stew", false, true},
        {"another place", true, "banket", "", false, false}, {"another food", true, "", "pie", false, false},
        {"a complete task", true, "", "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One screen serves all the rows. Time is not reset between them: two rows eat a stew of 5
        // units, which takes the hero from 20 to 10, so a refusal here comes from the meal rule
        // and not from a lack of time.
        if (!screen)
            open();
        std::shared_ptr<EatFoodTaskSceneObject> task = eat_task(c.group, c.food);
        // A row without a task still adds one, but already complete, and a complete task gives no
        // right to a second meal.
        task->complete = !c.task || c.complete;
        hero->params.ate_today = true;
        hero->params.money = 100.0f;
        host.messages.clear();
        const bool eaten = !eat("stew").empty();
        EXPECT_EQ(eaten, c.eaten);
        if (!c.eaten) {
            EXPECT_EQ(host.line(), u"root/common/@already_eaten");
            EXPECT_FLOAT_EQ(hero->money(), 100.0f);
        }
        task->complete = true; // out of the next case's way
    }
}

TEST_F(FoodScreen, MoneyAndTimeChecks)
{
    // The rows walk the order of the checks: money first, then time. An item longer than the time
    // left is still eaten as long as some time remains, so 3 units pay for a 5-unit stew, the rest
    // is cut at 0 and the go_sleep button is called for. With 0 units the food is refused and the
    // button is called for too.
    const struct {
        const char* name;
        const char* food;
        float money;
        float time;
        bool eaten;
        float time_after;
        int go_sleeps;
        const char16_t* line;
    } cases[] = {
        {"money equal to the price", "pie", 5.0f, 10.0f, true, 8.0f, 0, u"root/common/@tasty"},
        {"one unit short", "pie", 4.0f, 10.0f, false, 10.0f, 0, u"root/common/@not_enough_money"},
        {"3 units eat a 5-unit item", "stew", 50.0f, 3.0f, true, 0.0f, 1, u"root/common/@tasty"},
        {"no time left", "pie", 50.0f, 0.0f, false, 0.0f, 1, u"root/common/@not_enough_time_units"},
        {"short of both: money first", "stew", 1.0f, 0.0f, false, 0.0f, 0, u"root/common/@not_enough_money"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is reset in each row, or the first eaten pie would turn the later rows into
        // refusals for a second meal. It also lets the check below tell that a refused meal leaves
        // the flag false.
        hero->params.ate_today = false;
        hero->params.money = c.money;
        hero->params.time_units = c.time;
        host.go_sleeps = 0;
        clear_sounds();
        const bool eaten = !eat(c.food).empty();
        EXPECT_EQ(eaten, c.eaten);
        EXPECT_FLOAT_EQ(hero->params.time_units, c.time_after);
        EXPECT_EQ(host.go_sleeps, c.go_sleeps);
        // Messages are not cleared between rows, but neighbouring rows expect different lines, so
        // a line left over from the row before would fail here.
        EXPECT_EQ(host.line(), c.line);
        EXPECT_EQ(hero->params.ate_today, c.eaten);
        const std::vector<std::string> sounds =
            c.eaten ? std::vector<std::string>{"money_spent", "eat_food"} : std::vector<std::string>{};
        EXPECT_EQ(played_sounds(), sounds) << "a refused meal plays nothing";
    }
}

TEST_F(FoodScreen, NoTimeAndAnItemWithoutTimePasses)
{
    open();
    // The time check applies to items that take time. A tea of 0 units passes with 0 units left
    // and does not call for the go_sleep button, unlike the stew that uses up the last units.
    level("foods/taverna/tea", "time", "0");
    hero->params.time_units = 0.0f;
    EXPECT_FALSE(eat("tea").empty());
    EXPECT_EQ(host.go_sleeps, 0);
}

TEST_F(FoodScreen, MoraleAtItsCapShowsNoGain)
{
    open();
    hero->params.morale = 100.0f;
    // The gain of 4 is cut to nothing at the cap of 100, so the morale effect is left out and the
    // time effect comes first.
    EXPECT_EQ(eat("pie").front(), "spend_stat_param_effect time_units");
    EXPECT_FLOAT_EQ(hero->params.morale, 100.0f);
}

TEST_F(FoodScreen, TheFreeFoodIsFreeOnceAtItsPlaceAndPaysNothing)
{
    free_food("taverna", "pie");
    open();
    EXPECT_EQ(eat("pie"), (std::vector<std::string>{"get_stat_param_effect morale", "spend_stat_param_effect time_units",
                                                     "money_spent taverna 0", "food_eaten taverna/pie"}));
    EXPECT_FLOAT_EQ(hero->money(), 100.0f);
    EXPECT_TRUE(discounts->offer_claimed);
    ASSERT_NE(screen->free_food_box(), nullptr);
    EXPECT_EQ(attached.size(), 1u);
    // Without this reset the second pie would be refused as a second meal, and index 2 below would
    // read past an empty list.
    hero->params.ate_today = false;
    EXPECT_EQ(eat("pie")[2], "money_spent taverna 5") << "once a day";
    EXPECT_FLOAT_EQ(hero->money(), 95.0f);
}

TEST_F(FoodScreen, TheFreeFoodElsewhereOrOfAnotherFoodCosts)
{
    free_food("banket", "pie");
    open();
    EXPECT_EQ(eat("pie")[2], "money_spent taverna 5");
    free_food("taverna", "stew");
    hero->params.ate_today = false;
    // The draw is fixed at 0 whatever it is asked for, so the new day's offer does not hang on
    // chance. The offer is now at the right place but for stew, so the pie still costs 5.
    discounts->set_draw([](float) { return 0.0f; });
    scene->set_day(1);
    EXPECT_EQ(eat("pie")[2], "money_spent taverna 5");
    EXPECT_EQ(screen->free_food_box(), nullptr);
}

TEST_F(FoodScreen, TheFreeFoodIsKeptWhenTheMealIsRefused)
{
    free_food("taverna", "pie");
    open();
    hero->params.time_units = 0.0f;
    EXPECT_TRUE(eat("pie").empty());
    EXPECT_EQ(host.line(), u"root/common/@not_enough_time_units");
    // Claiming before the time check would use up the free pie although nothing was eaten. The
    // same pie goes for 0 once there is time again.
    EXPECT_FALSE(discounts->offer_claimed);
    EXPECT_EQ(screen->free_food_box(), nullptr);
    EXPECT_TRUE(attached.empty());
    hero->params.time_units = 10.0f;
    EXPECT_EQ(eat("pie")[2], "money_spent taverna 0");
    EXPECT_TRUE(discounts->offer_claimed);
}

TEST_F(FoodScreen, ANewDaysOfferComesUnclaimed)
{
    free_food("taverna", "pie");
    open();
    EXPECT_EQ(eat("pie")[2], "money_spent taverna 0");
    // The new day clears the claim, and with one discount of probability 1 the offer is the same
    // pie again.
    scene->set_day(1);
    hero->params.ate_today = false;
    EXPECT_EQ(eat("pie")[2], "money_spent taverna 0") << "claimed yesterday, free again today";
}

TEST_F(FoodScreen, HoverShowsTheTooltipAndPreviewAndLeavingClearsThem)
{
    open();
    hud->on_update(0.0f);
    ASSERT_NE(hud->control(), nullptr);
    move(centre("pie"), screen->item_button("pie"));
    ASSERT_NE(screen->food_tooltip(), nullptr);
    const vanto::quobel::Tooltip* first = screen->food_tooltip().get();
    EXPECT_EQ(screen->hovered_food(), "pie");
    // A preview holds the value the hero would end at, not the change: 50 + 4 = 54 morale and 20 -
    // 2 = 18 time units.
    EXPECT_EQ(previews(), (std::map<std::string, float>{{"morale", 54.0f}, {"time_units", 18.0f}}));
    move(centre("pie"), screen->item_button("pie"));
    EXPECT_EQ(screen->food_tooltip().get(), first) << "kept within the plate";
    move(centre("tea"), screen->item_button("tea"));
    EXPECT_NE(screen->food_tooltip().get(), first);
    EXPECT_EQ(screen->hovered_food(), "tea");
    // Two ways off a plate are tried: (5, 5) is on the screen but before the first plate at (20,
    // 30), and (2000, 2000) is outside the 1024 x 768 screen.
    move({5, 5});
    EXPECT_EQ(screen->food_tooltip(), nullptr);
    EXPECT_TRUE(previews().empty());
    move(centre("tea"), screen->item_button("tea"));
    move({2000, 2000});
    EXPECT_EQ(screen->food_tooltip(), nullptr);
    EXPECT_EQ(screen->hovered_food(), "");
    EXPECT_TRUE(previews().empty());
}

TEST_F(FoodScreen, PreviewStaysInBoundsAndSkipsAMealAfterEating)
{
    open();
    level("foods/taverna/stew", "time", "30");
    level("foods/taverna/stew", "morale", "90");
    hud->on_update(0.0f);
    ASSERT_NE(hud->control(), nullptr);
    move(centre("stew"), screen->item_button("stew"));
    // Both ends are cut: 50 + 90 = 140 shows as the cap of 100, and 20 - 30 shows as 0.
    EXPECT_EQ(previews(), (std::map<std::string, float>{{"morale", 100.0f}, {"time_units", 0.0f}}));
    // Leaving the plate first makes the next move a new hover. Staying within the plate keeps the
    // old tooltip, so the changed ate_today would not be put to the test.
    move({5, 5});
    hero->params.ate_today = true;
    move(centre("stew"), screen->item_button("stew"));
    EXPECT_NE(screen->food_tooltip(), nullptr) << "the tooltip still tells";
    EXPECT_TRUE(previews().empty());
    move(centre("tea"), screen->item_button("tea"));
    EXPECT_FALSE(previews().empty()) << "a rest is always previewed";
}

TEST_F(FoodScreen, APressedPlateShowsNoTooltipUntilLeft)
{
    open();
    move(centre("pie"), screen->item_button("pie"));
    press(centre("pie"));
    EXPECT_EQ(screen->food_tooltip(), nullptr);
    move(centre("pie"), screen->item_button("pie"));
    EXPECT_EQ(screen->food_tooltip(), nullptr);
    // A press holds back the tooltip until the mouse has left the plate. This move ends the press
    // and does nothing more, so it takes a second move over the tea to bring its tooltip.
    move(centre("tea"), screen->item_button("tea"));
    EXPECT_EQ(screen->pressed_button(), nullptr);
    EXPECT_EQ(screen->food_tooltip(), nullptr) << "the first move off the plate only ends the press";
    move(centre("tea"), screen->item_button("tea"));
    EXPECT_NE(screen->food_tooltip(), nullptr);
}

TEST_F(FoodScreen, AnEventAnotherControlTookHidesTheTooltip)
{
    open();
    move(centre("pie"), screen->item_button("pie"));
    ASSERT_NE(screen->food_tooltip(), nullptr);
    vanto::quobel::Control other;
    // The point is still the middle of the pie, so the other handler alone must be what hides the
    // tooltip.
    move(centre("pie"), &other);
    EXPECT_EQ(screen->food_tooltip(), nullptr);
}

TEST(FoodActions, BuildersCarryTheirNames)
{
    const NameEventAction relaxed = make_relaxed_action("taverna");
    EXPECT_EQ(relaxed.id, relaxed_id);
    EXPECT_EQ(relaxed.name, "taverna");
    const ItemEventAction eaten = make_food_eaten_action("taverna", "pie");
    EXPECT_EQ(eaten.id, food_eaten_id);
    EXPECT_EQ(eaten.group, "taverna");
    EXPECT_EQ(eaten.name, "pie");
}

TEST_F(FoodScreen, DesignModeStoresTheBacksSizeAsTheScreens)
{
    using Size = vanto::math::Dimensions2<int>;
    const char* const common = vanto::quobel::common_property_manager_id;
    picture("gui/windows/food_back", 640, 480);
    open();
    EXPECT_EQ(value(common, kFoodScreenLayout, "dimensions"), "1024; 768");
    EXPECT_EQ(screen->dimensions(), (Size{1024, 768}));
    // The first screen, built outside design mode, leaves the stored 1024 x 768 alone although the
    // back picture is 640 x 480. The size is taken from the back when a screen is built, so a
    // second one has to be made inside this scope.
    const DesignModeScope mode(true);
    screen = std::make_shared<FoodButtonsControl>(scene.get(), "taverna");
    EXPECT_EQ(value(common, kFoodScreenLayout, "dimensions"), "640; 480");
    EXPECT_EQ(screen->dimensions(), (Size{640, 480}));
}

} // namespace
