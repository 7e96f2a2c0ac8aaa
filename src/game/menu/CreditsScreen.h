#pragma once

// The credits: the "credits/credits" scene with its prize and place
// pictures blanked, behind the tall credits image that rolls upwards and
// starts again from the bottom once it has passed the top.  The screen
// fades in over a second; a click fades it out from where the fade stands,
// so it is finished after as long as it had faded in.  Every event is its
// own.  The owner removes it once `finished` is set.
//
// The roll and the fade are shared with the final screen (FinalScreen.h).

#include "quobel/gui/Control.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Vector2.h"

#include <memory>

namespace Kivo {
class Graphics;
class Image;
} // namespace Kivo

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel::a3d {
class AnimationRender;
}

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::vor_lane {

// The credits image rolling up the screen, its speed and x offset bound to
// "root/common/credits".
class CreditsRoll {
public:
    explicit CreditsRoll(quobel::QuobelPropertyHolder& holder);

    // Up by speed x dt; once the image's bottom edge is at or above the
    // top, it starts again at the bottom edge of the screen.
    void scroll(float dt, int screen_height);
    // Centred, shifted by the x offset, at the roll's height.
    void draw(Kivo::Graphics& graphics, int screen_width, float alpha) const;

    std::shared_ptr<Kivo::Image> image;
    float scroll_offset = 0.0f;
    float scroll_speed = 50.0f;
    int credits_image_x_offset = 0;
};

// One fade step: out by dt while leaving (true once it is at 0), else in
// by dt; kept within [0, 1].
bool fade_step(float& alpha, bool leaving, float dt);

// Draws the player with the fade's alpha.
void draw_faded(quobel::a3d::AnimationRender& player, Kivo::Graphics& graphics, float alpha);

class CreditsScreenControl : public quobel::Control {
public:
    explicit CreditsScreenControl(const std::shared_ptr<GameResources>& resources);
    ~CreditsScreenControl() override;
    CreditsScreenControl(const CreditsScreenControl&) = delete;
    CreditsScreenControl& operator=(const CreditsScreenControl&) = delete;

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

    float alpha = 0.0f;
    bool finished = false;
    bool leaving = false;

    const CreditsRoll& roll() const { return roll_; }
    quobel::a3d::AnimationRender& scene() const { return *scene_; }

private:
    std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
    std::unique_ptr<quobel::a3d::AnimationRender> scene_;
    CreditsRoll roll_;
};

// The credits the main menu opens.
std::shared_ptr<CreditsScreenControl> make_credits_screen(const std::shared_ptr<GameResources>& resources);

} // namespace vanto::quobel_game::vor_lane
