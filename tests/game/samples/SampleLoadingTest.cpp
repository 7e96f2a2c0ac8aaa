// The loading bar and the badges over the welcome sample screen, on the
// packed sample content, driven by the framework's frames.

#include "game/samples/SampleLoading.h"

#include "game/samples/PackedSampleScreens.h"

#include "framework/content/SampleContent.h"
#include "framework/support/Snapshot.h"

#include "game_framework/render/ImageRenderable.h"
#include "game_framework/render/RenderLayer.h"
#include "game_framework/resources/GameResources.h"

#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/Sound.h"
#include "game/samples/SampleScreens.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/gui/WindowMessages.h"
#include "quobel/utils.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/sound/DSoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "platform/headless/HeadlessAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace vanto::quobel;
using vanto::quobel_game::GameResources;
using vanto::quobel_game::ImageRenderable;
using vanto::quobel_game::RenderLayer;
using vanto::quobel_game::vor_lane::LoadingBarRenderable;
using vanto::quobel_game::vor_lane::SampleLoading;
using Point = vanto::math::Point2<int>;

namespace {

struct SampleLoadingScreen : sample_fixture::PackedSampleScreens {
    std::unique_ptr<WelcomeScreen> welcome;

    SampleLoadingScreen() { frame_time = 10; }
    void SetUp() override
    {
        PackedSampleScreens::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        welcome = std::make_unique<WelcomeScreen>(*sys);
        sys->push_screen(*welcome);
        sys->calculate();
    }
    void TearDown() override
    {
        welcome.reset();
        PackedSampleScreens::TearDown();
    }

    // One framework frame of 10 ms.
    void frame() { app->widgetManager->UpdateFrame(); }

    std::unique_ptr<Kivo::MemoryImage> picture() { return create_screen_image(*welcome); }
    // The screen without the loading's layer.
    std::unique_ptr<Kivo::MemoryImage> bare_picture(SampleLoading& loading)
    {
        loading.layer_control().hide();
        auto p = picture();
        loading.layer_control().set_visible(true);
        return p;
    }

    // Whether the renderable is in the layer's level (merged, not pending).
    static bool in_level(const RenderLayer& layer, int level, const vanto::quobel_game::BaseRenderable* renderable)
    {
        if (level >= static_cast<int>(layer.levels().size()))
            return false;
        for (const auto& r : layer.levels()[static_cast<std::size_t>(level)].renderables)
            if (r.get() == renderable)
                return true;
        return false;
    }
};

std::uint32_t sample_loading_pixel(Kivo::MemoryImage& image, int x, int y)
{
    return image.GetBits()[y * image.GetWidth() + x];
}

int red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }

} // namespace

