// Buttons made of spots: which spots take part by mask and mode, the order
// of drawing after a sort, hit tests limited to the control rectangle and
// made relative to the button, the bounds, the spots' owners and the
// default button sound.

#include "game_framework/gui/ButtonWithSpots.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetContainer.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using vanto::math::Dimensions2;
using vanto::math::Point2;
using vanto::quobel_game::gui::ButtonWithSpots;
using Log = std::vector<std::string>;

namespace {

// A spot over a fixed rectangle that logs every call with its state.
struct RecordingSpot : ButtonWithSpots::BaseSpot {
    RecordingSpot(std::string name_, Log& log_, Point2<int> at_ = {0, 0}, Dimensions2<int> size_ = {10, 10})
        : name(std::move(name_)), log(log_), at(at_), size(size_)
    {
    }
    // The state is logged as its number: the tests below see 0 for an untouched button, 2 for a
    // pressed one and 3 for a disabled one.
    void update(float, ButtonWithSpots::State s) override { log.push_back("update " + name + " " + std::to_string(s)); }
    void draw(Kivo::Graphics&, ButtonWithSpots::State s) override
    {
        log.push_back("draw " + name + " " + std::to_string(s));
    }
    Point2<int> position(ButtonWithSpots::State) override { return at; }
    Dimensions2<int> dimensions(ButtonWithSpots::State) override { return size; }
    // The call is logged before the answer is worked out, so a miss shows in the log as well. The
    // left and top edges count as inside, the right and bottom ones do not: a 10 x 10 spot at 0,0
    // takes 9,9 and refuses 10,10.
    bool inside(const Point2<int>& p, ButtonWithSpots::State s) override
    {
        log.push_back("inside " + name + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                      std::to_string(s));
        return p.x >= at.x && p.y >= at.y && p.x < at.x + size.width && p.y < at.y + size.height;
    }

    std::string name;
    // Held by reference, so the log must outlive every call made on the spot.
    Log& log;
    Point2<int> at;
    Dimensions2<int> size;
};

// A button at (100, 50), 40 x 20.
struct Placed {
    // Declared before the button so that it is destroyed after it; the spots the button holds
    // refer to this log.
    Log log;
    ButtonWithSpots button;
    Placed()
    {
        button.set_position({100, 50});
        button.set_dimensions({40, 20});
    }
    // The rectangle is relative to the button's corner. The spot is returned so that a test can
    // change its order after adding it.
    std::shared_ptr<RecordingSpot> add(const std::string& name, int mask, Point2<int> at = {0, 0},
                                       Dimensions2<int> size = {10, 10})
    {
        auto spot = std::make_shared<RecordingSpot>(name, log, at, size);
        button.add_spot(spot, mask);
        return spot;
    }
    // Returns the calls of this round alone, since the log is cleared first. The update has to
    // precede the drawing because a pending sort is carried out there.
    Log update_and_draw()
    {
        log.clear();
        button.on_update(0.1f);
        Kivo::Graphics g;
        button.on_draw(g);
        return log;
    }
};

} // namespace

