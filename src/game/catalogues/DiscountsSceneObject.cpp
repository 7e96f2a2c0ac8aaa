/*
 * Keeps the offers of the catalogue node as live records, draws one for the scene's day and pays
 * its visit bonus to the hero. The "discounts" handler bound in activate rebuilds offers_;
 * today_discount copies the drawn record into today_offer_ and stamps draw_day_, so a later change
 * to the records leaves the day's offer alone until the next draw. apply_visit_bonus works from
 * that copy and sets offer_claimed, which a new draw clears. The stream holds the drawn offer, its
 * day, the subscription, the claim and the switch, while the list of offers comes from the
 * catalogue.
 */
#include "game/catalogues/DiscountsSceneObject.h"

#include "game/base/Options.h"
#include "game/base/DesignPickers.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/base/ActionRecords.h"
#include "game/town/MapObjects.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "platform/window/MessageBox.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_property_value_updater;
using vanto::properties::make_value_updater;

// today_discount uses this to pass over offers while the feature is off. The comparisons are
// strict, so a negative number does not count as a benefit.
bool DiscountData::has_benefit() const
{
    return discount > 0.0f || !free_food.empty() || visit_morale_bonus > 0.0f || time_units_bonus > 0.0f ||
           magic_units_bonus > 0.0f || dayly_speed_k > 0.0f;
}

void DiscountData::write(vanto::io::OStream& stream) const
{
    // The order is the format that read follows. The values after probability belong to version 1,
    // so they have to stay behind the older ones.
    stream << version << name << place << discount << probability << free_food << visit_morale_bonus
           << time_units_bonus << magic_units_bonus << dayly_speed_k;
}

void DiscountData::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    stream >> read_version >> name >> place >> discount >> probability;
    if (read_version >= 1)
        stream >> free_food >> visit_morale_bonus >> time_units_bonus >> magic_units_bonus >> dayly_speed_k;
}

// Walks the running sum: with probabilities 1, 2, 1 and r = 2.5 the sums are 1 and 3, so the
// second offer is taken.
const DiscountData* choose_offer(const std::vector<const DiscountData*>& offers, float r)
{
    float sum = 0.0f;
    for (const DiscountData* offer : offers) {
        sum += offer->probability;
        // The strict comparison passes over an offer of probability 0: with probabilities 0, 1 and
        // r = 0, the first test is 0 < 0 and the second offer is taken.
        if (r < sum)
            return offer;
    }
    // Reached when r equals the total, which no sum exceeds, or when the probabilities are all 0.
    return offers.empty() ? nullptr : offers.back();
}

// The copy starts with no offer records and no scripted draw. Its own "discounts" handler, bound
// on activation, fills offers_.
DiscountsSceneObject::DiscountsSceneObject(const DiscountsSceneObject& other)
    : CatalogueSceneObject(other), discounts_enabled(other.discounts_enabled),
      subscribed_until(other.subscribed_until), offer_claimed(other.offer_claimed), today_offer_(other.today_offer_),
      draw_day_(other.draw_day_), first_subscribe_bonus_(other.first_subscribe_bonus_),
      subscribe_price_(other.subscribe_price_)
{
}

DiscountsSceneObject::~DiscountsSceneObject() = default;

void DiscountsSceneObject::write(vanto::io::OStream& stream) const
{
    stream << version;
    SceneObject::write(stream);
    // The offer writes a version word of its own, so its layout can change apart from this
    // object's.
    today_offer_.write(stream);
    stream << draw_day_ << subscribed_until << offer_claimed << discounts_enabled;
}

