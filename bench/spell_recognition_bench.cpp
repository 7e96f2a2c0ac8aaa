// One recognition of a 2,000-point stroke (normalised, drawn with the brush
// and compared with 24 masks of 72 x 72), beside the same 24 comparisons
// done by a plain loop over the masks' alpha bytes, timed in turns in the
// same run.  Counters: microseconds of each, their ratio (goal: at most 3)
// and the recognition's share of the 10 ms step (goal: under 0.1).
// Then the recognition of one V as a player draws it in the duel's area, a
// point a pixel or two apart, over the seven masks of the duel's spells:
// small (120 x 100), across the whole area (500 x 370) and off to a side;
// counter: microseconds per stroke (goal: the same for every size, under
// a tenth of the 10 ms step).
#include "framework/display/MemoryImage.h"
#include "game/duel/SpellRecognition.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// A V from (x, y), `w` wide and `h` deep, a point every `step` pixels.
StrokePoints v_stroke(int x, int y, int w, int h, double step)
{
    StrokePoints points;
    const double arm = std::sqrt(0.25 * w * w + double(h) * h);
    const int n = std::max(2, static_cast<int>(arm / step));
    for (int i = 0; i <= n; ++i)
        points.push_back({x + w / 2 * i / n, y + h * i / n});
    for (int i = 1; i <= n; ++i)
        points.push_back({x + w / 2 + (w - w / 2) * i / n, y + h - h * i / n});
    return points;
}

void RecognitionPerStroke(benchmark::State& state)
{
    const auto brush = make_spell_brush();
    std::vector<std::shared_ptr<Kivo::MemoryImage>> masks;
    std::vector<SpellCandidate> book;
    masks.push_back(normalize_spell_drawing(v_stroke(0, 0, 120, 100, 1.0), brush.get()));
    book.push_back({"fire_ball", true, masks.back().get()});
    for (int k = 0; k < 6; ++k) {
        masks.push_back(normalize_spell_drawing(curve(k, 40, 100.0, 0, 0), brush.get()));
        book.push_back({"spell_" + std::to_string(k), true, masks.back().get()});
    }
    StrokePoints stroke;
    switch (state.range(0)) {
    case 0:
        stroke = v_stroke(196, 142, 120, 100, 1.5);
        break;
    case 1:
        stroke = v_stroke(6, 6, 500, 370, 1.5);
        break;
    default:
        stroke = v_stroke(360, 240, 140, 130, 1.5);
        break;
    }
    double total = 0;
    long rounds = 0;
    bool cast = true;
    for (auto _ : state) {
        total += seconds_of([&] {
            const auto chosen = recognise_spell(stroke, brush.get(), book);
            cast = cast && chosen.has_value() && *chosen == 0;
            benchmark::DoNotOptimize(chosen);
        });
        ++rounds;
    }
    if (!cast)
        state.SkipWithError("the V was not recognised as the fire ball");
    state.counters["points"] = static_cast<double>(stroke.size());
    state.counters["recognition_us_per_stroke"] = total * 1e6 / static_cast<double>(rounds);
}

BENCHMARK(RecognitionPerStroke)->Arg(0)->Arg(1)->Arg(2)->ArgName("small_large_shifted")->MinTime(0.3);

} // namespace
