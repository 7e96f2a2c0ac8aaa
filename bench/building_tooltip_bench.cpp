// The building tooltip: the fullest one the sample town gives (its name and
// description, "you work here", a task line and a course line, on the
// sample's frames and fonts) composed into its picture, as a pointer entering
// the building does once; beside it, drawing the finished picture onto the
// screen once, which is what every frame costs while the tooltip shows.  The
// packed content is played headless up to the running town and the
// benchmarks run from inside the game.  "step_share" is the composition as a
// share of the framework's 10 ms step (the goal: under a fifth);
// "vs_draw" the composition over one draw of the picture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "FrameBench.h"
#include "TownBenchRun.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/catalogues/Catalogues.h"
#include "game/scene/Scene.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/interface/BuildingTooltip.h"

namespace vl = vanto::quobel_game::vor_lane;

namespace {


// A current task at the college.
struct StudyTask : vl::BaseTaskSceneObject {
  std::u16string description() const override { return u"Finish the history course at the college"; }
  std::string target_name() const override { return "colledge"; }
};

// What the benchmarks use, let go before the game shuts down.
struct Fixture {
  vl::Scene* scene = nullptr;
  vl::TooltipFacts facts;
  vl::TooltipBuilding building;
  std::unique_ptr<Kivo::MemoryImage> screen;
  std::shared_ptr<Kivo::MemoryImage> finished;
};
Fixture fixture;

std::shared_ptr<Kivo::MemoryImage> Compose() {
  return vl::compose_building_tooltip(*fixture.scene, fixture.facts, fixture.building);
}

void DrawOnce() {
  Kivo::Graphics g(fixture.screen.get());
  g.DrawImage(fixture.finished.get(), 600, 200);
}

void ComposeOnce() { benchmark::DoNotOptimize(Compose()); }

void BM_ComposeTooltip(benchmark::State& state) {
  for (auto _ : state) ComposeOnce();
  const std::shared_ptr<Kivo::MemoryImage> picture = Compose();
  state.counters["width"] = picture->GetWidth();
  state.counters["height"] = picture->GetHeight();
}

void BM_DrawFinishedTooltip(benchmark::State& state) {
  for (auto _ : state) DrawOnce();
}

void BM_ComposeVersusDraw(benchmark::State& state) {
  frame_bench::CountAgainst(state, {ComposeOnce, 50, "compose_ms"}, {DrawOnce, 500, "draw_ms"}, "vs_draw");
}

BENCHMARK(BM_ComposeTooltip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFinishedTooltip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeVersusDraw)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  bool measured = false;
  bool complete = false;
  const int status = town_bench::run_in_town(argc, argv, "vorlane-tooltip-bench-", [&](const vl::GameRunView&, vl::Game& game) {
    if (game.current_scene == nullptr) return false;
    measured = true;
    vl::Scene& scene = *game.current_scene;
    fixture.scene = &scene;
    fixture.facts = vl::tooltip_facts(scene);
    fixture.facts.job_building = "colledge";
    fixture.facts.tasks = {std::make_shared<StudyTask>()};
    if (scene.skill_courses()) scene.skill_courses()->course_progress["colledge"]["history"] = 10.0f;
    fixture.building.name = "colledge";
    // The fullest tooltip: five lines.
    complete = vl::building_tooltip_lines(fixture.facts, fixture.building).size() == 5;
    if (complete) {
      fixture.screen = std::make_unique<Kivo::MemoryImage>();
      fixture.screen->Create(1024, 768);
      fixture.screen->Clear();
      fixture.finished = Compose();
      benchmark::RunSpecifiedBenchmarks();
    }
    fixture = Fixture();
    return true;
  });
  if (measured && !complete) {
    std::fprintf(stderr, "the sample gives no tooltip with all five lines\n");
    return 1;
  }
  return status;
}
