// The purchase rules every shop shares, run on each shop through a driver
// that stocks it, picks its items and presses its buy button: money equal
// to the price passes, one unit less is refused and changes nothing, the
// item events come in selection order before the morale effect and the
// money spent, morale stays under its cap, and the price paid is the one
// shown, with charm and today's offer for this building only.

#include "game/shops/GoodsButtonsControl.h"

#include "game/base/GamePaths.h"
#include "game/catalogues/FoodsSceneObject.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/catalogues/PerformancesSceneObject.h"
#include "game/catalogues/PetsSceneObject.h"
#include "game/catalogues/SuperMarketSceneObject.h"
#include "game/catalogues/VehiclesSceneObject.h"
#include "game/shops/CharacterModificationsButtonsControl.h"
#include "game/shops/ClothingShopFixture.h"
#include "game/shops/FoodButtonsControl.h"
#include "game/shops/FurnitureButtonsControl.h"
#include "game/shops/PerformanceButtonsControl.h"
#include "game/shops/PetButtonsControl.h"
#include "game/shops/ShopFixture.h"
#include "game/shops/SuperMarketButtonsControl.h"
#include "game/shops/VehicleButtonsControl.h"
#include "game/subject/FakeSubjectData.h"
#include "game/subject/SubjectImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace shop_test;

// What a purchase case needs of a shop.
struct ShopDriver {
    // PurchaseFlow owns its driver through a pointer to this base, so deleting it must reach the
    // derived destructor, which releases the shop screen and the catalogues.
    virtual ~ShopDriver() = default;
    // The building the shop charges at, which is also its items' group.
    virtual std::string building() const = 0;
    // The word that opens an item's line in the recorded actions. Tests compare these lines as
    // text, so it has to match the recorded wording exactly.
    virtual std::string item_event() const = 0;
    // Level keys of the items at their catalogue prices and of the morale
    // bonus; before the session starts.
    virtual void stock(ShopFixture& f, const std::vector<std::pair<std::string, float>>& items, float bonus) = 0;
    // After the session started: the shop is made and hosted.
    virtual void open(ShopFixture& f) = 0;
    // Takes the test's short name, such as "cup". Drivers whose catalogue keys look different
    // translate it themselves: the pet shop clicks "cup_1", the atelier tries on "part1_1".
    virtual void pick(const std::string& item) = 0;
    // May be called again without a new pick: after a refusal the selection must still be there,
    // and ASuccessClearsAnEarlierRefusal relies on that.
    virtual void buy() = 0;
    // Answers in the test's names, not in catalogue keys, so that one expected list such as
    // {"cup"} fits each shop.
    virtual std::vector<std::string> picked() const = 0;
    // Also takes the test's name. It is asked after a purchase and after a refusal, so it has to
    // tell the two apart for an item that was only picked.
    virtual bool owns(const std::string& item) const = 0;
    // The total the shop shows for its selection.
    virtual std::uint64_t shown_total() const = 0;
    // Whether the selection holds more than one item.
    virtual bool many() const { return true; }
    // The actions of a purchase of the items for the sum.
    virtual std::vector<std::string> purchase(const std::vector<std::string>& items, std::uint64_t sum,
                                              bool effect) const
    {
        // For the market, {"cup"} at 30 with an effect gives "goods_buyed market/cup",
        // "get_stat_param_effect morale", "money_spent market 30". Tests compare the whole list,
        // so an extra, missing or misplaced action fails them. Shops that report in another order
        // or wording override this.
        std::vector<std::string> out;
        for (const std::string& item : items)
            out.push_back(item_event() + " " + building() + "/" + item);
        // One effect line stands for the whole purchase, however many items were in it.
        if (effect)
            out.push_back("get_stat_param_effect morale");
        out.push_back("money_spent " + building() + " " + std::to_string(sum));
        return out;
    }
    // Morale gained by a purchase of that many items.
    virtual float morale_gain(std::size_t items, float bonus) const { return static_cast<float>(items) * bonus; }
    // A purchase changes the hero's morale.
    virtual bool gives_morale() const { return true; }
    // The message line after a purchase.
    virtual std::u16string success_line() const { return {}; }
};

// The market fits the base rules as they are: it takes several items, lists the item events before
// the money and adds the bonus once per item, so purchase and morale_gain are not overridden. Its
// catalogue comes from the fixture, which is why nothing is added to the scene here.
struct MarketDriver : ShopDriver {
    ShopFixture* f = nullptr;
    std::shared_ptr<GoodsButtonsControl> market;

    std::string building() const override { return "market"; }
    std::string item_event() const override { return "goods_buyed"; }
    void stock(ShopFixture& fixture, const std::vector<std::pair<std::string, float>>& items, float bonus) override
    {
        // Kept for owns(), which looks into the fixture's goods after the purchase. The pointer
        // stays null until stock() has run.
        f = &fixture;
        std::string list;
        for (const auto& [name, price] : items) {
            // Builds the separated list the level expects, "cup; jug; pot", with no separator
            // before the first name.
            list += (list.empty() ? "" : "; ") + name;
            fixture.level("goods/market/" + name, "price", std::to_string(price));
        }
        fixture.level("goods", "groups", "market");
        fixture.level("goods", "morale_bonus", std::to_string(bonus));
        fixture.level("goods/market", "goods", list);
    }
    void open(ShopFixture& fixture) override
    {
        market = std::make_shared<GoodsButtonsControl>(fixture.scene.get(), "market");
        fixture.host.install(*market);
        // One short frame after hosting, after each pick and after the purchase lets the market
        // finish whatever it leaves to its update before a test reads the cart or the actions.
        market->on_update(0.01f);
    }
    void pick(const std::string& item) override
    {
        market->on_goods_click(item);
        market->on_update(0.01f);
    }
    void buy() override
    {
        market->buy();
        market->on_update(0.01f);
    }
    std::vector<std::string> picked() const override
    {
        std::vector<std::string> out;
        // Keeps the cart's own order, so a refused purchase can be checked against the picks as
        // they were made.
        for (const auto& entry : market->cart().entries())
            out.push_back(entry->goods_name);
        return out;
    }
    bool owns(const std::string& item) const override { return f->goods->has_item("market", item); }
    // The sum over the cart, not the last pick: with cup at 45 and jug at 5 it has to read 50.
    std::uint64_t shown_total() const override { return market->cart().total(); }
};

