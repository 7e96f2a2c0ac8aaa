// The animation spot: frame timing, passes and loops in both directions,
// pausing, the three drawing roads with their look, placement geometry,
// clones and loading from the skin.

#include "quobel/gui/AnimationSpot.h"

#include "quobel/animation/AnimationData.h"
#include "quobel/gui/SkinResourcesFixture.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"
#include "vanto/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace vanto::quobel;
using Kivo::testing::NamedImage;
using Kivo::testing::RecordingImage;
using vanto::math::Dimensions2;
using vanto::math::FloatRect;
using vanto::math::Matrix4;
using vanto::math::Point2;

namespace {

// "once" leaves out the position and both flags to show the defaults, "none" has no image in the
// manifest, and "soon" has a play time that is not a number.
const char* const kSkinXml = R"(<?xml version="1.0" encoding="windows-1251"?>
<root>
  <scr>
    <spin position="12;34" play_time="0.5" loop="true" additive="true"/>
    <once play_time="2"/>
    <none play_time="1"/>
    <soon play_time="soon"/>
  </scr>
</root>
)";

// A skin over a scratch folder whose group "Common" holds the 40 x 10 sheet
// of four frames "root/scr/spin" and the plain image "root/scr/once" and
// "root/scr/soon".
struct AnimationSpots : quobel_test::SkinResourcesFixture {
    void write_files() override
    {
        files.Write("xml/skin.xml", kSkinXml);
        files.Png("data/images/spin.png", 40, 10);
        files.Png("data/images/once.png", 6, 6);
        // The image paths carry no extension. Four columns cut the 40 x 10 sheet into frames of 10
        // x 10. "soon" gets a real image, so that loading it fails at the play time and not
        // earlier.
        files.Manifest("xml/resources.xml", R"(<Resources id="Common">
  <Image id="root/scr/spin" path="data/images/spin" cols="4"/>
  <Image id="root/scr/once" path="data/images/once"/>
  <Image id="root/scr/soon" path="data/images/once"/>
</Resources>)");
    }

    // A 100 x 10 sheet of ten 10 x 10 frames in one row.
    static std::unique_ptr<RecordingImage> strip()
    {
        auto image = std::make_unique<RecordingImage>(100, 10);
        image->columns = 10;
        return image;
    }

    // A 64 x 48 sheet with an "_anim.dat" beside it: one 64 x 48 frame whose
    // 20 x 40 cut-out lies at (10, 0) in the sheet and at (3, 5) in the frame.
    std::unique_ptr<RecordingImage> cut_sheet()
    {
        AnimationOptimizedData data;
        // The offset in the frame comes first, then the box in the sheet by its corners: from (10,
        // 0) to (30, 40) is 20 x 40. The last pair is the size of the full frame.
        data.set({AnimationFrame{{3, 5}, {10, 0, 30, 40}}}, {64, 48});
        EXPECT_TRUE(data.save(files.Path("walk_anim.dat")));
        auto image = std::make_unique<RecordingImage>(64, 48);
        // Must be set before a spot takes the image, because the data file is found from this
        // path: "walk.png" leads to "walk_anim.dat".
        image->filePath = files.Path("walk.png");
        return image;
    }

    // Plays the image over the play time from the point.
    static void play(AnimationSpot& spot, Kivo::Image* image, float play_time = 1.0f, Point2<int> at = {0, 0})
    {
        // The image has to come before play(), which does not start a spot that has none.
        spot.set_image(image);
        spot.set_play_time(play_time);
        spot.set_position(at);
        spot.play();
    }

    static std::vector<std::string> drawn(AnimationSpot& spot)
    {
        // Gives the draw calls as text: the call's name, the image's name, the target point, the
        // source rectangle, the colour as ARGB and the draw mode, where m1 is additive. An empty
        // list means nothing was drawn.
        RecordingImage dest(300, 300);
        Kivo::Graphics g(&dest);
        spot.draw(&g);
        return dest.calls;
    }
};

