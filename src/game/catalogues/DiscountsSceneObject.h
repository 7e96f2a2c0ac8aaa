#pragma once

// The town's offers of the day and the hero's newspaper subscription.  Each
// offer names a building and at most one benefit there: a share off its
// prices, a food given free, or a bonus on the first visit (morale, time
// units, magic units or a walking-speed factor for the rest of the day).
// Once per scene day one offer is drawn, weighted by the offers'
// probabilities, among those that may run; an offer without a benefit
// stands for a day without one.  The scripted switch "enable_discounts"
// turns the feature on and off; while off only offers without a benefit are
// drawn and the subscription counts as inactive.

#include "game/catalogues/Catalogues.h"
#include "vanto/math/Dimensions2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game::gui {
class MessageBoxControl;
}

namespace vanto::quobel_game::vor_lane {

struct DiscountData {
    std::string name;
    // The building where the offer holds.
    std::string place;
    // The share taken off the prices at the place.
    float discount = 0.0f;
    float probability = 0.0f;
    std::string free_food;
    float visit_morale_bonus = 0.0f;
    float time_units_bonus = 0.0f;
    float magic_units_bonus = 0.0f;
    float dayly_speed_k = 0.0f;

    // A share off, a free food or a positive visit value.
    bool has_benefit() const;

    static constexpr std::uint32_t version = 1;
    void write(vanto::io::OStream& stream) const;
    // Version 0 lacks the food and the visit values, which keep theirs.
    void read(vanto::io::IStream& stream);
};

struct DiscountDataProp : DiscountData {
    std::shared_ptr<quobel::QuobelPropertyHolder> holder;
};

// The offer taken by a draw of r over the offers in list order: the first
// whose running sum of probabilities passes r, else the last one; null for
// no offers.
const DiscountData* choose_offer(const std::vector<const DiscountData*>& offers, float r);

class DiscountsSceneObject : public CatalogueSceneObject {
public:
    // 1: the subscription, the claimed flag, the switch and the offers'
    // food and visit values.
    static constexpr std::uint32_t version = 1;
    // The generator of the daily draw: a value in [0, total].
    using Draw = std::function<float(float total)>;

    DiscountsSceneObject() : CatalogueSceneObject(kept_catalogue_keys<DiscountsSceneObject>("discounts")) {}
    DiscountsSceneObject(const DiscountsSceneObject& other);
    ~DiscountsSceneObject() override;

    void write(vanto::io::OStream& stream) const override;
    // Versions 0 and 1; a version-0 block leaves the later fields as they
    // are.
    void read(vanto::io::IStream& stream) override;
    void activate() override;
    void deactivate() override;

    // The offer of the scene's day, drawn at the first request of each day
    // (an empty place: no offer).
    const DiscountData* today_discount();
    // Starts a subscription from today (the caller has taken the payment):
    // seven days, and the first one "first_subscribe_bonus" more.
    void subscribe();
    bool is_subscribed() const;

    // The visit bonus of a building: when today's offer is at that building
    // and unclaimed, gives the hero its first positive visit value, claims
    // the offer and returns the key of the message that tells of it; empty
    // when nothing was given.
    std::string apply_visit_bonus(const std::string& building);
    // What a building runs on a visit: apply_visit_bonus, then the message
    // box "discounts_building_visit_bonus" centred in a window of that size
    // and attached; null when nothing was given.  The building keeps the box.
    std::shared_ptr<gui::MessageBoxControl> visit_bonus(const std::string& building,
                                                        vanto::math::Dimensions2<int> window);

    const std::vector<std::shared_ptr<DiscountDataProp>>& offers() const { return offers_; }
    // The offer of the day as drawn (no draw).
    const DiscountData& today_offer() const { return today_offer_; }
    std::int32_t draw_day() const { return draw_day_; }
    float subscribe_price() const { return subscribe_price_; }
    // A negative setting counts as none.
    std::uint32_t first_subscribe_bonus() const
    {
        return first_subscribe_bonus_ > 0 ? static_cast<std::uint32_t>(first_subscribe_bonus_) : 0;
    }

    bool discounts_enabled = false;
    // The last day the subscription covers; -1: never subscribed.
    std::int32_t subscribed_until = -1;
    // Today's free food or visit bonus has been taken.
    bool offer_claimed = false;

    // Tests script the draw; an empty one restores the game's generator.
    void set_draw(Draw draw) { draw_ = std::move(draw); }

private:
    void on_offers_changed(const std::string& list);
    void on_custom_action(const NamedProperties& record) override;
    int scene_day() const;
    bool in_session() const;

    std::vector<std::shared_ptr<DiscountDataProp>> offers_;
    DiscountData today_offer_;
    std::int32_t draw_day_ = -1;
    int first_subscribe_bonus_ = 5;
    float subscribe_price_ = 10.0f;
    Draw draw_;
};

} // namespace vanto::quobel_game::vor_lane