// The atelier: items named as variants of the hero's parts; the bonus
// once per purchase, no morale effect shown.
struct ClothingDriver : ShopDriver {
    ShopFixture* f = nullptr;
    // Holds the part data that stock() fills in. It is declared before the catalogue and the
    // control because members are destroyed in reverse order, so this driver lets go of those two
    // first.
    subject_test::ProviderScope provider;
    std::shared_ptr<ClothingsSceneObject> clothings = std::make_shared<ClothingsSceneObject>();
    std::shared_ptr<ClothingButtonsControl> shop;
    std::map<std::string, std::string> items; // test name to item

    std::string building() const override { return "atelie"; }
    std::string item_event() const override { return "clothing_buyed"; }
    void stock(ShopFixture& fixture, const std::vector<std::pair<std::string, float>>& list, float bonus) override
    {
        f = &fixture;
        std::string names;
        int part = 0;
        for (const auto& [name, price] : list) {
            // Each test name gets a part and a sub-group of its own. The number is raised before
            // use, so cup, jug and pot become part1_1, part2_1 and part3_1.
            const std::string sub_group = "part" + std::to_string(++part);
            provider.provider->data->add_part(sub_group, {1});
            // The other methods translate through this map with at(), which throws for a name that
            // was never stocked instead of quietly adding an empty entry.
            items[name] = sub_group + "_1";
            names += (names.empty() ? "" : "; ") + items[name];
            fixture.level("clothings/atelie/boy_set/" + items[name], "sub_group", sub_group);
            fixture.level("clothings/atelie/boy_set/" + items[name], "price", std::to_string(price));
        }
        fixture.level("clothings", "groups", "atelie");
        fixture.level("clothings", "morale_bonus", std::to_string(bonus));
        fixture.level("clothings/atelie/boy_set", "clothings", names);
        // The same set name stands in the level paths above and in the hero's image below. The
        // three have to agree, or the stocked items would belong to a set the hero does not wear.
        fixture.hero->look_set = "boy_set";
        fixture.hero->image = std::make_shared<SubjectImage>();
        fixture.hero->image->create("boy_set", "hero", "characters", nullptr);
        // The catalogue joins the scene while stocking, so it is already there when
        // PurchaseFlow::open starts the session.
        fixture.scene->add_object(clothings);
    }
    void open(ShopFixture& fixture) override
    {
        shop = std::make_shared<ClothingButtonsControl>(fixture.scene.get(), "atelie");
        fixture.host.install(*shop);
    }
    void pick(const std::string& item) override { shop->try_on(items.at(item)); }
    void buy() override
    {
        shop->buy();
        // The selection gets a frame of its own after the purchase, before the test asks whether
        // it is empty.
        shop->selected().on_update(0.01f);
    }
    std::vector<std::string> picked() const override
    {
        std::vector<std::string> out;
        // The outer loop runs over the selection to keep its order; the inner one looks the test
        // name up by item. With the loops swapped the result would come out in the map's
        // alphabetical order.
        for (const auto& entry : shop->selected().entries())
            for (const auto& [name, item] : items)
                if (item == entry->name)
                    out.push_back(name);
        return out;
    }
    bool owns(const std::string& item) const override { return clothings->has_clothing("atelie", items.at(item)); }
    std::uint64_t shown_total() const override
    {
        return static_cast<std::uint64_t>(shop->selected().total_price());
    }
    // The last parameter is ignored because this shop shows no effect line. A cup at 30 gives
    // "clothing_buyed atelie/part1_1", then "money_spent atelie 30".
    std::vector<std::string> purchase(const std::vector<std::string>& list, std::uint64_t sum, bool) const override
    {
        std::vector<std::string> mapped;
        for (const std::string& name : list)
            mapped.push_back(items.at(name));
        // The qualified name calls the base version directly; an unqualified call would come back
        // to this override and never end.
        return ShopDriver::purchase(mapped, sum, false);
    }
    // The item count does not matter here: three items with a bonus of 3 raise morale from 50 to
    // 53, where the market goes to 59.
    float morale_gain(std::size_t, float bonus) const override { return bonus; }
};

// The pet shop: one pet at a time, the money spent before the pet event.
struct PetDriver : ShopDriver {
    ShopFixture* f = nullptr;
    subject_test::ProviderScope provider;
    std::shared_ptr<PetsSceneObject> pets = std::make_shared<PetsSceneObject>();
    std::shared_ptr<HomeUpgradeSceneObject> home = std::make_shared<HomeUpgradeSceneObject>();
    std::shared_ptr<PetButtonsControl> shop;
    // The test name of the latest pick. The control knows the pet only by its key with the "_1"
    // ending, so this saves picked() and shown_total() from translating back.
    std::string last;

