// The newspaper page: which text tells the offer of the day, the share off
// as a whole percentage, the sales stamp, and the page's presses: inside
// swallowed, outside closing it while still reaching what lies beneath.

#include "game/shops/NewsPaperPage.h"
#include "game/catalogues/DiscountsSceneObject.h"

#include "../minigames/MiniGameFixture.h"
#include "game_framework/gui/SpotTestSupport.h"

#include "quobel/gui/Events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace minigame_test;
using vanto::math::Point2;

namespace {

// Checks the newspaper page on two levels. news_offer_text() is tested as a plain function on
// offers built by hand, which fixes the order of its rules and its rounding. NewsControl is tested
// on a scene: the fixture's constructor lays the page out, only_offer() writes the settings of one
// offer and adds the catalogue, and only then is a page built. Events go straight to the page's
// handle(), whose result tells whether the page took them.
const std::string common = vanto::quobel::common_property_manager_id;

// Takes each field the text rules compete over, so a table row can make several bonuses hold at
// once and show which one wins.
DiscountData news_paper_offer(const char* place, float discount, const char* food, float morale, float time, float magic,
                   float speed)
{
    DiscountData d;
    d.place = place;
    d.discount = discount;
    d.free_food = food;
    d.visit_morale_bonus = morale;
    d.time_units_bonus = time;
    d.magic_units_bonus = magic;
    d.dayly_speed_k = speed;
    return d;
}

struct NewsPage : MiniGameFixture {
    std::shared_ptr<DiscountsSceneObject> discounts = std::make_shared<DiscountsSceneObject>();
    vanto::quobel::Input input;

    // The page covers x from 200 to 600 and y from 100 to 400, which the presses below rely on for
    // inside and outside.
    NewsPage()
    {
        const std::string page = news_page_layout_path();
        setting(common, page, "position", "200; 100");
        setting(common, page, "dimensions", "400; 300");
        setting(common, page + "/sales", "image", "stamp");
        scene->images["stamp"] = spot_test::solid(20, 20);
        // The file name is the offer's place, so this is the picture that offer_image() is
        // expected to find for "taverna".
        scene->images["gui/windows/newspaper/discount_images/taverna"] = spot_test::solid(8, 8);
    }
    // The scene's only offer of the day.
    void only_offer(const std::string& key, const std::string& value)
    {
        level_setting("root/scenes/main/discounts", "discounts", "today");
        level_setting("root/scenes/main/discounts/today", "place", "taverna");
        level_setting("root/scenes/main/discounts/today", "probability", "1");
        // Neutral values go in first and the wanted key is written after them, since it may be one
        // of the three. With "discount" and "0.125" the morale stays 0 and the food empty; the
        // other order would wipe the value out.
        for (const char* k : {"discount", "visit_morale_bonus", "free_food"})
            level_setting("root/scenes/main/discounts/today", k, std::string(k) == "free_food" ? "" : "0");
        level_setting("root/scenes/main/discounts/today", key, value);
        discounts->discounts_enabled = true;
        // Added last, when the settings and the flag are already in place.
        scene->add_object(discounts);
    }
    bool press(NewsControl& page, Point2<int> at)
    {
        // The event is made from the input, so the position has to be set before it.
        input.set_position(at);
        vanto::quobel::SelectPressEvent event(input);
        return page.handle(event).value();
    }
};

} // namespace

