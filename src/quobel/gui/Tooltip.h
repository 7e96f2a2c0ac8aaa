#pragma once

// A control that frames another control, its content, in a nine-part frame
// cut from one skin image: corners as they are, edges and centre stretched
// to the tooltip's size.  The input router shows it as the widget manager's
// popup.  The frame can be mirrored so that a balloon points to any side.

#include "quobel/gui/Control.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {

class Tooltip : public Control {
public:
    // The frame comes from the common skin: "<path>/border" and
    // "<path>/padding" (left, top, right, bottom) and the image <path>.
    explicit Tooltip(const std::string& skin_path);
    Tooltip(const std::string& skin_path, std::shared_ptr<Control> content);
    // Takes the popup away only when the popup is this tooltip.
    ~Tooltip() override;

    void on_draw(Kivo::Graphics& g) override;
    // Called by the router when it takes the tooltip away.
    virtual void on_hidden();

    // Adds the content as a child and sizes the tooltip around it.
    void set_content(std::shared_ptr<Control> content);
    const std::shared_ptr<Control>& content() const;
    // Null keeps the current parts; the borders stay.
    void set_background(Kivo::Image* image);

    void mirror_horizontal();
    void mirror_vertical();
    bool mirrored_horizontally() const;
    bool mirrored_vertically() const;

    // Subtracted from the place the router chooses.
    void set_offset(const math::Point2<int>& offset) { offset_ = offset; }
    math::Point2<int> offset() const { return offset_; }

    int border_left() const;
    int border_top() const;
    int border_right() const;
    int border_bottom() const;
    int padding_left() const;
    int padding_top() const;
    int padding_right() const;
    int padding_bottom() const;

    // Whether the tooltip is its widget manager's popup.
    bool is_shown() const;

    // Moves the tooltip so that the anchor lies at the corner the mirror
    // state points to, `gap` pixels in from the side edge.
    static void place_at_anchor(const std::shared_ptr<Tooltip>& tooltip, const math::Point2<int>& anchor, int gap);

    struct Impl;

private:
    void layout();

    std::unique_ptr<Impl> impl_;
    math::Point2<int> offset_{0, 0};
};

} // namespace vanto::quobel