TEST_F(AnimationSpots, FramesFollowTheTimeWithTheFrameTimeAtLeast100Ms)
{
    struct Case {
        const char* name;
        float play_time;
        float time;
        int frame;
    };
    // The frame is the time divided by the frame time, held within the first and last frame. One
    // second over ten frames gives 100 ms, so 0.25 s is frame 2, and 1.0 s would be frame 10 but
    // is held at 9. A play time of 0.004 s gives 0.4 ms, which rounds to 0 and is replaced by 100
    // ms. Only a frame time of 0 is replaced; the 50 ms used in a later test stays.
    const Case cases[] = {
        {"1 s over ten frames: 100 ms each", 1.0f, 0.25f, 2},
        {"the last frame at the end, never one beyond", 1.0f, 1.0f, 9},
        {"long past the end still the last", 1.0f, 7.0f, 9},
        {"just before the second frame", 1.0f, 0.099f, 0},
        {"a frame time rounding to 0 becomes 100 ms", 0.004f, 0.25f, 2},
        {"a zero play time too", 0.0f, 0.35f, 3},
        {"a time before the start shows the first frame", 1.0f, -0.25f, 0},
    };
    auto image = strip();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationSpot spot;
        spot.set_image(image.get());
        spot.set_play_time(c.play_time);
        // On a spot that is not playing this still picks the frame and its source rectangle,
        // without any update().
        spot.set_time(c.time);
        EXPECT_EQ(spot.current_frame(), c.frame);
        // Position and size here, while the frame area on the next line gives the same place as
        // two corners.
        EXPECT_EQ(spot.source_rect(), Kivo::Rect(10 * c.frame, 0, 10, 10));
        EXPECT_EQ(animation_frame_area(spot), (vanto::math::CornerRect{10 * c.frame, 0, 10 * c.frame + 10, 10}));
    }
}

TEST_F(AnimationSpots, TakesTheImagesFramesAndFrameSize)
{
    AnimationSpot spot;
    EXPECT_FALSE(spot.has_image());
    EXPECT_EQ(spot.frame_count(), 0);
    EXPECT_EQ(animation_frame_size(spot), (Dimensions2<int>(0, 0)));

    auto image = strip();
    // Set while there is no image yet, to show that taking one later does not restart the clock.
    spot.set_time(0.5f);
    spot.set_image(image.get());
    EXPECT_TRUE(spot.has_image());
    EXPECT_EQ(spot.frame_count(), 10);
    EXPECT_EQ(spot.dimensions(), (Dimensions2<int>(10, 10)));
    EXPECT_EQ(animation_frame_size(spot), (Dimensions2<int>(10, 10)));
    EXPECT_EQ(spot.source_rect(), Kivo::Rect(0, 0, 0, 0)) << "taken at the next frame change";
    EXPECT_FLOAT_EQ(spot.time(), 0.5f) << "the time is kept";

    auto sheet = cut_sheet();
    spot.set_image(sheet.get());
    EXPECT_EQ(spot.frame_count(), 1);
    // The size is that of the full frame, 64 x 48, not of the 20 x 40 cut-out.
    EXPECT_EQ(spot.dimensions(), (Dimensions2<int>(64, 48)));

    spot.set_image(nullptr);
    EXPECT_EQ(spot.animation(), nullptr);
    // Removing the image drops the animation data but leaves the last size in place.
    EXPECT_EQ(spot.dimensions(), (Dimensions2<int>(64, 48)));
}

TEST_F(AnimationSpots, PassesEndStoppedOnFrameZeroAndLoopsWrapWithoutTheOvershoot)
{
    struct Case {
        const char* name;
        int direction;
        bool loop;
        float start;  // set after play
        float time;
        int frame;
        bool playing;
    };
    // Ten frames over 0.5 s (50 ms each), two updates of 0.3 s.
    const Case cases[] = {
        {"forward once ends on frame 0", 0, false, 0.0f, 0.0f, 0, false},
        {"backward once ends on frame 0", 1, false, 0.5f, 0.0f, 0, false},
        {"forward looping restarts at 0", 0, true, 0.0f, 0.0f, 0, true},
        {"backward looping restarts at the play time", 1, true, 0.5f, 0.5f, 9, true},
    };
    auto image = strip();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationSpot spot;
        spot.set_image(image.get());
        spot.set_play_time(0.5f);
        spot.set_loop(c.loop);
        spot.set_play_direction(c.direction);
        spot.play();
        // Comes after play(), because play() restarts the clock and would undo it.
        spot.set_time(c.start);
        EXPECT_TRUE(spot.update(0.3f)) << "a new frame";
        EXPECT_EQ(spot.current_frame(), c.direction == 0 ? 6 : 4);
        // True also when the pass ends and the spot stops: the caller has to redraw to make it
        // disappear.
        EXPECT_TRUE(spot.update(0.3f)) << "the end of a pass asks for a redraw";
        EXPECT_FLOAT_EQ(spot.time(), c.time);
        EXPECT_EQ(spot.current_frame(), c.frame);
        EXPECT_EQ(spot.is_playing(), c.playing);
        if (!c.playing) {
            EXPECT_TRUE(drawn(spot).empty()) << "hidden while stopped";
            // Shows what the stopped spot holds: the source rectangle of frame 0, even after a
            // pass that was cut short in a later frame.
            spot.set_hide_when_stopped(false);
            EXPECT_EQ(drawn(spot), std::vector<std::string>{"Blt img 0,0 (0,0,10,10) FFFFFFFF m0"});
            EXPECT_FALSE(spot.update(0.3f)) << "a stopped spot stays";
        }
    }
}

