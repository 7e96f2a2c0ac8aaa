#pragma once

// The building screen's message line: one text (a refusal, or a message of
// the list screen) that fades in over half a second, holds "time_to_hide"
// seconds and fades out over one second.  It only draws.

#include "game/interface/MainBuildingScreenControl.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>

namespace Kivo {
class MemoryImage;
}

namespace vanto::quobel_game::vor_lane {

class MainBuildingScreenControl::OperationImpossibleTextControl : public quobel::Control {
public:
    enum Phase { fading_in = 0, holding = 1, fading_out = 2, hidden = 3 };

    // The text spot's node and its property tree; no parent.
    OperationImpossibleTextControl(Scene* scene, std::string layout_path, std::string manager_id);
    ~OperationImpossibleTextControl() override;

    // Shows the text from the start of its cycle; empty hides at once.
    void set_text(const std::u16string& text);

    int text_phase() const { return text_phase_; }
    float text_alpha() const { return text_alpha_; }
    float time_left() const { return time_left_; }
    const std::u16string& text() const { return text_; }
    const std::shared_ptr<Kivo::MemoryImage>& text_image() const { return text_image_; }
    math::Point2<int> text_position() const { return text_position_; }

    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    Scene* scene_;
    std::string layout_path_;
    std::string manager_id_;
    float time_left_ = 0.0f;
    int text_phase_ = fading_in;
    math::Point2<int> text_position_{0, 0};
    float text_alpha_ = 1.0f;
    std::u16string text_;
    std::shared_ptr<Kivo::MemoryImage> text_image_;
};

} // namespace vanto::quobel_game::vor_lane
