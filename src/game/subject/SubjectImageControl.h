#pragma once

// A control that draws a character's whole picture at a point of its own:
// the picture's centre there (the parlour) or its top-left corner there
// (the HUD), mirrored left to right while a test of the owner's holds, over
// an optional background drawn at its top-left corner.  Nothing is drawn
// while the source gives no picture.

#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <functional>
#include <memory>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::vor_lane {

class SubjectImage;

class SubjectImageControl : public quobel::Control {
public:
    using Source = std::function<SubjectImage*()>;

    SubjectImageControl(Source source, bool centred);
    ~SubjectImageControl() override;

    void set_point(const math::Point2<int>& point) { point_ = point; }
    math::Point2<int> point() const { return point_; }
    void set_background(std::shared_ptr<Kivo::Image> background) { background_ = std::move(background); }
    void set_mirrored(std::function<bool()> mirrored) { mirrored_ = std::move(mirrored); }
    // Whether the last draw drew a picture.
    bool drew_picture() const { return drew_picture_; }

    void on_draw(Kivo::Graphics& g) override;

private:
    Source source_;
    bool centred_;
    math::Point2<int> point_{0, 0};
    std::shared_ptr<Kivo::Image> background_;
    std::function<bool()> mirrored_;
    bool drew_picture_ = false;
};

} // namespace vanto::quobel_game::vor_lane