// The bar fills as the game resources are stepped one step a drawn frame,
// is drawn full once, and gives way to the badges; the arc badge then flies in along
// a curve and stops exactly at its place.
TEST_F(SampleLoadingScreen, StepsTheResourcesBehindTheBarThenShowsTheBadgesAndTheArcBadgeArrives)
{
    auto game_resources = SampleLoading::make_game_resources();
    const std::uint32_t total = game_resources->resource_count();
    ASSERT_GE(total, 3u) << "the sample fonts and sounds";
    auto badge = SampleLoading::load_badge();
    ASSERT_NE(badge, nullptr);
    SampleLoading loading(welcome->control(), game_resources, badge);
    EXPECT_EQ(loading.layer_control().dimensions(), (vanto::math::Dimensions2<int>(1024, 768)));

    // Updates before the layer was first drawn make no step.
    frame();
    frame();
    EXPECT_EQ(loading.loaded_count(), 0u);
    EXPECT_EQ(loading.loading_frames(), 0);

    // Loading: each drawn frame lets one update make one step (a second
    // update before the next drawing makes none); a step handles one entry
    // of each group it reaches, so the count never jumps by more than three.
    std::uint32_t before = 0;
    int drawn = 0;
    std::unique_ptr<Kivo::MemoryImage> during;
    while (loading.loading()) {
        ASSERT_LT(drawn, static_cast<int>(total)) << "one entry a frame at the least";
        std::unique_ptr<Kivo::MemoryImage> shown = picture();
        ++drawn;
        frame();
        frame();
        EXPECT_EQ(loading.loading_frames(), drawn);
        const std::uint32_t now = loading.loaded_count();
        EXPECT_GE(now, before);
        EXPECT_LE(now - before, 3u);
        EXPECT_FLOAT_EQ(loading.bar()->progress(), static_cast<float>(now) / static_cast<float>(total));
        EXPECT_FALSE(loading.badges_shown());
        EXPECT_TRUE(in_level(loading.layer(), SampleLoading::loading_level, loading.bar().get()));
        if (drawn == 2) {
            ASSERT_LT(now, total) << "the load spans several frames";
            during = picture();
        }
        before = now;
    }
    EXPECT_EQ(loading.loaded_count(), total);
    EXPECT_FLOAT_EQ(loading.bar()->progress(), 1.0f);
    EXPECT_GE(loading.loading_frames(), static_cast<int>(total) - 2);
    frame();
    EXPECT_FALSE(loading.bar()->is_dead()) << "the full bar is drawn once before it goes";
    EXPECT_NE(game_resources->get_font("dejavusans12"), nullptr);

    ASSERT_NE(during, nullptr);
    EXPECT_FALSE(Kivo::testing::SaveSnapshot(*during, "sample_loading_progress").empty());
    {
        // Part of the bar is filled, the rest is not, and the veil darkens
        // the screen around it.
        const Point bar = loading.bar()->bar_position();
        const std::uint32_t filled = sample_loading_pixel(*during, bar.x + 2, bar.y + 10);
        const std::uint32_t empty = sample_loading_pixel(*during, bar.x + LoadingBarRenderable::bar_width - 3, bar.y + 10);
        EXPECT_GT(red(filled), 200) << std::hex << filled;
        EXPECT_LT(red(empty), 120) << std::hex << empty;
        const std::unique_ptr<Kivo::MemoryImage> plain = bare_picture(loading);
        const std::uint32_t veiled = sample_loading_pixel(*during, 30, 700), bare = sample_loading_pixel(*plain, 30, 700);
        EXPECT_LT(red(veiled) + green(veiled) + blue(veiled), red(bare) + green(bare) + blue(bare));
    }

    // The update after the full bar was drawn drops it and brings the
    // badges.
    picture();
    frame();
    EXPECT_TRUE(loading.bar()->is_dead());
    EXPECT_TRUE(loading.layer().levels()[SampleLoading::loading_level].renderables.empty());
    ASSERT_TRUE(loading.badges_shown());
    for (ImageRenderable* r : {loading.turning_badge(), loading.glowing_badge(), loading.halo(), loading.rim(),
                               loading.grey_badge(), loading.arc_badge()}) {
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(in_level(loading.layer(), SampleLoading::badge_level, r));
        EXPECT_NE(r->image(), nullptr);
    }
    EXPECT_EQ(loading.glowing_badge()->position(), SampleLoading::glowing_place);
    EXPECT_EQ(loading.grey_badge()->position(), SampleLoading::grey_place);
    EXPECT_EQ(loading.halo()->draw_mode(), 1);
    EXPECT_EQ(loading.rim()->draw_mode(), 1);
    // The rim lies around the badge, larger on every side.
    EXPECT_GT(loading.rim()->image_size().width, badge->GetWidth());
    EXPECT_LT(loading.rim()->x(), SampleLoading::glowing_place.x);

    // The arc: rising steeply first, so the path bends away from the
    // straight line between its ends; the turning badge turns and swells.
    const float turn0 = loading.turning_badge()->rotation(), scale0 = loading.turning_badge()->scale();
    std::vector<Point> path;
    int frames = 0;
    while (!loading.arc_arrived()) {
        ASSERT_LT(++frames, 200) << "the arc takes 1.5 seconds";
        frame();
        path.push_back(loading.arc_badge()->position());
    }
    EXPECT_GE(frames, 148);
    EXPECT_EQ(loading.arc_badge()->position(), SampleLoading::arc_place);
    EXPECT_NE(loading.turning_badge()->rotation(), turn0);
    EXPECT_NE(loading.turning_badge()->scale(), scale0);
    ASSERT_GT(path.size(), 10u);
    const Point start = SampleLoading::arc_start, end = SampleLoading::arc_place;
    const Point mid = path[path.size() / 2];
    const float along = static_cast<float>(mid.x - start.x) / static_cast<float>(end.x - start.x);
    const float line_y = static_cast<float>(start.y) + along * static_cast<float>(end.y - start.y);
    EXPECT_LT(static_cast<float>(mid.y), line_y - 40.0f) << mid.x << "," << mid.y;
    const int dx = end.x > start.x ? 1 : -1, dy = end.y > start.y ? 1 : -1;
    for (std::size_t i = 1; i < path.size(); ++i) {
        EXPECT_GE((path[i].x - path[i - 1].x) * dx, 0) << i;
        EXPECT_GE((path[i].y - path[i - 1].y) * dy, 0) << i;
    }

    const std::unique_ptr<Kivo::MemoryImage> after = picture();
    EXPECT_FALSE(Kivo::testing::SaveSnapshot(*after, "sample_loading_badges").empty());
    {
        // The grey badge is grey where it is opaque; the arc badge has
        // landed at its place; the glow lights up the screen around the
        // glowing one.
        const int cx = 64, cy = 66; // inside the star
        const std::uint32_t grey = sample_loading_pixel(*after, SampleLoading::grey_place.x + cx, SampleLoading::grey_place.y + cy);
        EXPECT_EQ(red(grey), green(grey)) << std::hex << grey;
        EXPECT_EQ(green(grey), blue(grey)) << std::hex << grey;
        const std::uint32_t landed = sample_loading_pixel(*after, SampleLoading::arc_place.x + cx, SampleLoading::arc_place.y + cy);
        auto* badge_bits = dynamic_cast<Kivo::MemoryImage*>(badge.get());
        ASSERT_NE(badge_bits, nullptr);
        const std::uint32_t source = sample_loading_pixel(*badge_bits, cx, cy);
        for (auto channel : {red, green, blue})
            EXPECT_NEAR(channel(landed), channel(source), 2) << std::hex << landed << " " << source;
        EXPECT_NE(red(landed), blue(landed)) << "the badge itself is coloured";
        const std::uint32_t glowing = sample_loading_pixel(*after, SampleLoading::glowing_place.x + 2, SampleLoading::glowing_place.y + 2);
        const std::uint32_t unlit =
            sample_loading_pixel(*bare_picture(loading), SampleLoading::glowing_place.x + 2, SampleLoading::glowing_place.y + 2);
        EXPECT_GT(red(glowing) + green(glowing), red(unlit) + green(unlit)) << std::hex << glowing << " " << unlit;
    }
}

