#pragma once

// Which shields each side of the duel has up: every active defence spell
// of the hero is a small icon panel at the left edge of the screen, every
// one of the opponent's at the right edge, one per element, stacked from
// the top.  Shields that come up during the duel slide in, shields that
// ended slide out once the round is over; hovering a panel shows the
// spell's name, element, defence and rounds left.  The duel is only read.

#include "game/duel_screens/DuelScreen.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/gui/Control.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class Tooltip;
}

namespace vanto::quobel_game::vor_lane {

class DefenceDuelSpell;
class DuelParticipant;
class Scene;

// "water" gives "shit", "otvrat" "duhi", "energo" "zazemlen", any other
// element the empty name.
std::string shield_name_for_element(const std::string& element);
// The participant's active defence spells in key order.
std::vector<std::shared_ptr<DefenceDuelSpell>> collect_defence_spells(const DuelParticipant& participant);

// The duel screen holds it as its DuelShieldsPanel: round_over is the
// view's.
class DuelCurrentShieldsControl : public quobel::Control, public DuelShieldsPanel {
public:
    struct ShieldInfo {
        std::string element;
        float value = 0.0f;
        std::uint32_t rounds_left = 0;
        // Ended: the panel slides out, then the entry goes.
        bool leaving = false;
        bool sliding_in = false;
        bool hero_side = false;
        // Made at the first update after the entry.
        std::shared_ptr<gui::SpotsPanel> panel;
    };
    using ShieldMap = std::map<std::string, std::shared_ptr<ShieldInfo>>;

    // The layout path is the duel screen's followed by "/current_shields";
    // the shields up now are shown at once, without sliding.  The node's
    // "hero_back_image" and "opponent_back_image" name the panels' backs
    // (the duel window's pipka_back and pipka_back_inverted by default).
    DuelCurrentShieldsControl(Scene& scene, const std::string& layout_path);
    ~DuelCurrentShieldsControl() override;

    // Once per round counter (and at construction): the shields of both
    // sides merged into the maps.
    void check_for_new_shields(bool first);
    void merge_shields(std::vector<std::shared_ptr<DefenceDuelSpell>> spells, bool first, ShieldMap& map);
    // Makes missing panels, slides, drops the entries that slid out and
    // stacks the rest.
    void update_side(ShieldMap& map, float dt);
    ShieldInfo* shield_at(const math::Point2<int>& point) const;
    std::shared_ptr<quobel::Control> create_tooltip_info(const ShieldInfo& shield, const std::string& path);

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

    // Ended shields slide out only while round_over is set: the round
    // resolution clears it, the duel screen sets it when the round's
    // animation ended.
    quobel::Control* control() override { return this; }

    const ShieldMap& hero_shields() const { return hero_shields_; }
    const ShieldMap& opponent_shields() const { return opponent_shields_; }
    const std::shared_ptr<quobel::Control>& shown_tooltip() const { return tooltip_; }
    const ShieldInfo* hovered() const { return hovered_; }
    std::int32_t last_round() const { return last_round_; }
    math::Point2<int> first_pos() const { return first_pos_; }
    int y_offset() const { return y_offset_; }
    int width() const { return width_; }

private:
    std::shared_ptr<gui::SpotsPanel> make_panel(const ShieldInfo& shield);

    Scene& scene_;
    std::int32_t last_round_ = -1;
    ShieldMap hero_shields_;
    ShieldMap opponent_shields_;
    math::Point2<int> first_pos_{0, 400};
    int y_offset_ = 80;
    int width_ = 65;
    std::string hero_back_;
    std::string opponent_back_;
    quobel::PropertyControlHolder holder_;
    ShieldInfo* hovered_ = nullptr;
    std::shared_ptr<quobel::Control> tooltip_;
};

} // namespace vanto::quobel_game::vor_lane
