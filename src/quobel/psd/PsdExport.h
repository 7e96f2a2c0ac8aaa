#pragma once

// Layered Photoshop documents (version 1, RGB, 8 bits per channel) written
// from a tree of image layers and layer groups, with a merged picture of the
// visible layers over white.  A designer opens the pieces of a composed
// picture as separate layers; the files are only written, never read.

#include "vanto/math/Point2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel {

class BasePSDLayer {
public:
    virtual ~BasePSDLayer() = default;
};

using PSDLayerPtr = std::shared_ptr<BasePSDLayer>;

class PSDLayer : public BasePSDLayer {
public:
    PSDLayer() = default;

    void set_name(const std::string& name) { name_ = name; }
    void set_image(std::shared_ptr<Kivo::MemoryImage> image) { image_ = std::move(image); }
    void set_position(const math::Point2<int>& position) { position_ = position; }
    void set_visible(bool visible) { visible_ = visible; }
    void set_opacity(std::uint8_t opacity) { opacity_ = opacity; }

    const std::string& name() const { return name_; }
    const std::shared_ptr<Kivo::MemoryImage>& image() const { return image_; }
    const math::Point2<int>& position() const { return position_; }
    bool visible() const { return visible_; }
    std::uint8_t opacity() const { return opacity_; }

private:
    std::string name_;
    std::shared_ptr<Kivo::MemoryImage> image_;
    math::Point2<int> position_{0, 0};
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
};

// Children bottom first; `add_layer` puts a layer on top.
class PSDLayersGroup : public BasePSDLayer {
public:
    explicit PSDLayersGroup(const std::string& name) : name_(name) {}

    void add_layer(PSDLayerPtr layer) { layers_.push_back(std::move(layer)); }
    const std::string& name() const { return name_; }
    std::size_t size() const { return layers_.size(); }
    const PSDLayerPtr& layer(std::size_t index) const { return layers_.at(index); }

private:
    std::string name_;
    std::vector<PSDLayerPtr> layers_;
};

// One layer of the file: a group is written as a closing divider record
// before its contents and a folder record after them (bottom first).
struct PSDLayerRecord {
    std::string name;
    std::shared_ptr<Kivo::MemoryImage> image;
    math::Point2<int> position{0, 0};
    bool visible = true;
    std::uint8_t opacity = 255;
    bool folder = false;
    bool divider = false;
};

// Appends the records of one layer (a group recursively).
void collect_psd_layers(const PSDLayerPtr& layer, std::vector<PSDLayerRecord>& records);

// The bytes of the whole file for a width x height canvas.
std::vector<std::uint8_t> psd_file_bytes(int width, int height, const std::vector<PSDLayerRecord>& records);

// Writes the file, replacing an old one; false when it cannot be written.
bool write_psd(int width, int height, const std::vector<PSDLayerRecord>& records, const std::string& path);

// Flattens the top-level layers (bottom first) and writes the file when at
// least one record results.  Nothing is reported to the caller.
void export_psd(int width, int height, const std::vector<PSDLayerPtr>& layers, const std::string& path);

} // namespace vanto::quobel