    std::string building() const override { return "zooshop"; }
    std::string item_event() const override { return "pet_buyed"; }
    void stock(ShopFixture& fixture, const std::vector<std::pair<std::string, float>>& list, float bonus) override
    {
        f = &fixture;
        std::string names;
        for (const auto& [name, price] : list) {
            provider.provider->data->add_part(name, {1});
            names += (names.empty() ? "" : "; ") + name + "_1";
            // All pets share one sub-group, unlike the furniture below, where each item has its
            // own.
            fixture.level("pets/zooshop/" + name + "_1", "sub_group", "all");
            fixture.level("pets/zooshop/" + name + "_1", "price", std::to_string(price));
        }
        fixture.level("pets", "groups", "zooshop");
        fixture.level("pets", "morale_bonus", std::to_string(bonus));
        fixture.level("pets/zooshop", "pets", names);
        home->home_image.create("home", "home", "home", nullptr);
        fixture.scene->add_object(pets);
        fixture.scene->add_object(home);
    }
    void open(ShopFixture& fixture) override
    {
        shop = std::make_shared<PetButtonsControl>(fixture.scene.get(), "zooshop");
        fixture.host.install(*shop);
    }
    void pick(const std::string& item) override
    {
        last = item;
        shop->on_pet_button(item + "_1");
    }
    void buy() override { shop->buy(); }
    std::vector<std::string> picked() const override
    {
        // The control's selection decides, since last keeps its value after a purchase and would
        // make a sold pet look selected.
        return shop->selected_pet().empty() ? std::vector<std::string>{} : std::vector<std::string>{last};
    }
    bool owns(const std::string& item) const override { return pets->has_item("zooshop", item + "_1"); }
    std::uint64_t shown_total() const override
    {
        const PetDataProp* pet = pets->find_item("zooshop", last + "_1");
        // The price comes from the shop's own reckoning, so charm and today's offer are in it; the
        // catalogue price alone would be too high whenever either applies. Without a stocked pick
        // the total is 0.
        return pet ? static_cast<std::uint64_t>(shop->price_of(*pet)) : 0;
    }
    // Skips the test of several items and ends the charm test after its first total.
    bool many() const override { return false; }
    std::vector<std::string> purchase(const std::vector<std::string>& list, std::uint64_t sum, bool) const override
    {
        // A pet at 30 gives "money_spent zooshop 30", then "pet_buyed zooshop/cup_1". The effect
        // flag is ignored, as no effect line is expected here.
        std::vector<std::string> out{"money_spent zooshop " + std::to_string(sum)};
        for (const std::string& name : list)
            out.push_back("pet_buyed zooshop/" + name + "_1");
        return out;
    }
    float morale_gain(std::size_t, float bonus) const override { return bonus; }
};

// One item per sub-group of the wonder shop, each a part's first set.
struct FurnitureDriver : ShopDriver {
    subject_test::ProviderScope provider;
    std::shared_ptr<FurnituresSceneObject> furnitures = std::make_shared<FurnituresSceneObject>();
    std::shared_ptr<HomeUpgradeSceneObject> home = std::make_shared<HomeUpgradeSceneObject>();
    std::shared_ptr<FurnitureButtonsControl> shop;
    std::string last;

    std::string building() const override { return "lavka_chudes"; }
    std::string item_event() const override { return "furniture_buyed"; }
    void stock(ShopFixture& fixture, const std::vector<std::pair<std::string, float>>& list, float bonus) override
    {
        std::string names;
        for (const auto& [name, price] : list) {
            provider.provider->data->add_part(name, {1});
            names += (names.empty() ? "" : "; ") + name + "_1";
            // The sub-group is the bare name and the item carries the "_1" ending: "cup" holds
            // "cup_1". The part added above has the same bare name.
            fixture.level("furnitures/lavka_chudes/" + name + "_1", "sub_group", name);
            fixture.level("furnitures/lavka_chudes/" + name + "_1", "price", std::to_string(price));
        }
        fixture.level("furnitures", "groups", "lavka_chudes");
        fixture.level("furnitures", "morale_bonus", std::to_string(bonus));
        fixture.level("furnitures/lavka_chudes", "furnitures", names);
        home->home_image.create("home", "home", "home", nullptr);
        fixture.scene->add_object(furnitures);
        fixture.scene->add_object(home);
    }
    void open(ShopFixture& fixture) override
    {
        shop = std::make_shared<FurnitureButtonsControl>(fixture.scene.get(), "lavka_chudes");
        fixture.host.install(*shop);
    }
    void pick(const std::string& item) override
    {
        last = item;
        shop->on_furniture_button(item + "_1");
    }
    void buy() override { shop->buy(); }
    std::vector<std::string> picked() const override
    {
        // As with the pets, the control says whether something is selected and last only supplies
        // the test's name for it.
        return shop->selected_furniture().empty() ? std::vector<std::string>{} : std::vector<std::string>{last};
    }
    bool owns(const std::string& item) const override { return furnitures->has_item("lavka_chudes", item + "_1"); }
    std::uint64_t shown_total() const override
    {
        const FurnitureDataProp* item = furnitures->find_item("lavka_chudes", last + "_1");
        // Asks the shop for the price the hero would pay, with a total of 0 when the last pick is
        // not in the catalogue.
        return item ? static_cast<std::uint64_t>(shop->price_of(*item)) : 0;
    }
    bool many() const override { return false; }
    std::vector<std::string> purchase(const std::vector<std::string>& list, std::uint64_t sum, bool) const override
    {
        // The money line comes first and the item after it, the reverse of the base order, and no
        // effect line is expected whatever the flag says.
        std::vector<std::string> out{"money_spent lavka_chudes " + std::to_string(sum)};
        for (const std::string& name : list)
            out.push_back("furniture_buyed lavka_chudes/" + name + "_1");
        return out;
    }
    float morale_gain(std::size_t, float bonus) const override { return bonus; }
};

