/*
 * Fades a pushed screen in over a darkening layout. start takes the snapshot, each is_running call
 * moves the progress on by one step, and draw paints whatever progress stands. is_running is thus
 * no plain query: a second call in a frame makes the fade run faster.
 */
#include "game_framework/screens/FaderPushScreenEffect.h"

#include "game_framework/screens/GameScreenSystem.h"
#include "game_framework/screens/LayoutSize.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/utils.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <limits>

namespace vanto::quobel_game::gui {

// The frame time is read once, here. A step of 0.02 with a duration of 0.5 gives a speed of 2, so
// 0.04 a poll and about 25 polls.
FaderPushScreenEffect::FaderPushScreenEffect(quobel::BasicScreen& screen, GameScreenSystem& screen_system,
                                             float duration)
    : FaderPushScreenEffect(screen, screen_system.frame_time(), duration)
{
    screen_system_ = &screen_system;
}

FaderPushScreenEffect::FaderPushScreenEffect(quobel::BasicScreen& screen, float step, float duration)
    : PushScreenEffect(screen), step_(step),
      // No duration: over at the first poll.
      speed_(duration > 0 ? 1.0f / duration : std::numeric_limits<float>::infinity())
{
}

FaderPushScreenEffect::~FaderPushScreenEffect() = default;

void FaderPushScreenEffect::start()
{
    progress_ = 0;
    snapshot_ = quobel::create_screen_image(screen());
}

bool FaderPushScreenEffect::is_running()
{
    progress_ += speed_ * step_;
    if (!(progress_ <= 1)) // also an infinite speed times a step of 0
        progress_ = 1;
    return progress_ < 1;
}

void FaderPushScreenEffect::draw(Kivo::Graphics& g)
{
    const math::Dimensions2<int> layout = application_layout_size();
    const Kivo::Color remembered = g.GetColor();
    // A dim level of 0.5 at half progress gives 63.75, rounded to an alpha of 64.
    const int alpha = static_cast<int>(screen().dim_level() * progress_ * 255 + 0.5f);
    g.SetColor(Kivo::Color(0, 0, 0, alpha));
    g.FillRect(0, 0, layout.width, layout.height);
    g.SetColor(remembered);
    if (snapshot_) {
        const int x = layout.width / 2 - snapshot_->GetWidth() / 2;
        const int y = layout.height / 2 - snapshot_->GetHeight() / 2;
        quobel::draw_image_alpha(snapshot_.get(), &g, static_cast<float>(x), static_cast<float>(y), progress_, 0);
    }
}

} // namespace vanto::quobel_game::gui