TEST_F(AnimationSpots, UpdatesReportOnlyFrameChanges)
{
    auto image = strip();
    AnimationSpot spot;
    spot.set_image(image.get());
    spot.set_play_time(1.0f);
    // The clock stands still before play(), so this half second is not counted in the times below.
    EXPECT_FALSE(spot.update(0.5f)) << "not playing";
    spot.play();
    // Frames last 100 ms. The clock goes to 0.04 s (frame 0) and then 0.11 s (frame 1), and the
    // 0.89 s further down brings it to the full 1.0 s.
    EXPECT_FALSE(spot.update(0.04f)) << "still frame 0";
    EXPECT_TRUE(spot.update(0.07f));
    EXPECT_EQ(spot.current_frame(), 1);
    EXPECT_FALSE(spot.update(0.0f));
    // A pass ends only once the time goes beyond the play time. At the very end the last frame is
    // still shown and the spot keeps playing.
    EXPECT_TRUE(spot.update(0.89f)) << "exactly the end still plays";
    EXPECT_TRUE(spot.is_playing());
    EXPECT_EQ(spot.current_frame(), 9);
}

TEST_F(AnimationSpots, APausedSpotKeepsItsTimeAndIsStillDrawn)
{
    auto image = strip();
    AnimationSpot spot;
    play(spot, image.get());
    spot.update(0.25f);
    spot.pause();
    EXPECT_FALSE(spot.is_playing());
    EXPECT_FALSE(spot.update(0.5f));
    EXPECT_FLOAT_EQ(spot.time(), 0.25f);
    // Pausing differs from stopping: is_playing() is false in both cases, but a paused spot is
    // drawn although hiding when stopped is left at its default. At 0.25 s the frame is 2, so the
    // source starts at x = 20.
    EXPECT_EQ(drawn(spot), std::vector<std::string>{"Blt img 0,0 (20,0,10,10) FFFFFFFF m0"});
    spot.resume();
    // Goes on from the kept 0.25 s. The half second passed to update() during the pause was not
    // counted.
    EXPECT_TRUE(spot.update(0.5f));
    EXPECT_FLOAT_EQ(spot.time(), 0.75f);
    spot.play();
    EXPECT_FLOAT_EQ(spot.time(), 0.0f) << "play restarts";
}

TEST_F(AnimationSpots, WithoutAnImageOrFramesNothingPlaysOrDraws)
{
    AnimationSpot bare;
    bare.set_play_time(1.0f);
    // Without an image play() has no effect, so the spot does not even count as playing.
    bare.play();
    EXPECT_FALSE(bare.is_playing());
    EXPECT_FALSE(bare.update(0.5f));
    EXPECT_TRUE(drawn(bare).empty());
    EXPECT_EQ(bare.bounding_rect(), FloatRect(0, 0, 0, 0));

    // An "_anim.dat" without frames.
    AnimationOptimizedData empty;
    // A frame size but no frames. The file exists, so its data is used, and the image does not
    // fall back to being one frame of its own.
    empty.set({}, {8, 8});
    ASSERT_TRUE(empty.save(files.Path("blank_anim.dat")));
    RecordingImage image(8, 8);
    image.filePath = files.Path("blank.png");
    AnimationSpot spot;
    spot.set_image(&image);
    ASSERT_EQ(spot.frame_count(), 0);
    // The play time is shared out among the frames, and here there are none to share it among. The
    // value must still be kept as given.
    spot.set_play_time(1.0f);
    EXPECT_FLOAT_EQ(spot.play_time(), 1.0f);
    spot.play();
    // Having an image is enough to start playing. The missing frames only mean that nothing
    // changes and nothing is drawn.
    EXPECT_TRUE(spot.is_playing());
    EXPECT_FALSE(spot.update(0.25f)) << "no frame to change to";
    EXPECT_EQ(spot.current_frame(), 0);
    EXPECT_TRUE(drawn(spot).empty());
    EXPECT_EQ(spot.bounding_rect(), FloatRect(0, 0, 0, 0));
}