TEST(ButtonWithSpots, TakesPartBySpotMaskAndButtonMode)
{
    // The mask is compared as a whole value, not bit by bit: 0 takes part in both modes, 1 only
    // with the mode on, 2 only with it off. The value 3 is therefore not "1 or 2" but takes part
    // in neither mode, like -1.
    const struct {
        int mask;
        bool mode;
        bool takes_part;
    } rows[] = {
        {0, false, true}, {0, true, true},   {1, false, false}, {1, true, true},   {2, false, true},
        {2, true, false}, {3, false, false}, {3, true, false},  {-1, false, false}, {4, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("mask " + std::to_string(row.mask) + (row.mode ? " mode on" : " mode off"));
        Placed p;
        p.add("s", row.mask);
        p.button.set_mode(row.mode);
        const Log expected = row.takes_part ? Log{"update s 0", "draw s 0"} : Log{};
        EXPECT_EQ(p.update_and_draw(), expected);
        // The point is 5,5 relative to the button, well within the 10 x 10 spot, so only the mask
        // and the mode can turn it into a miss.
        EXPECT_EQ(p.button.inside({105, 55}), row.takes_part);
        // The bounds cover every spot whatever its mask.
        EXPECT_EQ(p.button.top_left(), (Point2<int>(0, 0)));
        EXPECT_EQ(p.button.extent(), (Point2<int>(10, 10)));
    }
}

TEST(ButtonWithSpots, SwitchingTheModeSwapsTheLooks)
{
    Placed p;
    p.add("on", 1);
    p.add("off", 2);
    // The mode starts switched off, so the spot with mask 2 is the one seen first.
    EXPECT_EQ(p.update_and_draw(), (Log{"update off 0", "draw off 0"}));
    p.button.set_mode(true);
    EXPECT_EQ(p.update_and_draw(), (Log{"update on 0", "draw on 0"}));
    p.button.remove_spots();
    EXPECT_TRUE(p.button.mode()) << "rebuilding the content keeps the mode";
}

TEST(ButtonWithSpots, AnEmptyButtonHasInvertedBoundsAndIsOnlyHitAsAWholeArea)
{
    Placed p;
    // With no spot to narrow them, the bounds stay at the extremes of int. Code that subtracts the
    // two corners to get a size must rule out an empty button first, as INT_MIN - INT_MAX
    // overflows.
    EXPECT_EQ(p.button.top_left(), (Point2<int>(INT_MAX, INT_MAX)));
    EXPECT_EQ(p.button.extent(), (Point2<int>(INT_MIN, INT_MIN)));
    EXPECT_FALSE(p.button.inside({110, 60}));
    p.button.set_whole_area(true);
    EXPECT_TRUE(p.button.inside({110, 60}));
    EXPECT_FALSE(p.button.inside({140, 60})) << "the right edge lies outside";
}

TEST(ButtonWithSpots, BoundsSpanEverySpot)
{
    Placed p;
    p.add("a", 0, {-5, 4}, {10, 10});
    p.add("b", 3, {2, -3}, {30, 5});
    // The left edges are -5 and 2 and the top edges 4 and -3, which gives -5,-3. The extent is the
    // far corner rather than a size: the right edges are 5 and 32, the bottom edges 14 and 2,
    // which gives 32,14. Spot b counts although its mask keeps it out of both modes.
    EXPECT_EQ(p.button.top_left(), (Point2<int>(-5, -3)));
    EXPECT_EQ(p.button.extent(), (Point2<int>(32, 14)));
}

TEST(ButtonWithSpots, HitsOnlyInsideTheControlRectangleWithPointsRelativeToTheButton)
{
    Placed p;
    // Reaches 20 pixels beyond the button's right edge.
    p.add("wide", 0, {30, 0}, {30, 10});
    // Covers the whole button, but its mask needs the mode on. It is not even asked, which is why
    // no row lists a call to it.
    p.add("masked", 1, {0, 0}, {40, 20});
    const struct {
        const char* name;
        Point2<int> point;
        bool whole_area;
        bool hit;
        // The calls expected to reach the spots. The list is empty where the control rectangle or
        // the whole area setting decides before a spot is asked.
        Log asked;
    } rows[] = {
        {"on the spot", {135, 55}, false, true, {"inside wide 35,5 0"}},
        {"beside the spot, inside the control", {110, 55}, false, false, {"inside wide 10,5 0"}},
        {"on the spot, outside the control", {150, 55}, false, false, {}},
        {"whole area where no spot is", {110, 65}, true, true, {}},
        {"whole area outside the control", {150, 55}, true, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        p.log.clear();
        p.button.set_whole_area(row.whole_area);
        EXPECT_EQ(p.button.inside(row.point), row.hit);
        EXPECT_EQ(p.log, row.asked);
    }
}

TEST(ButtonWithSpots, TheFirstSpotThatReportsAHitEndsTheTest)
{
    Placed p;
    p.add("a", 0);
    p.add("b", 0);
    EXPECT_TRUE(p.button.inside({101, 51}));
    // Both spots cover 1,1, so the missing call to b shows that the search stopped at a.
    EXPECT_EQ(p.log, (Log{"inside a 1,1 0"}));
}

TEST(ButtonWithSpots, SpotsReceiveTheButtonState)
{
    Placed p;
    p.add("s", 0);
    p.button.set_pressed(true);
    EXPECT_EQ(p.update_and_draw(), (Log{"update s 2", "draw s 2"}));
    // The button is still pressed here, so being disabled takes precedence over being pressed.
    p.button.set_enabled(false);
    EXPECT_EQ(p.update_and_draw(), (Log{"update s 3", "draw s 3"}));
}

TEST(ButtonWithSpots, EqualOrdersKeepTheOrderOfAddingAndANewOrderSortsAtTheNextUpdate)
{
    Placed p;
    const auto first = p.add("first", 0);
    p.add("second", 0);
    EXPECT_EQ(p.update_and_draw(), (Log{"update first 0", "update second 0", "draw first 0", "draw second 0"}));
    EXPECT_FALSE(p.button.resort_needed());

    // The spot passes the change on to its owner, which only marks the need; the spots keep their
    // old sequence until the next update.
    first->set_order(1);
    EXPECT_TRUE(p.button.resort_needed());
    // The hit test does not sort.
    p.log.clear();
    p.button.inside({101, 51});
    EXPECT_EQ(p.log, (Log{"inside first 1,1 0"}));
    // Lower orders are updated and drawn first, so the spot with the highest order ends up on top.
    EXPECT_EQ(p.update_and_draw(), (Log{"update second 0", "update first 0", "draw second 0", "draw first 0"}));

    // The same order changes nothing.
    first->set_order(1);
    EXPECT_FALSE(p.button.resort_needed());
    // A spot added later with a lower order goes below.
    const auto low = p.add("low", 0);
    low->set_order(-1);
    EXPECT_EQ(p.update_and_draw(),
              (Log{"update low 0", "update second 0", "update first 0", "draw low 0", "draw second 0",
                   "draw first 0"}));
}

TEST(ButtonWithSpots, AnEmptySpotPointerIsIgnored)
{
    Placed p;
    p.add("s", 0);
    // Settles any sort still pending from adding the first spot, so that a mark found at the end
    // could come only from the null pointer.
    p.update_and_draw();
    p.button.add_spot(nullptr, 0);
    EXPECT_EQ(p.button.spots().size(), 1u);
    EXPECT_FALSE(p.button.resort_needed());
}

TEST(ButtonWithSpots, SpotsKnowTheirOwnerUntilRemovedOrTheButtonGoes)
{
    Log log;
    auto spot = std::make_shared<RecordingSpot>("s", log);
    EXPECT_EQ(spot->owner(), nullptr);
    {
        // The inner scope ends both buttons while the spot lives on, which lets the check after it
        // see what a destroyed button leaves behind.
        ButtonWithSpots one;
        one.add_spot(spot, 0);
        EXPECT_EQ(spot->owner(), &one);
        one.remove_spots();
        EXPECT_EQ(spot->owner(), nullptr);
        EXPECT_TRUE(one.spots().empty());

        ButtonWithSpots two;
        // Adding the spot to a second button does not take it off the first one's list. At the end
        // of the scope two is destroyed before one.
        one.add_spot(spot, 0);
        two.add_spot(spot, 0);
        EXPECT_EQ(spot->owner(), &two) << "the last button to add it owns it";
    }
    EXPECT_EQ(spot->owner(), nullptr);
    spot->set_order(5); // no button to tell
    EXPECT_EQ(spot->order(), 5);
}

TEST(ButtonWithSpots, DrawsUnclippedSoSpotsMayReachOutsideTheRectangle)
{
    ButtonWithSpots button;
    EXPECT_FALSE(button.impl()->mClip);
}

TEST(ButtonWithSpots, OnlyButtonsMadeAfterTheDefaultSoundIsSetTakeIt)
{
    ButtonWithSpots before;
    vanto::quobel_game::gui::set_default_button_sound("data/sounds/default_button_%state%");
    ButtonWithSpots after;
    // The default is shared by the whole process, so it is cleared before the checks to keep it
    // from later tests. The button made in between keeps its own text, with %state% still
    // unreplaced.
    vanto::quobel_game::gui::set_default_button_sound("");
    EXPECT_EQ(before.sound(), "");
    EXPECT_EQ(after.sound(), "data/sounds/default_button_%state%");
}