// The shops that sell one item at a time: its name is remembered as the
// selection, the purchase is told by the item event after the money.
struct SingleItemDriver : ShopDriver {
    // Each derived stock() has to set this before anything else is asked, since price_here() and
    // several owns() overrides follow it without a check.
    ShopFixture* f = nullptr;
    std::string selected;
    bool many() const override { return false; }
    // A purchase that went through empties the selection.
    std::vector<std::string> picked() const override
    {
        // The selection is the driver's own memory and is never cleared, so emptiness is worked
        // out from ownership: after a refusal "cup" is still not owned and is returned, after a
        // purchase it is owned and the list is empty.
        return selected.empty() || owns(selected) ? std::vector<std::string>{} : std::vector<std::string>{selected};
    }
    void pick(const std::string& item) override
    {
        // Remembered before on_pick() runs, and needed even where on_pick() does nothing, because
        // buy() of the food place, the theatre and the potion shop passes this name on.
        selected = item;
        on_pick(item);
    }
    // Does nothing by default, for screens that need the item only at the moment of buying. The
    // vehicle and parlour screens override it to make their selection.
    virtual void on_pick(const std::string& item) { (void)item; }
    // What the hero pays for the item at this building.
    std::uint64_t price_here(float price) const
    {
        // The building is passed along so that an offer held elsewhere leaves the price alone. For
        // 50 with charm 4 of 10 and half off here the price is 22.5, expected as 23; the cast
        // alone would cut it to 22, so the rounding has to come before it.
        return static_cast<std::uint64_t>(whole_price(f->hero->discounted_price(price, building())));
    }
    std::vector<std::string> purchase(const std::vector<std::string>& items, std::uint64_t sum, bool) const override
    {
        // For the dealer, a cup at 30 gives "money_spent dealer 30", then "vehicle_buyed
        // dealer/cup". Food, theatre and parlour report differently and override this.
        std::vector<std::string> out{"money_spent " + building() + " " + std::to_string(sum)};
        for (const std::string& item : items)
            out.push_back(item_event() + " " + building() + "/" + item);
        return out;
    }
    // One item is sold at a time, so the bonus counts once and the item count is ignored.
    float morale_gain(std::size_t, float bonus) const override { return bonus; }
    // Catalogue prices by test name, before charm or offer. They are filled by list(), so a driver
    // that relies on the inherited shown_total() has to call it while stocking.
    std::map<std::string, float> prices;
    std::uint64_t shown_total() const override
    {
        auto it = prices.find(selected);
        return it == prices.end() ? 0 : price_here(it->second);
    }
    // The items' names and prices, remembered for the shown total.
    std::string list(const std::vector<std::pair<std::string, float>>& items)
    {
        std::string out;
        for (const auto& [name, price] : items) {
            out += (out.empty() ? "" : "; ") + name;
            // A side effect beside the returned text: dropping the call to list() would leave
            // shown_total() at 0 as well as the level without its items.
            prices[name] = price;
        }
        return out;
    }
};

struct VehicleDriver : SingleItemDriver {
    std::shared_ptr<VehiclesSceneObject> vehicles = std::make_shared<VehiclesSceneObject>();
    std::shared_ptr<VehicleButtonsControl> screen;

    std::string building() const override { return "dealer"; }
    std::string item_event() const override { return "vehicle_buyed"; }
    void stock(ShopFixture& fixture, const std::vector<std::pair<std::string, float>>& items, float bonus) override
    {
        // Set first because owns() and the inherited price_here() both read the hero through it.
        f = &fixture;
        fixture.level("vehicles", "groups", "dealer");
        fixture.level("vehicles", "morale_bonus", std::to_string(bonus));
        fixture.level("vehicles/dealer", "vehicles", list(items));
        for (const auto& [name, price] : items)
            fixture.level("vehicles/dealer/" + name, "price", std::to_string(price));
        fixture.scene->add_object(vehicles);
    }
    void open(ShopFixture& fixture) override
    {
        screen = std::make_shared<VehicleButtonsControl>(fixture.scene.get(), "dealer");
        fixture.host.install(*screen);
        // One frame after hosting, so the screen has been updated once before a vehicle is
        // selected on it.
        screen->on_update(0.01f);
    }
    void on_pick(const std::string& item) override { screen->on_select_vehicle(item, false); }
    void buy() override { screen->buy(); }
    // Ownership is read from the hero, who reports one vehicle, so only the latest purchase
    // counts. That is enough here, as these tests buy one item per shop.
    bool owns(const std::string& item) const override { return f->hero->vehicle() == item; }
};

struct PotionDriver : SingleItemDriver {
    std::shared_ptr<SuperMarketSceneObject> market = std::make_shared<SuperMarketSceneObject>();
    std::shared_ptr<SuperMarketButtonsControl> screen;

