#pragma once

// Progress bars drawn as a cut of an image: only the share of the image
// that the progress asks for is drawn, from the left (or, for a panel spot
// laid out "inverse_oriented", from the right).  The owner writes the
// progress whenever its value changes.

#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/screens/SpotsPanel.h"

#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane {

// value / divisor for a bar; a divisor of 0 or less (or a result that is
// not a number) gives 0, so a bar never receives NaN or infinity.
float progress_share(float value, float divisor);

// The pixels of a side of `size` that a progress fills: size x progress
// rounded half up, saturated into the int range.
int progress_filled(int size, float progress);

class SpotsPanelImageProgressSpot : public gui::SpotsPanelImageSpot {
public:
    SpotsPanelImageProgressSpot(const std::string& path, const std::string& manager_id,
                                std::shared_ptr<BaseImageLoader> image_loader);
    ~SpotsPanelImageProgressSpot() override;

    // Draws the filled part; a progress above 1 draws nothing.
    void draw(Kivo::Graphics& g, const math::Point2<int>& origin) override;

    bool inverse_oriented() const { return inverse_oriented_; }

    float progress = 0.0f;

private:
    bool inverse_oriented_ = false;
};

class ImageProgressButtonSpot : public gui::ImageButtonSpot {
public:
    ImageProgressButtonSpot(const std::string& path, const std::string& manager_id,
                            std::shared_ptr<BaseImageLoader> image_loader);
    ~ImageProgressButtonSpot() override;

    // The state's image filled from the left, unscaled.
    void draw(Kivo::Graphics& graphics, State state) override;

    float progress = 0.0f;
};

std::shared_ptr<SpotsPanelImageProgressSpot> create_image_progress_spot(const std::string& path,
                                                                        std::shared_ptr<BaseImageLoader> image_loader,
                                                                        float progress);
std::shared_ptr<ImageProgressButtonSpot> create_image_progress_button_spot(
    const std::string& path, std::shared_ptr<BaseImageLoader> image_loader, float progress);

} // namespace vanto::quobel_game::vor_lane
