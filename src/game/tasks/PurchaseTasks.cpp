/*
 * Completes shopping goals from purchase events and words their descriptions. On activation a goal
 * with filters binds them, registers for its shop's event and then checks whether the hero already
 * has the wanted item, so the filters have to be in place before that check. An empty filter
 * matches anything, which is how one class covers a given item, a whole shop or any purchase. Once
 * complete is true, both the activation check and the event handler leave it alone, so a later
 * purchase that does not match cannot undo a finished goal.
 */
#include "game/tasks/PurchaseTasks.h"

#include "game/base/GameEvents.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/catalogues/PetsSceneObject.h"
#include "game/catalogues/VehiclesSceneObject.h"
#include "game/base/DesignPickers.h"
#include "game/hero/HeroSceneObject.h"
#include "game/tasks/EventTaskHelpers.h"

namespace vanto::quobel_game::vor_lane {

using namespace task_helpers;

namespace {

// Where a kind's texts live.
struct PurchaseTexts {
    // Appended to "root/tasks/@" to form the kind's own text key, so "buy_pet" gives
    // "root/tasks/@buy_pet".
    const char* kind;
    // This and group_names are key prefixes: the filter's value is joined on directly, so a pet
    // named "cat" is looked up as "root/pet_names/@cat".
    const char* item_names;
    const char* group_names;
    // Empty: the kind has no sub-group text.
    const char* any_of_sub_group;
    // Empty: the kind's own key serves for any item too.
    const char* any_item;
};

// The sub-group prefix ends in an underscore because the sub-group's name follows it; the any-item
// key next to it is used whole.
const PurchaseTexts clothing_texts{"buy_clothing", "root/clothing_names/@", "root/clothing_buildings/@",
                                   "root/tasks/@buy_any_clothing_", "root/tasks/@buy_any_clothing"};
const PurchaseTexts furniture_texts{"buy_furniture", "root/furniture_names/@", "root/furniture_buildings/@",
                                    "root/tasks/@buy_any_furniture_", "root/tasks/@buy_any_furniture"};
const PurchaseTexts pet_texts{"buy_pet", "root/pet_names/@", "root/pet_buildings/@", "root/tasks/@buy_any_pet_",
                              "root/tasks/@buy_any_pet"};
// With both fallbacks empty, a goods goal uses "root/tasks/@buy_goods" whatever its filters are,
// and an unset name simply turns %name% into empty text.
const PurchaseTexts goods_texts{"buy_goods", "root/goods_names/@", "root/goods_group_names/@", "", ""};
// Vehicles have no sub-groups, so a goal without a name goes straight to the any-vehicle text.
const PurchaseTexts vehicle_texts{"buy_vehicle", "root/vehicle_names/@", "root/vehicle_buildings/@", "",
                                  "root/tasks/@buy_any_vehicle"};

// The shown name of a filter that is set; nothing for one that is not (no
// text is looked up for it).
std::u16string filter_text(const char* names, const std::string& name)
{
    // An empty name would otherwise ask the skin for the bare prefix, which names no item.
    return name.empty() ? std::u16string() : skin_text(names + name);
}

// The key is picked by the most specific filter: name, then sub-group, then the any-item text. A
// pet goal with sub-group "small" and no name gives "root/tasks/@buy_any_pet_small"; with the name
// "cat" set as well it gives "root/tasks/@buy_pet", and "cat" enters through %name%. The group
// does not affect the key, only the %group_name% replacement.
std::u16string purchase_description(const PurchaseTexts& texts, const std::string& group,
                                    const std::string& sub_group, const std::string& name)
{
    const quobel::Skin::Replacements replacements{
        {u"%name%", filter_text(texts.item_names, name)},
        {u"%group_name%", filter_text(texts.group_names, group)},
    };
    std::string key;
    // Testing any_item here sends goods to the kind's own key, so the last branch is not reached
    // with an empty key.
    if (!name.empty() || *texts.any_item == '\0')
        key = std::string("root/tasks/@") + texts.kind;
    else if (!sub_group.empty() && *texts.any_of_sub_group != '\0')
        key = texts.any_of_sub_group + sub_group;
    else
        key = texts.any_item;
    return skin_format(key, replacements);
}

// Every filter that is set holds.  The sub-group is the bought item's
// record's; an item the catalogue lacks has none and fails a set sub-group.
bool filters_hold(const std::string& group, const std::string& sub_group, const std::string& name,
                  const ItemEventAction& bought, const std::string* record_sub_group)
{
    // The comparison is exact, including case.
    if (!name.empty() && name != bought.name)
        return false;
    // The null test has to come first, since the record may be missing and the pointer is
    // dereferenced right after.
    if (!sub_group.empty() && (record_sub_group == nullptr || *record_sub_group != sub_group))
        return false;
    // With all three filters empty this returns true, so the first purchase of the kind completes
    // the goal. With only the group "shoes" set, an item from "shoes" passes and one from "hats"
    // fails.
    return group.empty() || group == bought.group;
}

// Turns a possibly missing record into a possibly null sub-group. The pointer leads into the
// record itself, so it is for immediate use and not for keeping.
template <class Record>
const std::string* sub_group_of(const Record* record)
{
    return record ? &record->sub_group : nullptr;
}

// The record of the wanted vehicle costs no more than the other's; false
// when either is missing.
bool costs_at_least(const VehiclesSceneObject* vehicles, const std::string& group, const std::string& name,
                    const std::string& wanted_group, const std::string& wanted_name)
{
    // Callers pass the catalogue pointer unchecked and rely on this test.
    if (vehicles == nullptr)
        return false;
    const VehicleDataProp* have = vehicles->find_item(group, name);
    const VehicleDataProp* wanted = vehicles->find_item(wanted_group, wanted_name);
    // Equal prices count: for a wanted price of 500, a vehicle at 500 or 700 passes and one at 499
    // does not. This also lets the wanted vehicle itself pass.
    return have != nullptr && wanted != nullptr && wanted->price <= have->price;
}

} // namespace

// --- clothing -----------------------------------------------------------------

void BuyClothingTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    bind_text(property_holder, "clothing_group", clothing_group);
    bind_text(property_holder, "clothing_sub_group", clothing_sub_group);
    bind_text(property_holder, "clothing_name", clothing_name);
    register_group_selecters(property_holder.get(), "clothing_group", "clothing_name", "clothing_groups", "clothing");
    // The handler captures the bare this pointer, so the registration must not outlive the task;
    // it is held in action_registrator for that reason.
    action_registrator = listen(*this, clothing_buyed_id, [this](const logic::BaseAction& a) { on_action(a); });
    const Scene* town = town_of(*this);
    // Both group and name are needed because the catalogue is asked about one definite item. A
    // goal for a whole group or sub-group is therefore not met by earlier possessions and waits
    // for a purchase. The sub-group plays no part in this check.
    if (!complete && !clothing_group.empty() && !clothing_name.empty() && town && town->clothings())
        complete = town->clothings()->has_clothing(clothing_group, clothing_name);
}