// Takes the fields in the order of write and stops at the first failure: what was read before it
// is kept, and the later fields hold their old values.
void DiscountsSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    if (!read_version_and_object(stream, read_version))
        return;
    // Each field is taken only when it was read whole.
    DiscountData offer = today_offer_;
    // Reading into a copy keeps a stream that breaks off midway from leaving today_offer_ half
    // new. The copy starts from the present offer, so values that an older offer block lacks are
    // carried over.
    offer.read(stream);
    if (!stream.good())
        return;
    today_offer_ = offer;
    std::int32_t day = 0;
    stream >> day;
    if (!stream.good())
        return;
    draw_day_ = day;
    // A version 0 block ends with the day.
    if (read_version < 1)
        return;
    std::int32_t until = 0;
    bool claimed = false, enabled = false;
    stream >> until;
    if (!stream.good())
        return;
    subscribed_until = until;
    stream >> claimed;
    if (!stream.good())
        return;
    offer_claimed = claimed;
    stream >> enabled;
    if (stream.good())
        discounts_enabled = enabled;
}

void DiscountsSceneObject::activate()
{
    SceneObject::activate();
    // Without the node nothing below is bound, the "enable_discounts" switch included.
    if (!bind_catalogue_node())
        return;
    // The handler holds a bare this, so it must not run once this object is gone.
    holder()->text("discounts", "", make_property_value_updater<const std::string&>(
                                        [this](const std::string& list) { on_offers_changed(list); }));
    // The returned value sets the field now, 10 when the node has none, and the updater is given
    // the same field for later changes.
    subscribe_price_ = holder()->get_float("subscribe_price", 10.0f, make_value_updater(subscribe_price_));
    first_subscribe_bonus_ =
        holder()->get_int("first_subscribe_bonus", 5, make_value_updater(first_subscribe_bonus_));
    listen_to_switches({"enable_discounts"});
}

void DiscountsSceneObject::deactivate()
{
    SceneObject::deactivate();
    release_switches();
    // Drops the records together with the holders they own. today_offer_ is a copy and outlives
    // them.
    offers_.clear();
    release_catalogue_node();
}

namespace {

// The designer's warning about an offer with more than one benefit, in the
// words the design tools have always used, whatever the game's language.
std::u16string several_benefits_warning(const std::string& offer)
{
    return u"\u0421\u043a\u0438\u0434\u043a\u0430: " + widen(offer) + u", \u0438\u0441\u043f\u043e\u043b\u044c\u0437\u043e\u0432\u0430\u043d\u0438\u0435 \u043e\u0434\u043d\u043e\u0432\u0440\u0435\u043c\u0435\u043d\u043d\u043e \u0431\u043e\u043b\u0435\u0435 \u043e\u0434\u043d\u043e\u0433\u043e \u043f\u0430\u0440\u0430\u043c\u0435\u0442\u0440\u0430.";
}

} // namespace

// Makes all records anew, so pointers into the old ones must not be kept. The offer already drawn
// stays in force until the next draw.
void DiscountsSceneObject::on_offers_changed(const std::string& list)
{
    offers_.clear();
    // With no bound node the records' paths are built from the catalogue path instead.
    const std::string base = holder() ? holder()->name() : catalogue_path();
    for (const std::string& name : split_list(list)) {
        auto r = std::make_shared<DiscountDataProp>();
        r->name = name;
        // A record without a holder keeps the initial values, probability 0 among them, and still
        // joins the list.
        r->holder = make_holder(base + "/" + name);
        if (r->holder) {
            quobel::QuobelPropertyHolder& h = *r->holder;
            // The field's present value serves as the default. The updater is tied to the field
            // itself, so the record lives on the heap behind a shared pointer and does not move
            // when offers_ grows.
            r->place = h.text("place", r->place, make_value_updater(r->place));
            if (design_selecters_on())
                register_selecter(h.name(), "place", make_picker("building"));
            r->discount = h.get_float("discount", r->discount, make_value_updater(r->discount));
            r->free_food = h.text("free_food", r->free_food, make_value_updater(r->free_food));
            if (design_selecters_on())
                register_selecter(h.name(), "free_food", make_picker("food", {h.name(), "place", h.manager_id()}));
            r->visit_morale_bonus =
                h.get_float("visit_morale_bonus", r->visit_morale_bonus, make_value_updater(r->visit_morale_bonus));
            r->time_units_bonus =
                h.get_float("time_units_bonus", r->time_units_bonus, make_value_updater(r->time_units_bonus));
            r->magic_units_bonus =
                h.get_float("magic_units_bonus", r->magic_units_bonus, make_value_updater(r->magic_units_bonus));
            r->dayly_speed_k = h.get_float("dayly_speed_k", r->dayly_speed_k, make_value_updater(r->dayly_speed_k));
            r->probability = h.get_float("probability", r->probability, make_value_updater(r->probability));
        }
        if (design_mode_value.value()) {
            // Each comparison adds 0 or 1: a discount of 0.1 with a free food gives 2 and brings
            // up the warning. The record is added to the list either way.
            const int set = (r->visit_morale_bonus != 0.0f) + (r->discount != 0.0f) + !r->free_food.empty() +
                            (r->time_units_bonus != 0.0f) + (r->magic_units_bonus != 0.0f) +
                            (r->dayly_speed_k != 0.0f);
            if (set > 1) {
                platform::MessageBoxRequest box;
                box.caption = u"Warning";
                box.text = several_benefits_warning(name);
                box.icon = platform::MessageBoxIcon::Information;
                platform::ShowMessageBox(box);
            }
        }
        offers_.push_back(std::move(r));
    }
}

