// A hue change of the colour customizer: the edited channel's square
// recoloured and the lighter and darker strips (255 x 20 each) rebuilt, as
// every step of a drag along the hue slider does.  "step_share" is its cost
// as a share of the 10 ms step (the goal is under 0.1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "game/interface/ColourCustomizer.h"
#include "quobel/PropertyManagers.h"

namespace {

using namespace vanto::quobel_game::vor_lane;

void BM_HueChange(benchmark::State& state) {
  vanto::quobel::PropertyManagers managers;
  managers.disable_saving();
  managers.add("bench", "");
  managers.add(vanto::quobel::lang_property_manager_id, "");
  vanto::quobel::PropertyManagers::set_instance(&managers);
  {
    ColorCustomizerControl customizer(nullptr, "bench", "root/gui/color_customizer");
    customizer.set_colors({{"", PartColor{0.1f, 0.3f, 0.2f}}, {"", PartColor{0.6f, 0.1f, 0.4f}}}, true);
    customizer.select_color();
    float hue = 0.0f;
    double seconds = 0.0;
    for (auto _ : state) {
      hue = hue >= 1.0f ? 0.0f : hue + 0.001f;
      const auto start = std::chrono::steady_clock::now();
      customizer.on_hue_changed(hue);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      benchmark::DoNotOptimize(customizer.lighter_palette().get());
    }
    state.counters["step_share"] = seconds / static_cast<double>(state.iterations()) / 0.010;
  }
  vanto::quobel::PropertyManagers::set_instance(nullptr);
}
BENCHMARK(BM_HueChange);

}  // namespace
