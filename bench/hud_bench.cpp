// The in-game HUD of the sample town: one HUD update and one draw of the
// whole HUD into a 1024 x 768 memory image, beside blitting the same
// pictures (the strip behind the buttons, the buttons' backs and icons, the
// bars' frames, fills and icons, the hero corner, the apple, the money
// plate, the task line and the hero's picture) directly in the same run.  The packed
// content is played headless up to the running town and the benchmarks run
// from inside the game.  "vs_blits" is the HUD's frame over the direct
// blits (the goal: within 1.5), "step_share" the HUD's frame as a share of
// the framework's 10 ms step (the goal: under a tenth).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameBench.h"
#include "TownBenchRun.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/subject/SubjectImage.h"
#include "game/hud/InterfaceControl.h"
#include "game_framework/gui/ImageButtonSpot.h"

namespace vl = vanto::quobel_game::vor_lane;

namespace {

using frame_bench::Blit;
using frame_bench::kStepSeconds;

struct Fixture {
  vl::InterfaceControl* hud = nullptr;
  std::unique_ptr<Kivo::MemoryImage> screen;
  std::vector<Blit> blits;
};
Fixture fixture;

void HudFrame() {
  fixture.hud->update(kStepSeconds);
  Kivo::Graphics g(fixture.screen.get());
  fixture.hud->draw_to(g, 0, 0);
}

void DirectBlits() { frame_bench::DrawBlits(fixture.screen.get(), fixture.blits); }

void BM_HudUpdateAndDraw(benchmark::State& state) {
  for (auto _ : state) HudFrame();
}

void BM_DirectBlits(benchmark::State& state) {
  for (auto _ : state) DirectBlits();
}

void BM_HudVersusBlits(benchmark::State& state) {
  frame_bench::CountAgainst(state, {HudFrame, 200, "hud_ms"}, {DirectBlits, 200, "blits_ms"}, "vs_blits");
}

BENCHMARK(BM_HudUpdateAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectBlits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudVersusBlits)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pictures the HUD draws, at about the places it draws them.
void CollectBlits(vl::Scene& scene) {
  struct Picture {
    const char* name;
    int x, y;
  } pictures[] = {
      {"gui/interface/bar_frame", 46, 69},         {"gui/interface/time_units_fill", 49, 72},
      {"gui/interface/time_units_icon", 14, 66},   {"gui/interface/bar_frame", 46, 105},
      {"gui/interface/morale_fill", 49, 108},      {"gui/interface/morale_icon", 14, 102},
      {"gui/interface/bar_frame", 46, 141},        {"gui/interface/magic_units_fill", 49, 144},
      {"gui/interface/magic_units_icon", 14, 138}, {"gui/interface/money_back", 12, 176},
      {"gui/interface/hero_corner_back", 0, 700},  {"gui/interface/apples/level_1", 136, 716},
      {"gui/interface/current_task_back", 302, 730},
  };
  for (const Picture& p : pictures)
    if (std::shared_ptr<Kivo::Image> image = scene.scene_image(p.name)) fixture.blits.push_back({image, p.x, p.y});
  vl::MenuAndButtonsControl& row = fixture.hud->menu_and_buttons();
  if (row.background()) fixture.blits.push_back({row.background(), 0, 0});
  for (const std::string& name : vl::MenuAndButtonsControl::button_names()) {
    vanto::quobel_game::gui::ButtonWithSpots* button = row.button("/" + name);
    if (button == nullptr || !button->visible()) continue;
    const auto at = button->absolute_position();
    for (const auto& entry : button->spots())
      if (auto* spot = dynamic_cast<vanto::quobel_game::gui::ImageButtonSpot*>(entry.spot.get()))
        if (const auto& image = spot->image(vanto::quobel::BasicButton::normal)) {
          const auto p = spot->position(vanto::quobel::BasicButton::normal);
          fixture.blits.push_back({image, at.x + p.x, at.y + p.y});
        }
  }
  if (const auto& hero = scene.hero(); hero && hero->image)
    if (std::shared_ptr<Kivo::Image> picture = hero->image->create_image()) fixture.blits.push_back({picture, 872, 560});
}

}  // namespace

int main(int argc, char** argv) {
  return town_bench::run_in_town(argc, argv, "vorlane-hud-bench-", [&](const vl::GameRunView&, vl::Game& game) {
    if (game.current_scene == nullptr || !game.current_scene->interface_object() ||
        !game.current_scene->interface_object()->control())
      return false;
    vl::Scene& scene = *game.current_scene;
    fixture.hud = scene.interface_object()->control().get();
    fixture.screen = std::make_unique<Kivo::MemoryImage>();
    fixture.screen->Create(1024, 768);
    fixture.screen->Clear();
    CollectBlits(scene);
    benchmark::RunSpecifiedBenchmarks();
    fixture = Fixture();
    return true;
  });
}
