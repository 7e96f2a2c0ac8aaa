/*
 * Lets a designer edit a graph of points and links with pointer and keys. handle turns events into
 * changes of the points holder, and on_draw shows the holder's current state together with the
 * mode and the selection. A mode lasts while its key is down: pressing 1, 2 or 3 sets it and a
 * release returns to 0, where a press selects and drags. The selected point is kept by name and
 * looked up on use, the dragged one by pointer. The holder is held weakly, so drawing and handling
 * both lock it first.
 */
#include "game/design/DesignSubjectWaysControl.h"

#include "game/scene/SceneObject.h"
#include "game/ways/SubjectWays.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/TextSpot.h"

#include "framework/fonts/FontHost.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr int key_1 = 49;
constexpr int key_2 = 50;
constexpr int key_3 = 51;
constexpr int key_left = 37;
constexpr int key_up = 38;
constexpr int key_right = 39;
constexpr int key_down = 40;

void draw_point_square(Kivo::Graphics& g, const math::Point2<int>& centre, int size, const Kivo::Color& color)
{
    const Kivo::Color before = g.GetColor();
    g.SetColor(color);
    g.DrawRect(centre.x - size / 2, centre.y - size / 2, size, size);
    g.SetColor(before);
}

math::Point2<int> plus(const math::Point2<int>& a, const math::Point2<int>& b) { return {a.x + b.x, a.y + b.y}; }
math::Point2<int> minus(const math::Point2<int>& a, const math::Point2<int>& b) { return {a.x - b.x, a.y - b.y}; }

// Halves away from zero.
int round_half_away(float value) { return static_cast<int>(std::lround(value)); }

} // namespace

// The hit area is 20 by 20 and half open: a point at x = 100 is hit from 90 to 109, not at 110. It
// matches the black square on_draw puts round each point, so change both together. Where areas
// overlap, the first in all_points() wins; null means no hit.
std::shared_ptr<SubjectPoint> point_at(const SubjectPointsHolder& points, const math::Point2<int>& point)
{
    for (const SubjectPointPtr& p : points.all_points())
        if (point.x >= p->position.x - 10 && point.x < p->position.x + 10 && point.y >= p->position.y - 10 &&
            point.y < p->position.y + 10)
            return p;
    return nullptr;
}

DesignSubjectWaysControl::DesignSubjectWaysControl(std::weak_ptr<SubjectPointsHolder> points)
    : points_(std::move(points))
{
    set_position({0, 0});
    set_dimensions({1024, 768});
    // Without a font host font_ stays null, and on_draw then leaves out the help text.
    if (Kivo::GetFontHost() != nullptr)
        font_ = std::make_unique<Kivo::SysFont>("Courier New", 12, false, false, false);
}

DesignSubjectWaysControl::~DesignSubjectWaysControl() = default;

quobel::AcceptResult DesignSubjectWaysControl::accepts(const quobel::events::Event& event)
{
    (void)event;
    return true;
}

std::string DesignSubjectWaysControl::help_text() const
{
    std::string lines;
    append_point_lines(lines);
    switch (mode_) {
    case 1:
        return selected_.empty() ? "Point must be selected\n" : "Set linked point mode\n" + lines;
    case 2:
        return "Create point mode\n" + lines;
    case 3:
        return selected_.empty() ? "Point must be selected\n" : "Insert point mode\n" + lines;
    default:
        return "1 - Set linked point (point must be selected)\n2 - Create point\n3 - Insert point\n" + lines;
    }
}

void DesignSubjectWaysControl::append_point_lines(std::string& lines) const
{
    if (!selected_.empty())
        lines += "\nSelected point - " + selected_;
    if (!hovered_.empty())
        lines += "\nOvered point - " + hovered_;
}

void DesignSubjectWaysControl::draw_point_links(Kivo::Graphics& g, const SubjectPointsHolder& holder) const
{
    for (const SubjectPointPtr& p : holder.all_points())
        for (const SubjectPointPtr& other : holder.linked_points(p->name)) {
            const math::Point2<int> a = plus(p->position, offset_);
            const math::Point2<int> b = plus(other->position, offset_);
            g.DrawLine(a.x, a.y, b.x, b.y);
        }
}

void DesignSubjectWaysControl::on_draw(Kivo::Graphics& g)
{
    const Kivo::Color start = g.GetColor();
    const math::Dimensions2<int> size = dimensions();
    g.SetColor(Kivo::Color(255, 255, 255, 150));
    g.FillRect(0, 0, size.width - 1, size.height - 1);
    g.SetColor(start);

    if (const std::shared_ptr<SubjectPointsHolder> holder = points_.lock()) {
        for (const SubjectPointPtr& p : holder->all_points())
            draw_point_square(g, plus(p->position, offset_), 20, Kivo::Color(0, 0, 0));
        if (const SubjectPointPtr selected = holder->point(selected_))
            draw_point_square(g, plus(selected->position, offset_), 22, Kivo::Color(0, 255, 0));
        draw_point_links(g, *holder);
    }

    quobel::TextSpot help;
    help.set_position({0, 30});
    // Over the town the text has the screen's width; on a narrower control
    // (the spells book) its lines break at the control's edge instead of
    // being cut there.
    help.set_dimensions({size.width > 0 ? std::min(size.width, 1024) : 1024, 768});
    help.set_font(font_.get());
    // The same condition under which help_text asks for a selected point, so that request appears
    // in red; keep the two in step.
    const bool missing = (mode_ == 1 || mode_ == 3) && selected_.empty();
    help.set_color(missing ? Kivo::Color(255, 0, 0) : Kivo::Color(0, 0, 0));
    help.set_text(widen(help_text()));
    if (font_)
        help.draw(&g);
    g.SetColor(start);
}

