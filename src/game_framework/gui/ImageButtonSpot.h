#pragma once

// The image part of a button with spots: one image per button state, each
// with its own anchor and scale, aligned to the anchor by "h_align"
// ("left", "center", "right") and "v_align" ("top", "center", "bottom"),
// and hit on the image's opaque pixels.  Everything is read from the
// properties at one path and follows later changes of them:
//
//   normal_image, active_image, selected_image, disabled_image   ""  (resource names)
//   normal_position, ... disabled_position                     0; 0
//   normal_scale, ... disabled_scale                            1
//   h_align "left", v_align "top", input_enabled true, deep_level 0 (the order)
//
// A spot given its images at construction does not read the image keys.

#include "game_framework/gui/ButtonWithSpots.h"

#include <array>
#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game {
class BaseImageLoader;
}

namespace vanto::quobel_game::gui {

class ImageButtonSpot : public ButtonWithSpots::BaseSpot {
public:
    using State = ButtonWithSpots::State;
    using ImagePtr = std::shared_ptr<Kivo::Image>;

    ImageButtonSpot(ImagePtr normal, ImagePtr active, ImagePtr selected, ImagePtr disabled,
                    const std::string& path, const std::string& manager_id,
                    std::shared_ptr<BaseImageLoader> image_loader, bool images_given);
    ~ImageButtonSpot() override;

    // The loader's image of that name; none without a loader.
    void set_image(const std::string& name, State state);
    void set_position(const math::Point2<int>& position, State state);
    void set_scale(float scale, State state);
    void set_h_align(const std::string& align) { h_align_ = align; }
    void set_v_align(const std::string& align) { v_align_ = align; }
    void set_input_enabled(bool enabled) { input_enabled_ = enabled; }

    const ImagePtr& image(State state) const;
    math::Point2<int> anchor(State state) const;
    float scale(State state) const;
    const std::string& h_align() const { return h_align_; }
    const std::string& v_align() const { return v_align_; }
    bool input_enabled() const { return input_enabled_; }
    quobel::QuobelPropertyHolder& holder() { return *holder_; }

    void update(float dt, State state) override;
    void draw(Kivo::Graphics& graphics, State state) override;
    // The aligned top-left corner of the (scaled) image.
    math::Point2<int> position(State state) override;
    // The image's size times the scale, rounded; (0, 0) without an image.
    math::Dimensions2<int> dimensions(State state) override;
    // On an opaque pixel of the unscaled image placed at the position.
    bool inside(const math::Point2<int>& point, State state) override;

private:
    void read_properties(bool images_given);

    std::string h_align_ = "left";
    std::string v_align_ = "top";
    std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
    std::shared_ptr<BaseImageLoader> image_loader_;
    bool input_enabled_ = true;
    std::array<ImagePtr, 4> images_;
    std::array<math::Point2<int>, 4> positions_{};
    std::array<float, 4> scales_{1.0f, 1.0f, 1.0f, 1.0f};
};

std::shared_ptr<ImageButtonSpot> make_image_button_spot(const std::string& path, const std::string& manager_id,
                                                        std::shared_ptr<BaseImageLoader> image_loader);
std::shared_ptr<ImageButtonSpot> make_image_button_spot_with_images(
    ImageButtonSpot::ImagePtr normal, ImageButtonSpot::ImagePtr active, ImageButtonSpot::ImagePtr selected,
    ImageButtonSpot::ImagePtr disabled, const std::string& path, const std::string& manager_id,
    std::shared_ptr<BaseImageLoader> image_loader);

// Shared by the spots: a position aligned to an anchor, and a size scaled
// and rounded half away from zero.
math::Point2<int> align_to_anchor(math::Point2<int> anchor, const math::Dimensions2<int>& size,
                                  const std::string& h_align, const std::string& v_align);
math::Dimensions2<int> scale_dimensions(const math::Dimensions2<int>& size, float scale);

} // namespace vanto::quobel_game::gui
