// Input through the layer's screen system: window messages reach the
// controls of the screens in the stack, the top screen's root control turns
// unhandled select presses, Enter and Escape into the screen's operations,
// and hovering shows the tooltips of the top screen only.

#include "quobel/gui/ScreenTestSupport.h"

#include "quobel/gui/Events.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/gui/WindowMessages.h"

#include <cstdint>
#include <string>
#include <vector>

using window_messages::at;
using namespace screen_test;
using vanto::math::Point2;
using Calls = std::vector<std::string>;

namespace {

constexpr std::uint32_t mouse_move = 0x0200;
constexpr std::uint32_t button_down = 0x0201;
constexpr std::uint32_t key_down = 0x0100;
constexpr std::uint32_t key_up = 0x0101;
constexpr std::uint32_t hover = 0x02A1;

// A control on a screen that takes select presses or one key when told to.
class Taker : public Control {
public:
    Taker(Control& parent, int x, int y, int w, int h) : Control(&parent, "", lang_property_manager_id)
    {
        set_position({x, y});
        set_dimensions({w, h});
    }
    bool takes_presses = false;
    int takes_key = 0;

    AcceptResult accepts(const events::Event&) override { return true; }
    HandleResult handle(const events::Event& e) override
    {
        if (takes_presses && dynamic_cast<const SelectPressEvent*>(&e) != nullptr)
            return true;
        const auto* key = dynamic_cast<const KeyPressEvent*>(&e);
        return key != nullptr && key->key() == takes_key;
    }
};

class TipFrame : public Tooltip {
public:
    TipFrame(int w, int h) : Tooltip("no/skin") { set_dimensions({w, h}); }
};

struct ScreenInput : ScreenFixture {
    void SetUp() override
    {
        ScreenFixture::SetUp();
        app->width = 1024;
    }
    void send(std::uint32_t message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0)
    {
        sys->on_input_message(message, wparam, lparam);
    }
};

} // namespace

TEST_F(ScreenInput, EnterEscapeAndBackgroundPressesReachTheTopScreenOnly)
{
    SizedScreen below(*sys, "");
    SizedScreen top(*sys, "");
    Taker button(top.control(), 100, 100, 50, 20);
    sys->push_screen(below);
    sys->push_screen(top);
    sys->calculate();

    struct Case {
        const char* what;
        bool button_takes_presses;
        int button_takes_key;
        std::uint32_t message;
        std::uintptr_t wparam;
        Calls top_calls;
    };
    const Case cases[] = {
        {"press on the background", false, 0, button_down, 0, {"background"}},
        {"press the button handles", true, 0, button_down, 0, {}},
        {"press the button ignores", false, 0, button_down, 0, {"background"}},
        {"Enter", false, 0, key_down, 13, {"enter"}},
        {"Escape", false, 0, key_down, 27, {"escape"}},
        {"Escape a control handles", false, 27, key_down, 27, {}},
        {"Enter while a control handles Escape", false, 27, key_down, 13, {"enter"}},
        {"another key", false, 0, key_down, 65, {}},
        {"Escape released", false, 0, key_up, 27, {}},
    };
    send(mouse_move, 0, at(110, 110)); // over the button
    for (const Case& c : cases) {
        top.calls.clear();
        below.calls.clear();
        button.takes_presses = c.button_takes_presses;
        button.takes_key = c.button_takes_key;
        send(c.message, c.wparam);
        EXPECT_EQ(top.calls, c.top_calls) << c.what;
        EXPECT_TRUE(below.calls.empty()) << c.what;
    }

    // The handler is the first control that took the event: the screen's
    // root when nobody else did.
    button.takes_presses = false;
    SelectPressEvent press(sys->input());
    sys->dispatch_event(press);
    EXPECT_EQ(press.handler(), &top.control());
    button.takes_presses = true;
    sys->dispatch_event(press);
    EXPECT_EQ(press.handler(), &button);
}

TEST_F(ScreenInput, AModalScreenBelowTheTopSwallowsEventsButIgnoresTheirKeys)
{
    SizedScreen base(*sys, "");
    SizedScreen dialog(*sys, "", 400, 300);
    SizedScreen over(*sys, "", 400, 300);
    sys->push_screen(base);
    sys->push_modal_screen(dialog);
    sys->calculate();

    send(key_down, 27);
    EXPECT_EQ(dialog.calls, (Calls{"escape"}));
    EXPECT_TRUE(base.calls.empty());

    // Over the dialog a further modal screen is on top; the dialog's root
    // still handles what comes by, the base screen's does not.
    sys->push_modal_screen(over);
    sys->calculate();
    dialog.calls.clear();
    KeyPressEvent escape(sys->input(), 27, false);
    EXPECT_TRUE(dialog.control().handle(escape).value()) << "modal";
    EXPECT_FALSE(base.control().handle(escape).value()) << "neither modal nor on top";
    sys->dispatch_event(escape);
    EXPECT_EQ(escape.handler(), &over.control());
    EXPECT_EQ(over.calls, (Calls{"escape"}));
    EXPECT_TRUE(dialog.calls.empty());
    EXPECT_TRUE(base.calls.empty());
}

TEST_F(ScreenInput, KeysAndTheCursorAreKeptByTheSystem)
{
    SizedScreen s(*sys, "");
    sys->push_screen(s);
    sys->calculate();
    send(mouse_move, 0, at(-3, 40));
    send(key_down, 16);
    EXPECT_EQ(sys->input().position(), (Point2<int>(-3, 40)));
    EXPECT_TRUE(sys->input().key_down(16));

    sys->pop_screen(); // waits: input is dropped, the key table follows
    send(key_up, 16);
    send(mouse_move, 0, at(9, 9));
    EXPECT_FALSE(sys->input().key_down(16));
    EXPECT_EQ(sys->input().position(), (Point2<int>(-3, 40)));
    sys->calculate();
}

TEST_F(ScreenInput, HoverShowsTheTopScreensTooltipsAndLeavingHidesThem)
{
    SizedScreen below(*sys, "");
    Taker lower(below.control(), 0, 0, 300, 300);
    auto lower_tip = std::make_shared<TipFrame>(60, 20);
    lower.set_tooltip(lower_tip);
    SizedScreen top(*sys, "", 400, 300);
    Taker button(top.control(), 10, 10, 100, 40);
    auto tip = std::make_shared<TipFrame>(100, 30);
    button.set_tooltip(tip);
    sys->push_screen(below);
    sys->push_modal_screen(top); // centred at (312, 234)
    sys->calculate();

    EXPECT_EQ(sys->find_tooltip({50, 50}), nullptr) << "the screen below shows through but gives none";
    EXPECT_EQ(sys->find_tooltip({330, 250}), tip);
    EXPECT_EQ(sys->control_tooltip(below.control(), {50, 50}), lower_tip);

    send(hover, 0, at(330, 250));
    EXPECT_EQ(sys->current_tooltip(), tip);
    EXPECT_EQ(widgets().mPopupWidget, tip->impl());
    EXPECT_EQ(tip->position(), (Point2<int>(280, 222)));

    send(mouse_move, 0, at(300, 240)); // still within the tooltip
    EXPECT_EQ(sys->current_tooltip(), tip);
    send(0x00A0, 0, at(1500, 240)); // out of the client area
    EXPECT_EQ(sys->current_tooltip(), nullptr);
    EXPECT_EQ(widgets().mPopupWidget, nullptr);

    sys->place_tooltip(*tip, {1020, 5});
    EXPECT_EQ(tip->position(), (Point2<int>(924, 0)));
}
