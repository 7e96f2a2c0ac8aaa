// Drawing a3d animations through the software 3D device: the untransformed
// road against the pre-transformed one, and the device's hit test against
// the software one.
#include "AnimationFixtures.h"

#include "framework/display/D3DImage.h"
#include "framework/display/D3DTestSupport.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace anim_test;

class A3dRender3D : public RasterTest {
protected:
    void SetUp() override
    {
        RasterTest::SetUp();
        ASSERT_TRUE(road.Init());
        Kivo::SetAppImageServices(&road.app);
    }
    void TearDown() override
    {
        release_hit_test_target();
        Kivo::SetAppImageServices(nullptr);
    }

    // A texture whose colour changes smoothly across it, so that a misplaced
    // texel or pixel shows.
    static std::shared_ptr<Kivo::MemoryImage> gradient(int w, int h)
    {
        auto image = std::make_shared<Kivo::MemoryImage>();
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 128 / (w - 1)) << 16 |
                                 static_cast<std::uint32_t>(y * 128 / (h - 1)) << 8 | 0x40u);
        image->SetBits(pixels.data(), w, h, true);
        return image;
    }

    // The pixels of one drawing into a render target cleared to transparent black.
    template <class F>
    std::vector<std::uint32_t> drawn(int w, int h, F&& draw)
    {
        Kivo::RTImage rt(&road.app, road.d3d.get());
        rt.Create(w, h);
        Kivo::Graphics g(&rt);
        g.begin_draw();
        draw(g);
        g.end_draw();
        const std::uint32_t* bits = rt.GetBits();
        return {bits, bits + w * h};
    }

    // The largest difference of the colour channels (alpha left out).
    static int channel_distance(std::uint32_t a, std::uint32_t b)
    {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8)
            most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
        return most;
    }

    Kivo::testing3d::D3DRoad road{64, 48};
};

TEST_F(A3dRender3D, CameraAnimationLooksTheSameOnBothRoads)
{
    constexpr int w = 64, h = 48;
    Animation a;
    Mesh& m = a.meshes.emplace_back();
    m.material.diffuse_color = Kivo::Color(255, 255, 255, 255);
    m.material.map1.texture_name = "floor.png";
    m.material.map1.current_texture = gradient(32, 32);
    m.material.cull_none = true;
    // A floor leaning away from the camera, which looks along -y with z up:
    // its near edge 8 units away, its far edge 14.
    m.static_geometry.vertices = {{{-3, -8, -2}, {0, 1}, 0xFFFFFFFF},
                                  {{3, -8, -2}, {1, 1}, 0xFFFFFFFF},
                                  {{-3, -14, 2}, {0, 0}, 0xFFFFFFFF},
                                  {{3, -14, 2}, {1, 0}, 0xFFFFFFFF}};
    m.static_geometry.indices = {0, 1, 2, 1, 3, 2};
    auto camera = std::make_shared<Camera>();
    camera->transform.default_rotation = {0, 0, 0, 1};
    camera->viewport = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    a.cameras["cam"] = camera;
    a.camera_track = std::make_shared<vanto::g::StepTextTrack>();
    a.camera_track->add_key({"cam", 0});
    const vanto::math::Matrix4 placement = vanto::math::Matrix4::identity();

    const auto t = drawn(w, h, [&](Kivo::Graphics& g) { a.render_t(g, placement, 0, Animation::Rgba{}, -1, -1); });
    const auto ut = drawn(w, h, [&](Kivo::Graphics& g) { a.render_ut(g, placement, 0, Animation::Rgba{}, -1, -1); });
    EXPECT_TRUE(road.d3d->GetDevice() != nullptr && Kivo::gD3DErrorText.empty());

    // The roads place the floor within a pixel of each other (the untransformed
    // road is not shifted by the half pixel) and sample the same texels inside
    // it; along its rim the untransformed road's texture wraps.
    auto covered = [&](const std::vector<std::uint32_t>& px, int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && (px[static_cast<std::size_t>(y * w + x)] >> 24) != 0;
    };
    auto inside = [&](int x, int y) {
        for (auto [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            if (!covered(t, x + dx, y + dy) || !covered(ut, x + dx, y + dy))
                return false;
        return true;
    };
    int both = 0, one = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = t[static_cast<std::size_t>(y * w + x)], q = ut[static_cast<std::size_t>(y * w + x)];
            if (inside(x, y)) {
                ++both;
                EXPECT_LE(channel_distance(p, q), 8) << x << "," << y << std::hex << " " << p << " " << q;
            } else if (covered(t, x, y) != covered(ut, x, y)) {
                ++one;
            }
        }
    // About 40 x 23 pixels of trapezoid; the outline is some 120 pixels long.
    EXPECT_GT(both, 500);
    EXPECT_LT(one, 120);
    // The far edge is narrower: the floor is drawn in perspective.
    auto row_width = [&](const std::vector<std::uint32_t>& px, int y) {
        int n = 0;
        for (int x = 0; x < w; ++x)
            n += (px[static_cast<std::size_t>(y * w + x)] >> 24) != 0;
        return n;
    };
    EXPECT_LT(row_width(ut, 18) + 8, row_width(ut, 36));
    EXPECT_LT(row_width(t, 18) + 8, row_width(t, 36));
}

TEST_F(A3dRender3D, HardwareHitTestAgreesWithTheSoftwareOne)
{
    Animation a;
    add_quad(a, 2, 3, 16, 12, gradient(8, 8));
    for (auto [x, y] : {std::pair{3.0f, 4.0f}, {10.0f, 9.0f}, {16.0f, 13.0f}, {7.5f, 11.25f}}) {
        const std::uint32_t soft = a.get_pixel({x, y}, 0, true, 1);
        const std::uint32_t hard = a.get_pixel({x, y}, 0, false, 1);
        // The device's answer takes its alpha from its brightest channel.
        EXPECT_EQ(hard >> 24, std::max({hard >> 16 & 0xFF, hard >> 8 & 0xFF, hard & 0xFF})) << x << "," << y;
        EXPECT_LE(channel_distance(soft, hard), 8) << x << "," << y << std::hex << " " << soft << " " << hard;
    }
    EXPECT_EQ(a.get_pixel({0, 0}, 0, false, 1), 0u);  // outside the box
    EXPECT_TRUE(Kivo::gD3DErrorText.empty());

    // A half-transparent texture: the probe over black and over white gives
    // the colour with its alpha taken from its brightest channel.
    Animation faint;
    add_quad(faint, 0, 0, 8, 8, solid_image(2, 2, 0x80FF0000u));
    const std::uint32_t c = faint.get_pixel({4, 4}, 0, false, 1);
    EXPECT_LE(channel_distance(c, 0x80800000u), 2) << std::hex << c;
    EXPECT_EQ(c >> 24, c >> 16 & 0xFF);
}

} // namespace
