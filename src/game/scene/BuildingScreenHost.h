#pragma once

#include "quobel/gui/Control.h"

namespace vanto::quobel_game::vor_lane {

// The base of a building's main screen, the host of the screens above: the
// game shell starts its leaving and asks whether it has moved out or in.
class BaseMainBuildingScreenControl : public quobel::Control {
public:
    virtual void start_leaving() {}
    virtual bool is_leaving() const { return false; }
    virtual bool is_hidden() const { return false; }
    virtual bool is_shown() const { return true; }

    // Whether the hero works in the building, and where the screen opens:
    // at the work panel or at its buttons (the tutorial leads him there).
    virtual bool flag() const { return false; }
    virtual void set_open_at_work_panel(bool open) { (void)open; }
    virtual void set_open_at_buttons(bool open) { (void)open; }
};

} // namespace vanto::quobel_game::vor_lane
