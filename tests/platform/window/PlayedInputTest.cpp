/*
 * Checks that input played by a script reaches the queue as the same messages as input injected
 * from the host. PlaySequence and InjectSequence make matching calls in the same order, so a step
 * added to one must be added to the other; SameMessages then compares what each left in the queue.
 */
#include "platform/HeadlessWindowFixture.h"

#include "platform/window/PlayedInput.h"


using namespace platform;
using platform::testing::DrainEvents;

namespace {

// One of each kind of played input, as a script plays them.
void PlaySequence()
{
    PlayMouseMove(Point{40, 30});
    PlayClick(MouseButton::Left, Point{41, 31});
    PlayMouseButton(MouseButton::Right, true, Point{50, 60});
    PlayMouseButton(MouseButton::Right, false, Point{50, 60});
    PlayWheel(-2);
    PlayKeyPress(vk::Escape);
    PlayKey('A', true);
    PlayKey('A', false);
    // The first two bytes are one UTF-8 letter; z is no hex digit, so the escape ends before it.
    PlayText("\xD0\x96z");
    PlayClose();
}

// The same input as the host would deliver it to the headless window.
void InjectSequence()
{
    headless::InjectMouseMove(Point{40, 30});
    headless::InjectClick(MouseButton::Left, Point{41, 31});
    headless::InjectMouseButton(MouseButton::Right, true, Point{50, 60});
    headless::InjectMouseButton(MouseButton::Right, false, Point{50, 60});
    headless::InjectWheel(-2);
    headless::InjectKeyPress(vk::Escape);
    headless::InjectKey('A', true);
    headless::InjectKey('A', false);
    headless::InjectText("\xD0\x96z");
    headless::InjectClose();
}

// Order counts, and of each event the window, the message and both parameters.
bool SameMessages(const std::vector<Event>& a, const std::vector<Event>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].window != b[i].window || a[i].message != b[i].message || a[i].wParam != b[i].wParam ||
            a[i].lParam != b[i].lParam)
            return false;
    }
    return true;
}

using PlayedInputHeadless = platform::testing::HeadlessWindowTest;

} // namespace

TEST_F(PlayedInputHeadless, ArrivesAsTheHostsOwnInput)
{
    InjectSequence();
    const std::vector<Event> injected = DrainEvents();
    // Two empty lists would compare equal, so the first must hold something.
    ASSERT_FALSE(injected.empty());
    PlaySequence();
    const std::vector<Event> played = DrainEvents();
    EXPECT_TRUE(SameMessages(played, injected));
    EXPECT_EQ(played.back().message, msg::Close);
}

TEST(PlayedInput, DoesNothingWithoutABackendOrWindow)
{
    // No backend runs yet, so this call just has to return. The second one finds a backend but no
    // window to send to.
    PlaySequence();
    ASSERT_TRUE(StartBackend("headless"));
    PlaySequence();
    EXPECT_TRUE(DrainEvents().empty());
    StopBackend();
}
