// A character picture of 6 parts and 14 layers (8 of them tinted masks) on
// a 256 x 256 subject: render_parts against blitting the same layers, in
// the same order and with the same colours, straight into one memory image
// ("ratio", interleaved in the same run; the goal is at most 1.3), and the
// cached create_image as a share of a render ("cached_share", the goal
// under 1 %).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/AppImageServices.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/NativeDisplay.h"
#include "framework/graphics/Graphics.h"
#include "game/subject/SubjectCreater.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/gui/ResourceLoaders.h"
#include "quobel/utils.h"
#include "quobel/xml/Document.h"

namespace {

using namespace vanto::quobel_game::vor_lane;

// Offers a 32-bit pixel format with eight bits each for red, green and blue. The benchmark
// registers it by address, so it takes the registration back before the object goes out of scope.
class BenchApp : public Kivo::AppImageServices {
 public:
  BenchApp() { format.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF); }
  Kivo::NativeDisplay format;
  Kivo::NativeDisplay* GetNativeDisplay() override { return &format; }
};

// Where a layer of the benchmark figure lies and how deep.
struct LayerPlace {
  std::string path;  // below the set node
  int x, y, size, level;
};

// Paths start with the part and its variant, and one mask sits a level deeper, under belt. The
// count of 14 is checked in the benchmark, so a layer added or removed here changes that check
// too. The body alone spans the full 256 x 256; the others must stay inside it, as the shoes just
// do with 200 + 56 = 256.
const std::vector<LayerPlace> kLayers = {
    {"body/1/body", 0, 0, 256, 1},
    {"head/1/face", 64, 0, 128, 8},     {"head/1/fill_white", 64, 0, 128, 9},
    {"head/1/fill_white_2", 64, 16, 96, 9},
    {"shirt/1/cloth", 48, 80, 160, 5},  {"shirt/1/fill_white", 48, 80, 160, 6},
    {"shirt/1/fill_white_2", 64, 96, 128, 6},
    {"pantaloons/1/cloth", 64, 120, 128, 3}, {"pantaloons/1/fill_white", 64, 120, 128, 4},
    {"pantaloons/1/belt/fill_white_2", 64, 120, 128, 4},
    {"shoe/1/shoe", 40, 200, 56, 2},    {"shoe/1/fill_white", 160, 200, 56, 2},
    {"hat/1/hat", 72, 0, 112, 10},      {"hat/1/fill_white", 72, 0, 112, 11},
};

// A soft-edged square of grey shades: opaque inside, translucent at the rim.
std::shared_ptr<Kivo::MemoryImage> Layer(int size) {
  auto image = std::make_shared<Kivo::MemoryImage>();
  std::vector<uint32_t> px(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance to the nearest border, 0 on the outermost row or column.
      const int edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
      // The four outer rings get alpha 0, 60, 120 and 180, and everything further in gets 255, so
      // a blit meets transparent, translucent and opaque pixels.
      const uint32_t alpha = edge >= 4 ? 255u : static_cast<uint32_t>(edge * 60);
      // Runs from 160 to 160 + 95 = 255, so it fits a byte and the shifts below cannot spill into
      // the next channel.
      const uint32_t grey = 160u + static_cast<uint32_t>((x + y) % 96);
      px[static_cast<std::size_t>(y * size + x)] = alpha << 24 | grey << 16 | grey << 8 | grey;
    }
  image->SetBits(px.data(), size, size, true);
  return image;
}

class Loader : public vanto::quobel_game::BaseImageLoader {
 public:
  std::shared_ptr<Kivo::Image> load(const std::string& name) override {
    // Only the exact names of the table are found; any other name gives null. Each hit builds a
    // new picture, and the list keeps it alive as long as the loader.
    for (const LayerPlace& layer : kLayers)
      if (name == "character/bench/set/" + layer.path) return images.emplace_back(Layer(layer.size));
    return nullptr;
  }
  std::vector<std::shared_ptr<Kivo::Image>> images;
};

// Builds the set's description in memory from the same table the loader uses, so every node with a
// position has a picture of the same path.
std::shared_ptr<vanto::quobel::xml::Document> Document() {
  namespace xml = vanto::quobel::xml;
  auto document = std::make_shared<xml::Document>();
  for (const LayerPlace& layer : kLayers) {
    const xml::NodePtr node = xml::create_node_path(*document, "root/set/" + layer.path);
    // The second head mask, for example, becomes "64; 16".
    const std::string position = std::to_string(layer.x) + "; " + std::to_string(layer.y);
    const std::string level = std::to_string(layer.level);
    // Widens character by character, which is enough because the text holds only ASCII digits,
    // semicolons and spaces.
    node->set_attribute("position", std::u16string(position.begin(), position.end()));
    node->set_attribute("deep_level", std::u16string(level.begin(), level.end()));
  }
  return document;
}