TEST_F(AnimationSpots, AnUnknownDirectionIsNotImplemented)
{
    auto image = strip();
    AnimationSpot spot;
    spot.set_image(image.get());
    spot.set_play_time(1.0f);
    // The setter takes any number. The direction is first looked at when a playing spot takes a
    // step, so the error comes from update() or set_time() and not from here.
    spot.set_play_direction(2);
    spot.set_time(0.5f);  // not playing: no step is taken
    spot.play();
    ASSERT_TRUE(spot.is_playing());
    // Both ways of taking a step are tried on the same spot, which is still playing after the
    // first exception, so the second one throws as well.
    for (const std::function<void()>& step :
         {std::function<void()>([&] { spot.update(0.1f); }), std::function<void()>([&] { spot.set_time(0.2f); })}) {
        try {
            step();
            ADD_FAILURE() << "no exception";
        } catch (const vanto::Exception& e) {
            EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
        }
    }
    spot.stop();
    EXPECT_FALSE(spot.is_playing()) << "stopping takes no step";
}

TEST_F(AnimationSpots, AlphaGoesOntoTheColoursAlphaChannel)
{
    struct Case {
        float alpha;
        int channel;
        float back;
    };
    // The alpha is held to 0..1, multiplied by 255 and rounded: 0.5 gives 127.5 and so 128, and
    // 0.001 gives 0.255 and so 0. Reading it back divides the channel by 255, so 0.5 returns as
    // about 0.502 and not as the value set.
    const Case cases[] = {
        {0.5f, 128, 128.0f / 255.0f}, {2.0f, 255, 1.0f}, {-1.0f, 0, 0.0f}, {1.0f, 255, 1.0f}, {0.001f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        AnimationSpot spot;
        // Starts from an alpha of 40, to show that set_alpha() replaces the channel instead of
        // scaling it and leaves red, green and blue alone.
        spot.set_color(Kivo::Color(10, 20, 30, 40));
        spot.set_alpha(c.alpha);
        EXPECT_EQ(spot.color(), Kivo::Color(10, 20, 30, c.channel));
        EXPECT_FLOAT_EQ(spot.alpha(), c.back);
    }
}

TEST_F(AnimationSpots, FloatPositionsKeepTheirFractionUntilAPlainMove)
{
    auto image = strip();
    AnimationSpot spot;
    play(spot, image.get());
    spot.set_float_position(10.75f, -3.25f);
    // The whole-number position is cut towards zero: -3.25 becomes -3, where rounding down would
    // give -4.
    EXPECT_EQ(spot.position(), (Point2<int>(10, -3)));
    EXPECT_FLOAT_EQ(spot.float_position().x, 10.75f);
    EXPECT_FLOAT_EQ(spot.float_position().y, -3.25f);
    const std::vector<std::string> calls = drawn(spot);
    ASSERT_EQ(calls.size(), 1u);
    // A search that may only match at index 0, so this tests the start of the text. A fraction in
    // the position is enough to leave the plain blit for the matrix one.
    EXPECT_EQ(calls[0].rfind("BltMatrix img", 0), 0u) << calls[0];

    spot.set_float_position(10.75f, 3.25f);
    // (10, 3) is already the whole-number position, so a setter that returned early on an equal
    // value would keep the fraction. Dropping it brings the plain blit back.
    spot.set_position({10, 3});
    EXPECT_FLOAT_EQ(spot.float_position().x, 10.0f) << "the same point still drops the fraction";
    EXPECT_FLOAT_EQ(spot.float_position().y, 3.0f);
    EXPECT_EQ(drawn(spot), std::vector<std::string>{"Blt img 10,3 (0,0,10,10) FFFFFFFF m0"});
}

TEST_F(AnimationSpots, DrawsByTheFirstRoadThatApplies)
{
    struct Case {
        const char* name;
        std::function<void(AnimationSpot&)> setup;
        std::string call;  // the whole call, or the start of it
    };
    // The roads in order of precedence are a transform, then rotation, scale or a fractional
    // position, then the plain or mirrored blit. The frame lies at (100, 50) and its cut-out 3
    // right and 5 down, hence 103,55. Mirroring swaps the free space on both sides, and 100 + 41
    // gives 141. A half alpha becomes 0x80 at the front of the colour.
    const Case cases[] = {
        {"a plain blit at position + offset", [](AnimationSpot&) {},
         "Blt walk 103,55 (10,0,20,40) FFFFFFFF m0"},
        {"mirrored: 64 - 3 - 20 = 41 to the right", [](AnimationSpot& s) { s.set_mirror(true); },
         "BltMirror walk 141,55 (10,0,20,40) FFFFFFFF m0"},
        {"additive", [](AnimationSpot& s) { s.set_additive(true); }, "Blt walk 103,55 (10,0,20,40) FFFFFFFF m1"},
        {"half alpha tints", [](AnimationSpot& s) { s.set_alpha(0.5f); },
         "Blt walk 103,55 (10,0,20,40) 80FFFFFF m0"},
        {"a colour tints", [](AnimationSpot& s) { s.set_color(Kivo::Color(255, 0, 0, 255)); },
         "Blt walk 103,55 (10,0,20,40) FFFF0000 m0"},
        {"a rotation", [](AnimationSpot& s) { s.set_rotation(0.5f); }, "BltMatrix walk"},
        {"a scale", [](AnimationSpot& s) { s.set_scale(2.0f); }, "BltMatrix walk"},
        {"a transform before everything",
         [](AnimationSpot& s) {
             // The rotation alone would take the matrix blit. Setting it too shows that the
             // transform wins, drawn as two textured triangles (n2).
             s.set_rotation(0.5f);
             s.set_transform(Matrix4::translation({1, 0, 0}));
         },
         "DrawTrianglesTex walk n2"},
        {"an identity transform is no transform", [](AnimationSpot& s) { s.set_transform(Matrix4::identity()); },
         "Blt walk 103,55 (10,0,20,40) FFFFFFFF m0"},
        {"an invisible spot", [](AnimationSpot& s) { s.hide(); }, ""},
    };
    auto sheet = cut_sheet();
    // Makes the recorded calls say "walk" for this sheet instead of the default "img". It must
    // live as long as the drawing below.
    NamedImage name(sheet.get(), "walk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationSpot spot;
        play(spot, sheet.get(), 1.0f, {100, 50});
        c.setup(spot);

        RecordingImage dest(300, 300);
        Kivo::Graphics g(&dest);
        // An unusual colour, so that a spot which left its own tint, or plain white, in the
        // graphics would be noticed.
        g.SetColor(Kivo::Color(1, 2, 3, 4));
        spot.draw(&g);
        if (c.call.empty()) {
            EXPECT_TRUE(dest.calls.empty());
            // For a hidden spot the list is empty and has no first call to look at.
            continue;
        }
        ASSERT_EQ(dest.calls.size(), 1u);
        // Only as much as the case spells out is compared, so the matrix and triangle cases need
        // not state their numbers.
        EXPECT_EQ(dest.calls[0].substr(0, c.call.size()), c.call) << dest.calls[0];
        EXPECT_EQ(g.GetColor(), Kivo::Color(1, 2, 3, 4)) << "the graphics' state is given back";
        EXPECT_FALSE(g.GetColorizeImages());
        EXPECT_EQ(g.GetDrawMode(), 0);
    }
}

// The pixels a drawn spot covered, as the rectangle around them.
Kivo::Rect covered(Kivo::MemoryImage& dest)
{
    const std::uint32_t* bits = dest.GetBits();
    // The edges start out crossed over, so the first covered pixel sets them all. A right edge
    // still at -1 means that no pixel was covered, which gives the empty rectangle.
    int left = dest.GetWidth(), top = dest.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < dest.GetHeight(); ++y)
        for (int x = 0; x < dest.GetWidth(); ++x)
            if (bits[y * dest.GetWidth() + x] >> 24 != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // Right and bottom are the last covered pixels themselves, so the size needs one more: columns
    // 10 to 13 are 4 wide.
    return right < 0 ? Kivo::Rect(0, 0, 0, 0) : Kivo::Rect(left, top, right - left + 1, bottom - top + 1);
}

TEST_F(AnimationSpots, ScaledRotatedAndTransformedFramesLandAroundTheFramesCentre)
{
    struct Case {
        const char* name;
        std::function<void(AnimationSpot&)> setup;
        FloatRect bounds;
        Kivo::Rect pixels;
    };
    // One 4 x 4 frame of an 8 x 4 sheet, at (10, 10).
    const Case cases[] = {
        {"as placed", [](AnimationSpot&) {}, {10, 10, 14, 14}, {10, 10, 4, 4}},
        {"twice as large about the centre", [](AnimationSpot& s) { s.set_scale(2.0f); }, {8, 8, 16, 16},
         {8, 8, 8, 8}},
        {"half a pixel on: sampled at the pixels' centres",
         [](AnimationSpot& s) { s.set_float_position(10.5f, 10.0f); }, {10.5f, 10, 14.5f, 14}, {10, 10, 4, 4}},
        {"moved by the transform",
         [](AnimationSpot& s) { s.set_transform(Matrix4::translation({5, -2, 0})); }, {15, 8, 19, 12},
         {15, 8, 4, 4}},
    };
    Kivo::MemoryImage sheet;
    sheet.Create(8, 4);
    // Both frames are filled, so whichever part of the sheet is sampled gives an opaque pixel.
    sheet.FillRect(Kivo::Rect(0, 0, 8, 4), Kivo::Color(200, 0, 0, 255), 0);
    // Two columns turn the 8 x 4 sheet into frames of 4 x 4. This has to be set before the spot
    // takes the image.
    sheet.columns = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationSpot spot;
        play(spot, &sheet, 1.0f, {10, 10});
        c.setup(spot);
        const FloatRect b = spot.bounding_rect();
        EXPECT_NEAR(b.min.x, c.bounds.min.x, 1e-4);
        EXPECT_NEAR(b.min.y, c.bounds.min.y, 1e-4);
        EXPECT_NEAR(b.max.x, c.bounds.max.x, 1e-4);
        EXPECT_NEAR(b.max.y, c.bounds.max.y, 1e-4);

        Kivo::MemoryImage dest;
        dest.Create(32, 32);
        // covered() goes by alpha, so the target must start out fully transparent.
        dest.Clear();
        Kivo::Graphics g(&dest);
        spot.draw(&g);
        EXPECT_EQ(covered(dest), c.pixels);
    }
}

