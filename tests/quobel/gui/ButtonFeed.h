#pragma once

// Hand-made cursor events for button tests, over one input state.  `taken`
// makes another control the event's handler before the button sees it.

#include "quobel/gui/Buttons.h"
#include "quobel/gui/Events.h"

#include <gtest/gtest.h>

namespace quobel_test {

struct ButtonFeed {
    vanto::quobel::Input input;
    vanto::quobel::Control other;

    vanto::quobel::HandleResult send(vanto::quobel::BasicButton& b, vanto::quobel::events::Event& e, bool taken)
    {
        if (taken)
            e.set_handler(&other);
        EXPECT_TRUE(b.accepts(e).value());
        return b.handle(e);
    }
    vanto::quobel::HandleResult move(vanto::quobel::BasicButton& b, int x, int y, bool taken = false)
    {
        const vanto::math::Point2<int> before = input.position();
        input.set_position({x, y});
        vanto::quobel::PositionEvent e(input, {x - before.x, y - before.y});
        return send(b, e, taken);
    }
    vanto::quobel::HandleResult press(vanto::quobel::BasicButton& b, bool taken = false)
    {
        vanto::quobel::SelectPressEvent e(input);
        return send(b, e, taken);
    }
    vanto::quobel::HandleResult release(vanto::quobel::BasicButton& b, bool taken = false)
    {
        vanto::quobel::SelectReleaseEvent e(input);
        return send(b, e, taken);
    }
};

} // namespace quobel_test
