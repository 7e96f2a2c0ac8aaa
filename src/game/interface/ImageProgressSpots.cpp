/*
 * Draws progress bars by cutting an image: both spot classes turn their public progress into a
 * pixel width with progress_filled and draw that part of the picture at full height.
 * progress_share makes such a progress from a value and its divisor. Nothing is cached between
 * draws, so a newly written progress shows at the next one. The two create functions bind a spot
 * to the common property manager and set its first progress.
 */
#include "game/interface/ImageProgressSpots.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "quobel/PropertyManagers.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

#include <cmath>

namespace vanto::quobel_game::vor_lane {

float progress_share(float value, float divisor)
{
    // The negated comparison also catches a NaN divisor, which a plain test for 0 or less would
    // let through.
    if (!(divisor > 0.0f))
        return 0.0f;
    const float share = value / divisor;
    // A tiny divisor can push the quotient to infinity, and a NaN value survives the division;
    // both end as an empty bar.
    return std::isfinite(share) ? share : 0.0f;
}

int progress_filled(int size, float progress)
{
    // A side of 200 at progress 0.333 gives 66.6 + 0.5 = 67.1, truncated to 67.
    return Kivo::TruncToInt(static_cast<double>(size) * static_cast<double>(progress) + 0.5);
}

SpotsPanelImageProgressSpot::SpotsPanelImageProgressSpot(const std::string& path, const std::string& manager_id,
                                                         std::shared_ptr<BaseImageLoader> image_loader)
    : SpotsPanelImageSpot(nullptr, path, manager_id, std::move(image_loader), false)
{
    holder().get_bool("inverse_oriented", false, properties::make_value_updater(inverse_oriented_));
}

SpotsPanelImageProgressSpot::~SpotsPanelImageProgressSpot() = default;

void SpotsPanelImageProgressSpot::draw(Kivo::Graphics& g, const math::Point2<int>& origin)
{
    Kivo::Image* img = image().get();
    if (img == nullptr)
        return;
    const math::Point2<int> at = origin + position();
    const int w = img->GetWidth();
    const int h = img->GetHeight();
    const int filled = progress_filled(w, progress);
    // The source rectangle must lie inside the image: a progress above 1
    // draws nothing at all rather than overflowing the bar.
    if (filled > w)
        return;
    // Target and source both start w - filled further right, so the right end stays in place: a
    // 100 pixel image at 0.25 shows its columns 75 to 99, drawn from at.x + 75.
    if (inverse_oriented_)
        g.DrawImage(img, at.x + (w - filled), at.y, Kivo::Rect(w - filled, 0, filled, h));
    else
        g.DrawImage(img, at.x, at.y, Kivo::Rect(0, 0, filled, h));
}

ImageProgressButtonSpot::ImageProgressButtonSpot(const std::string& path, const std::string& manager_id,
                                                 std::shared_ptr<BaseImageLoader> image_loader)
    : ImageButtonSpot(nullptr, nullptr, nullptr, nullptr, path, manager_id, std::move(image_loader), false)
{
}

ImageProgressButtonSpot::~ImageProgressButtonSpot() = default;

void ImageProgressButtonSpot::draw(Kivo::Graphics& graphics, State state)
{
    ScopeProfiler scope("ImageProgressButtonSpot::draw");
    // Place and picture are looked up for the given state at each draw, so a state with a wider
    // picture fills the same share of its own width.
    const math::Point2<int> at = position(state);
    Kivo::Image* img = image(state).get();
    if (img == nullptr)
        return;
    const int filled = progress_filled(img->GetWidth(), progress);
    if (filled > img->GetWidth())
        return;
    graphics.DrawImage(img, at.x, at.y, Kivo::Rect(0, 0, filled, img->GetHeight()));
}

std::shared_ptr<SpotsPanelImageProgressSpot> create_image_progress_spot(const std::string& path,
                                                                        std::shared_ptr<BaseImageLoader> image_loader,
                                                                        float progress)
{
    auto spot = std::make_shared<SpotsPanelImageProgressSpot>(path, quobel::common_property_manager_id,
                                                              std::move(image_loader));
    spot->progress = progress;
    return spot;
}

std::shared_ptr<ImageProgressButtonSpot> create_image_progress_button_spot(
    const std::string& path, std::shared_ptr<BaseImageLoader> image_loader, float progress)
{
    auto spot = std::make_shared<ImageProgressButtonSpot>(path, quobel::common_property_manager_id,
                                                          std::move(image_loader));
    spot->progress = progress;
    return spot;
}

} // namespace vanto::quobel_game::vor_lane