// Uses the steady clock, so a change of the system time during a run cannot distort the result.
template <class F>
double seconds_of(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CharacterBesideDirectBlits(benchmark::State& state) {
  BenchApp app;
  Kivo::SetAppImageServices(&app);
  {
    const auto document = Document();
    // The lambda ignores the requested name and refers to the local document, so the provider must
    // be unset before this block ends.
    auto creater = std::make_shared<SubjectCreater>(
        [&](const std::string&) -> std::shared_ptr<const vanto::quobel::xml::Document> { return document; });
    set_subject_data_provider(creater);
    auto loader = std::make_shared<Loader>();
    SubjectImage image;
    image.create("set", "bench", "bench", loader);
    const std::vector<std::string> parts = {"body", "hat", "head", "pantaloons", "shirt", "shoe"};
    for (const std::string& part : parts) {
      // Index 0 selects the one variant that the table gives each part, the node named "1".
      image.set_part_set(part, 0);
      PartColors colours;
      image.get_part_colors(part, colours);
      // The first component follows the length of the part's name: 0.3 for hat, 0.5 for shirt, 1.0
      // for pantaloons. Reading the colours first gives the number of entries to fill.
      for (PartColor& c : colours) c = PartColor{0.1f * static_cast<float>(part.size()), 0.2f, 0.1f};
      image.set_part_colors(part, colours);
    }

    // The same layers in drawing order with their colours.
    struct Blit {
      std::shared_ptr<Kivo::Image> image;
      int x, y, level;
      Kivo::Color colour;
    };
    std::vector<Blit> blits;
    const std::shared_ptr<const SubjectData> data = creater->subject_data("bench", "bench", "set");
    for (const std::string& part : parts) {
      const SubjectVariant* variant = data->variant(part, 0);
      PartColors colours;
      image.get_part_colors(part, colours);
      // White stands for an untinted layer; the masks below take the colour with their own index.
      blits.push_back({variant->main.image, variant->main.x, variant->main.y, variant->main.deep_level,
                       Kivo::Color(255, 255, 255, 255)});
      for (std::size_t k = 0; k < variant->fill_whites.size(); ++k) {
        const SubjectLayer& mask = variant->fill_whites[k];
        blits.push_back({mask.image, mask.x, mask.y, mask.deep_level, color_to_rgb(colours[k], true, true)});
      }
    }
    // Stability matters for equal levels: the shoe and its mask are both at level 2, and the mask
    // must stay on top, as it was pushed later.
    std::stable_sort(blits.begin(), blits.end(), [](const Blit& a, const Blit& b) { return a.level < b.level; });
    if (blits.size() != 14) state.SkipWithError("the subject has not 14 layers");
    // Every layer lies inside the 256 x 256 subject, so both pictures are of that size.
    const std::shared_ptr<Kivo::Image> whole = image.render_parts(data->part_names(), false);
    // The direct blits use a fixed 256 x 256 target, so another size here would make the two sides
    // do different amounts of work.
    if (!whole || whole->GetWidth() != 256 || whole->GetHeight() != 256) state.SkipWithError("not 256 x 256");

    const std::vector<std::string> names = data->part_names();
    double ours = 0, peer = 0, cached = 0;
    for (auto _ : state) {
      // Creating and clearing the target count towards the direct time, so it covers a whole
      // picture made from nothing.
      peer += seconds_of([&] {
        auto target = std::make_shared<Kivo::MemoryImage>();
        target->Create(256, 256);
        target->Clear();
        Kivo::Graphics g(target.get());
        for (const Blit& b : blits)
          vanto::quobel::draw_image_colored(b.image.get(), &g, static_cast<float>(b.x), static_cast<float>(b.y),
                                            b.colour, 0);
        benchmark::DoNotOptimize(target.get());
      });
      ours += seconds_of([&] { benchmark::DoNotOptimize(image.render_parts(names, false).get()); });
      image.create_image();  // built once, then cached
      cached += seconds_of([&] { benchmark::DoNotOptimize(image.create_image().get()); });
      benchmark::ClobberMemory();
    }
    // Both times are averages per iteration, in milliseconds. The ratios below can divide the
    // plain sums, since every iteration adds one sample to each.
    const double n = static_cast<double>(state.iterations());
    state.counters["render_ms"] = ours / n * 1e3;
    state.counters["direct_ms"] = peer / n * 1e3;
    state.counters["ratio"] = ours / peer;
    state.counters["cached_share"] = cached / ours;
    image.release();
    // Drops the provider while the document its lambda refers to still exists.
    set_subject_data_provider(nullptr);
  }
  // Comes after the inner block, so the images held there are gone before the display service is
  // withdrawn.
  Kivo::SetAppImageServices(nullptr);
}
BENCHMARK(BM_CharacterBesideDirectBlits)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
