// The base game screen: its layers, the controls attached by level, the
// render layers' updates and the input control's delivery to the logic
// input handlers.

#include "game_framework/screens/ScreensTestSupport.h"

#include "game_framework/render/BaseRenderable.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/WindowMessages.h"
#include "platform/window/Events.h"

using namespace screens_test;
using vanto::quobel::Control;
namespace q = vanto::quobel;
namespace ids = vanto::quobel_game;

namespace {

// Draws nothing, because the tests only watch whether a layer has taken it out of its queue.
class Quiet : public vanto::quobel_game::BaseRenderable {
protected:
    void on_draw(Kivo::Graphics&) override {}
};

// Attaches and runs one frame before asserting the game screen, so each test may call screen(),
// which dereferences the pointer unchecked.
struct BaseGameScreenTest : GameScreensFixture {
    void SetUp() override
    {
        GameScreensFixture::SetUp();
        attach(true);
        sys().calculate();
        ASSERT_NE(sys().game_screen(), nullptr);
    }
    fw::BaseGameScreen& screen() { return *sys().game_screen(); }

    // The children of a control, by name ("?" for unnamed controls not
    // listed).
    std::vector<Control*> children(Control& parent)
    {
        std::vector<Control*> out;
        // The order of the result is the order of the child widgets, which the tests compare as
        // draw order. Widgets that are no Control_Impl_ are skipped.
        for (Kivo::Widget* widget : parent.impl()->GetChildren())
            if (auto* child = dynamic_cast<q::Control_Impl_*>(widget))
                out.push_back(child->owner);
        return out;
    }

    // A renderable queued on a render layer is taken into its level by the
    // layer's next update.
    std::size_t queued(fw::RenderLayerControl& layer) { return layer.layer().pending_count(); }
    void add_to_every_layer()
    {
        // One fresh renderable for each of the render layers 0, 1 and 2, so every queue is one
        // longer until its layer updates.
        for (int layer = 0; layer < 3; ++layer)
            dispatcher().dispatch(logic::AddRenderableAction(std::make_shared<Quiet>(), layer, 0));
    }

    // Shared by all deliveries of a test, so the position set by one event stays until the next
    // one changes it.
    q::Input input;
    template <class E>
    void deliver(int x, int y, Control* handled_by = nullptr)
    {
        input.set_position({x, y});
        E event(input);
        // A control given here marks the event as already handled, which shows as "handled" in the
        // trace. With null it goes out unhandled.
        event.set_handler(handled_by);
        screen().input_handler().handle(event);
    }
    void deliver_move(int x, int y, Control* handled_by = nullptr)
    {
        input.set_position({x, y});
        q::PositionEvent event(input, {0, 0});
        event.set_handler(handled_by);
        screen().input_handler().handle(event);
    }
    void attach_handler(logic::BaseInputHandler& h)
    {
        // The action carries the handler's bare address, so a handler must be detached before it
        // is freed if events follow.
        dispatcher().dispatch(logic::InputHandlerAction(ids::attach_input_handler_id, &h));
    }
    void detach_handler(logic::BaseInputHandler& h)
    {
        dispatcher().dispatch(logic::InputHandlerAction(ids::detach_input_handler_id, &h));
    }
};

} // namespace

TEST_F(BaseGameScreenTest, RootHoldsInputControlLayersAndMiddleInDrawOrderSizedToTheScreen)
{
    fw::BaseGameScreen& s = screen();
    // The vectors compare by position, so this fixes the order as well as the set of children.
    EXPECT_EQ(children(s.control()),
              (std::vector<Control*>{&s.input_handler(), &s.layer0(), &s.middle(), &s.layer1(), &s.layer2()}));
    for (Control* layer : std::vector<Control*>{&s.layer0(), &s.middle(), &s.layer1(), &s.layer2()})
        EXPECT_EQ(layer->dimensions(), (vanto::math::Dimensions2<int>{800, 600})) << "sized when it gained the focus";
}

