#pragma once

// A spots panel: an ordered list of spots (texts, images, filled
// rectangles) drawn at one shared origin, each laid out from its own node
// of the property files.

#include "framework/graphics/Color.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/TextMarkup.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <list>
#include <memory>
#include <string>

namespace Kivo {
class Graphics;
class Image;
} // namespace Kivo

namespace vanto::quobel_game {
class BaseFontLoader;
class BaseImageLoader;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::gui {

class SpotsPanel {
public:
    class BaseSpot {
    public:
        BaseSpot() = default;
        BaseSpot(const BaseSpot&) = delete;
        BaseSpot& operator=(const BaseSpot&) = delete;
        virtual ~BaseSpot() = default;
        virtual void update(float dt) { (void)dt; }
        // At the origin plus the spot's position.
        virtual void draw(Kivo::Graphics& g, const math::Point2<int>& origin) = 0;
        // The top-left corner relative to the origin, after alignment.
        virtual math::Point2<int> position() = 0;
        virtual math::Dimensions2<int> dimensions() = 0;
    };
    using SpotRef = std::shared_ptr<BaseSpot>;

    // An empty pointer is ignored.
    void add_spot(SpotRef spot);
    void clear() { spots_.clear(); }
    void set_origin(const math::Point2<int>& origin) { origin_ = origin; }
    math::Point2<int> origin() const { return origin_; }
    const std::list<SpotRef>& spots() const { return spots_; }

    void update(float dt);
    void draw(Kivo::Graphics& g);
    // The smallest x and y of the spots' positions; (INT_MAX, INT_MAX) when
    // empty.
    math::Point2<int> top_left();
    // The largest x and y of position plus dimensions; (INT_MIN, INT_MIN)
    // when empty.
    math::Point2<int> extent();

private:
    std::list<SpotRef> spots_;
    math::Point2<int> origin_{0, 0};
};

// Shifts a block of the size by its alignment: "right" / "bottom" by the
// whole size, "center" by half; any other word (compared exactly) not at all.
math::Point2<int> aligned_position(math::Point2<int> point, const std::string& h_align, const std::string& v_align,
                                   const math::Dimensions2<int>& size);

class SpotsPanelTextSpot : public SpotsPanel::BaseSpot {
public:
    // Binds nothing until load.
    SpotsPanelTextSpot(const std::string& path, const std::string& manager_id,
                       std::shared_ptr<BaseFontLoader> font_loader);
    ~SpotsPanelTextSpot() override;

    // The setters come before load: a text set here keeps "text_key"
    // unbound, a colour set here keeps "color" unbound.
    void set_text(const std::u16string& text);
    void set_color(const Kivo::Color& color);
    // The language node that gives font and colour (default: the node of
    // the spot's own path).
    void set_style(const std::string& path) { style_ = path; }
    // The style node set before load; empty for the spot's own node.
    const std::string& style() const { return style_; }
    // Binds the properties; once.
    void load();
    void set_offset(const math::Point2<int>& offset) { offset_ = offset; }

    quobel::QuobelPropertyHolder& holder() { return holder_; }
    quobel::TextMarkup& markup() { return markup_; }
    const std::string& h_align() const { return h_align_; }
    const std::string& v_align() const { return v_align_; }

    void draw(Kivo::Graphics& g, const math::Point2<int>& origin) override;
    math::Point2<int> position() override;
    math::Dimensions2<int> dimensions() override;

private:
    quobel::TextMarkup markup_;
    std::string h_align_ = "left";
    std::string v_align_ = "top";
    quobel::QuobelPropertyHolder holder_;
    std::shared_ptr<quobel::QuobelPropertyHolder> style_holder_;
    std::shared_ptr<BaseFontLoader> font_loader_;
    math::Point2<int> position_{0, 0};
    math::Point2<int> offset_{0, 0};
    bool text_set_ = false;
    bool color_set_ = false;
    std::string style_;
};

class SpotsPanelImageSpot : public SpotsPanel::BaseSpot {
public:
    // With image_given the image is kept and "image" is not bound;
    // otherwise the loader (then never empty) gives the image of "image".
    SpotsPanelImageSpot(std::shared_ptr<Kivo::Image> image, const std::string& path, const std::string& manager_id,
                        std::shared_ptr<BaseImageLoader> image_loader, bool image_given);
    ~SpotsPanelImageSpot() override;

    void set_offset(const math::Point2<int>& offset) { offset_ = offset; }
    const std::shared_ptr<Kivo::Image>& image() const { return image_; }
    quobel::QuobelPropertyHolder& holder() { return holder_; }

    void draw(Kivo::Graphics& g, const math::Point2<int>& origin) override;
    math::Point2<int> position() override;
    math::Dimensions2<int> dimensions() override;

private:
    std::string h_align_ = "left";
    std::string v_align_ = "top";
    quobel::QuobelPropertyHolder holder_;
    std::shared_ptr<BaseImageLoader> image_loader_;
    std::shared_ptr<Kivo::Image> image_;
    math::Point2<int> position_{0, 0};
    math::Point2<int> offset_{0, 0};
};

class SpotsPanelColorSpot : public SpotsPanel::BaseSpot {
public:
    SpotsPanelColorSpot(const std::string& path, const std::string& manager_id);
    ~SpotsPanelColorSpot() override;

    void set_offset(const math::Point2<int>& offset) { offset_ = offset; }
    const Kivo::Color& color() const { return color_; }

    void draw(Kivo::Graphics& g, const math::Point2<int>& origin) override;
    math::Point2<int> position() override { return {position_.x + offset_.x, position_.y + offset_.y}; }
    math::Dimensions2<int> dimensions() override { return dimensions_; }

private:
    quobel::QuobelPropertyHolder holder_;
    math::Point2<int> position_{0, 0};
    math::Dimensions2<int> dimensions_{50, 50};
    Kivo::Color color_{255, 255, 255, 255};
    math::Point2<int> offset_{0, 0};
};

std::shared_ptr<SpotsPanelTextSpot> make_text_spot(const std::string& path, const std::string& manager_id,
                                                   std::shared_ptr<BaseFontLoader> font_loader);
std::shared_ptr<SpotsPanelTextSpot> make_text_spot_with_text(const std::u16string& text, const std::string& path,
                                                             const std::string& manager_id,
                                                             std::shared_ptr<BaseFontLoader> font_loader);
std::shared_ptr<SpotsPanelColorSpot> make_color_spot(const std::string& path, const std::string& manager_id);
std::shared_ptr<SpotsPanelImageSpot> make_image_spot(const std::string& path, const std::string& manager_id,
                                                     std::shared_ptr<BaseImageLoader> image_loader);
std::shared_ptr<SpotsPanelImageSpot> make_image_spot_with_image(std::shared_ptr<Kivo::Image> image,
                                                                const std::string& path,
                                                                const std::string& manager_id,
                                                                std::shared_ptr<BaseImageLoader> image_loader);

} // namespace vanto::quobel_game::gui