// The layer lies over the whole screen but takes no input: the about
// button under it still shows its tooltip.
TEST_F(SampleLoadingScreen, TheLayerLeavesTheCursorToTheScreenBelow)
{
    SampleLoading loading(welcome->control(), SampleLoading::make_game_resources(), SampleLoading::load_badge());
    frame();
    using window_messages::at;
    sys->on_input_message(0x0200, 0, at(500, 640));
    sys->on_input_message(0x02A1, 0, at(500, 640));
    EXPECT_EQ(sys->current_tooltip(), welcome->about_tooltip());
}

// Without resources the load is over at the first frame, the bar full;
// without a badge picture the loading still ends and nothing appears.
TEST_F(SampleLoadingScreen, AnEmptyResourceSetOrAMissingBadgeStillEnds)
{
    const struct {
        const char* name;
        bool resources;
        bool badge;
    } cases[] = {
        {"no resources", false, true},
        {"no badge", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<GameResources> game_resources;
        if (c.resources) {
            game_resources = SampleLoading::make_game_resources();
        } else {
            game_resources = std::make_shared<GameResources>("missing", "missing", "fonts", "gui", "sounds");
            game_resources->load();
        }
        SampleLoading loading(welcome->control(), game_resources,
                              c.badge ? SampleLoading::load_badge() : std::shared_ptr<Kivo::Image>());
        // One resource a frame, and a frame for the full bar.
        const std::uint32_t frames = loading.resource_count() + 2;
        for (std::uint32_t i = 0; i < frames && loading.loading(); ++i) {
            picture();
            frame();
        }
        ASSERT_FALSE(loading.loading());
        EXPECT_FLOAT_EQ(loading.bar()->progress(), 1.0f);
        if (!c.resources) {
            EXPECT_EQ(loading.loading_frames(), 1);
        }
        picture();
        frame();
        EXPECT_TRUE(loading.badges_shown());
        EXPECT_EQ(loading.turning_badge() != nullptr, c.badge);
        EXPECT_EQ(loading.arc_badge() != nullptr, c.badge);
        EXPECT_TRUE(loading.bar()->is_dead());
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_FALSE(loading.arc_arrived());
    }
}

// The screen may go before the loading that lies on it.
TEST_F(SampleLoadingScreen, OutlivesTheControlItLiesOn)
{
    auto root = std::make_unique<Control>();
    root->set_dimensions({1024, 768});
    SampleLoading loading(*root, SampleLoading::make_game_resources(), SampleLoading::load_badge());
    EXPECT_EQ(loading.layer_control().parent(), root.get());
    root.reset();
    EXPECT_EQ(loading.layer_control().parent(), nullptr);
    loading.update(0.01f);
    EXPECT_TRUE(loading.loading());
}