TEST_F(BaseGameScreenTest, AttachedControlsFollowTheOtherChildrenByAscendingLevel)
{
    fw::BaseGameScreen& s = screen();
    Control plain, five, two, another_two;
    s.middle().add_child(&plain);
    dispatcher().dispatch(logic::AttachControlAction(&five, 1, 5));
    dispatcher().dispatch(logic::AttachControlAction(&two, 1, 2));
    // plain came through add_child and has no level, so it stays in front. Level 2 then goes
    // before level 5 although it was attached later.
    EXPECT_EQ(children(s.middle()), (std::vector<Control*>{&plain, &two, &five}));
    dispatcher().dispatch(logic::AttachControlAction(&another_two, 1, 2));
    // Equal levels keep the order of attaching: another_two lands behind two, still before five.
    EXPECT_EQ(children(s.middle()), (std::vector<Control*>{&plain, &two, &another_two, &five}));

    // A later attach overwrites the level.
    dispatcher().dispatch(logic::AttachControlAction(&two, 1, 9));
    // Going from level 2 to 9 moves two behind five. It is moved, not added a second time.
    EXPECT_EQ(children(s.middle()), (std::vector<Control*>{&plain, &another_two, &five, &two}));

    // A control taken away by other code loses its entry at the next attach.
    five.detach();
    // detach() goes past the screen's level table, so the entry is still there until the next
    // attach clears it.
    ASSERT_EQ(s.levels_of(&s.middle())->count(five.impl()), 1u);
    Control late;
    dispatcher().dispatch(logic::AttachControlAction(&late, 1, 0));
    EXPECT_EQ(s.levels_of(&s.middle())->count(five.impl()), 0u);
    // late has level 0 and still comes after plain, since controls without a level stay ahead of
    // all levelled ones.
    EXPECT_EQ(children(s.middle()), (std::vector<Control*>{&plain, &late, &another_two, &two}));
}

TEST_F(BaseGameScreenTest, ControlLayerNumbersPickTheirParentsAndUnknownOnesActAsZero)
{
    fw::BaseGameScreen& s = screen();
    struct Case {
        int layer;
        Control* parent;
    };
    // These numbers count middle as 1, so layer1 is number 2 here, unlike the render layer
    // numbers. Both 3 and -1 fall back to layer0.
    const Case cases[] = {{0, &s.layer0()}, {1, &s.middle()}, {2, &s.layer1()}, {3, &s.layer0()}, {-1, &s.layer0()}};
    for (const Case& c : cases) {
        Control control;
        dispatcher().dispatch(logic::AttachControlAction(&control, c.layer, 0));
        EXPECT_EQ(control.parent(), c.parent) << "layer " << c.layer;
        s.set_layer_paused(c.layer, true);
        EXPECT_FALSE(c.parent->enabled()) << "layer " << c.layer;
        s.set_layer_paused(c.layer, false);
        s.hide_layer(c.layer);
        EXPECT_FALSE(c.parent->visible()) << "layer " << c.layer;
        // layer0 is the parent in three rows, so it has to be visible again or the later rows
        // would pass without hiding anything.
        s.set_layer_visible(c.layer, true);
    }
}

TEST_F(BaseGameScreenTest, PausedSystemUpdatesNoRenderLayer)
{
    fw::BaseGameScreen& s = screen();
    send(ids::pause_id);
    // Queued while paused: the frame that follows must leave one renderable waiting in each layer,
    // and the first frame after resuming must take it.
    add_to_every_layer();
    sys().calculate();
    for (fw::RenderLayerControl* layer : {&s.layer0(), &s.layer1(), &s.layer2()})
        EXPECT_EQ(queued(*layer), 1u) << "still waiting while paused";
    send(ids::resume_id);
    sys().calculate();
    for (fw::RenderLayerControl* layer : {&s.layer0(), &s.layer1(), &s.layer2()})
        EXPECT_EQ(queued(*layer), 0u);

    // A render layer number outside 0..2 takes nothing.
    dispatcher().dispatch(logic::AddRenderableAction(std::make_shared<Quiet>(), 3, 0));
    for (fw::RenderLayerControl* layer : {&s.layer0(), &s.layer1(), &s.layer2()})
        EXPECT_EQ(queued(*layer), 0u);
}

TEST_F(BaseGameScreenTest, DisabledLayersZeroAndOneStandStillWhileLayerTwoIsAlwaysUpdated)
{
    fw::BaseGameScreen& s = screen();
    s.set_layer_paused(0, true); // layer0
    // Control layer number 2 is layer1. No number leads to layer2, so the next line disables that
    // one directly.
    s.set_layer_paused(2, true); // layer1
    s.layer2().set_enabled(false);
    add_to_every_layer();
    sys().calculate();
    EXPECT_EQ(queued(s.layer0()), 1u);
    EXPECT_EQ(queued(s.layer1()), 1u);
    // layer2 was disabled like the others, yet its queue is emptied.
    EXPECT_EQ(queued(s.layer2()), 0u);
}