    std::string building() const override { return "alchim"; }
    std::string item_event() const override { return "super_market_item_buyed"; }
    // Makes MoraleStopsAtItsCap skip this shop, which is also why the bonus passed to stock() goes
    // unused. The other tests expect morale to stay at 50.
    bool gives_morale() const override { return false; }
    void stock(ShopFixture& fixture, const std::vector<std::pair<std::string, float>>& items, float) override
    {
        f = &fixture;
        fixture.level("super_market", "groups", "alchim");
        fixture.level("super_market/alchim", "items", list(items));
        for (const auto& [name, price] : items)
            fixture.level("super_market/alchim/" + name, "price", std::to_string(price));
        fixture.scene->add_object(market);
    }
    void open(ShopFixture& fixture) override
    {
        screen = std::make_shared<SuperMarketButtonsControl>(fixture.scene.get(), "alchim");
        fixture.host.install(*screen);
    }
    // Buys a single piece through the item's own panel. The panel is used without a check, so the
    // pick has to be an item that was stocked.
    void buy() override { screen->find_panel(selected)->buy(1); }
    bool owns(const std::string& item) const override { return market->owned_count("alchim", item) > 0; }
    // The button shows the price of the moment it was built.
    std::uint64_t shown_total() const override
    {
        // Read from the panel and not from price_here(), so the test sees what the button says.
        // For the two to agree, charm and offers have to be in place before the screen is made.
        return static_cast<std::uint64_t>(screen->find_panel(selected)->shown_price(1));
    }
};

// The food place and the theatre: the item's morale is the bonus, its time
// nothing; the morale effect comes first, the item event last.
struct FoodDriver : SingleItemDriver {
    std::shared_ptr<FoodsSceneObject> foods = std::make_shared<FoodsSceneObject>();
    std::shared_ptr<FoodButtonsControl> screen;

    std::string building() const override { return "taverna"; }
    std::string item_event() const override { return "food_eaten"; }
    void stock(ShopFixture& fixture, const std::vector<std::pair<std::string, float>>& items, float bonus) override
    {
        f = &fixture;
        fixture.level("foods", "groups", "taverna");
        fixture.level("foods/taverna", "foods", list(items));
        for (const auto& [name, price] : items) {
            fixture.level("foods/taverna/" + name, "price", std::to_string(price));
            // No time is used up, yet the purchase still reports a time effect, and purchase()
            // below expects that line.
            fixture.level("foods/taverna/" + name, "time", "0");
            // The bonus is written to each item here, where most other drivers write one
            // morale_bonus for the whole catalogue.
            fixture.level("foods/taverna/" + name, "morale", std::to_string(bonus));
        }
        fixture.scene->add_object(foods);
    }
    void open(ShopFixture& fixture) override
    {
        // Adds the eaten event to the recorded actions, where purchase() expects it as the last
        // line. It has to be registered before a purchase is made. The handler refers to the
        // fixture, which owns the session and so outlives the call.
        fixture.session.dispatcher().add_handler(
            food_eaten_id, [&fixture](const logic::BaseAction& a) { fixture.actions.push_back(describe(a)); });
        screen = std::make_shared<FoodButtonsControl>(fixture.scene.get(), "taverna");
        fixture.host.install(*screen);
    }
    void buy() override { screen->eat(selected); }
    std::u16string success_line() const override { return u"root/common/@tasty"; }
    // The argument is ignored: having eaten is a fact about the hero, not about one dish.
    bool owns(const std::string&) const override { return f->hero->params.ate_today; }
    // The morale effect whenever morale is below its cap, whatever the
    // item gives.
    std::vector<std::string> purchase(const std::vector<std::string>& items, std::uint64_t sum, bool) const override
    {
        // The flag is ignored: even with a bonus of 0 the morale line is expected, since morale
        // starts at 50, under its cap of 100. A cup at 30 ends with "money_spent taverna 30" and
        // "food_eaten taverna/cup".
        std::vector<std::string> out{"get_stat_param_effect morale", "spend_stat_param_effect time_units",
                                     "money_spent taverna " + std::to_string(sum)};
        for (const std::string& item : items)
            out.push_back("food_eaten taverna/" + item);
        return out;
    }
};

struct TheatreDriver : SingleItemDriver {
    std::shared_ptr<PerformancesSceneObject> performances = std::make_shared<PerformancesSceneObject>();
    std::shared_ptr<PerformanceButtonsControl> screen;

    std::string building() const override { return "theatre"; }
    std::string item_event() const override { return "performance_viewed"; }
    void stock(ShopFixture& fixture, const std::vector<std::pair<std::string, float>>& items, float bonus) override
    {
        f = &fixture;
        // The list of places is kept under "performances" here, not under "groups" as in the other
        // catalogues.
        fixture.level("performances", "performances", "theatre");
        fixture.level("performances/theatre", "performances", list(items));
        for (const auto& [name, price] : items) {
            fixture.level("performances/theatre/" + name, "price", std::to_string(price));
            fixture.level("performances/theatre/" + name, "time", "0");
            fixture.level("performances/theatre/" + name, "morale", std::to_string(bonus));
        }
        fixture.scene->add_object(performances);
    }
    void open(ShopFixture& fixture) override
    {
        // Records the viewing among the actions, as the food driver does for its meal; without it
        // the last expected line would be absent.
        fixture.session.dispatcher().add_handler(
            performance_viewed_id, [&fixture](const logic::BaseAction& a) { fixture.actions.push_back(describe(a)); });
        fixture.hero->params.ate_today = true; // no not-eaten alarm
        screen = std::make_shared<PerformanceButtonsControl>(fixture.scene.get(), "theatre");
        fixture.host.install(*screen);
    }
    void buy() override { screen->watch(selected); }
    std::u16string success_line() const override { return u"root/common/@performance_viewed"; }
    // A viewing leaves no item behind, so a count above zero stands for ownership.
    bool owns(const std::string& item) const override { return performances->view_count("theatre", item) > 0; }
    std::vector<std::string> purchase(const std::vector<std::string>& items, std::uint64_t sum,
                                      bool effect) const override
    {
        std::vector<std::string> out;
        // Here the flag does count, unlike at the food place: with a bonus of 0 the list begins
        // with the time line, followed by the money and the viewing.
        if (effect)
            out.push_back("get_stat_param_effect morale");
        out.push_back("spend_stat_param_effect time_units");
        out.push_back("money_spent theatre " + std::to_string(sum));
        for (const std::string& item : items)
            out.push_back("performance_viewed theatre/" + item);
        return out;
    }
};

