// One frame of the open town-hall pair, as the game draws it every frame
// while the hero stands in the hall: the fader over the whole screen, the
// hall's animation, the window's frame, the title, the job list's buttons,
// the exit and the message line, into a 1024 x 768 memory image.  Beside it
// the same pictures drawn with plain blits and one fill, in the same run.
// The packed content is played headless up to the running town, where the
// factory makes the pair.  "vs_plain" is the frame over the plain draw (the
// goal: within 1.5), each the best of its rounds; "step_share" the frame as
// a share of the framework's 10 ms step (the goal: under a tenth).  "rebuild_share" is one rebuild of
// the job list, what a click costs on its next update, as a share of the
// step (the goal: under a fifth).
//
// BM_TownHallGameFrame is the frame as the game makes it while the hall is
// open: the town's widgets and the pair drawn through the game's screen,
// the pair's step of 10 ms taken before each, then presented; the screen
// draws only what changed since the last frame.  Its "step_share" is that
// frame, in processor time, as a share of the step; "pixels" what a frame
// drew, its mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "TownBenchRun.h"
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/RecordedScreenImage.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "game/building_screens/JobButtonsControl.h"
#include "game/scene/BuildingScreens.h"
#include "game/interface/MainBuildingScreenControl.h"
#include "game/interface/OperationImpossibleTextControl.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "quobel/gui/Control.h"

namespace vl = vanto::quobel_game::vor_lane;

namespace {

constexpr double kStepSeconds = 0.010;

struct Fixture {
  Kivo::KivoAppBase* app = nullptr;
  std::shared_ptr<vl::MainBuildingScreenControl> screen;
  vl::JobButtonsControl* list = nullptr;
  std::unique_ptr<Kivo::MemoryImage> target;
  // The pictures the plain draw blits, with their places.
  std::vector<std::pair<std::shared_ptr<Kivo::Image>, std::pair<int, int>>> pictures;
};
Fixture fixture;

// The control tree below the widget, as the widget manager draws it:
// each visible control at its place, children after their parent.
void DrawTree(Kivo::Widget& widget, Kivo::Graphics& g) {
  if (!widget.mVisible) return;
  g.Translate(widget.mX, widget.mY);
  widget.Draw(&g);
  for (Kivo::Widget* child : widget.GetChildren())
    if (child != nullptr) DrawTree(*child, g);
  g.Translate(-widget.mX, -widget.mY);
}

void DrawFrame() {
  Kivo::Graphics g(fixture.target.get());
  DrawTree(*fixture.screen->impl(), g);
}

void DrawPlain() {
  Kivo::Graphics g(fixture.target.get());
  g.SetColor(Kivo::Color(0, 0, 0, 150));
  g.FillRect(0, 0, 1024, 768);
  for (const auto& [image, at] : fixture.pictures) g.DrawImage(image.get(), at.first, at.second);
}

double SecondsOf(int rounds, void (*work)()) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void RebuildList() {
  fixture.list->set_buttons_dirty();
  fixture.list->on_update(0.0f);
}

long long gameFramePixels = 0;

void DrawGameFrame() {
  fixture.screen->on_update(0.01f);
  fixture.screen->content()->on_update(0.01f);
  Kivo::KivoAppBase& app = *fixture.app;
  Kivo::Image* image = app.widgetManager->mImage;
  auto* recorded = dynamic_cast<Kivo::RecordedScreenImage*>(image);
  if (recorded != nullptr) recorded->BeginFrame();
  {
    Kivo::Graphics g(image);
    app.widgetManager->DrawWidgetsTo(&g);
    DrawTree(*fixture.screen->impl(), g);
  }
  if (recorded != nullptr) {
    recorded->EndFrame();
    gameFramePixels += recorded->LastFrame().pixels;
  }
  app.Redraw();
}

void BM_TownHallGameFrame(benchmark::State& state) {
  for (int i = 0; i < 3; ++i) DrawGameFrame();
  gameFramePixels = 0;
  const std::clock_t t0 = std::clock();
  for (auto _ : state) DrawGameFrame();
  const double seconds = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
  if (state.iterations() > 0) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = 1000 * seconds / frames;
    state.counters["step_share"] = seconds / frames / kStepSeconds;
    state.counters["pixels"] = static_cast<double>(gameFramePixels) / frames;
  }
}

