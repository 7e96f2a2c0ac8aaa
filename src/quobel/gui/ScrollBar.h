#pragma once

// A scroll bar over content it does not own.  The content answers through a
// ScrollCallback (usually a content control moved inside a clipping
// control): its offset relative to the view (0 at the start, negative when
// scrolled), its size and the view's size.  The bar holds a decrease arrow
// at the left or top end, an increase arrow at the right or bottom end and
// a thumb between them that can be dragged.  A held arrow scrolls at once,
// again after the first repeat delay and then every repeat interval; the
// mouse wheel scrolls vertically over the content or the bar.

#include "quobel/gui/Buttons.h"

#include <memory>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {

class ScrollBarControl : public Control {
public:
    enum Orientation { horizontal = 0, vertical = 1 };
    enum Arrow { decrease = 0, increase = 1 };
    enum Look { look_normal = 0, look_active = 1, look_selected = 2, look_disabled = 3 };

    class ScrollCallback {
    public:
        virtual ~ScrollCallback() = default;
        virtual math::Point2<int> scroll_position() = 0;
        virtual math::Dimensions2<int> content_dimensions() = 0;
        virtual math::Dimensions2<int> view_dimensions() = 0;
        virtual void set_scroll_position(const math::Point2<int>& position) = 0;
        // The point in screen coordinates.
        virtual bool is_over_content(const math::Point2<int>& point) = 0;
    };

    // 0 horizontal, 1 vertical; with any other value the arrows, the thumb
    // and scroll_to move nothing.
    explicit ScrollBarControl(int orientation);
    ~ScrollBarControl() override;

    // Not owned; nothing scrolls without one.
    void set_callback(ScrollCallback* callback);
    ScrollCallback* callback() const;

    // Drawn at (0, 0).  The plain pointer is not owned; the shared form is
    // kept alive by the bar.
    void set_background(Kivo::Image* image);
    void set_background(std::shared_ptr<Kivo::Image> image);

    // One look of an arrow; a non-null image resizes the arrow to it.
    // Other arrow or look numbers change nothing.
    void set_arrow_image(Kivo::Image* image, int arrow, int look);
    void set_arrow_image(std::shared_ptr<Kivo::Image> image, int arrow, int look);
    void set_thumb_image(Kivo::Image* image, int look);
    void set_thumb_image(std::shared_ptr<Kivo::Image> image, int look);
    // The built-in grey look for both arrows and the thumb, every state.
    void use_default_images();

    int orientation() const;
    // Along the orientation the three buttons' lengths added, across it the
    // thickest of them.
    math::Dimensions2<int> min_dimensions() const;

    // Scrolls to `offset` pixels from the start (negative: the start), kept
    // within the content.
    void scroll_to(int offset);
    // Whether a content coordinate along the orientation lies in the view.
    bool is_in_view(int coordinate);

    // Timing of a held arrow, in seconds, and the length of one step.
    void set_first_repeat_delay(float seconds);
    void set_repeat_interval(float seconds);
    void set_step(int pixels);
    int step() const;

    ImagePushButton& decrease_arrow();
    ImagePushButton& increase_arrow();
    ImagePushButton& thumb();
    bool dragging() const;

    AcceptResult accepts(const events::Event& event) override;
    HandleResult handle(const events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;
    void on_dimensions_changed() override;
    void on_enabled_changed() override;

    struct Impl;

private:
    // The axis the bar scrolls on: 0 for x, 1 for y, -1 for none.
    int axis() const;
    void lay_out();
    void place_buttons();
    void place_thumb();
    void scroll_by_units(int dx, int dy, bool update_thumb);
    void drag_thumb_to(const math::Point2<int>& cursor);
    void hold_in_range();
    void set_button_image(ImagePushButton& button, Kivo::Image* image, int look);

    std::unique_ptr<Impl> impl_;
};

} // namespace vanto::quobel
