#pragma once

// Where the frames of a 2D frame animation lie in their source image: cut
// from a regular grid, or read from an "_anim.dat" file beside the image.

#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::io {
class IStream;
}

namespace vanto::quobel {

struct AnimationFrame {
    math::Point2<int> offset;  // of the box inside the full frame
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0;
        friend constexpr bool operator==(const Box&, const Box&) = default;
    } box;  // in the source image; right and bottom exclusive
    friend constexpr bool operator==(const AnimationFrame&, const AnimationFrame&) = default;
};

class AnimationData {
public:
    virtual ~AnimationData() = default;
    virtual std::uint32_t frame_count() const { return static_cast<std::uint32_t>(frames_.size()); }
    virtual const math::Dimensions2<int>& frame_size() const { return size_; }
    // An index beyond the frames gives an all-zero frame.
    virtual const AnimationFrame& frame(std::uint32_t index) const;

protected:
    std::vector<AnimationFrame> frames_;
    math::Dimensions2<int> size_;
};

class AnimationOptimizedData : public AnimationData {
public:
    // False (nothing changed) when the file is missing or cannot be opened.
    // Boxes are clipped to the image size when one is given.
    bool load(const std::string& path, const math::Dimensions2<int>* image_size = nullptr);
    bool load_bytes(const std::string& bytes, const math::Dimensions2<int>* image_size = nullptr);
    bool save(const std::string& path) const;
    std::string save_bytes() const;

    void set(std::vector<AnimationFrame> frames, math::Dimensions2<int> size)
    {
        frames_ = std::move(frames);
        size_ = size;
    }

private:
    void read_from(io::IStream& in, const math::Dimensions2<int>* image_size);
};

class AnimationRegularData : public AnimationData {
public:
    // The image's size and frame grid.
    explicit AnimationRegularData(const Kivo::Image& image);
    // Columns and rows below 1 count as 1.
    AnimationRegularData(math::Dimensions2<int> size, math::Dimensions2<int> grid);
};

// "dir/walk.png" -> "dir/walk_anim.dat".
std::string animation_data_path(const std::string& image_path);

} // namespace vanto::quobel