// The rules hold in the order free food, morale, time, magic, speed, and the share off is what
// remains when none of them does. Each row takes away the winner of an earlier one and leaves the
// later bonuses set, so a swapped pair of rules changes a key.
TEST(NewsOfferText, TheFirstRuleThatHoldsPicksTheText)
{
    // The percentage rounds halves up: 0.125 gives 12.5 and so 13. The 0.145 row also depends on
    // the arithmetic being done in float: 0.145f lies slightly below 0.145, yet its float product
    // with 100 rounds to 14.5 and shows 15, while a product in double would stay under 14.5 and
    // show 14.
    struct Case {
        const char* what;
        DiscountData offer;
        std::string key;
        std::u16string discount; // the "%discount%" parameter, when there is one
    } cases[] = {
        {"a free food first, even with a discount", news_paper_offer("taverna", 0.2f, "soup", 5, 5, 5, 5),
         "root/discounts/free_food/@taverna", u""},
        {"morale before time", news_paper_offer("ratusha", 0, "", 5, 5, 5, 5), "root/discounts/visit_morale_bonus/@ratusha", u""},
        {"time before magic", news_paper_offer("ratusha", 0, "", 0, 5, 5, 5), "root/discounts/visit_time_units_bonus/@ratusha",
         u""},
        {"magic before speed", news_paper_offer("ratusha", 0, "", -1, 0, 5, 5), "root/discounts/visit_magic_units_bonus/@ratusha",
         u""},
        {"speed", news_paper_offer("ratusha", 0, "", 0, -3, 0, 0.5f), "root/discounts/visit_dayly_speed_k_bonus/@ratusha", u""},
        {"negative bonuses never pick their text", news_paper_offer("taverna", 0.2f, "", -5, -5, -5, -5),
         "root/discounts/@taverna", u"20"},
        {"0.125 shows 13", news_paper_offer("taverna", 0.125f, "", 0, 0, 0, 0), "root/discounts/@taverna", u"13"},
        {"0.145 shows 15, its hundredfold being 14.5", news_paper_offer("taverna", 0.145f, "", 0, 0, 0, 0),
         "root/discounts/@taverna", u"15"},
        {"0.005 shows 1", news_paper_offer("taverna", 0.005f, "", 0, 0, 0, 0), "root/discounts/@taverna", u"1"},
        {"nothing at all: the share off, 0", news_paper_offer("taverna", 0, "", 0, 0, 0, 0), "root/discounts/@taverna", u"0"},
    };
    for (const Case& c : cases) {
        const NewsOfferText text = news_offer_text(c.offer);
        EXPECT_EQ(text.key, c.key) << c.what;
        const auto it = text.parameters.find(u"%discount%");
        // A missing parameter reads as an empty string, so the rows with u"" expect that no
        // percentage is handed to the text.
        EXPECT_EQ(it == text.parameters.end() ? std::u16string() : it->second, c.discount) << c.what;
    }
    const NewsOfferText food = news_offer_text(news_paper_offer("taverna", 0, "soup", 0, 0, 0, 0));
    // Only the presence of the food's name is checked, not its wording.
    EXPECT_EQ(food.parameters.count(u"%food_name%"), 1u);
}

TEST_F(NewsPage, TheStampShowsForAShareOffWhateverTheText)
{
    struct Case {
        const char* key;
        const char* value;
        bool stamp;
    } cases[] = {
        {"discount", "0.125", true},
        {"visit_morale_bonus", "10", false},
        {"discount", "0", false},
    };
    for (const Case& c : cases) {
        // The catalogue of the previous case leaves the scene before a new one is made, so the
        // scene holds one offer at a time and no state passes from case to case.
        scene->remove_object(discounts.get());
        discounts = std::make_shared<DiscountsSceneObject>();
        only_offer(c.key, c.value);
        NewsControl page(scene.get());
        EXPECT_EQ(page.stamp_shown(), c.stamp) << c.key << " " << c.value;
        EXPECT_NE(page.offer_image(), nullptr) << "the building's picture";
    }
    // Written directly, because only_offer() can set just one key beside its neutral values and
    // this case needs two. Place and probability remain from the loop.
    level_setting("root/scenes/main/discounts/today", "free_food", "soup");
    level_setting("root/scenes/main/discounts/today", "discount", "0.2");
    scene->remove_object(discounts.get());
    discounts = std::make_shared<DiscountsSceneObject>();
    discounts->discounts_enabled = true;
    scene->add_object(discounts);
    NewsControl page(scene.get());
    // The text follows the first rule, free food, while the stamp looks at the share off alone.
    EXPECT_EQ(page.news_text_key(), "root/discounts/free_food/@taverna");
    EXPECT_TRUE(page.stamp_shown()) << "a free food with a share off shows the stamp too";
}

TEST_F(NewsPage, APressOutsideClosesItAndStillReachesWhatLiesBeneath)
{
    only_offer("discount", "0.2");
    NewsControl page(scene.get());
    EXPECT_EQ(page.position(), Point2<int>(200, 100));
    EXPECT_TRUE(press(page, {300, 200})) << "inside: swallowed";
    EXPECT_FALSE(page.closed());
    // The press closes the page and is still reported as not handled, which is what lets a control
    // beneath receive it.
    EXPECT_FALSE(press(page, {100, 50})) << "outside: not handled";
    EXPECT_TRUE(page.closed());

    // The first page is closed by now, so a fresh one takes the remaining events.
    NewsControl other(scene.get());
    input.set_position({300, 200});
    vanto::quobel::SelectPressEvent taken(input);
    // The position is inside the page, where a press would be swallowed, so only the handler
    // already set can make this one pass.
    taken.set_handler(&other);
    EXPECT_FALSE(other.handle(taken).value()) << "an event another control took passes";
    // A new event at the same position with no handler set, so the page takes it, and a move does
    // not close the page.
    vanto::quobel::PositionEvent move(input, {0, 0});
    EXPECT_TRUE(other.handle(move).value()) << "moves over the page are swallowed";
    EXPECT_FALSE(other.closed());
}
