// One recognition of a 2,000-point stroke (normalised, drawn with the brush
// and compared with 24 masks of 72 x 72), beside the same 24 comparisons
// done by a plain loop over the masks' alpha bytes, timed in turns in the
// same run.  Counters: microseconds of each, their ratio (goal: at most 3)
// and the recognition's share of the 10 ms step (goal: under 0.1).
#include "framework/display/MemoryImage.h"
#include "game/duel/SpellRecognition.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace vanto::quobel_game::vor_lane;

template <class F>
double seconds_of(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A closed curve of the kind k, traced by a mouse with `count` points.
StrokePoints curve(int kind, int count, double scale, int dx, int dy)
{
    StrokePoints points;
    for (int i = 0; i < count; ++i) {
        const double t = 2.0 * M_PI * i / count;
        const double r = 1.0 + 0.3 * std::sin((kind % 5 + 2) * t + kind);
        points.push_back({dx + static_cast<int>(scale * r * std::cos(t)), dy + static_cast<int>(scale * r * std::sin(t))});
    }
    return points;
}

// The share of the mask's opaque pixels the drawing paints and of its clear
// ones, read straight from the alpha bytes.
float plain_compare(const std::uint32_t* drawing, const std::uint32_t* mask, int pixels, float& not_equal)
{
    int opaque = 0, painted_opaque = 0, clear = 0, painted_clear = 0;
    for (int i = 0; i < pixels; ++i) {
        const bool drawn = (drawing[i] >> 24) != 0;
        if ((mask[i] >> 24) != 0) {
            ++opaque;
            painted_opaque += drawn;
        } else {
            ++clear;
            painted_clear += drawn;
        }
    }
    not_equal = clear ? static_cast<float>(painted_clear) / static_cast<float>(clear) : 0.0f;
    return opaque ? static_cast<float>(painted_opaque) / static_cast<float>(opaque) : 0.0f;
}

void Recognition(benchmark::State& state)
{
    const auto brush = make_spell_brush();
    std::vector<std::shared_ptr<Kivo::MemoryImage>> masks;
    std::vector<SpellCandidate> book;
    for (int k = 0; k < 24; ++k) {
        masks.push_back(normalize_spell_drawing(curve(k, 40, 100.0, 0, 0), brush.get()));
        book.push_back({"spell_" + std::to_string(k), true, masks.back().get()});
    }
    const StrokePoints stroke = curve(3, 2000, 180.0, 400, 300);
    const auto drawing = normalize_spell_drawing(stroke, brush.get());

    double ours = 0, peer = 0;
    long rounds = 0;
    for (auto _ : state) {
        ours += seconds_of([&] { benchmark::DoNotOptimize(recognise_spell(stroke, brush.get(), book)); });
        peer += seconds_of([&] {
            float best = -2.0f;
            for (const auto& mask : masks) {
                float not_equal = 0.0f;
                const float equal = plain_compare(drawing->GetBits(), mask->GetBits(), 72 * 72, not_equal);
                best = std::max(best, equal - not_equal);
            }
            benchmark::DoNotOptimize(best);
        });
        ++rounds;
    }
    state.counters["recognition_us"] = ours * 1e6 / static_cast<double>(rounds);
    state.counters["plain_loop_us"] = peer * 1e6 / static_cast<double>(rounds);
    state.counters["ratio"] = ours / peer;
    state.counters["share_of_step"] = ours / static_cast<double>(rounds) / 0.010;
}

BENCHMARK(Recognition)->MinTime(0.5);

} // namespace
