// Two pieces of work timed in turn in one run: on every iteration the
// measured work, then its peer, each in the process's processor time, and
// the shortest turn of each counts. Both sides are timed alike, so what the
// machine's other work adds to a turn (it only ever lengthens one) falls
// out of the ratio instead of landing on one side of it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <limits>

namespace turns {

inline double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The shortest turn of each side, in seconds.
struct Best {
  double ours = 0;
  double peer = 0;
};

template <class Ours, class Peer>
Best BestOfTurns(benchmark::State& state, Ours&& ours, Peer&& peer) {
  Best best{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  for (auto _ : state) {
    double start = ProcessorSeconds();
    ours();
    benchmark::ClobberMemory();
    best.ours = std::min(best.ours, ProcessorSeconds() - start);
    start = ProcessorSeconds();
    peer();
    benchmark::ClobberMemory();
    best.peer = std::min(best.peer, ProcessorSeconds() - start);
  }
  return best;
}

}  // namespace turns