void BM_TownHallFrame(benchmark::State& state) {
  for (auto _ : state) DrawFrame();
}

void BM_PlainBlits(benchmark::State& state) {
  for (auto _ : state) DrawPlain();
}

// The best round of each: other work on a shared machine only ever
// lengthens a round.
void BM_FrameVersusPlain(benchmark::State& state) {
  double frame = 0, plain = 0;
  for (auto _ : state) {
    const double f = SecondsOf(20, DrawFrame);
    const double p = SecondsOf(20, DrawPlain);
    frame = frame == 0 ? f : std::min(frame, f);
    plain = plain == 0 ? p : std::min(plain, p);
  }
  state.counters["frame_ms"] = 1000 * frame;
  state.counters["plain_ms"] = 1000 * plain;
  state.counters["vs_plain"] = plain > 0 ? frame / plain : 0;
  state.counters["step_share"] = frame / kStepSeconds;
}

void BM_JobListRebuild(benchmark::State& state) {
  double rebuild = 0;
  for (auto _ : state) rebuild = SecondsOf(20, RebuildList);
  state.counters["rebuild_ms"] = 1000 * rebuild;
  state.counters["rebuild_share"] = rebuild / kStepSeconds;
}

BENCHMARK(BM_TownHallFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBlits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameVersusPlain)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_JobListRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TownHallGameFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  bool measured = false;
  bool shown = false;
  const int status =
      town_bench::run_in_town(argc, argv, "vorlane-building-screen-bench-", [&](const vl::GameRunView& view, vl::Game& game) {
        if (game.current_scene == nullptr) return false;
        measured = true;
        vl::Scene& scene = *game.current_scene;
        const std::shared_ptr<vl::BuildingScreensFactory>& factory = scene.building_screens_factory();
        auto screen = factory ? std::dynamic_pointer_cast<vl::MainBuildingScreenControl>(
                                    factory->create_screen("jobs", "ratusha", scene, false))
                              : nullptr;
        if (screen == nullptr) return true;
        for (int i = 0; i < 2000 && !screen->is_shown(); ++i) {
          screen->on_update(0.01f);
          screen->content()->on_update(0.01f);
        }
        shown = screen->is_shown();
        auto* list = dynamic_cast<vl::JobButtonsControl*>(screen->content().get());
        if (shown && list != nullptr) {
          fixture.app = &view.app;
          fixture.list = list;
          screen->set_message(u"You have no time left today.");
          fixture.screen = screen;
          fixture.target = std::make_unique<Kivo::MemoryImage>();
          fixture.target->Create(1024, 768);
          fixture.target->Clear();
          // The window, the title's icon, the list's back, its four plates
          // and the exit.
          for (const char* name : {"gui/windows/main_window", "gui/icons/job/ratusha_normal",
                                   "gui/windows/job_perk_back", "gui/windows/job/button_normal",
                                   "gui/windows/job/button_normal", "gui/windows/job/button_normal",
                                   "gui/windows/job/button_normal", "gui/windows/main/button_normal"})
            if (std::shared_ptr<Kivo::Image> image = scene.scene_image(name)) {
              const bool whole = image->GetWidth() >= 1024;
              fixture.pictures.push_back({image, {whole ? 0 : 112, whole ? 0 : 84}});
            }
          if (const std::shared_ptr<Kivo::Image> text = screen->message_line()->text_image())
            fixture.pictures.push_back({text, {400, 640}});
          benchmark::RunSpecifiedBenchmarks();
        }
        fixture = Fixture();
        return true;
      });
  if (measured && !shown) {
    std::fprintf(stderr, "the town hall's screen never came in\n");
    return 1;
  }
  return status;
}
