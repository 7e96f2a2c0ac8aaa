// One action dispatched to 1 and to 20 handlers through the session's
// dispatcher (live walk, removal marks, profiler scope), beside a plain map
// of handler vectors that allows no change during a dispatch, timed in
// turns in the same run, with the profiler's report off (the default, the
// second argument 0) and on (1).  Counters: nanoseconds per dispatch of each
// and their ratio; the same for the plain map inside the dispatcher's
// profiler scope, which shows what the walk itself costs beside the scope;
// and two readings of the profiler's clock, the least a measuring scope
// costs.
#include "game_framework/logic/ActionDispatcher.h"
#include "vanto/ScopeProfiler.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

namespace {

using vanto::quobel_game::logic::ActionDispatcher;
using vanto::quobel_game::logic::BaseAction;

// The peer: no re-entrancy, no removal bookkeeping.
class PlainDispatcher {
public:
    void add(vanto::NameId id, std::function<void(const BaseAction&)> handler)
    {
        handlers_[id].push_back(std::move(handler));
    }
    void dispatch(const BaseAction& action)
    {
        auto it = handlers_.find(action.id);
        if (it == handlers_.end())
            return;
        for (const auto& handler : it->second)
            handler(action);
    }

private:
    std::map<vanto::NameId, std::vector<std::function<void(const BaseAction&)>>> handlers_;
};

template <class F>
double seconds_of(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Dispatch(benchmark::State& state)
{
    const int handlers = static_cast<int>(state.range(0));
    vanto::enable_profile_report(state.range(1) != 0);
    // Other identifiers in the tables, as in a running game.
    std::vector<vanto::NameId> ids;
    for (int i = 0; i < 50; ++i)
        ids.emplace_back("bench_action_" + std::to_string(i));
    const vanto::NameId target = ids[25];

    long calls = 0;
    ActionDispatcher dispatcher;
    PlainDispatcher plain;
    for (vanto::NameId id : ids) {
        const int n = id == target ? handlers : 2;
        for (int i = 0; i < n; ++i) {
            dispatcher.add_handler(id, [&calls](const BaseAction&) { benchmark::DoNotOptimize(++calls); });
            plain.add(id, [&calls](const BaseAction&) { benchmark::DoNotOptimize(++calls); });
        }
    }

    constexpr int kRound = 2000;
    const BaseAction action(target);
    double ours = 0, peer = 0, scoped = 0, clock = 0;
    long rounds = 0;
    for (auto _ : state) {
        ours += seconds_of([&] {
            for (int i = 0; i < kRound; ++i)
                dispatcher.dispatch(action);
        });
        peer += seconds_of([&] {
            for (int i = 0; i < kRound; ++i)
                plain.dispatch(action);
        });
        scoped += seconds_of([&] {
            for (int i = 0; i < kRound; ++i) {
                vanto::ScopeProfiler scope("ActionDispatcher::dispatch");
                plain.dispatch(action);
            }
        });
        clock += seconds_of([&] {
            for (int i = 0; i < kRound; ++i) {
                benchmark::DoNotOptimize(vanto::profile_ticks());
                benchmark::DoNotOptimize(vanto::profile_ticks());
            }
        });
        ++rounds;
    }
    const double per = 1e9 / (static_cast<double>(rounds) * kRound);
    state.counters["ns_per_dispatch"] = ours * per;
    state.counters["peer_ns"] = peer * per;
    state.counters["ratio"] = ours / peer;
    state.counters["peer_scoped_ns"] = scoped * per;
    state.counters["ratio_scoped"] = ours / scoped;
    state.counters["clock_pair_ns"] = clock * per;
    vanto::enable_profile_report(false);
}

BENCHMARK(Dispatch)->ArgNames({"handlers", "report"})->Args({1, 0})->Args({20, 0})->Args({1, 1})->Args({20, 1})->MinTime(0.5);

} // namespace