quobel::HandleResult DesignSubjectWaysControl::handle(const quobel::events::Event& event)
{
    if (event.handler() != nullptr)
        return false;
    const std::shared_ptr<SubjectPointsHolder> holder = points_.lock();
    if (const auto* key = dynamic_cast<const quobel::KeyPressEvent*>(&event)) {
        switch (key->key()) {
        case key_1:
            mode_ = 1;
            break;
        case key_2:
            mode_ = 2;
            break;
        case key_3:
            mode_ = 3;
            break;
        case key_left:
        case key_right:
        case key_up:
        case key_down:
            // Arrow keys move the selected point by one pixel, with y growing downwards, and are
            // not held back by the drag threshold.
            if (const SubjectPointPtr selected = holder ? holder->point(selected_) : nullptr) {
                math::Point2<int> centre = selected->position;
                centre.x += key->key() == key_left ? -1 : key->key() == key_right ? 1 : 0;
                centre.y += key->key() == key_up ? -1 : key->key() == key_down ? 1 : 0;
                selected->set_centre(centre);
            }
            break;
        default:
            break;
        }
    } else if (dynamic_cast<const quobel::KeyReleaseEvent*>(&event) != nullptr) {
        // The release of any key ends the mode, not just of the digit that set it: letting go of
        // an arrow key while 2 is down returns to mode 0.
        mode_ = 0;
    } else if (const auto* moved = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        const math::Point2<int> c = moved->position();
        if (dragged_ && holder) {
            // A point dragged past the editor's edge stops at it, under the
            // pointer, where a press can take it again.
            const math::Point2<int> at = absolute_position();
            const math::Dimensions2<int> size = dimensions();
            // The last position inside is edge + size - 1: an editor at x = 100 and 300 wide keeps
            // 100 to 399. The size counts as at least 1 because std::clamp is undefined when its
            // upper bound is below the lower.
            const math::Point2<int> kept{std::clamp(c.x, at.x, at.x + std::max(size.width, 1) - 1),
                                         std::clamp(c.y, at.y, at.y + std::max(size.height, 1) - 1)};
            // grab_ is the way from the pointer to the centre at the press, so the point does not
            // jump under the pointer. With no offset, a press at 205 on a centre at 200 makes
            // grab_ -5, and a pointer at 230 puts the centre at 225.
            const math::Point2<int> target{kept.x + grab_.x - offset_.x, kept.y + grab_.y - offset_.y};
            const float dx = static_cast<float>(target.x - press_centre_.x);
            const float dy = static_cast<float>(target.y - press_centre_.y);
            // Small movements during a click do not shift the point: a move by 6 and 8 is exactly
            // 10 and snaps back to press_centre_, while 8 and 8 is about 11.3 and counts. The
            // distance is taken from the press, so dragging back near the start undoes the move.
            dragged_->set_centre(std::sqrt(dx * dx + dy * dy) > 10.0f ? target : press_centre_);
        }
        hovered_.clear();
        const SubjectPointPtr over = dragged_ ? dragged_ : holder ? point_at(*holder, minus(c, offset_)) : nullptr;
        if (over)
            hovered_ = over->name;
    } else if (const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event)) {
        const math::Point2<int> c = press->position();
        // Takes the press into the points' own coordinates: x = 180 on an editor at 100 with
        // offset -20 becomes 180 - 100 + 20 = 100.
        const math::Point2<int> l = minus(minus(c, absolute_position()), offset_);
        if (holder)
            switch (mode_) {
            case 0:
                dragged_ = point_at(*holder, l);
                if (dragged_) {
                    press_centre_ = dragged_->position;
                    grab_ = minus(plus(dragged_->position, offset_), c);
                    selected_ = dragged_->name;
                } else {
                    selected_.clear();
                }
                break;
            case 1:
                if (!selected_.empty())
                    if (const SubjectPointPtr p = point_at(*holder, l)) {
                        holder->link(selected_, p->name);
                        // The selection moves on to the point just linked, so with A selected,
                        // pressing B and then C links A to B and B to C.
                        selected_ = p->name;
                    }
                break;
            case 2:
                selected_.clear();
                // A press that hits an existing point adds nothing, and a new point is not
                // selected.
                if (!point_at(*holder, l))
                    holder->add_point(l);
                break;
            case 3:
                if (!selected_.empty())
                    if (const SubjectPointPtr p = point_at(*holder, l); p && holder->is_linked(selected_, p->name)) {
                        const SubjectPointPtr s = holder->point(selected_);
                        const std::string other = p->name;
                        const math::Point2<int> m{
                            round_half_away((static_cast<float>(s->position.x) + static_cast<float>(p->position.x)) / 2),
                            round_half_away((static_cast<float>(s->position.y) + static_cast<float>(p->position.y)) / 2)};
                        // The direct link gives way to two through the new point; if add_point
                        // returns null, the old link is put back. The new point becomes the
                        // selection, so pressing the far point again halves the stretch that
                        // remains.
                        holder->unlink(selected_, other);
                        if (const SubjectPointPtr n = holder->add_point(m)) {
                            holder->link(selected_, n->name);
                            holder->link(n->name, other);
                            selected_ = n->name;
                        } else {
                            holder->link(selected_, other);
                        }
                    }
                break;
            default:
                break;
            }
    } else if (dynamic_cast<const quobel::SelectReleaseEvent*>(&event) != nullptr) {
        // Ends the drag but leaves selected_, so the arrow keys can still nudge the point.
        dragged_.reset();
    }
    return true;
}

} // namespace vanto::quobel_game::vor_lane
