#pragma once

// An a3d animation on a dialog page, fetched the first time the spot is
// drawn or hit and played from then on: its time does not run before the
// animation is there.

#include "game_framework/dialogs/DialogPageSpot.h"
#include "quobel/SpotPropertyHolder.h"
#include "quobel/gui/Spots.h"

#include <memory>
#include <string>

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel::a3d {
class Animation;
}

namespace vanto::quobel_game::gui {

class DialogResources;

class DialogPageAnimation3dSpot : public DialogPageSpot {
public:
    // Binds "position" and "dimensions" of the node to the rectangle, then
    // reads "die_on_page", "common_resource", "deep_level", "animation" and
    // "position" (the draw position), following their later changes.
    DialogPageAnimation3dSpot(DialogResources* resources, quobel::Control* control, const std::string& node_name,
                              const std::string& manager_id);
    ~DialogPageAnimation3dSpot() override;

    const std::string& animation_name() const { return animation_name_; }
    bool common_resource() const { return common_resource_; }
    // Seconds since the animation was loaded.
    float time() const { return time_; }
    const std::shared_ptr<quobel::a3d::Animation>& animation() const { return animation_; }
    const quobel::BasicSpot& rect() const { return rect_; }
    std::string node_name() const { return holder_->name(); }

    unsigned die_on_page() const override { return die_on_page_value_; }
    // On a pixel of the animation at its time whose alpha is not 0.
    bool inside(const math::Point2<int>& point) override;

protected:
    // The fade, then the animation's time.
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    void load();

    DialogResources* resources_;
    quobel::BasicSpot rect_;
    float time_ = 0;
    unsigned die_on_page_value_ = 1;
    bool common_resource_ = false;
    std::unique_ptr<quobel::PropertySpotHolder> holder_;
    std::string animation_name_;
    std::shared_ptr<quobel::a3d::Animation> animation_;
};

} // namespace vanto::quobel_game::gui