// The parlour: the items are its colour slots in order (skin, hair, eyes)
// at the layout's prices; a pick opens the slot's edit, a purchase pays
// for it, and what was paid for counts as owned.
struct ParlourDriver : SingleItemDriver {
    subject_test::ProviderScope provider;
    std::shared_ptr<CharacterModificationsButtonsControl> screen;
    // The position in this list is the slot's number. It picks the price key in stock() and the
    // edit method in on_pick(), so the two tables must keep the same order.
    std::vector<std::string> slots;
    // Filled by buy() alone. The colour change leaves no item that could be looked up afterwards.
    std::vector<std::string> paid;

    std::string building() const override { return "morf"; }
    std::string item_event() const override { return "character_modified"; }
    bool gives_morale() const override { return false; }
    void stock(ShopFixture& fixture, const std::vector<std::pair<std::string, float>>& items, float) override
    {
        f = &fixture;
        const char* const keys[] = {"change_skin_price", "change_hair_price", "change_eye_price"};
        const std::string path = game_screen_layout_path("char_mod");
        list(items);
        // There are three price keys, so a fourth item would get no slot and picking it would open
        // no edit.
        for (std::size_t i = 0; i < items.size() && i < 3; ++i) {
            slots.push_back(items[i].first);
            // The prices go into the screen's layout, not into a level, and have to be there
            // before open() makes the screen.
            fixture.set_layout(path, keys[i], std::to_string(items[i].second));
        }
        provider.provider->data->add_part("body", {3});
        fixture.hero->image = std::make_shared<SubjectImage>();
        fixture.hero->image->create("boy_set", "hero", "characters", nullptr);
        // The hero's image wears the body part before the screen is made, so there is something
        // whose colours can be changed.
        fixture.hero->image->set_part_set("body", 0);
    }
    void open(ShopFixture& fixture) override
    {
        // Only the bare word is recorded, without building or item, and purchase() expects it in
        // that form.
        fixture.session.dispatcher().add_handler(
            character_modified_id, [&fixture](const logic::BaseAction&) { fixture.actions.push_back("character_modified"); });
        screen = std::make_shared<CharacterModificationsButtonsControl>(fixture.scene.get());
        fixture.host.install(*screen);
    }
    void on_pick(const std::string& item) override
    {
        void (CharacterModificationsButtonsControl::*const changes[])() = {
            &CharacterModificationsButtonsControl::on_change_skin, &CharacterModificationsButtonsControl::on_change_hair,
            &CharacterModificationsButtonsControl::on_change_eye};
        // The place in slots chooses the method: "cup", stocked first, opens the skin edit, and
        // "jug" the hair edit. An unknown name is left alone and never used as an index.
        const auto at = std::find(slots.begin(), slots.end(), item);
        if (at != slots.end())
            ((*screen).*changes[at - slots.begin()])();
    }
    void buy() override
    {
        // A slot of -1 means no edit is open. The payment counts as made only if an edit was open
        // before and is closed after it. When the money falls short the edit stays open, nothing
        // is noted as paid, and a second buy() can still succeed.
        const bool open_edit = screen->edited_slot() != -1;
        screen->on_pay();
        if (open_edit && screen->edited_slot() == -1)
            paid.push_back(selected);
    }
    bool owns(const std::string& item) const override
    {
        return std::find(paid.begin(), paid.end(), item) != paid.end();
    }
    // The pay button's price, fixed when the edit began.
    std::uint64_t shown_total() const override { return screen->edit_price(); }
    // The change first, the money after it.
    std::vector<std::string> purchase(const std::vector<std::string>& items, std::uint64_t sum, bool) const override
    {
        // Makes one identical line per item, since the event names no item: a cup at 30 gives
        // "character_modified", then "money_spent morf 30".
        std::vector<std::string> out(items.size(), "character_modified");
        out.push_back("money_spent morf " + std::to_string(sum));
        return out;
    }
};

// One row of the suite. It carries a maker and not a finished driver, so each test gets a new
// driver and no selection or catalogue passes from one test to the next.
struct ShopCase {
    // Becomes the ending of the test's name, so it has to be unique in the suite and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    std::function<std::unique_ptr<ShopDriver>()> make;
};

// Runs each test body once per shop. The bodies speak only to the ShopDriver interface and to the
// fixture's hero, host line and recorded actions, so what differs between shops belongs in a
// driver.
struct PurchaseFlow : ShopFixture, ::testing::WithParamInterface<ShopCase> {
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() already works
    // in this initialiser.
    std::unique_ptr<ShopDriver> shop = GetParam().make();

