// The save the task set asks for inside a game step when a set ends: the
// assembled sample town (every catalogue, the hero, the task set racing its
// opponents, the map characters) written into a memory stream and read back
// into a fresh scene.  Beside it, a memcpy of the same bytes in the same run.
// The packed content is played headless up to the running town and the
// benchmarks run from inside the game.  "step_share" is a write and a read as
// a share of the framework's 10 ms step (the goal: under a fifth);
// "vs_memcpy" the same over one memcpy of the bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FrameBench.h"
#include "TownBenchRun.h"
#include "game/scene/Scene.h"
#include "game/tasks/TasksSceneObject.h"
#include "vanto/io/MemoryStream.h"

namespace vl = vanto::quobel_game::vor_lane;

namespace {


struct Fixture {
  vl::Scene* scene = nullptr;
  std::string bytes;
  std::vector<char> target;
};
Fixture fixture;

std::string Write() {
  vanto::io::OMemoryStream out(false);
  fixture.scene->write(out);
  return out.data();
}

bool Read(const std::string& bytes) {
  auto copy = std::make_shared<vl::Scene>(fixture.scene->name());
  vanto::io::IMemoryStream in(bytes, false, 0);
  copy->read(in);
  return in.good();
}

void WriteOnce() { benchmark::DoNotOptimize(Write()); }
void ReadOnce() { benchmark::DoNotOptimize(Read(fixture.bytes)); }
void SaveOnce() {
  const std::string bytes = Write();
  benchmark::DoNotOptimize(Read(bytes));
}
void CopyOnce() {
  std::memcpy(fixture.target.data(), fixture.bytes.data(), fixture.bytes.size());
  benchmark::DoNotOptimize(fixture.target.data());
  benchmark::ClobberMemory();
}

void BM_WriteTown(benchmark::State& state) {
  for (auto _ : state) WriteOnce();
  state.counters["bytes"] = static_cast<double>(fixture.bytes.size());
}

void BM_ReadTown(benchmark::State& state) {
  for (auto _ : state) ReadOnce();
}

void BM_MemcpyTown(benchmark::State& state) {
  for (auto _ : state) CopyOnce();
}

void BM_SaveVersusMemcpy(benchmark::State& state) {
  frame_bench::CountAgainst(state, {SaveOnce, 50, "save_ms"}, {CopyOnce, 5000, "memcpy_ms"}, "vs_memcpy");
}

BENCHMARK(BM_WriteTown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadTown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyTown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveVersusMemcpy)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  bool measured = false;
  bool readable = false;
  const int status = town_bench::run_in_town(argc, argv, "vorlane-task-save-bench-", [&](const vl::GameRunView&, vl::Game& game) {
    if (game.current_scene == nullptr || !game.current_scene->tasks()) return false;
    measured = true;
    fixture.scene = game.current_scene.get();
    fixture.bytes = Write();
    fixture.target.resize(fixture.bytes.size());
    readable = Read(fixture.bytes);
    if (readable) benchmark::RunSpecifiedBenchmarks();
    fixture = Fixture();
    return true;
  });
  if (measured && !readable) {
    std::fprintf(stderr, "the town's saved body does not read back\n");
    return 1;
  }
  return status;
}