void BuyClothingTaskSceneObject::deactivate()
{
    deactivate_with_registrator();
}

void BuyClothingTaskSceneObject::on_action(const logic::BaseAction& action)
{
    // The id is tested before the cast below because static_cast does no run-time check, and
    // reading another kind of action as an ItemEventAction would be undefined behaviour.
    if (action.id != clothing_buyed_id || complete)
        return;
    const auto& bought = static_cast<const ItemEventAction&>(action);
    const Scene* town = town_of(*this);
    // The record is fetched just for its sub-group. Without a town or a catalogue it is null,
    // which fails a goal with a sub-group but not one filtered by group or name alone.
    const ClothingDataProp* record =
        town && town->clothings() ? town->clothings()->find_clothing(bought.group, bought.name) : nullptr;
    complete = filters_hold(clothing_group, clothing_sub_group, clothing_name, bought, sub_group_of(record));
}

std::u16string BuyClothingTaskSceneObject::description() const
{
    return purchase_description(clothing_texts, clothing_group, clothing_sub_group, clothing_name);
}

// --- furniture ----------------------------------------------------------------

void BuyFurnitureTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    bind_text(property_holder, "furniture_group", furniture_group);
    bind_text(property_holder, "furniture_sub_group", furniture_sub_group);
    bind_text(property_holder, "furniture_name", furniture_name);
    register_group_selecters(property_holder.get(), "furniture_group", "furniture_name",
                             "furniture_groups", "furniture");
    action_registrator = listen(*this, furniture_buyed_id, [this](const logic::BaseAction& a) { on_action(a); });
    const Scene* town = town_of(*this);
    // As with clothing, a goal that names only a group or a sub-group skips this check and waits
    // for the event.
    if (!complete && !furniture_group.empty() && !furniture_name.empty() && town && town->furnitures())
        complete = town->furnitures()->has_item(furniture_group, furniture_name);
}