TEST_F(BaseGameScreenTest, AttachedHandlerGetsTheLastPointAndPressAtANewPointMovesFirst)
{
    std::vector<std::string> trace;
    TraceHandler a("a", trace), b("b", trace);
    attach_handler(a);
    EXPECT_EQ(trace, (std::vector<std::string>{"a move 0,0 handled"})) << "told the last point on attach";
    deliver_move(10, 20);
    attach_handler(b);
    trace.clear();

    // The point differs from the last one, so all handlers get the move before any gets the press.
    // The next press repeats 30,40 and brings no move.
    deliver<q::SelectPressEvent>(30, 40);
    deliver<q::SelectPressEvent>(30, 40, &screen().control()); // same point, already handled
    deliver<q::SelectReleaseEvent>(31, 41);
    deliver_move(900, 5); // outside the screen: nothing
    EXPECT_EQ(trace, (std::vector<std::string>{"a move 30,40", "b move 30,40", "a press", "b press",
                                               "a press handled", "b press handled", "a release", "b release"}));
    // The release at 31,41 sends no move and leaves the last point alone, as does the move to 900,
    // which lies beyond the width of 800.
    EXPECT_EQ(screen().input_handler().last_point(), (vanto::math::Point2<int>{30, 40}));
}

TEST_F(BaseGameScreenTest, HandlersAttachedOrDetachedDuringAPressMissIt)
{
    std::vector<std::string> trace;
    TraceHandler a("a", trace), b("b", trace), c("c", trace), late("late", trace);
    attach_handler(a);
    attach_handler(b);
    attach_handler(c);
    // Runs inside a's press, while b and c are still waiting for theirs. b must miss the press,
    // late gets only the move that attaching brings, and c is still reached.
    a.during_press = [&] {
        detach_handler(b);
        attach_handler(late);
    };
    trace.clear();
    deliver<q::SelectPressEvent>(0, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"a press", "late move 0,0 handled", "c press"}));

    // Detaching an absent handler changes nothing; the order stays.
    detach_handler(b);
    // late was attached last and so stands at the end, behind c.
    EXPECT_EQ(screen().input_handler().handlers(), (std::vector<logic::BaseInputHandler*>{&a, &c, &late}));
}

TEST_F(BaseGameScreenTest, HandlerDetachedDuringAMoveIsNotMovedAfterwards)
{
    std::vector<std::string> trace;
    struct Detacher : TraceHandler {
        using TraceHandler::TraceHandler;
        std::function<void()> on_move;
        void on_cursor_moved(bool handled) override
        {
            TraceHandler::on_cursor_moved(handled);
            if (on_move)
                std::exchange(on_move, nullptr)();
        }
    };
    Detacher a("a", trace);
    auto b = std::make_unique<TraceHandler>("b", trace);
    attach_handler(a);
    attach_handler(*b);
    // Set only after both attaches, because attaching itself delivers a move and would set the
    // hook off too early.
    a.on_move = [&] {
        detach_handler(*b);
        b.reset(); // freed: a walk over the old list would call it
    };
    trace.clear();
    deliver_move(5, 5);
    EXPECT_EQ(trace, (std::vector<std::string>{"a move 5,5"}));
}

TEST_F(BaseGameScreenTest, InputControlTakesCursorEventsButNeverHandlesThem)
{
    q::SelectPressEvent press(input);
    q::KeyPressEvent key(input, 27, false);
    EXPECT_TRUE(screen().input_handler().accepts(press));
    EXPECT_FALSE(screen().input_handler().accepts(key));
    // The result is false although the event is accepted, so a cursor event passes through this
    // control without being used up.
    EXPECT_FALSE(screen().input_handler().handle(press));
}

TEST_F(BaseGameScreenTest, WindowMessagesReachTheLogicHandlersThroughTheRouter)
{
    std::vector<std::string> trace;
    TraceHandler a("a", trace);
    attach_handler(a);
    trace.clear();
    using window_messages::at;
    // This move sets the last point to 10,20. The press at the same point therefore adds no move
    // of its own to the trace.
    sys().on_input_message(platform::msg::MouseMove, 0, at(10, 20));
    sys().on_input_message(platform::msg::LButtonDown, 1, at(10, 20));
    sys().on_input_message(platform::msg::LButtonUp, 0, at(10, 20));
    EXPECT_EQ(trace, (std::vector<std::string>{"a move 10,20", "a press", "a release"}));
}
