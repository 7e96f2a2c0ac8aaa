/*
 * Builds the list of frame boxes for a 2D animation, either from a binary stream or by cutting an
 * image into a grid. Files and byte strings both go through read_from, and save_bytes writes the
 * same fields in the same order, so the two must change together. animation_data_path derives the
 * data file's name from the image's.
 */
#include "quobel/animation/AnimationData.h"

#include "framework/display/Image.h"
#include "framework/pak/PakInterface.h"
#include "quobel/PakFiles.h"
#include "vanto/io/FileStream.h"
#include "vanto/io/MemoryStream.h"

#include <algorithm>

namespace vanto::quobel {

const AnimationFrame& AnimationData::frame(std::uint32_t index) const
{
    if (index < frames_.size())
        return frames_[index];
    // The object outlives the call, so the returned reference stays valid; each thread has its
    // own.
    static thread_local AnimationFrame zero;
    zero = AnimationFrame{};
    return zero;
}

bool AnimationOptimizedData::load(const std::string& path, const math::Dimensions2<int>* image_size)
{
    if (!Kivo::PakFileExists(path))
        return false;
    PakIFStream in;
    in.open(path);
    if (!in.is_open())
        return false;
    in.exceptions(0);
    read_from(in, image_size);
    // True means the file was opened: a file cut short still gives the frames read before the
    // break.
    return true;
}

bool AnimationOptimizedData::load_bytes(const std::string& bytes, const math::Dimensions2<int>* image_size)
{
    io::IMemoryStream in(bytes, true, 0);
    read_from(in, image_size);
    return true;
}

void AnimationOptimizedData::read_from(io::IStream& in, const math::Dimensions2<int>* image_size)
{
    frames_.clear();
    std::uint8_t ignored = 0;
    in >> ignored;
    std::uint32_t count = 0;
    // A stream that cannot tell what it holds lets any count through: the
    // reservation stays small and the list grows as frames are read.
    if (in.read_count(count, true, 25)) {
        frames_.reserve(std::min<std::uint32_t>(count, 4096));
        for (std::uint32_t i = 0; i < count; ++i) {
            AnimationFrame f;
            std::uint8_t pad = 0;
            in >> pad >> f.box.left >> f.box.top >> f.box.right >> f.box.bottom >> f.offset.x >> f.offset.y;
            // Tested before the push, so a half-read frame is not kept.
            if (!in.good())
                break;
            frames_.push_back(f);
        }
    }
    in >> size_.width >> size_.height;
    if (image_size != nullptr) {
        const int w = image_size->width, h = image_size->height;
        for (AnimationFrame& f : frames_) {
            // Right and bottom are held at or above the clamped left and top, so no box turns
            // inside out: in an image 100 wide, 120 to 150 becomes the empty 100 to 100.
            f.box.left = std::clamp(f.box.left, 0, w);
            f.box.right = std::clamp(f.box.right, f.box.left, w);
            f.box.top = std::clamp(f.box.top, 0, h);
            f.box.bottom = std::clamp(f.box.bottom, f.box.top, h);
        }
    }
}

std::string AnimationOptimizedData::save_bytes() const
{
    io::OMemoryStream out(true);
    out << std::uint8_t(0);
    out.write_u32(static_cast<std::uint32_t>(frames_.size()));
    for (const AnimationFrame& f : frames_)
        out << std::uint8_t(0) << f.box.left << f.box.top << f.box.right << f.box.bottom << f.offset.x << f.offset.y;
    out << size_.width << size_.height;
    return out.data();
}

bool AnimationOptimizedData::save(const std::string& path) const
{
    io::OFStream out(path, FileMode::trunc, 0);
    if (!out.is_open())
        return false;
    const std::string bytes = save_bytes();
    // The stream header is left out of the file.
    out.write(bytes.data() + io::Stream::header_size, bytes.size() - io::Stream::header_size);
    // Closed first, so that a failure while closing can still show in good().
    out.close();
    return out.good();
}

AnimationRegularData::AnimationRegularData(const Kivo::Image& image)
    : AnimationRegularData({image.GetWidth(), image.GetHeight()}, {image.columns, image.rows})
{
}

AnimationRegularData::AnimationRegularData(math::Dimensions2<int> size, math::Dimensions2<int> grid)
{
    const int columns = std::max(grid.width, 1), rows = std::max(grid.height, 1);
    // Whole division: 100 pixels in 3 columns give frames of 33, and the last pixel is unused.
    size_ = {size.width / columns, size.height / rows};
    frames_.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    // Frames run down each column first: with 2 rows, column 1 row 0 is frame 2.
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            AnimationFrame f;
            f.box = {c * size_.width, r * size_.height, c * size_.width + size_.width, r * size_.height + size_.height};
            frames_.push_back(f);
        }
}

std::string animation_data_path(const std::string& image_path)
{
    const std::size_t sep = image_path.find_last_of("\\/");
    const std::size_t start = sep == std::string::npos ? 0 : sep + 1;
    std::string name = image_path.substr(start);
    // Searched in the name alone, so a dot in a directory is left as it is.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return image_path.substr(0, start) + name + "_anim.dat";
}

} // namespace vanto::quobel
