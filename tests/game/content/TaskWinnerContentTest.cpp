// The winner's celebration of the packed town level: the racers of the
// three places rise onto their steps during the intro and stand there,
// each seen only above the line where it finally stands, and the fourth
// stands whole on a low step of his own beside them; the reward line after the
// intro tells that a click goes on.

#include "game/samples/PackedSampleScreens.h"
#include "game/windows/TaskWinnerScreenControl.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/animation/A3dLoader.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Skin.h"

#include "support/PakTextures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

using vanto::quobel_game::vor_lane::TaskWinnerScreenControl;
namespace a3d = vanto::quobel::a3d;

namespace {

// One channel of each place's figure stands out: red, green, blue.
constexpr std::array<int, 3> figure_shift{16, 8, 0};

bool figure_pixel(std::uint32_t pixel, int place)
{
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t channel = (pixel >> figure_shift[static_cast<std::size_t>(i)]) & 0xFFu;
        if (i == place ? channel < 200 : channel > 60)
            return false;
    }
    return true;
}

// The lowest row on which the place's figure shows, -1 where it does not.
int lowest_row(Kivo::MemoryImage& frame, int place)
{
    const std::uint32_t* bits = frame.GetBits();
    for (int y = frame.GetHeight() - 1; y >= 0; --y)
        for (int x = 0; x < frame.GetWidth(); x += 2)
            if (figure_pixel(bits[y * frame.GetWidth() + x], place))
                return y;
    return -1;
}

struct TaskWinnerContent : sample_fixture::PackedSampleScreens {
    std::unique_ptr<test_support::PakTextures> textures;

    // The celebration of the packed town level on the render; false when
    // it cannot be read.
    bool load(a3d::AnimationRender& render)
    {
        textures = std::make_unique<test_support::PakTextures>(*app);
        a3d::AnimationRef animation = a3d::load_a3d_animation(
            "data/game/levels/main/gui/windows/task_winner/anims/task_winner.a3d", a3d::missing_log, textures.get());
        if (animation == nullptr)
            return false;
        render.set_animation(animation);
        return true;
    }
    void TearDown() override
    {
        textures.reset();
        PackedSampleScreens::TearDown();
    }
};

} // namespace

TEST_F(TaskWinnerContent, TheRacersRiseFromBehindTheirStepsAndNeverShowBelowThem)
{
    a3d::AnimationRender render;
    ASSERT_TRUE(load(render));
    for (int place = 0; place < 3; ++place) {
        auto figure = std::make_shared<Kivo::MemoryImage>();
        figure->Create(60, 150);
        std::uint32_t* bits = figure->GetBits();
        for (int i = 0; i < 60 * 150; ++i)
            bits[i] = 0xFF000000u | (0xFFu << figure_shift[static_cast<std::size_t>(place)]);
        render.set_texture("@" + std::to_string(place + 1) + "_place",
                           TaskWinnerScreenControl::make_place_image(
                               {TaskWinnerScreenControl::place_width, TaskWinnerScreenControl::place_height},
                               figure.get()));
    }

    Kivo::MemoryImage frame;
    frame.Create(1024, 768);
    const auto draw_at = [&](float time) {
        render.set_time(time);
        frame.Clear();
        Kivo::Graphics g(&frame);
        render.draw(g);
    };
    draw_at(TaskWinnerScreenControl::intro_time);
    std::array<int, 3> stands{};
    for (int place = 0; place < 3; ++place) {
        stands[static_cast<std::size_t>(place)] = lowest_row(frame, place);
        EXPECT_GT(stands[static_cast<std::size_t>(place)], 300) << "place " << place + 1 << " stands on its step";
        EXPECT_LT(stands[static_cast<std::size_t>(place)], 700) << "place " << place + 1 << " stands on its step";
    }
    // The lowest row each figure showed on during the intro, and when.
    std::array<int, 3> lowest{-1, -1, -1};
    std::array<float, 3> when{};
    for (float time = 0.0f; time < TaskWinnerScreenControl::intro_time; time += 0.25f) {
        draw_at(time);
        for (std::size_t place = 0; place < 3; ++place) {
            const int row = lowest_row(frame, static_cast<int>(place));
            if (row > lowest[place]) {
                lowest[place] = row;
                when[place] = time;
            }
        }
    }
    for (std::size_t place = 0; place < 3; ++place)
        EXPECT_LE(lowest[place], stands[place])
            << "place " << place + 1 << " shows below the step it rises onto at " << when[place] << " s";
}

// The hero and his three rivals make four racers: the last of them is seen
// too, risen from below the window onto the low step left of the others
// (its top at y 700).
TEST_F(TaskWinnerContent, TheFourthRacerStandsWholeOnHisLowStepBesideTheOthers)
{
    a3d::AnimationRender render;
    ASSERT_TRUE(load(render));
    const int width = 60, height = 150;
    auto figure = std::make_shared<Kivo::MemoryImage>();
    figure->Create(width, height);
    for (int i = 0; i < width * height; ++i)
        figure->GetBits()[i] = 0xFFFF00FFu; // magenta
    render.set_texture("@4_place", TaskWinnerScreenControl::make_place_image(
                                       {TaskWinnerScreenControl::place_width, TaskWinnerScreenControl::place_height},
                                       figure.get()));
    Kivo::MemoryImage frame;
    frame.Create(1024, 768);
    struct Seen {
        int pixels = 0, right = -1, lowest = -1;
    };
    const auto draw_at = [&](float time) {
        render.set_time(time);
        frame.Clear();
        Kivo::Graphics g(&frame);
        render.draw(g);
        Seen seen;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                const std::uint32_t p = frame.GetBits()[y * 1024 + x];
                if (((p >> 16) & 0xFFu) > 200 && ((p >> 8) & 0xFFu) < 60 && (p & 0xFFu) > 200) {
                    ++seen.pixels;
                    seen.right = std::max(seen.right, x);
                    seen.lowest = std::max(seen.lowest, y);
                }
            }
        return seen;
    };
    EXPECT_EQ(draw_at(0.0f).pixels, 0) << "the fourth racer stands there before the intro has begun";
    const Seen stands = draw_at(TaskWinnerScreenControl::intro_time);
    EXPECT_EQ(stands.pixels, width * height) << "the fourth racer is not seen whole";
    EXPECT_EQ(stands.lowest, 699) << "the fourth racer does not stand on his step";
    EXPECT_LT(stands.right, 212) << "the fourth racer stands on the steps";
}

TEST_F(TaskWinnerContent, EveryPlacesRewardLineTellsThatAClickGoesOn)
{
    // After the intro the screen stands still until a click: the reward line
    // is all it shows, so it says so.
    vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
    ASSERT_NE(skin, nullptr);
    skin->load_resources("Common");
    for (int place = 1; place <= 5; ++place) {
        const std::string key = "root/common/@task_winner_place_" + std::to_string(place);
        SCOPED_TRACE(key);
        const std::u16string text = skin->text(key);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.find(u"%morale%"), std::u16string::npos);
        EXPECT_NE(text.find(u"Click"), std::u16string::npos) << "nothing tells the player to click";
    }
}
