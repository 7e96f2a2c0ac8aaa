// The live colour preview of the atelier, the parlour and the pet shop: each
// step of a slider drag sets the edited part's colours and builds the
// picture anew, for the hero of the sample town and for the sample home's
// picture.  Beside it, in the same run, the same layers of both pictures
// are blitted straight into pictures of the same sizes, the tinted ones
// colourised.  The packed content is played headless up to the running
// town and the benchmark runs from inside the game.  "vs_blits" is the
// preview over the direct blits (the goal: within 1.3), "step_share" the
// preview as a share of the framework's 10 ms step (the goal: under 0.3).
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
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/subject/PartColor.h"
#include "game/subject/SubjectCreater.h"
#include "game/subject/SubjectImage.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "quobel/utils.h"

namespace vl = vanto::quobel_game::vor_lane;

namespace {


// One picture under preview: the image, the part the drag recolours and
// the colours it starts from.
struct Preview {
  vl::SubjectImage* image = nullptr;
  std::string part;
  vl::PartColors colours;
  int width = 0;
  int height = 0;
};

struct Fixture {
  Preview hero;
  Preview home;
  float hue = 0.0f;
};
Fixture fixture;

// The first part of the picture that has tinted layers and colours.
bool Prepare(Preview& preview, vl::SubjectImage& image) {
  preview.image = &image;
  for (const auto& [part, choice] : image.choices())
    if (!choice.colors.empty()) {
      preview.part = part;
      preview.colours = choice.colors;
      break;
    }
  const std::shared_ptr<Kivo::Image> picture = image.create_image();
  if (preview.part.empty() || !picture) return false;
  preview.width = picture->GetWidth();
  preview.height = picture->GetHeight();
  return true;
}

// A step of the drag: the edited part's first colour moves along the hue,
// and the picture is built again.
void Drag(Preview& preview, float hue) {
  vl::PartColors colours = preview.colours;
  colours.front().hue = hue;
  preview.image->set_part_colors(preview.part, colours);
  benchmark::DoNotOptimize(preview.image->create_image().get());
}

void PreviewStep() {
  fixture.hue = fixture.hue >= 1.0f ? 0.0f : fixture.hue + 0.001f;
  Drag(fixture.hero, fixture.hue);
  Drag(fixture.home, fixture.hue);
}

// The picture's layers in drawing order with their colours, blitted into a
// clear picture of its size.
void Blits(const Preview& preview) {
  struct Layer {
    const vl::SubjectLayer* layer;
    Kivo::Color colour;
  };
  std::vector<Layer> layers;
  auto creater = std::dynamic_pointer_cast<vl::SubjectCreater>(vl::subject_data_provider());
  const std::shared_ptr<const vl::SubjectData> data =
      creater ? creater->subject_data(preview.image->folder(), preview.image->subject(), preview.image->set_name())
              : nullptr;
  if (!data) return;
  const Kivo::Color white(255, 255, 255, 255);
  for (const std::string& part : data->part_names()) {
    const auto choice = preview.image->choices().find(part);
    if (choice == preview.image->choices().end() || choice->second.set_index < 0) continue;
    const vl::SubjectVariant* variant = data->variant(part, static_cast<std::uint32_t>(choice->second.set_index));
    if (variant == nullptr) continue;
    if (variant->main.image) layers.push_back({&variant->main, white});
    for (std::size_t k = 0; k < variant->fill_whites.size(); ++k)
      if (variant->fill_whites[k].image)
        layers.push_back({&variant->fill_whites[k], k < choice->second.colors.size()
                                                        ? vl::color_to_rgb(choice->second.colors[k], true, true)
                                                        : white});
  }
  std::stable_sort(layers.begin(), layers.end(),
                   [](const Layer& a, const Layer& b) { return a.layer->deep_level < b.layer->deep_level; });
  auto target = std::make_shared<Kivo::MemoryImage>();
  target->Create(preview.width, preview.height);
  target->Clear();
  Kivo::Graphics g(target.get());
  for (const Layer& l : layers)
    vanto::quobel::draw_image_colored(l.layer->image.get(), &g, static_cast<float>(l.layer->x),
                                      static_cast<float>(l.layer->y), l.colour, 0);
  benchmark::DoNotOptimize(target.get());
}

void DirectBlits() {
  Blits(fixture.hero);
  Blits(fixture.home);
}

void BM_ColourPreviewStep(benchmark::State& state) {
  for (auto _ : state) PreviewStep();
}
void BM_ColourPreviewDirectBlits(benchmark::State& state) {
  for (auto _ : state) DirectBlits();
}
void BM_ColourPreviewVersusBlits(benchmark::State& state) {
  frame_bench::CountAgainst(state, {PreviewStep, 100, "preview_ms"}, {DirectBlits, 100, "blits_ms"}, "vs_blits");
  state.counters["hero_w"] = fixture.hero.width;
  state.counters["hero_h"] = fixture.hero.height;
  state.counters["home_w"] = fixture.home.width;
  state.counters["home_h"] = fixture.home.height;
}

BENCHMARK(BM_ColourPreviewStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourPreviewDirectBlits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourPreviewVersusBlits)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  bool measured = false;
  bool ready = false;
  const int status =
      town_bench::run_in_town(argc, argv, "vorlane-colour-bench-", [&](const vl::GameRunView&, vl::Game& game) {
        if (game.current_scene == nullptr) return false;
        measured = true;
        vl::Scene& scene = *game.current_scene;
        const std::shared_ptr<vl::HeroSceneObject>& hero = scene.hero();
        const std::shared_ptr<vl::HomeUpgradeSceneObject>& home = scene.home_upgrade();
        ready = hero && hero->image && home && Prepare(fixture.hero, *hero->image) &&
                Prepare(fixture.home, home->home_image);
        if (ready) {
          const vl::PartColors hero_start = fixture.hero.colours;
          const vl::PartColors home_start = fixture.home.colours;
          benchmark::RunSpecifiedBenchmarks();
          hero->image->set_part_colors(fixture.hero.part, hero_start);
          home->home_image.set_part_colors(fixture.home.part, home_start);
        }
        fixture = Fixture();
        return true;
      });
  if (measured && !ready) {
    std::fprintf(stderr, "the sample's hero or home has no tinted part to preview\n");
    return 1;
  }
  return status;
}
