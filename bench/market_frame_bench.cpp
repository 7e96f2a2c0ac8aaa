// The market of the sample town with a full shelf: the level's goods and 50
// more laid into its group, three goods in the cart.  One frame of the
// market's screen (its update without a rebuild and its draw into a 1024 x
// 768 memory image) beside blitting the same pictures directly: the
// market's and the cart's backs, every shelf and cart button's pictures and
// their texts rendered beforehand, and the buy button.  The packed content
// is played headless up to the running town and the benchmarks run from
// inside the game.  "vs_blits" is the frame over the direct blits, each the
// best of 30 rounds of 20 (the goal: within 1.5), "step_share" the frame as a share of the framework's
// 10 ms step (the goal: under a tenth), "rebuild_step_share" a rebuild of
// the shelf as a share of the step (the goal: under one).  "ShelfGrowth",
// run last, lays 750 goods more into the group: the frame with 801 goods
// over the frame with 51 ("frame_growth", the goal: within 1.2) and a
// rebuild of the 801 ("rebuild_801_step_share", the goal: under one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FrameBench.h"
#include "TownBenchRun.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/scene/Scene.h"
#include "game/shops/GoodsButtonsControl.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "game_framework/Identifiers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

namespace vl = vanto::quobel_game::vor_lane;
namespace gui = vanto::quobel_game::gui;

