// The food and theatre screens of the sample town, each with an item's
// tooltip shown: one update and one draw of the screen and its tooltip
// into a 1024 x 768 memory image, beside blitting the same pictures (the
// screen's back, every plate's back and the tooltip's picture) directly in
// the same run.  The packed content is played headless up to the running
// town and the benchmarks run from inside the game.  "vs_blits" is the
// screen's frame over the direct blits (the goal: within 1.5),
// "step_share" the frame as a share of the framework's 10 ms step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FrameBench.h"
#include "TownBenchRun.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/scene/Scene.h"
#include "game/shops/FoodButtonsControl.h"
#include "game/shops/PerformanceButtonsControl.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Tooltip.h"

namespace vl = vanto::quobel_game::vor_lane;
namespace quobel = vanto::quobel;

namespace {

using frame_bench::Blit;
using frame_bench::kStepSeconds;

// One shop screen with its tooltip up, and the pictures it draws.
struct Shop {
  std::shared_ptr<quobel::Control> screen;
  std::shared_ptr<quobel::Tooltip> tooltip;
  std::vector<Blit> blits;
};

struct Fixture {
  std::unique_ptr<Kivo::MemoryImage> frame;
  Shop food;
  Shop theatre;
};
Fixture fixture;

void ShopFrame(Shop& shop) {
  shop.screen->on_update(static_cast<float>(kStepSeconds));
  Kivo::Graphics g(fixture.frame.get());
  shop.screen->draw_to(g, 0, 0);
  const vanto::math::Point2<int> at = shop.tooltip->position();
  shop.tooltip->draw_to(g, at.x, at.y);
}

void DirectBlits(const Shop& shop) { frame_bench::DrawBlits(fixture.frame.get(), shop.blits); }

void FoodFrame() { ShopFrame(fixture.food); }
void FoodBlits() { DirectBlits(fixture.food); }
void TheatreFrame() { ShopFrame(fixture.theatre); }
void TheatreBlits() { DirectBlits(fixture.theatre); }

void Compare(benchmark::State& state, void (*frame)(), void (*blits)()) {
  frame_bench::CountAgainst(state, {frame, 200, "frame_ms"}, {blits, 200, "blits_ms"}, "vs_blits");
}

void BM_FoodScreenWithTooltip(benchmark::State& state) {
  for (auto _ : state) FoodFrame();
}
void BM_FoodDirectBlits(benchmark::State& state) {
  for (auto _ : state) FoodBlits();
}
void BM_FoodVersusBlits(benchmark::State& state) { Compare(state, FoodFrame, FoodBlits); }
void BM_TheatreScreenWithTooltip(benchmark::State& state) {
  for (auto _ : state) TheatreFrame();
}
void BM_TheatreDirectBlits(benchmark::State& state) {
  for (auto _ : state) TheatreBlits();
}
void BM_TheatreVersusBlits(benchmark::State& state) { Compare(state, TheatreFrame, TheatreBlits); }

BENCHMARK(BM_FoodScreenWithTooltip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FoodDirectBlits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FoodVersusBlits)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TheatreScreenWithTooltip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TheatreDirectBlits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TheatreVersusBlits)->Unit(benchmark::kMillisecond)->Iterations(3);

// Rests the pointer on the middle of the first item's plate, as a player
// does, so the screen shows that item's tooltip.
template <typename Screen>
void Hover(Screen& screen, const std::string& item) {
  const quobel::Control* button = screen.item_button(item);
  if (button == nullptr) return;
  const vanto::math::Point2<int> at = button->absolute_position();
  quobel::Input input;
  input.set_position({at.x + button->dimensions().width / 2, at.y + button->dimensions().height / 2});
  quobel::PositionEvent event(input, {0, 0});
  event.set_handler(const_cast<quobel::Control*>(button));
  screen.handle(event);
}

// The back, the plates' backs and the tooltip's picture, where the screen
// draws them.
void CollectBlits(vl::Scene& scene, Shop& shop, const std::string& back, const std::string& plate,
                  const std::vector<quobel::Control*>& buttons) {
  if (std::shared_ptr<Kivo::Image> image = scene.scene_image(back)) shop.blits.push_back({image, 0, 0});
  if (std::shared_ptr<Kivo::Image> image = scene.scene_image(plate))
    for (const quobel::Control* button : buttons) {
      const vanto::math::Point2<int> at = button->absolute_position();
      shop.blits.push_back({image, at.x, at.y});
    }
  auto picture = std::make_shared<Kivo::MemoryImage>();
  picture->Create(std::max(shop.tooltip->dimensions().width, 1), std::max(shop.tooltip->dimensions().height, 1));
  picture->Clear();
  {
    Kivo::Graphics g(picture.get());
    shop.tooltip->draw_to(g, 0, 0);
  }
  shop.blits.push_back({picture, shop.tooltip->position().x, shop.tooltip->position().y});
}

}  // namespace

int main(int argc, char** argv) {
  bool measured = false;
  bool shown = false;
  const int status = town_bench::run_in_town(argc, argv, "vorlane-shop-bench-", [&](const vl::GameRunView&, vl::Game& game) {
    if (game.current_scene == nullptr) return false;
    measured = true;
    vl::Scene& scene = *game.current_scene;
    fixture.frame = std::make_unique<Kivo::MemoryImage>();
    fixture.frame->Create(1024, 768);
    fixture.frame->Clear();

    auto food = std::make_shared<vl::FoodButtonsControl>(&scene, "taverna");
    Hover(*food, "pie");
    auto theatre = std::make_shared<vl::PerformanceButtonsControl>(&scene, "theatre");
    const std::vector<std::string> bill = [&] {
      std::vector<std::string> names;
      for (const auto& entry : theatre->buttons()) names.push_back(entry->name);
      return names;
    }();
    if (!bill.empty()) Hover(*theatre, bill.front());
    shown = food->food_tooltip() != nullptr && theatre->performance_tooltip() != nullptr;
    if (shown) {
      fixture.food = {food, food->food_tooltip(), {}};
      std::vector<quobel::Control*> plates;
      for (const auto& entry : food->buttons()) plates.push_back(entry->button.get());
      CollectBlits(scene, fixture.food, "gui/windows/food_back", "gui/windows/food/plate_normal", plates);
      fixture.theatre = {theatre, theatre->performance_tooltip(), {}};
      plates.clear();
      for (const auto& entry : theatre->buttons()) plates.push_back(entry->button.get());
      CollectBlits(scene, fixture.theatre, "gui/windows/theatre_back", "gui/windows/performance/button_normal",
                   plates);
      benchmark::RunSpecifiedBenchmarks();
    }
    fixture = Fixture();
    return true;
  });
  if (measured && !shown) {
    std::fprintf(stderr, "the sample's taverna or theatre shows no tooltip\n");
    return 1;
  }
  return status;
}