void BuyFurnitureTaskSceneObject::deactivate()
{
    deactivate_with_registrator();
}

void BuyFurnitureTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id != furniture_buyed_id || complete)
        return;
    const auto& bought = static_cast<const ItemEventAction&>(action);
    const Scene* town = town_of(*this);
    const FurnitureDataProp* record =
        town && town->furnitures() ? town->furnitures()->find_item(bought.group, bought.name) : nullptr;
    // The result is assigned directly, which is sound only because the early return above has
    // ruled out a goal that is already complete.
    complete = filters_hold(furniture_group, furniture_sub_group, furniture_name, bought, sub_group_of(record));
}

std::u16string BuyFurnitureTaskSceneObject::description() const
{
    // Only a goal with a name can have its own text; the others go to the shared wording.
    if (!furniture_name.empty()) {
        const std::string own = "root/tasks/@buy_furniture_" + furniture_name;
        const quobel::Skin* skin = quobel::Skin::instance();
        // The key is probed first so that an item without its own text, or a run without a skin,
        // falls through to the shared wording. The own text gets no replacements, so a %name% in
        // it would not be filled in here.
        if (skin != nullptr && skin->text_exists(own))
            return skin_text(own);
    }
    return purchase_description(furniture_texts, furniture_group, furniture_sub_group, furniture_name);
}

// --- pets -----------------------------------------------------------------------

void BuyPetTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    bind_text(property_holder, "pet_group", pet_group);
    bind_text(property_holder, "pet_sub_group", pet_sub_group);
    bind_text(property_holder, "pet_name", pet_name);
    register_group_selecters(property_holder.get(), "pet_group", "pet_name", "pet_groups", "pet");
    action_registrator = listen(*this, pet_buyed_id, [this](const logic::BaseAction& a) { on_action(a); });
    const Scene* town = town_of(*this);
    // The test of complete keeps a finished goal from being set back to false when the pet is not
    // among those the hero has.
    if (!complete && !pet_group.empty() && !pet_name.empty() && town && town->pets())
        complete = town->pets()->has_item(pet_group, pet_name);
}

void BuyPetTaskSceneObject::deactivate()
{
    deactivate_with_registrator();
}

void BuyPetTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id != pet_buyed_id || complete)
        return;
    const auto& bought = static_cast<const ItemEventAction&>(action);
    const Scene* town = town_of(*this);
    const PetDataProp* record = town && town->pets() ? town->pets()->find_item(bought.group, bought.name) : nullptr;
    // The event supplies group and name, the catalogue record the sub-group; a pet goal can filter
    // on all three.
    complete = filters_hold(pet_group, pet_sub_group, pet_name, bought, sub_group_of(record));
}

std::u16string BuyPetTaskSceneObject::description() const
{
    return purchase_description(pet_texts, pet_group, pet_sub_group, pet_name);
}

// --- goods ----------------------------------------------------------------------

void BuyGoodsTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    bind_text(property_holder, "goods_group", goods_group);
    bind_text(property_holder, "goods_name", goods_name);
    register_group_selecters(property_holder.get(), "goods_group", "goods_name", "goods_groups", "goods");
    action_registrator = listen(*this, goods_buyed_id, [this](const logic::BaseAction& a) { on_action(a); });
    const Scene* town = town_of(*this);
    // Goods have just two filters, and both must be set for this check to run.
    if (!complete && !goods_group.empty() && !goods_name.empty() && town && town->goods())
        complete = town->goods()->has_item(goods_group, goods_name);
}

void BuyGoodsTaskSceneObject::deactivate()
{
    deactivate_with_registrator();
}

void BuyGoodsTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id != goods_buyed_id || complete)
        return;
    const auto& bought = static_cast<const ItemEventAction&>(action);
    // The empty sub-group means the null record pointer is never looked at, so no catalogue lookup
    // is needed for the purchase.
    complete = filters_hold(goods_group, {}, goods_name, bought, nullptr);
}

std::u16string BuyGoodsTaskSceneObject::description() const
{
    return purchase_description(goods_texts, goods_group, {}, goods_name);
}

// --- vehicles -------------------------------------------------------------------

void BuyVehicleTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    bind_text(property_holder, "vehicle_group", vehicle_group);
    bind_text(property_holder, "vehicle_name", vehicle_name);
    register_group_selecters(property_holder.get(), "vehicle_group", "vehicle_name", "vehicle_groups", "vehicle");
    action_registrator = listen(*this, vehicle_buyed_id, [this](const logic::BaseAction& a) { on_action(a); });
    const Scene* town = town_of(*this);
    // Unlike the other shops, this compares the price of the hero's current vehicle instead of
    // asking for the item itself. The hero is tested here because it is dereferenced in the
    // arguments; a null catalogue is dealt with inside costs_at_least.
    if (!complete && !vehicle_group.empty() && !vehicle_name.empty() && town && town->hero())
        complete = costs_at_least(town->vehicles().get(), town->hero()->vehicle_group(), town->hero()->vehicle(),
                                  vehicle_group, vehicle_name);
}

void BuyVehicleTaskSceneObject::deactivate()
{
    deactivate_with_registrator();
}

void BuyVehicleTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id != vehicle_buyed_id || complete)
        return;
    const auto& bought = static_cast<const ItemEventAction&>(action);
    // The direct match comes first because it needs no catalogue: a matching purchase completes
    // the goal even when a price cannot be looked up.
    if (filters_hold(vehicle_group, {}, vehicle_name, bought, nullptr)) {
        complete = true;
        return;
    }
    const Scene* town = town_of(*this);
    // Reached when a set filter did not match. If the wanted vehicle costs 3000, buying a
    // different one for 5000 still completes the goal, while one for 2000 leaves it open.
    complete = town != nullptr &&
               costs_at_least(town->vehicles().get(), bought.group, bought.name, vehicle_group, vehicle_name);
}

std::u16string BuyVehicleTaskSceneObject::description() const
{
    return purchase_description(vehicle_texts, vehicle_group, {}, vehicle_name);
}

// --- the super market -----------------------------------------------------------

void BuySuperMarketItemTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    // With no filters to bind and no possessions to check, listening for the event is all the
    // set-up this goal needs.
    action_registrator =
        listen(*this, super_market_item_buyed_id, [this](const logic::BaseAction& a) { on_action(a); });
}

void BuySuperMarketItemTaskSceneObject::deactivate()
{
    deactivate_with_registrator();
}

void BuySuperMarketItemTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id != super_market_item_buyed_id || complete)
        return;
    // The event's contents are not read, so no cast is needed and the item bought makes no
    // difference.
    complete = true;
}

std::u16string BuySuperMarketItemTaskSceneObject::description() const
{
    return skin_text("root/tasks/@buy_super_market_item");
}

} // namespace vanto::quobel_game::vor_lane