namespace {

using frame_bench::Blit;
using frame_bench::kStepSeconds;
constexpr int kExtraGoods = 50;
// Laid in after them for the growth of the shelf.
constexpr int kMoreGoods = 750;
// Where the building screen puts its content.
constexpr int kContentX = 112, kContentY = 84;

struct Fixture {
  vl::Scene* scene = nullptr;
  std::unique_ptr<vl::GoodsButtonsControl> market;
  std::unique_ptr<Kivo::MemoryImage> screen;
  std::vector<Blit> blits;
};
Fixture fixture;

// The market's own step and its cart's, as the screen's frame makes them.
void Update() {
  fixture.market->on_update(kStepSeconds);
  fixture.market->cart().on_update(kStepSeconds);
}

void MarketFrame() {
  Update();
  Kivo::Graphics g(fixture.screen.get());
  fixture.market->draw_to(g, kContentX, kContentY);
}

void DirectBlits() { frame_bench::DrawBlits(fixture.screen.get(), fixture.blits); }

void ShelfRebuild() {
  fixture.market->set_rebuild_flag();
  Update();
}

void BM_MarketFrame(benchmark::State& state) {
  for (auto _ : state) MarketFrame();
}

void BM_DirectBlits(benchmark::State& state) {
  for (auto _ : state) DirectBlits();
}

void BM_MarketVersusBlits(benchmark::State& state) {
  frame_bench::CountBestAgainst(state, {MarketFrame, 20, "frame_ms"}, {DirectBlits, 20, "blits_ms"}, "vs_blits");
}

void BM_ShelfRebuild(benchmark::State& state) {
  double rebuild = 0;
  for (auto _ : state) rebuild = frame_bench::SecondsOf(20, ShelfRebuild);
  state.counters["rebuild_ms"] = 1000 * rebuild;
  state.counters["shelf"] = static_cast<double>(fixture.market->shelf().size());
  state.counters["rebuild_step_share"] = rebuild / kStepSeconds;
}

void AddGoods(vl::Scene& scene, int first, int last);

// The best of 30 rounds of 20 frames.
double BestFrame() {
  double best = 0;
  for (int i = 0; i < 30; ++i) {
    const double s = frame_bench::SecondsOf(20, MarketFrame);
    best = best == 0 ? s : std::min(best, s);
  }
  return best;
}

void BM_ShelfGrowth(benchmark::State& state) {
  vl::Scene& scene = *fixture.scene;
  double small = 0, large = 0, rebuild = 0;
  for (auto _ : state) {
    small = BestFrame();
    const std::size_t before = fixture.market->shelf().size();
    AddGoods(scene, kExtraGoods + 1, kExtraGoods + kMoreGoods);
    fixture.market->set_rebuild_flag();
    Update();
    if (fixture.market->shelf().size() != before + kMoreGoods) state.SkipWithError("the goods did not reach the shelf");
    large = BestFrame();
    rebuild = frame_bench::SecondsOf(3, ShelfRebuild);
  }
  state.counters["frame_51_ms"] = 1000 * small;
  state.counters["frame_801_ms"] = 1000 * large;
  state.counters["frame_growth"] = small > 0 ? large / small : 0;
  state.counters["rebuild_801_ms"] = 1000 * rebuild;
  state.counters["rebuild_801_step_share"] = rebuild / kStepSeconds;
  state.counters["shelf"] = static_cast<double>(fixture.market->shelf().size());
}

BENCHMARK(BM_MarketFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectBlits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarketVersusBlits)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ShelfRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);
// Changes the shelf for good: last.
BENCHMARK(BM_ShelfGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

// Goods numbered first to last more in the market's group, each of its own
// price.
void AddGoods(vl::Scene& scene, int first, int last) {
  vanto::properties::PropertyManager* level = vanto::quobel::PropertyManagers::instance()->find("main");
  const std::string group = "root/scenes/main/goods/market";
  vanto::properties::Properties* node = level->find(group);
  if (node == nullptr) node = level->create_node(group);
  vanto::properties::Property* list = node->find("goods");
  std::string names = list ? list->value() : std::string();
  for (int i = first; i <= last; ++i) {
    const std::string name = "bench_goods_" + std::to_string(i);
    level->create_node(group + "/" + name)
        ->add_property(std::make_shared<vanto::properties::Property>("price", std::to_string(10 + i)));
    names += "; " + name;
  }
  if (list)
    list->set_value(names);
  else
    node->add_property(std::make_shared<vanto::properties::Property>("goods", names));
  scene.goods()->deactivate();
  scene.goods()->activate();
}

// The pictures of one button at its place on the screen; its texts drawn
// once into a picture of the button's size.
void CollectButton(gui::ButtonWithSpots& button) {
  if (!button.visible()) return;
  const auto at = button.absolute_position();
  const int x = kContentX + at.x, y = kContentY + at.y;
  auto texts = std::make_shared<Kivo::MemoryImage>();
  texts->Create(std::max(1, button.dimensions().width), std::max(1, button.dimensions().height));
  texts->Clear();
  bool any_text = false;
  for (const auto& entry : button.spots()) {
    if (auto* image = dynamic_cast<gui::ImageButtonSpot*>(entry.spot.get())) {
      if (const auto& picture = image->image(vanto::quobel::BasicButton::normal)) {
        const auto p = image->position(vanto::quobel::BasicButton::normal);
        fixture.blits.push_back({picture, x + p.x, y + p.y});
      }
    } else if (auto* text = dynamic_cast<gui::TextButtonSpot*>(entry.spot.get())) {
      Kivo::Graphics g(texts.get());
      text->draw(g, vanto::quobel::BasicButton::normal);
      any_text = true;
    }
  }
  if (any_text) fixture.blits.push_back({texts, x, y});
}

void CollectBlits(vl::Scene& scene) {
  if (auto back = scene.scene_image("gui/windows/object_back")) fixture.blits.push_back({back, kContentX, kContentY});
  if (auto back = scene.scene_image("gui/windows/goods/shop_cart_back")) {
    const auto at = fixture.market->cart().absolute_position();
    fixture.blits.push_back({back, kContentX + at.x, kContentY + at.y});
  }
  // Only the shelf buttons inside the panel's view are drawn.
  const auto& shelf = fixture.market->shelf();
  if (!shelf.empty() && shelf.front()->button) {
    vanto::quobel::QuobelPropertyHolder panel("root/gui/game_screens/goods/panel",
                                             vanto::quobel_game::common_property_manager_id);
    const auto view = panel.get_dimensions("dimensions", {440, 320});
    const auto first = shelf.front()->button->absolute_position();
    for (const auto& entry : shelf) {
      if (!entry->button) continue;
      const auto at = entry->button->absolute_position();
      const auto size = entry->button->dimensions();
      if (at.x + size.width <= first.x + view.width && at.y + size.height <= first.y + view.height)
        CollectButton(*entry->button);
    }
  }
  for (const auto& entry : fixture.market->cart().entries())
    if (entry->button) CollectButton(*entry->button);
  CollectButton(fixture.market->buy_button());
}

}  // namespace

int main(int argc, char** argv) {
  return town_bench::run_in_town(argc, argv, "vorlane-market-bench-", [&](const vl::GameRunView&, vl::Game& game) {
    if (game.current_scene == nullptr || !game.current_scene->goods()) return false;
    vl::Scene& scene = *game.current_scene;
    fixture.scene = &scene;
    AddGoods(scene, 1, kExtraGoods);
    fixture.market = std::make_unique<vl::GoodsButtonsControl>(&scene, "market");
    Update();
    for (const char* name : {"fire_amulet", "lucky_coin", "iron_ring"}) fixture.market->cart().add(name);
    Update();
    fixture.screen = std::make_unique<Kivo::MemoryImage>();
    fixture.screen->Create(1024, 768);
    // Opaque black and marked opaque, as the game's screen image is.
    std::fill_n(fixture.screen->GetBits(), 1024 * 768, 0xFF000000u);
    fixture.screen->SetImageMode(false, false);
    CollectBlits(scene);
    benchmark::RunSpecifiedBenchmarks();
    fixture = Fixture();
    return true;
  });
}
