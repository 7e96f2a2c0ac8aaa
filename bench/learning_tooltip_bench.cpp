// The learning lists' tooltips: the fullest course tooltip of the sample
// college (mathematics: two raised skills with their maxima and a course
// it needs) and the fullest spell tooltip of the ministry (lightning: its
// duel effect, its magic and a course it needs), each laid out, drawn once
// into its picture and framed, as the pointer moving onto another plate
// does; beside them, drawing a finished tooltip onto the screen, which is
// what every frame costs while it shows.  The lists rebuild only when a
// change flags them, so nothing else of theirs runs per frame.  The packed
// content is played headless up to the running town.  "step_share" is a
// hover change as a share of the framework's 10 ms step (the goal: under a
// fifth); "vs_draw" a hover change over one frame's draw of the tooltip.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "FrameBench.h"
#include "TownBenchRun.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/building_screens/SkillCoursesButtonsControl.h"
#include "game/building_screens/SpellButtonsControl.h"
#include "game/interface/PanelTooltip.h"
#include "game/scene/Scene.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Tooltip.h"

namespace vl = vanto::quobel_game::vor_lane;
namespace gui = vanto::quobel_game::gui;

namespace {


struct Fixture {
  vl::Scene* scene = nullptr;
  std::shared_ptr<vl::SkillCoursesButtonsControl> courses;
  std::shared_ptr<vl::SpellButtonsControl> spells;
  std::unique_ptr<Kivo::MemoryImage> screen;
  std::shared_ptr<vanto::quobel::Tooltip> shown;
};
Fixture fixture;

std::shared_ptr<vanto::quobel::Tooltip> CourseTooltip() {
  gui::SpotsPanel panel;
  fixture.courses->fill_tooltip(panel, "mathematics");
  return vl::make_panel_tooltip(*fixture.scene, panel);
}

std::shared_ptr<vanto::quobel::Tooltip> SpellTooltip() {
  gui::SpotsPanel panel;
  fixture.spells->fill_tooltip(panel, "duel", "lightning");
  return vl::make_panel_tooltip(*fixture.scene, panel);
}

void DrawShown() {
  Kivo::Graphics g(fixture.screen.get());
  fixture.shown->draw_to(g, 100, 100);
}

// A hover change: the tooltip built, then drawn once.
void CourseHover() {
  fixture.shown = CourseTooltip();
  DrawShown();
}
void SpellHover() {
  fixture.shown = SpellTooltip();
  DrawShown();
}

void Report(benchmark::State& state, void (*hover)()) {
  frame_bench::CountAgainst(state, {hover, 50, "hover_ms"}, {DrawShown, 500, "draw_ms"}, "vs_draw");
  state.counters["width"] = fixture.shown->dimensions().width;
  state.counters["height"] = fixture.shown->dimensions().height;
}

void BM_CourseTooltipHover(benchmark::State& state) { Report(state, CourseHover); }
void BM_SpellTooltipHover(benchmark::State& state) { Report(state, SpellHover); }

BENCHMARK(BM_CourseTooltipHover)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SpellTooltipHover)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  bool measured = false;
  bool complete = false;
  const int status =
      town_bench::run_in_town(argc, argv, "vorlane-learning-bench-", [&](const vl::GameRunView&, vl::Game& game) {
        if (game.current_scene == nullptr) return false;
        measured = true;
        vl::Scene& scene = *game.current_scene;
        fixture.scene = &scene;
        fixture.courses = std::make_shared<vl::SkillCoursesButtonsControl>(&scene, "colledge");
        fixture.spells = std::make_shared<vl::SpellButtonsControl>(&scene);
        gui::SpotsPanel course, spell;
        // The fullest ones: title, heading, three raised lines and a
        // requirement; title, a duel line, the magic and a requirement.
        complete = fixture.courses->fill_tooltip(course, "mathematics") && course.spots().size() >= 8 &&
                   fixture.spells->fill_tooltip(spell, "duel", "lightning") && spell.spots().size() >= 6;
        if (complete) {
          fixture.screen = std::make_unique<Kivo::MemoryImage>();
          fixture.screen->Create(1024, 768);
          fixture.screen->Clear();
          fixture.shown = CourseTooltip();
          benchmark::RunSpecifiedBenchmarks();
        }
        fixture = Fixture();
        return true;
      });
  if (measured && !complete) {
    std::fprintf(stderr, "the sample gives no course and spell tooltips with all their lines\n");
    return 1;
  }
  return status;
}