TEST_F(AnimationSpots, BoundsFollowMirrorAndRotation)
{
    auto sheet = cut_sheet();
    AnimationSpot spot;
    spot.set_image(sheet.get());
    spot.set_play_time(1.0f);
    spot.set_position({100, 50});
    // Picks a frame, since set_image() alone leaves the source rectangle empty until the next
    // frame change.
    spot.set_time(0.0f);
    EXPECT_EQ(spot.bounding_rect(), FloatRect(103, 55, 123, 95)) << "position + offset, cut-out size";
    spot.set_mirror(true);
    // The same 41 pixels as in the mirrored drawing: 100 + 41 = 141, and 20 more for the width.
    EXPECT_EQ(spot.bounding_rect(), FloatRect(141, 55, 161, 95));
    spot.set_mirror(false);
    // A quarter turn about the full frame's centre (132, 74): the cut-out's
    // centre (113, 75) goes to (133, 93) and the box turns on its side.
    spot.set_rotation(std::numbers::pi_v<float> / 2);
    // From the full frame's centre the cut-out's centre lies at (-19, 1), and the turn takes that
    // to (1, 19). The 20 x 40 box becomes 40 x 20 around (133, 93), so it spans 113 to 153 and 83
    // to 103. Turning about the cut-out's own centre would leave it around (113, 75).
    const FloatRect b = spot.bounding_rect();
    EXPECT_NEAR(b.min.x, 113, 1e-3);
    EXPECT_NEAR(b.min.y, 83, 1e-3);
    EXPECT_NEAR(b.max.x, 153, 1e-3);
    EXPECT_NEAR(b.max.y, 103, 1e-3);
}

