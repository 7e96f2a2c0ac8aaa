#pragma once

// An ordered list of integer positions, read from a path image (every pixel
// whose ARGB word is not 0 is a position, ordered by the pixel values: a
// path painted as a colour gradient) or built point by point; and a walker
// that moves a point along it at a constant speed.

#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Kivo {
class Image;
}

namespace vanto::io {
class IStream;
class OStream;
} // namespace vanto::io

namespace vanto::quobel {

class PositionsPath {
public:
    // A pixel met by the image scan.
    struct PixelPoint {
        std::uint32_t value = 0;  // the ARGB word
        math::Point2<int> position;
    };
    // True when the first goes before the second.
    using Ordering = bool (*)(const PixelPoint& a, const PixelPoint& b);
    // Ascending pixel values.
    static bool by_pixel_value(const PixelPoint& a, const PixelPoint& b);

    PositionsPath();
    explicit PositionsPath(Kivo::Image* image);
    PositionsPath(Kivo::Image* image, Ordering ordering);
    PositionsPath(const PositionsPath& other);
    PositionsPath& operator=(const PositionsPath& other);
    ~PositionsPath();

    // Rebuilds the path from the image's non-zero pixels: in scan order when
    // they all have one value, else sorted stably by the ordering.  A null
    // image leaves the path as it is.
    void load(Kivo::Image* image);
    void load(Kivo::Image* image, Ordering ordering);

    void add_position(const math::Point2<int>& position);
    void append_positions(const math::Point2<int>* positions, std::size_t count);
    void prepend_position(const math::Point2<int>& position);
    void clear();

    std::size_t size() const;
    bool empty() const;
    // Raises "Attempt to take non-existent positions-path's position" for an
    // index beyond the path.
    math::Point2<int>& position(std::size_t index);
    const math::Point2<int>& position(std::size_t index) const;

    // The size of the image the path was read from; 0 x 0 for a built path.
    int width() const;
    int height() const;

    void translate(const math::Point2<int>& offset);
    void rotate(float radians, const math::Point2<int>& centre);
    void scale(float sx, float sy, const math::Point2<int>& centre);
    // Within the scanned image: x = width - 1 - x, y = height - 1 - y.
    void mirror_horizontally();
    void mirror_vertically();
    // Every position inside the rectangle, its far edges included.
    bool fits_in(const math::Point2<int>& corner, const math::Dimensions2<int>& size) const;

    friend io::OStream& operator<<(io::OStream& out, const PositionsPath& path);
    // The path changes only when the whole record was read.
    friend io::IStream& operator>>(io::IStream& in, PositionsPath& path);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Moves a point along a path, which must outlive the walker, at a constant
// speed: forward or backward, once or in a loop.  Finished until started.
class PositionsPathWalker {
public:
    explicit PositionsPathWalker(PositionsPath* path);
    ~PositionsPathWalker();
    PositionsPathWalker(const PositionsPathWalker&) = delete;
    PositionsPathWalker& operator=(const PositionsPathWalker&) = delete;

    // Position units per second.
    void set_speed(float speed);
    float speed() const;
    void set_loop(bool loop);

    // From the first position (the last when backward); raises for an empty
    // path.
    void start(bool backward);
    // Crosses as many positions as the time takes it; the overshoot carries
    // into the next segment.
    void update(float seconds);

    const math::Vector2<float>& current_position() const;
    bool is_finished() const;
    bool is_backward() const;
    // The distance walked over the path's length (its closing segment not
    // counted): beyond 1 when looping; for a path without length 0 while
    // walking and 1 once finished.
    float progress() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vanto::quobel
