#pragma once

// Hit tests of an image at a point, for any image type with GetWidth(),
// GetHeight() and get_pixel(x, y) whose colour has an `alpha`: clickable
// pictures, buttons and dialog spots.  Points outside the image (negative
// coordinates included) are outside.

#include "vanto/math/Point2.h"

#include <cstdint>

namespace vanto {

template <class ImageT>
bool image_point_alpha(ImageT& image, const math::Point2<int>& point, std::uint8_t& alpha)
{
    if (static_cast<unsigned>(point.x) >= static_cast<unsigned>(image.GetWidth()) ||
        static_cast<unsigned>(point.y) >= static_cast<unsigned>(image.GetHeight()))
        return false;
    alpha = static_cast<std::uint8_t>(image.get_pixel(point.x, point.y).alpha & 0xFF);
    return true;
}

// Inside, and the pixel's alpha is not 0.
template <class ImageT>
bool is_image_point_opaque(ImageT& image, const math::Point2<int>& point)
{
    std::uint8_t alpha = 0;
    return image_point_alpha(image, point, alpha) && alpha != 0;
}

// Outside, or alpha 0.
template <class ImageT>
bool is_image_point_transparent(ImageT& image, const math::Point2<int>& point)
{
    std::uint8_t alpha = 0;
    return !image_point_alpha(image, point, alpha) || alpha == 0;
}

// Outside, or alpha below 255.
template <class ImageT>
bool is_image_point_not_solid(ImageT& image, const math::Point2<int>& point)
{
    std::uint8_t alpha = 0;
    return !image_point_alpha(image, point, alpha) || alpha != 255;
}

} // namespace vanto
