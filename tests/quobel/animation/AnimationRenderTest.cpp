// The animation player: cue timing with a fake of the sound functions,
// placement, parents and texture replacements.
#include "AnimationFixtures.h"

#include "quobel/animation/AnimationRender.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/MTRand.h"

#include <gtest/gtest.h>

namespace {

using namespace anim_test;
using vanto::math::Vector3;

// An animation of play time `length` (a looping position track) with cues.
AnimationRef timed_animation(float length, bool looped)
{
    auto a = std::make_shared<Animation>();
    Mesh& m = add_quad(*a, 0, 0, 4, 4, solid_image(4, 4, 0xFFFFFFFF));
    // The mesh's transform range is what gives the animation its play time, so a length of 1 makes
    // one pass last from 0 to 1.
    m.transform.range_start = 0;
    m.transform.range_end = length;
    a->set_looped(looped);
    return a;
}

// A stop time of 0 means no stop: the "hum" cue below starts at 0 with a stop of 0 and still plays
// until its player is destroyed. Several ids are variants, one of which is picked at a start.
std::shared_ptr<Animation::SoundInfo> cue(const std::string& name, float start, float stop, bool loop,
                                          std::vector<int> ids = {100})
{
    auto c = std::make_shared<Animation::SoundInfo>();
    c->name = name;
    c->start_time = start;
    c->stop_time = stop;
    c->loop = loop;
    c->fade = loop;
    c->sound_ids = std::move(ids);
    return c;
}

// The update covers 0.95 to 1.05. The cue at 0.97 lies in it directly, 0.02 counts as 1.02 in the
// next pass and -0.04 as 0.96 before the wrap, while 0.5 stays silent.
TEST(AnimationRender, LoopedUpdateStartsCuesOnBothSidesOfTheWrap)
{
    FakeSounds sounds;
    auto a = timed_animation(1, true);
    for (float s : {0.02f, 0.5f, 0.97f, -0.04f})
        a->sounds.push_back(cue("c" + std::to_string(s), s, 0, false, {static_cast<int>(s * 100) + 200}));
    AnimationRender r;
    r.set_animation(a);
    // Setting the time can itself start cues, so the log is cleared to leave just what the update
    // plays.
    r.set_time(0.95f);
    sounds.log.clear();
    r.update(0.1f);
    // The player's time is not folded back: it reads 1.05, not 0.05, after the wrap.
    EXPECT_FLOAT_EQ(r.get_time(), 1.05f);
    // Starts come in the order of the cue list, not by time: 202 belongs to 1.02 but is logged
    // before 297 at 0.97.
    EXPECT_EQ(sounds.log, (std::vector<std::string>{"play 202", "play 297", "play 196"}));
}

TEST(AnimationRender, LoopingCueStartsOncePerPassUntilTheTimeIsSet)
{
    FakeSounds sounds;
    auto a = timed_animation(1, true);
    a->sounds.push_back(cue("door_loop", 0.1f, 0, true));
    AnimationRender r;
    r.set_animation(a);
    r.update(0.2f);
    r.update(1.0f);  // passes 0.1 again in the next loop
    // The second update runs from 0.2 to 1.2 and passes the cue at 1.1, but the loop from the
    // first pass still sounds, so no second one is started.
    EXPECT_EQ(r.playing().size(), 1u);
    EXPECT_EQ(sounds.log, (std::vector<std::string>{"play 100 loop", "fade in 1"}));
    // Setting the time drops the playing list, so the next pass over 0.1 starts the cue afresh as
    // sound 2.
    r.set_time(0);
    EXPECT_TRUE(r.playing().empty());
    r.update(0.2f);
    EXPECT_EQ(r.playing().size(), 1u);
    EXPECT_EQ(sounds.log.back(), "fade in 2");
}

TEST(AnimationRender, CuesStopAtTheirStopTimeAndOnDestruction)
{
    FakeSounds sounds;
    auto a = timed_animation(10, false);
    a->sounds.push_back(cue("bell", 0.0f, 1.0f, false));
    a->sounds.push_back(cue("hum", 0.0f, 0, false));
    {
        AnimationRender r;
        r.set_animation(a);
        r.update(0.5f);
        r.update(0.6f);
        EXPECT_EQ(sounds.log, (std::vector<std::string>{"play 100", "play 100", "stop 1"}));
        // A stopped cue stays in the playing list, which is why destroying the player below logs a
        // fade-out for sound 1 as well as for sound 2.
        EXPECT_EQ(r.playing().size(), 2u);
    }
    EXPECT_EQ(sounds.log[3], "fade out 1");
    EXPECT_EQ(sounds.log[4], "fade out 2");
}

TEST(AnimationRender, SetTimeRestartsAudibleCuesAtTheirPosition)
{
    FakeSounds sounds;
    auto a = timed_animation(10, false);
    a->sounds.push_back(cue("long", 1.0f, 0, false, {100}));
    a->sounds.push_back(cue("short", 1.0f, 0, false, {101}));
    // At time 2.5 both cues are 1.5 past their start. The long one lasts 2 and resumes at 1.5; the
    // short one lasts 1, is over and must not be played.
    sounds.lengths = {{100, 2.0f}, {101, 1.0f}};
    AnimationRender r;
    r.set_animation(a);
    r.set_time(2.5f);
    EXPECT_EQ(sounds.log,
              (std::vector<std::string>{"play 100", "position 1 1.500000", "fade in 1"}));
    sounds.log.clear();
    // With sounds disabled the running cue fades out, and setting the same time again no longer
    // restarts it.
    r.disable_sounds();
    r.set_time(2.5f);
    EXPECT_EQ(sounds.log, (std::vector<std::string>{"fade out 1"}));
}

TEST(AnimationRender, VariantsArePickedByTheSeededGenerator)
{
    FakeSounds sounds;
    auto a = timed_animation(10, false);
    a->sounds.push_back(cue("step", 0.0f, 0, false, {100, 101, 102}));
    auto run = [&] {
        Kivo::SeedRandom(7);
        std::vector<std::string> picks;
        for (int i = 0; i < 6; ++i) {
            AnimationRender r;
            r.set_animation(a);
            // The previous player faded its sound out when it was destroyed. Without this
            // clearing, that entry would be at the front instead of the new pick.
            sounds.log.clear();
            r.update(0.1f);
            picks.push_back(sounds.log.front());
        }
        return picks;
    };
    EXPECT_EQ(run(), run());
}

TEST(AnimationRender, PlacementMirrorAndParents)
{
    AnimationRender r;
    r.set_position(7, 9);
    r.set_scale(2);
    r.set_mirror(true);
    // Mirroring negates x, scaling comes next and the position last: (10, 5) becomes (-10, 5),
    // then (-20, 10), then (-13, 19).
    const Vector3<float> p = r.get_transformation().transform_point({10, 5, 0});
    EXPECT_EQ(p, Vector3<float>(-20 + 7, 10 + 9, 0));

    auto parent_anim = std::make_shared<Animation>();
    vanto::g::TransformationController hand;
    hand.default_position = {3, 4, 0};
    parent_anim->tracks["hand"] = hand;
    AnimationRender parent;
    parent.set_animation(parent_anim);
    parent.set_position(100, 50);
    parent.set_scale(2);
    parent.set_mirror(true);  // not applied to the child
    AnimationRender child;
    child.attach_to(&parent, "hand");
    // The track's origin (3, 4) flipped in y, scaled by 2, moved by (100, 50).
    EXPECT_EQ(child.screen_position(), vanto::math::Vector2<float>(106, 42));
    EXPECT_EQ(parent_anim->track_position("hand", 0), vanto::math::Vector2<float>(3, -4));
    EXPECT_EQ(parent_anim->track_position("none", 0), vanto::math::Vector2<float>(0, 0));
    child.detach();
    EXPECT_EQ(child.screen_position(), vanto::math::Vector2<float>(0, 0));
}

class AnimationRenderDraw : public RasterTest {};

TEST_F(AnimationRenderDraw, ReplacementTexturesAreWrittenIntoTheSharedAnimation)
{
    auto a = timed_animation(1, false);
    auto blue = solid_image(4, 4, 0xFF0000FF);
    AnimationRender first, second;
    first.set_animation(a);
    second.set_animation(a);
    first.set_texture("QUAD", blue);
    EXPECT_EQ(first.get_texture("wood"), nullptr);
    EXPECT_EQ(first.get_texture("QUAD"), blue);
    Kivo::MemoryImage dest;
    dest.Create(8, 8);
    Kivo::Graphics g(&dest);
    // Drawing is the step that stores the replacement in the animation, so it has to come before
    // the second player is asked.
    first.draw(g);
    // This player was never given a texture; it finds blue through the animation it shares with
    // the first. "QUAD" and "quad.png" name the same texture, as case and extension do not count.
    EXPECT_EQ(second.get_texture("quad.png"), blue);
    EXPECT_GE(first.get_pixel(1, 1) & 0xFF, 0xF0u);
    // A mirrored player asks the animation for the point mirrored back.
    const std::uint32_t right = first.get_pixel(3, 1);
    EXPECT_NE(right, 0u);
    first.set_mirror(true);
    EXPECT_EQ(first.get_pixel(-3, 1), right);
    EXPECT_EQ(first.get_pixel(3, 1), 0u);
    first.set_mirror(false);
    // The box is the 4 by 4 quad moved by half a pixel, so it runs from -0.5 to 3.5 on both axes.
    EXPECT_EQ(first.out_box(), vanto::math::FloatRect(-0.5f, -0.5f, 3.5f, 3.5f));
    EXPECT_FALSE(first.is_finished());
    first.update(2);
    EXPECT_TRUE(first.is_finished());

    // A player without an animation answers with zero values and counts as finished.
    AnimationRender none;
    EXPECT_EQ(none.get_pixel(1, 1), 0u);
    EXPECT_EQ(none.out_box(), vanto::math::FloatRect(0, 0, 0, 0));
    EXPECT_TRUE(none.is_finished());
}

} // namespace
