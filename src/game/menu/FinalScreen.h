#pragma once

// The end of the game: the credits scene with the cup, the flowers, the
// hero on the first place and the opponents on the places after it; a
// congratulation plays after a delay and the credits roll later.  A click
// slides in the hall of fame; once it has been closed and slid away the
// screen runs `on_closed` and fades out.  Further clicks while the hall of
// fame is open open no second one.  Every event is its own.  The owner
// removes it once `finished` is set.

#include "game/session/ScreenMakers.h"
#include "quobel/gui/Control.h"
#include "game/menu/CreditsScreen.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Vector2.h"

#include <functional>
#include <memory>

namespace vanto::quobel_game::vor_lane {

class HighScoresScreenControl;
class MoveControlsController;
class Scene;

// A transparent picture of the size with the character's picture drawn on
// it at the offset and scale.
std::shared_ptr<Kivo::Image> render_picture_texture(const math::Dimensions2<int>& size,
                                                    const math::Vector2<int>& offset, Kivo::Image* picture,
                                                    float scale);

class FinalScreenControl : public quobel::Control, public ClosingScreen {
public:
    explicit FinalScreenControl(Scene& scene);
    ~FinalScreenControl() override;
    FinalScreenControl(const FinalScreenControl&) = delete;
    FinalScreenControl& operator=(const FinalScreenControl&) = delete;

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

    float alpha = 1.0f;
    std::function<void()> on_closed;
    bool finished = false;
    bool closed() const override { return finished; }
    bool leaving = false;
    float congratulation_start_time = 6.0f;
    float credits_start_time = 10.0f;

    const std::shared_ptr<HighScoresScreenControl>& high_scores() const { return high_scores_; }
    MoveControlsController& arrive() const { return *arrive_; }
    quobel::a3d::AnimationRender& scene_player() const { return *scene_player_; }
    const CreditsRoll& roll() const { return roll_; }

private:
    Scene& scene_;
    std::unique_ptr<quobel::a3d::AnimationRender> scene_player_;
    std::unique_ptr<quobel::a3d::AnimationRender> congratulation_;
    std::shared_ptr<HighScoresScreenControl> high_scores_;
    std::unique_ptr<MoveControlsController> arrive_;
    std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
    CreditsRoll roll_;
};

// The final screen the task race opens when the game ends.
std::shared_ptr<FinalScreenControl> make_final_screen(Scene& scene);

} // namespace vanto::quobel_game::vor_lane