TEST_F(AnimationSpots, ClonesKeepTimingAndPlacementButNotMirrorOrTint)
{
    auto sheet = cut_sheet();
    AnimationSpot spot;
    spot.set_image(sheet.get());
    spot.set_play_time(0.5f);
    spot.set_loop(true);
    spot.set_additive(true);
    spot.set_mirror(true);
    spot.set_color(Kivo::Color(255, 0, 0, 255));
    spot.set_alpha(0.5f);
    spot.set_hide_when_stopped(false);
    // The values set here mostly differ from what a new spot has, so a setting the clone missed
    // would show.
    spot.set_play_direction(1);
    spot.set_float_position(3.5f, 4.0f);
    spot.set_rotation(0.25f);
    spot.set_scale(2.0f);
    spot.set_transform(Matrix4::translation({1, 2, 3}));
    spot.play();
    // The original is playing in mid-pass when it is cloned, so the clone's time of 0 and its
    // stopped state are not just copies.
    spot.set_time(0.25f);

    const std::unique_ptr<AnimationSpot> copy = spot.clone();
    EXPECT_EQ(copy->image(), sheet.get());
    // The frame data is shared between the two spots, not loaded or built again.
    EXPECT_EQ(copy->animation(), spot.animation());
    EXPECT_FLOAT_EQ(copy->play_time(), 0.5f);
    EXPECT_FLOAT_EQ(copy->time(), 0.0f);
    EXPECT_FALSE(copy->is_playing());
    EXPECT_TRUE(copy->loop());
    EXPECT_TRUE(copy->additive());
    EXPECT_FALSE(copy->hide_when_stopped());
    EXPECT_EQ(copy->play_direction(), 1);
    EXPECT_EQ(copy->dimensions(), (Dimensions2<int>(64, 48)));
    EXPECT_FLOAT_EQ(copy->float_position().x, 3.5f);
    EXPECT_FLOAT_EQ(copy->float_position().y, 4.0f);
    EXPECT_FLOAT_EQ(copy->rotation(), 0.25f);
    EXPECT_FLOAT_EQ(copy->scale(), 2.0f);
    EXPECT_EQ(copy->transform(), Matrix4::translation({1, 2, 3}));
    EXPECT_FALSE(copy->mirror());
    // The red tint is lost, but the alpha of 0.5 is carried over as channel 128.
    EXPECT_EQ(copy->color(), Kivo::Color(255, 255, 255, 128)) << "white, with the alpha";

    AnimationSpot plain;
    plain.set_additive(true);
    // Copies from a fresh spot, whose additive flag is off. A flag already set on the target
    // survives this, so copying cannot be used to turn it off.
    plain.copy_from(AnimationSpot());
    EXPECT_TRUE(plain.additive()) << "only a set additive flag is taken over";
    EXPECT_FALSE(plain.has_image());
}