    // The shop's pictures go while the application lives.
    void TearDown() override
    {
        // Has to come before the base teardown. Left to the destructor, the driver would go only
        // after ShopFixture::TearDown had run.
        shop.reset();
        ShopFixture::TearDown();
    }

    void open(const std::vector<std::pair<std::string, float>>& items, float bonus = 2.0f)
    {
        // The order is fixed: the catalogues and level keys have to exist when the session starts,
        // and the screen is made only in a running session.
        shop->stock(*this, items, bonus);
        start();
        // Fills in the usual starting state, morale 50 under a cap of 100. A test that wants
        // another morale has to set it after open(), or it is overwritten here.
        hero->params.base_max_morale = 100.0f;
        hero->params.morale = 50.0f;
        shop->open(*this);
    }
    std::string spent(std::uint64_t amount) const
    {
        return "money_spent " + shop->building() + " " + std::to_string(amount);
    }
    // The shown total of a cup of 50 with charm 4 of 10 and today's offer of
    // half off at the place; the money spent must be the same.
    std::uint64_t pay_with_offer_at(const std::string& place)
    {
        // Offer and charm come before open() because some screens fix their price when they are
        // built, as the potion button does.
        offer(place, 0.5f);
        hero->skills.set_max_value("charm", 10.0f);
        hero->skills.set_value("charm", 4.0f);
        open({{"cup", 50.0f}});
        hero->params.money = 1000.0f;
        shop->pick("cup");
        // Read before buying, since a purchase that goes through empties the selection and the
        // total with it.
        const std::uint64_t shown = shop->shown_total();
        shop->buy();
        // Searches for the line and does not compare the whole list, because its place among the
        // actions differs from shop to shop.
        EXPECT_NE(std::find(actions.begin(), actions.end(), spent(shown)), actions.end());
        EXPECT_FLOAT_EQ(hero->money(), 1000.0f - static_cast<float>(shown));
        return shown;
    }
};

TEST_P(PurchaseFlow, MoneyEqualToThePricePassesAndLeavesNothing)
{
    open({{"cup", 30.0f}});
    // Exactly the price, the edge of the money check: a strict "more than" comparison would refuse
    // this purchase.
    hero->params.money = 30.0f;
    shop->pick("cup");
    shop->buy();
    EXPECT_FLOAT_EQ(hero->money(), 0.0f);
    EXPECT_TRUE(shop->owns("cup"));
    EXPECT_TRUE(shop->picked().empty());
    // The default bonus of 2 applies, so the effect flag is true; drivers without an effect line
    // ignore it.
    EXPECT_EQ(actions, shop->purchase({"cup"}, 30, true));
    EXPECT_FLOAT_EQ(hero->money_earned(), 0.0f) << "spending earns nothing";
}

TEST_P(PurchaseFlow, OneUnitShortIsRefusedAndNothingChanges)
{
    open({{"cup", 30.0f}});
    // The other side of the same edge, 29 against 30. Together with the test above it pins the
    // limit to one unit.
    hero->params.money = 29.0f;
    shop->pick("cup");
    shop->buy();
    EXPECT_EQ(host.line(), u"root/common/@not_enough_money");
    EXPECT_FLOAT_EQ(hero->money(), 29.0f);
    EXPECT_FLOAT_EQ(hero->params.morale, 50.0f);
    EXPECT_FALSE(shop->owns("cup"));
    EXPECT_EQ(shop->picked(), (std::vector<std::string>{"cup"}));
    // A refusal may not even report a failed attempt: one recorded action of whatever kind fails
    // this.
    EXPECT_TRUE(actions.empty());
}

TEST_P(PurchaseFlow, ItemEventsInSelectionOrderThenOneEffectThenTheSum)
{
    open({{"cup", 10.0f}, {"jug", 20.0f}, {"pot", 5.0f}}, 3.0f);
    if (!shop->many())
        GTEST_SKIP() << "one item at a time";
    hero->params.money = 100.0f;
    // The picks differ from the stocking order, which is also the alphabetical one, so events
    // sorted by catalogue or by name would be caught.
    for (const char* item : {"jug", "pot", "cup"})
        shop->pick(item);
    shop->buy();
    // 20 + 5 + 10 makes 35, reported as one sum and not as three payments, which leaves 65 of the
    // 100.
    EXPECT_EQ(actions, shop->purchase({"jug", "pot", "cup"}, 35, true));
    EXPECT_FLOAT_EQ(hero->money(), 65.0f);
    // The driver decides how the bonus counts: the market reaches 50 + 3 * 3 = 59, the atelier 50
    // + 3 = 53.
    EXPECT_FLOAT_EQ(hero->params.morale, 50.0f + shop->morale_gain(3, 3.0f));
}

TEST_P(PurchaseFlow, MoraleBonusZeroShowsNoEffect)
{
    open({{"cup", 10.0f}}, 0.0f);
    hero->params.money = 10.0f;
    shop->pick("cup");
    shop->buy();
    // Passing false drops the effect line where a driver heeds the flag. The food place still
    // expects its line, though morale stays at 50 there too.
    EXPECT_EQ(actions, shop->purchase({"cup"}, 10, false));
    EXPECT_FLOAT_EQ(hero->params.morale, 50.0f);
}