void DiscountsSceneObject::on_custom_action(const NamedProperties& record)
{
    bool enable = false;
    // A record that does not yield the parameter leaves the switch and the day's offer untouched.
    if (!switch_parameters(record, {}, {{"enable", &enable}}))
        return;
    discounts_enabled = enable;
    // Forgetting the offer and its day makes the next today_discount draw again under the new
    // setting, even on the same day, and that draw also clears the claim.
    today_offer_ = DiscountData();
    draw_day_ = -1;
}

// Asked before each dispatch here, since a scene may exist without a game or a session.
bool DiscountsSceneObject::in_session() const
{
    return scene() != nullptr && scene()->game() != nullptr && scene()->game()->session() != nullptr;
}

// Day 0 stands in when the object is not in a town scene.
int DiscountsSceneObject::scene_day() const
{
    const Scene* town = dynamic_cast<const Scene*>(scene());
    return town ? town->day() : 0;
}

// The result is not null and points at today_offer_, whose contents the next draw replaces.
const DiscountData* DiscountsSceneObject::today_discount()
{
    const int day = scene_day();
    if (draw_day_ == day)
        return &today_offer_;
    // Yesterday's claim must not block the new offer. The day is stamped even if nothing turns out
    // to be eligible, so an empty result also holds for the whole day.
    offer_claimed = false;
    draw_day_ = day;
    today_offer_ = DiscountData();

    const Scene* town = dynamic_cast<const Scene*>(scene());
    std::vector<const DiscountData*> eligible;
    float total = 0.0f;
    for (const std::shared_ptr<DiscountDataProp>& offer : offers_) {
        const BuildingSceneObject* building = town ? town->find_building(offer->place) : nullptr;
        // Only a building that is found and disabled rules its offer out. An offer with an empty
        // or unknown place stays in the draw.
        if (building != nullptr && !building->enabled())
            continue;
        if (!discounts_enabled && offer->has_benefit())
            continue;
        eligible.push_back(offer.get());
        // The total covers the eligible offers alone: of weights 1 and 3 with the second ruled
        // out, r is drawn from 0 to 1.
        total += offer->probability;
    }
    const float r = draw_ ? draw_(total) : quobel::random_float(0.0f, total);
    if (const DiscountData* taken = choose_offer(eligible, r))
        today_offer_ = *taken;
    return &today_offer_;
}

void DiscountsSceneObject::subscribe()
{
    const int day = scene_day();
    // Counts from today, not from the old end: a first subscription on day 10 with a bonus of 5
    // runs until 22, and a renewal on day 20 sets 27. The -1 test has to see the old value, which
    // it does because the assignment comes last.
    subscribed_until = day + 7 + (subscribed_until == -1 ? static_cast<int>(first_subscribe_bonus()) : 0);
}

