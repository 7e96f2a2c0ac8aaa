#pragma once

// The loading of the game resources over the welcome sample screen, and the
// badges that follow it.
//
// A render layer lies over the screen's root control, above its other
// parts, and takes no input.  Its level 0 shows a progress bar while the
// game resources are stepped, one step per drawn frame (an update that
// comes before the last step was drawn makes none, so every step is seen
// and the load waits while the screen is not drawn); when every group is
// done the bar is drawn full once and is gone at the next update.  Its
// level 1 then shows the badge four ways: turning and swelling, glowing
// (a pulsing halo and a rim of light, both added onto the picture under
// them), in grey, and one arriving along an arc from the lower right to
// its place.
//
// The layer runs on the framework's updates of its control.

#include "game/hud/LoadingBarRenderable.h"
#include "game_framework/render/BaseController.h"
#include "game_framework/render/BaseRenderable.h"
#include "vanto/math/Point2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kivo {
class Image;
} // namespace Kivo

namespace vanto::quobel {
class Control;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class GameResources;
class ImageRenderable;
class RenderLayer;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class SampleLoading {
public:
    // The badges' places (top-left corners of their 128 x 128 pictures at
    // scale 1) on the 1024 x 768 screen: two on each side of the screen's
    // middle column, over the houses; the arc badge comes from below the
    // lower right corner.
    static constexpr math::Point2<int> turning_place{48, 300};
    static constexpr math::Point2<int> glowing_place{210, 300};
    static constexpr math::Point2<int> grey_place{686, 300};
    static constexpr math::Point2<int> arc_place{848, 300};
    static constexpr math::Point2<int> arc_start{1040, 700};
    // Seconds the arc badge takes to arrive.
    static constexpr float arc_seconds = 1.5f;
    // The badge picture in the sample data (its alpha joined by the loader).
    static constexpr const char* badge_path = "data/images/badge";

    // The layer levels of the bar and of the badges.
    static constexpr int loading_level = 0;
    static constexpr int badge_level = 1;

    // Puts the layer on `root`, over its whole area; the resources must
    // have been walked (`GameResources::load`).  Without a badge picture the
    // loading still runs and no badge appears.
    SampleLoading(quobel::Control& root, std::shared_ptr<GameResources> resources,
                  std::shared_ptr<Kivo::Image> badge);
    ~SampleLoading();
    SampleLoading(const SampleLoading&) = delete;
    SampleLoading& operator=(const SampleLoading&) = delete;

    // The game's own resource set ("data", the language folder, "fonts",
    // "gui", "sounds"), walked.
    static std::shared_ptr<GameResources> make_game_resources();
    // The badge picture through the framework's image loader; empty when
    // it cannot be read.
    static std::shared_ptr<Kivo::Image> load_badge();
    // Everything the sample screen needs, made as the two helpers above.
    static std::unique_ptr<SampleLoading> attach(quobel::Control& root);

    // One update: a loading step while the load runs and the layer was
    // drawn since the last one, the badges' motion afterwards.  The layer's
    // control calls it on every framework update.
    void update(float dt);

    bool loading() const { return !done_; }
    bool badges_shown() const { return badges_shown_; }
    // Whether the arc badge has reached its place.
    bool arc_arrived() const;
    std::uint32_t loaded_count() const;
    std::uint32_t resource_count() const;
    // The updates that made a loading step.
    int loading_frames() const { return loading_frames_; }

    GameResources& resources() const { return *resources_; }
    const std::shared_ptr<LoadingBarRenderable>& bar() const { return bar_; }
    // The control that holds the layer (a child of the root).
    quobel::Control& layer_control() const;
    RenderLayer& layer() const;
    // Null until the badges are shown.
    ImageRenderable* turning_badge() const;
    ImageRenderable* glowing_badge() const;
    ImageRenderable* halo() const;
    ImageRenderable* rim() const;
    ImageRenderable* grey_badge() const;
    ImageRenderable* arc_badge() const;

private:
    class LayerControl;
    struct Badges;

    void show_badges();

    std::shared_ptr<GameResources> resources_;
    std::shared_ptr<Kivo::Image> badge_;
    std::unique_ptr<LayerControl> layer_;
    std::shared_ptr<BaseController> arc_;
    std::shared_ptr<LoadingBarRenderable> bar_;
    std::unique_ptr<Badges> badges_;
    ControllerList controllers_;
    bool done_ = false;
    bool badges_shown_ = false;
    bool drawn_ = false; // the layer was drawn since the last loading step
    int loading_frames_ = 0;
};

} // namespace vanto::quobel_game::vor_lane
