// The duel drawing control's cursor move on a 512 x 384 drawing area with
// the trail cut by the area's mask at every move (the stroke runs outside
// the area), beside a plain loop that multiplies the same two alpha planes,
// timed in turns in the same run.  Counters: microseconds of each, their
// ratio (goal: at most 1.5) and the move's share of the 10 ms step (goal:
// under 0.05).
#include "framework/display/MemoryImage.h"
#include "game/duel_screens/DrawSpellControl.h"
#include "game/scene/Scene.h"
#include "quobel/gui/Events.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vanto::quobel_game::vor_lane;

constexpr int area_width = 512;
constexpr int area_height = 384;

template <class F>
double seconds_of(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::shared_ptr<Kivo::MemoryImage> image_of(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(width, height);
    std::copy(pixels.begin(), pixels.end(), image->GetBits());
    image->BitsChanged();
    return image;
}

// The drawing area: an opaque ellipse in the 512 x 384 box, soft at its rim.
std::vector<std::uint32_t> area_pixels()
{
    std::vector<std::uint32_t> px(static_cast<std::size_t>(area_width) * area_height);
    for (int y = 0; y < area_height; ++y)
        for (int x = 0; x < area_width; ++x) {
            const double dx = (x + 0.5 - area_width / 2.0) / (area_width / 2.0 - 16);
            const double dy = (y + 0.5 - area_height / 2.0) / (area_height / 2.0 - 16);
            const double d = std::sqrt(dx * dx + dy * dy);
            const int alpha = d <= 1.0 ? 255 : d >= 1.05 ? 0 : static_cast<int>(255 * (1.05 - d) / 0.05);
            px[static_cast<std::size_t>(y) * area_width + x] = (static_cast<std::uint32_t>(alpha) << 24) | 0xFFFFFFu;
        }
    return px;
}

// The scene's pictures from a table.
struct PictureScene : Scene {
    PictureScene() : Scene("main") {}
    std::shared_ptr<Kivo::Image> scene_image(const std::string& name) const override
    {
        auto it = images.find(name);
        return it != images.end() ? it->second : nullptr;
    }
    std::map<std::string, std::shared_ptr<Kivo::Image>> images;
};

void CursorMoveWithTrailCut(benchmark::State& state)
{
    const std::vector<std::uint32_t> mask_pixels = area_pixels();
    auto scene = std::make_shared<PictureScene>();
    scene->images["gui/windows/duel/draw_spell_mask"] = image_of(area_width, area_height, mask_pixels);
    scene->images["spells/dot"] = image_of(6, 6, std::vector<std::uint32_t>(36, 0xFFFFD060u));

    DrawSpellControl control(*scene);
    control.set_dimensions({area_width, area_height});
    control.on_update(1.0f);
    control.play_sound = {};
    vanto::quobel::Input input;
    input.set_position({area_width / 2, area_height / 2});
    control.handle(vanto::quobel::SelectPressEvent(input));

    // The plain loop's planes: a canvas of the same size and the mask.
    std::vector<std::uint32_t> canvas(mask_pixels.size(), 0xFF000000u);

    double ours = 0, peer = 0;
    long rounds = 0;
    int step = 0;
    for (auto _ : state) {
        // Back and forth along the bottom right, outside the ellipse, so
        // that every move cuts the trail.
        const int x = area_width - 8 - (step % 40);
        const int y = area_height - 8 - (step % 7);
        ++step;
        input.set_position({x, y});
        ours += seconds_of([&] {
            const vanto::quobel::PositionEvent move(input, {1, 1});
            benchmark::DoNotOptimize(control.handle(move));
        });
        peer += seconds_of([&] {
            for (std::size_t i = 0; i < canvas.size(); ++i) {
                const std::uint32_t a = canvas[i] >> 24;
                const std::uint32_t m = mask_pixels[i] >> 24;
                canvas[i] = (canvas[i] & 0x00FFFFFFu) | (((a * m + 127) / 255) << 24);
            }
            benchmark::DoNotOptimize(canvas.data());
        });
        ++rounds;
        // Keep the stroke short, so that its points do not pile up.
        if (control.stroke().size() > 4096) {
            input.set_position({area_width / 2, area_height / 2});
            control.handle(vanto::quobel::SelectReleaseEvent(input));
            control.spell_applied = false;
            control.handle(vanto::quobel::SelectPressEvent(input));
        }
    }
    state.counters["cursor_move_us"] = ours * 1e6 / static_cast<double>(rounds);
    state.counters["plain_loop_us"] = peer * 1e6 / static_cast<double>(rounds);
    state.counters["ratio"] = ours / peer;
    state.counters["share_of_step"] = ours / static_cast<double>(rounds) / 0.010;
}

BENCHMARK(CursorMoveWithTrailCut)->MinTime(0.5);

} // namespace
