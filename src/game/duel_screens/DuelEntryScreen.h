#pragma once

// The stadium's screen: the hero's next duel opponent (picture, name, prize,
// fighting values and spells) and the button that lets him in.  He must
// know a duel spell other than the three given to everyone, and have the
// morale and the magic units a duel takes; then the duel preparation panel
// slides in over the screen and the host's exit control slides out.

#include "game/interface/BuildingContentControls.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/SpotsPanel.h"
#include "vanto/math/Point2.h"

#include <array>
#include <memory>
#include <string>

namespace vanto::quobel {
class PropertyControlHolder;
class QuobelPropertyHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game::gui {
class MessageBoxControl;
}

namespace vanto::quobel_game::vor_lane {

class BaseTaskSceneObject;
class MoveControlsController;
class PrepareDuelScreenControl;
class SpecialDuelWinTaskSceneObject;
struct DuelOpponentRecord;

// The task as a special-duel win task; null for any other kind.
SpecialDuelWinTaskSceneObject* as_special_duel_win_task(BaseTaskSceneObject* task);
// The opponent a special-duel win task names ("opponent_name" of its node).
std::string special_duel_task_opponent(const BaseTaskSceneObject& task);

// The distinct spell names of a strategy, ascending.
std::vector<std::string> strategy_spell_names(const std::vector<std::string>& strategy);

inline const char* const prepare_duel_control_name = "prepare_duel_control";

class DuelButtonsControl : public BuildingContentControl {
public:
    explicit DuelButtonsControl(Scene* scene);
    ~DuelButtonsControl() override;

    const std::string& opponent_name() const { return opponent_name_; }
    float opponent_image_scale() const { return opponent_image_scale_; }

    // The go_duel button: the entry checks, then the preparation.
    void go();

    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

    gui::ButtonWithSpots& go_button() { return go_duel_; }
    PrepareDuelScreenControl& preparation() const { return *prepare_; }
    MoveControlsController& mover() const { return *mover_; }
    const std::shared_ptr<gui::MessageBoxControl>& refusal_box() const { return refusal_box_; }
    const std::shared_ptr<gui::MessageBoxControl>& learn_spell_box() const { return learn_spell_box_; }
    // The texts of the eight information panels, empty without a record.
    const std::array<std::u16string, 8>& info_texts() const { return info_texts_; }

private:
    void choose_opponent();
    void fill_info(const DuelOpponentRecord& record);
    std::shared_ptr<gui::MessageBoxControl> show_box(const std::string& text_key, const std::string& buttons);
    bool has_duel_spell() const;
    float hero_stat(const std::string& stat) const;

    std::string opponent_name_;
    math::Point2<int> opponent_image_pos_{0, 0};
    float opponent_image_scale_ = 1.0f;
    std::shared_ptr<quobel::PropertyControlHolder> screen_holder_;
    gui::ButtonWithSpots go_duel_;
    std::shared_ptr<quobel::PropertyControlHolder> go_holder_;
    std::shared_ptr<PrepareDuelScreenControl> prepare_;
    std::shared_ptr<gui::MessageBoxControl> refusal_box_;
    std::shared_ptr<gui::MessageBoxControl> learn_spell_box_;
    std::unique_ptr<MoveControlsController> mover_;
    std::array<gui::SpotsPanel, 8> info_panels_;
    std::array<std::u16string, 8> info_texts_;
};

} // namespace vanto::quobel_game::vor_lane