TEST_F(AnimationSpots, LoadsFromTheSkin)
{
    AnimationSpot spot;
    // The one key serves twice: its attributes give the position, play time and flags, and the
    // image resource of the same name gives the picture.
    load_animation_spot(spot, "root/scr/spin");
    EXPECT_EQ(spot.position(), (Point2<int>(12, 34)));
    ASSERT_TRUE(spot.has_image());
    // The four columns come from the manifest, and 40 / 4 makes each frame 10 wide.
    EXPECT_EQ(spot.frame_count(), 4);
    EXPECT_EQ(spot.dimensions(), (Dimensions2<int>(10, 10)));
    EXPECT_FLOAT_EQ(spot.play_time(), 0.5f);
    EXPECT_TRUE(spot.loop());
    EXPECT_TRUE(spot.additive());

    AnimationSpot once;
    load_animation_spot(once, "root/scr/once");
    EXPECT_FLOAT_EQ(once.play_time(), 2.0f);
    // Flags missing from the skin load as false.
    EXPECT_FALSE(once.loop());
    EXPECT_FALSE(once.additive());

    struct Case {
        const char* path;
        const char* error;
    };
    // A missing image and an unreadable play time both end in an exception, and each message names
    // the skin path so that the faulty entry can be found.
    const Case failures[] = {
        {"root/scr/none", "Image resource not found: root/scr/none"},
        {"root/scr/soon", "Attempt to read incorrect value of parameter 'play_time' on a path 'root/scr/soon'"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.path);
        AnimationSpot failed;
        try {
            load_animation_spot(failed, c.path);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            // The expected text is searched for inside the message, so wording added around it
            // does not matter.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

} // namespace
