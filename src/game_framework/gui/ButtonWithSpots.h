#pragma once

// A button without a look of its own: it is drawn, updated and hit-tested
// through an ordered list of spots, each of which receives the button's
// current state and so shows its normal, active, selected and disabled
// looks by itself.  A mode flag chooses between two alternative looks:
// each spot is added with a mask, 0 taking part in both modes, 1 only
// while the mode is on, 2 only while it is off (any other mask never).
// Spots are kept sorted by their order, ascending, equal orders in the
// order they were added; the sort happens at the next update after a spot
// was added or an order changed.  Spots may draw outside the button's
// rectangle, but are only clickable inside it.

#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Buttons.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <list>
#include <memory>
#include <string>

namespace Kivo {
class Graphics;
}

namespace vanto::quobel_game::gui {

class ButtonWithSpots : public quobel::BasicButton {
public:
    using State = quobel::BasicButton::State;

    class BaseSpot {
    public:
        BaseSpot() = default;
        virtual ~BaseSpot() = default;
        BaseSpot(const BaseSpot&) = delete;
        BaseSpot& operator=(const BaseSpot&) = delete;

        virtual void update(float dt, State state) = 0;
        // The graphics is in the button's coordinates.
        virtual void draw(Kivo::Graphics& graphics, State state) = 0;
        // The top-left corner, relative to the button's.
        virtual math::Point2<int> position(State state) = 0;
        virtual math::Dimensions2<int> dimensions(State state) = 0;
        // The point is relative to the button's top-left corner.
        virtual bool inside(const math::Point2<int>& point, State state) = 0;

        // A new order makes the owning button sort again at its next update.
        void set_order(int order);
        int order() const { return order_; }
        // The button whose list holds the spot; null when none.
        ButtonWithSpots* owner() const { return owner_; }

    private:
        friend class ButtonWithSpots;

        ButtonWithSpots* owner_ = nullptr;
        int order_ = 0;
    };

    struct SpotEntry {
        std::shared_ptr<BaseSpot> spot;
        int mask = 0;
    };

    // Without a parent; takes the default button sound when there is one.
    ButtonWithSpots();
    // The spots it still holds are left without an owner.
    ~ButtonWithSpots() override;

    // An empty pointer is ignored.  The spot's owner becomes this button.
    void add_spot(std::shared_ptr<BaseSpot> spot, int mask);
    // The spots are left without an owner; the mode stays.
    void remove_spots();
    const std::list<SpotEntry>& spots() const { return spots_; }
    bool resort_needed() const { return resort_needed_; }

    void set_mode(bool mode) { mode_ = mode; }
    bool mode() const { return mode_; }
    // Every point inside the control then counts as inside the button.
    void set_whole_area(bool whole_area) { whole_area_ = whole_area; }
    bool whole_area() const { return whole_area_; }

    // Kept alive as long as the button.
    void set_holder(std::shared_ptr<quobel::QuobelPropertyHolder> holder) { holder_ = std::move(holder); }
    std::shared_ptr<quobel::QuobelPropertyHolder>& holder() { return holder_; }

    // The bounds of every spot for the current state, whatever its mask:
    // the smallest top-left corner and the largest bottom-right corner.
    math::Point2<int> top_left();
    math::Point2<int> extent();

    bool inside(const math::Point2<int>& point) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    bool takes_part(const SpotEntry& entry) const;

    bool resort_needed_ = false;
    std::list<SpotEntry> spots_;
    bool whole_area_ = false;
    bool mode_ = false;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder_;
};

// The sound name pattern that buttons constructed from now on take;
// existing buttons keep theirs.  Empty at start-up.
void set_default_button_sound(const std::string& sound);
const std::string& default_button_sound();

} // namespace vanto::quobel_game::gui
