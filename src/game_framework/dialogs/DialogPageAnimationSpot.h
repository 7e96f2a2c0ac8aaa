#pragma once

// A frame animation on a dialog page, cut from one image of cols x rows
// frames and played over its play time, once or in a loop.  The player is
// made the first time the spot is drawn or hit, and again after any change
// of its settings.

#include "game_framework/dialogs/DialogPageSpot.h"
#include "quobel/SpotPropertyHolder.h"
#include "quobel/gui/AnimationSpot.h"
#include "quobel/gui/Spots.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game::gui {

class DialogResources;

class DialogPageAnimationSpot : public DialogPageSpot {
public:
    // Binds "position" and "dimensions" of the node to the frame rectangle,
    // then reads "die_on_page", "common_resource", "deep_level", "image",
    // "position" (the draw position), "play_time", "loop", "cols" and "rows",
    // following their later changes.
    DialogPageAnimationSpot(DialogResources* resources, quobel::Control* control, const std::string& node_name,
                            const std::string& manager_id);
    ~DialogPageAnimationSpot() override;

    const std::string& image_name() const { return image_name_; }
    bool common_resource() const { return common_resource_; }
    float play_time() const { return play_time_; }
    bool loop() const { return loop_; }
    // At least 1 each.
    int cols() const { return cols_; }
    int rows() const { return rows_; }
    const quobel::BasicSpot& frame_spot_rect() const { return frame_spot_rect_; }
    // Empty until the spot is drawn or hit, and after a change of settings.
    const std::shared_ptr<quobel::AnimationSpot>& player() const { return player_; }
    std::string node_name() const { return holder_->name(); }

    unsigned die_on_page() const override { return die_on_page_value_; }
    // On an opaque pixel of the player's whole image, every frame of the
    // strip included, laid from the draw position.
    bool inside(const math::Point2<int>& point) override;

protected:
    // The fade, then the player's step.
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    // Asks the resources for the image; no image leaves the player empty.
    void build_player();

    DialogResources* resources_;
    quobel::BasicSpot frame_spot_rect_;
    unsigned die_on_page_value_ = 1;
    bool common_resource_ = false;
    std::unique_ptr<quobel::PropertySpotHolder> holder_;
    std::string image_name_;
    float play_time_ = 1.0f;
    bool loop_ = false;
    int cols_ = 1;
    int rows_ = 1;
    // The player draws the image without holding it.
    std::shared_ptr<Kivo::Image> image_;
    std::shared_ptr<quobel::AnimationSpot> player_;
};

} // namespace vanto::quobel_game::gui