TEST_P(PurchaseFlow, MoraleStopsAtItsCap)
{
    if (!shop->gives_morale())
        GTEST_SKIP() << "no morale at the purchase";
    open({{"cup", 10.0f}, {"jug", 10.0f}}, 2.0f);
    hero->params.money = 100.0f;
    // One below the cap, so a bonus of 2 would overshoot: 101 with one item, 103 with two at the
    // market. Both have to end at the cap.
    hero->params.morale = 99.0f;
    shop->pick("cup");
    if (shop->many())
        shop->pick("jug");
    shop->buy();
    EXPECT_FLOAT_EQ(hero->params.morale, hero->max_morale());
}

TEST_P(PurchaseFlow, CharmTakesUpToAQuarterAndHalvesRoundAwayFromZero)
{
    // Charm 4 of 10 takes a tenth off: 50 -> 45, 5 -> 4.5 -> 5.
    hero->skills.set_max_value("charm", 10.0f);
    // A full charm takes a quarter off, so 4 of 10 takes 0.25 * 0.4 = 0.1. It is set before open()
    // so that prices fixed when a screen is built include it.
    hero->skills.set_value("charm", 4.0f);
    open({{"cup", 50.0f}, {"jug", 5.0f}});
    hero->params.money = 1000.0f;
    shop->pick("cup");
    EXPECT_EQ(shop->shown_total(), 45u);
    // The shops with one item at a time stop here; that they charge the charmed price they show is
    // checked through pay_with_offer_at().
    if (!shop->many())
        return;
    shop->pick("jug");
    EXPECT_EQ(shop->shown_total(), 50u);
    shop->buy();
    EXPECT_FLOAT_EQ(hero->money(), 950.0f);
    // Only the shops with several items get this far, and both report the money last.
    EXPECT_EQ(actions.back(), spent(50));
}

TEST_P(PurchaseFlow, TodaysOfferHereTakesItsShareAfterCharm)
{
    // Half of 45 is 22.5, shown and paid as 23.
    EXPECT_EQ(pay_with_offer_at(shop->building()), 23u);
}

// The counterpart of the test above: the offer is dropped but charm still applies, so 45 is
// expected and not the full 50.
TEST_P(PurchaseFlow, TodaysOfferElsewhereChangesNoPrice)
{
    EXPECT_EQ(pay_with_offer_at("elsewhere"), 45u);
}

TEST_P(PurchaseFlow, ASuccessClearsAnEarlierRefusal)
{
    open({{"cup", 30.0f}});
    hero->params.money = 10.0f;
    shop->pick("cup");
    shop->buy();
    ASSERT_EQ(host.line(), u"root/common/@not_enough_money");
    hero->params.money = 30.0f;
    // No new pick is made, so this also proves that the refusal kept the selection ready to buy.
    shop->buy();
    // For most shops this is empty, meaning the refusal is wiped; the food place and the theatre
    // put their own message in its stead.
    EXPECT_EQ(host.line(), shop->success_line());
    EXPECT_TRUE(shop->owns("cup"));
}

// A new shop joins the whole set of rules with a driver and one more row here. The last argument
// turns the row's name into the test's ending, so a failure names its shop and not just a number.
INSTANTIATE_TEST_SUITE_P(Shops, PurchaseFlow,
                         ::testing::Values(ShopCase{"market", [] { return std::make_unique<MarketDriver>(); }},
                                           ShopCase{"clothing", [] { return std::make_unique<ClothingDriver>(); }},
                                           ShopCase{"pets", [] { return std::make_unique<PetDriver>(); }},
                                           ShopCase{"furniture", [] { return std::make_unique<FurnitureDriver>(); }},
                                           ShopCase{"vehicles", [] { return std::make_unique<VehicleDriver>(); }},
                                           ShopCase{"potions", [] { return std::make_unique<PotionDriver>(); }},
                                           ShopCase{"food", [] { return std::make_unique<FoodDriver>(); }},
                                           ShopCase{"theatre", [] { return std::make_unique<TheatreDriver>(); }},
                                           ShopCase{"parlour", [] { return std::make_unique<ParlourDriver>(); }}),
                         [](const ::testing::TestParamInfo<ShopCase>& info) { return std::string(info.param.name); });

// Checks the builders by themselves, without a shop or a session. The shared table works because
// the listed functions have the same signature.
TEST(ShopActions, EachItemEventBuilderCarriesItsIdTheGroupAndTheItem)
{
    const struct {
        const char* name;
        ItemEventAction (*make)(const std::string&, const std::string&);
        const vanto::NameId& id;
    } builders[] = {
        {"furniture", &make_furniture_buyed_event, furniture_buyed_id},
        {"pet", &make_pet_buyed_event, pet_buyed_id},
        {"potion", &make_super_market_item_buyed_event, super_market_item_buyed_id},
        {"vehicle", &make_vehicle_buyed_action, vehicle_buyed_id},
        {"food", &make_food_eaten_action, food_eaten_id},
    };
    for (const auto& builder : builders) {
        // Adds the row's name to a failure message, as the checks below are the same lines for
        // each builder.
        SCOPED_TRACE(builder.name);
        std::string group = "shop", item = "thing";
        const ItemEventAction action = builder.make(group, item);
        // The sources are changed after the action was built: one that only referred to them would
        // now read "changed" and fail the two text checks.
        group = "changed";
        item = "changed";
        EXPECT_EQ(action.id, builder.id);
        EXPECT_EQ(action.group, "shop") << "the group is a copy";
        EXPECT_EQ(action.name, "thing") << "the item is a copy";
    }
}

} // namespace
