#pragma once

// The way-point editor of design mode: a see-through veil over the town map
// that draws every way point with its links and lets the designer move
// points with the mouse or the arrow keys, link them (hold 1), create them
// (hold 2) and insert a point into a link (hold 3).  Every edit goes into
// the holder's property tree at once, so the walkers use the changed graph
// from their next route on.

#include "game/base/DesignPickers.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>

namespace Kivo {
class SysFont;
}

namespace vanto::quobel_game::vor_lane {

class SubjectPoint;
class SubjectPointsHolder;

class DesignSubjectWaysControl : public WaysEditorControl {
public:
    // The holder is held weakly: the scene drops it when it deactivates;
    // then only the veil and the help text are drawn and edits are ignored.
    explicit DesignSubjectWaysControl(std::weak_ptr<SubjectPointsHolder> points);
    ~DesignSubjectWaysControl() override;

    std::shared_ptr<SubjectPointsHolder> points() const override { return points_.lock(); }

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_draw(Kivo::Graphics& g) override;

    void set_offset(const math::Point2<int>& offset) override { offset_ = offset; }
    const math::Point2<int>& offset() const override { return offset_; }

    const std::string& selected() const { return selected_; }
    const std::string& hovered() const { return hovered_; }
    int mode() const { return mode_; }
    // What the help text says now.
    std::string help_text() const;

private:
    // The selected and the hovered point's lines of the help text.
    void append_point_lines(std::string& lines) const;
    // A line between the centres of every two linked points, each link
    // drawn from both ends.
    void draw_point_links(Kivo::Graphics& g, const SubjectPointsHolder& holder) const;

    std::weak_ptr<SubjectPointsHolder> points_;
    math::Point2<int> offset_{0, 0};
    std::unique_ptr<Kivo::SysFont> font_;
    std::string selected_;
    std::string hovered_;
    std::shared_ptr<SubjectPoint> dragged_;
    math::Point2<int> grab_{0, 0};
    math::Point2<int> press_centre_{0, 0};
    int mode_ = 0;
};

// The first point, in ascending name order, whose 20 x 20 square around its
// centre holds the point; empty when none does.
std::shared_ptr<SubjectPoint> point_at(const SubjectPointsHolder& points, const math::Point2<int>& point);

} // namespace vanto::quobel_game::vor_lane