bool DiscountsSceneObject::is_subscribed() const
{
    // The day in subscribed_until still counts. The initial -1 lies below day 0, so a hero who
    // never subscribed needs no separate test.
    return discounts_enabled && subscribed_until >= scene_day();
}

std::string DiscountsSceneObject::apply_visit_bonus(const std::string& building)
{
    // Must come before offer_claimed is tested, because the first request of a day clears the
    // claim.
    const DiscountData* offer = today_discount();
    Scene* town = dynamic_cast<Scene*>(scene());
    HeroSceneObject* hero = town ? town->hero().get() : nullptr;
    // The test for an empty place keeps a day without an offer from matching an empty building
    // name. With no hero the offer stays unclaimed.
    if (offer_claimed || offer->place.empty() || offer->place != building || hero == nullptr)
        return {};
    // A stat bonus is announced before it is given; the stat stays at its
    // maximum.
    const auto raise = [&](const char* stat, float& value, float top, float bonus) {
        if (in_session())
            dispatcher().dispatch(make_get_stat_param_effect_action(stat));
        // A value of 95 with a bonus of 10 and a maximum of 100 ends at 100.
        value = std::min(value + bonus, top);
    };
    std::string key;
    // The order of the branches decides which value is given when an offer has several; the others
    // are then ignored.
    if (offer->visit_morale_bonus > 0.0f) {
        raise("morale", hero->params.morale, hero->max_morale(), offer->visit_morale_bonus);
        key = "root/messages/@discounts_building_visit_morale_bonus_" + building;
    } else if (offer->time_units_bonus > 0.0f) {
        raise("time_units", hero->params.time_units, hero->max_time_units(), offer->time_units_bonus);
        key = "root/messages/@discounts_building_visit_time_units_bonus";
    } else if (offer->magic_units_bonus > 0.0f) {
        raise("magic_units", hero->params.magic_units, hero->max_magic_units(), offer->magic_units_bonus);
        key = "root/messages/@discounts_building_visit_magic_units_bonus";
    } else if (offer->dayly_speed_k > 0.0f) {
        // The bonus is a share of the present walking speed: speed 4 with a factor of 0.5 gives 2.
        hero->set_speed_bonus(hero->walker.speed() * offer->dayly_speed_k);
        key = "root/messages/@discounts_building_visit_dayly_speed_k_bonus";
    } else {
        // An offer with just a discount or a free food gives nothing here and stays unclaimed.
        return {};
    }
    offer_claimed = true;
    return key;
}

std::shared_ptr<gui::MessageBoxControl> DiscountsSceneObject::visit_bonus(const std::string& building,
                                                                          vanto::math::Dimensions2<int> window)
{
    // The bonus is given at this point, before any box is made, so calling again on the same day
    // returns null.
    const std::string key = apply_visit_bonus(building);
    Scene* town = dynamic_cast<Scene*>(scene());
    if (key.empty() || town == nullptr)
        return nullptr;
    // Without a skin the box is still made, with an empty text.
    quobel::Skin* skin = quobel::Skin::instance();
    std::shared_ptr<gui::MessageBoxControl> box =
        make_message_box("discounts_building_visit_bonus", "ok", *town, skin ? skin->text(key) : std::u16string(),
                         nullptr);
    const vanto::math::Dimensions2<int> size = box->box_dimensions();
    box->set_dimensions(size);
    // The size has to be known first: a 300 by 200 box in an 800 by 600 window goes to (250, 200).
    box->set_position({(window.width - size.width) / 2, (window.height - size.height) / 2});
    // The action gets a bare pointer, so the box's lifetime rests on the shared pointer returned
    // below.
    if (in_session())
        dispatcher().dispatch(make_attach_control_action(box.get(), 2, 0));
    return box;
}

} // namespace vanto::quobel_game::vor_lane
