/*
 * Covers the screen in black and draws up to two animations over it. Updates only add up the
 * passed time; each draw turns that time and the base class's progress into the moments to show,
 * then may put the thread to sleep.
 */
#include "game/hud/LoadingProgressRenderable.h"

#include "game/base/GamePaths.h"
#include "game/hud/HudSupport.h"

#include "framework/graphics/Graphics.h"
#include "game_framework/screens/MainThreadLoads.h"
#include "platform/system/Clock.h"
#include "quobel/animation/A3dLoader.h"
#include "vanto/ScopeProfiler.h"

namespace vanto::quobel_game::vor_lane {

const std::string& LoadingProgressRenderable::cyclic_file()
{
    // Built on the first call and kept, so a data folder that changes afterwards is not picked up.
    static const std::string file = data_folder() + "/loading/loading_cyclic/loading_cyclic.a3d";
    return file;
}

const std::string& LoadingProgressRenderable::progress_file()
{
    static const std::string file = data_folder() + "/loading/loading_not_cyclic/loading_not_cyclic.a3d";
    return file;
}

LoadingProgressRenderable::LoadingProgressRenderable()
{
    vanto::ScopeProfiler scope("LoadingProgressRenderable::ctor");
    progress_ = quobel::a3d::load_a3d_animation(progress_file(), quobel::a3d::missing_silent);
    cyclic_ = quobel::a3d::load_a3d_animation(cyclic_file(), quobel::a3d::missing_silent);
}

LoadingProgressRenderable::LoadingProgressRenderable(quobel::a3d::AnimationRef cyclic,
                                                     quobel::a3d::AnimationRef progress)
    : progress_(std::move(progress)), cyclic_(std::move(cyclic))
{
}

LoadingProgressRenderable::~LoadingProgressRenderable() = default;

void LoadingProgressRenderable::on_update(float dt) { elapsed_ += dt; }

void LoadingProgressRenderable::on_draw(Kivo::Graphics& g)
{
    const math::Dimensions2<int> size = hud_application_size();
    const Kivo::Color previous = g.GetColor();
    g.SetColor(Kivo::Color(0, 0, 0, 255));
    g.FillRect(0, 0, size.width, size.height);
    g.SetColor(previous);
    const quobel::a3d::Animation::Rgba white;
    if (cyclic_)
        cyclic_->render_at(g, 0.0f, 0.0f, elapsed_, 1.0f, white, 0);
    // Progress is scaled by the play time to get a moment in the animation: 0.25 of a play time of
    // 4 shows the moment 1.
    if (progress_)
        progress_->render_at(g, 0.0f, 0.0f, progress() * progress_->play_time(), 1.0f, white, 0);
    // The sleep blocks the calling thread and so holds it to about 20 draws a second (1000 / 50)
    // at best.
    if (!gui::loads_on_main_thread())
        platform::Sleep(pause_ms);
}

std::shared_ptr<LoadingProgressRenderable> create_loading_progress_renderable()
{
    return std::make_shared<LoadingProgressRenderable>();
}

} // namespace vanto::quobel_game::vor_lane
