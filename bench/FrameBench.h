// What the benchmarks that hold a frame's work against a baseline share:
// the framework's 10 ms step, pictures blitted directly (the baseline most
// screens are held against), and the timing of the work and its baseline
// in turn, with the counters that report them.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

namespace frame_bench {

// The framework's fixed step, which a frame's work is a share of.
constexpr double kStepSeconds = 0.010;

// A picture at a place on the screen.
struct Blit {
  std::shared_ptr<Kivo::Image> image;
  int x = 0;
  int y = 0;
};

inline void DrawBlits(Kivo::MemoryImage* target, const std::vector<Blit>& blits) {
  Kivo::Graphics g(target);
  for (const Blit& b : blits) g.DrawImage(b.image.get(), b.x, b.y);
}

// The mean seconds of one call of `work` over `rounds` calls.
inline double SecondsOf(int rounds, void (*work)()) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// A piece of work, how many calls a timing takes, and the counter its
// milliseconds go to.
struct Timed {
  void (*work)();
  int rounds;
  const char* key;
};

// Times the measured work and its baseline in turn on every iteration, and
// counts both in milliseconds, the measured over the baseline as
// `ratio_key` and the measured as a share of the step ("step_share").
inline void CountAgainst(benchmark::State& state, Timed measured, Timed baseline, const char* ratio_key) {
  double work = 0, base = 0;
  for (auto _ : state) {
    work = SecondsOf(measured.rounds, measured.work);
    base = SecondsOf(baseline.rounds, baseline.work);
  }
  state.counters[measured.key] = 1000 * work;
  state.counters[baseline.key] = 1000 * base;
  state.counters[ratio_key] = base > 0 ? work / base : 0;
  state.counters["step_share"] = work / kStepSeconds;
}

// The same with the best round of each: the measured work and its
// baseline each take `rounds` calls a round, in turn, as many rounds as the
// benchmark iterates, and the shortest round of each counts (other work on
// a shared machine only ever lengthens a round).
inline void CountBestAgainst(benchmark::State& state, Timed measured, Timed baseline, const char* ratio_key) {
  double work = 0, base = 0;
  for (auto _ : state) {
    const double w = SecondsOf(measured.rounds, measured.work);
    const double b = SecondsOf(baseline.rounds, baseline.work);
    work = work == 0 ? w : std::min(work, w);
    base = base == 0 ? b : std::min(base, b);
  }
  state.counters[measured.key] = 1000 * work;
  state.counters[baseline.key] = 1000 * base;
  state.counters[ratio_key] = base > 0 ? work / base : 0;
  state.counters["step_share"] = work / kStepSeconds;
}

}  // namespace frame_bench
