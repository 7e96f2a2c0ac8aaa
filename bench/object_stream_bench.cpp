// Writing and reading back 100,000 small objects linked by shared pointers,
// in MB/s of stream bytes, with the ratio against memcpy of the same bytes
// measured in the same run.
#include "vanto/Factory.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace bench_objects {

struct Small : vanto::io::Object {
    std::uint32_t value = 0;
    float weight = 0;
    std::shared_ptr<Small> link;
    void write(vanto::io::OStream& s) const override { s << 1u << value << weight << link; }
    void read(vanto::io::IStream& s) override
    {
        std::uint32_t version = 0;
        s >> version >> value >> weight >> link;
    }
};

vanto::Factory<Small> small_factory;

constexpr std::uint32_t kObjects = 100000;

std::vector<std::shared_ptr<Small>> make_objects()
{
    std::vector<std::shared_ptr<Small>> objects(kObjects);
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        objects[i] = std::make_shared<Small>();
        objects[i]->value = i;
        objects[i]->weight = static_cast<float>(i) * 0.5f;
        if (i > 0)
            objects[i]->link = objects[i / 2];  // many objects share each target
    }
    return objects;
}

std::string write_all(const std::vector<std::shared_ptr<Small>>& objects)
{
    vanto::io::OMemoryStream os;
    os << kObjects;
    for (const auto& o : objects)
        os << o;
    return os.take();
}

void read_all(const std::string& bytes, std::vector<std::shared_ptr<Small>>& out)
{
    vanto::io::IMemoryStream is(bytes);
    std::uint32_t count = 0;
    is >> count;
    out.resize(count);
    for (auto& o : out)
        is >> o;
}

// memcpy of `bytes` in bytes per second, timed here and now.
double memcpy_rate(const std::string& bytes)
{
    std::vector<char> target(bytes.size());
    const int rounds = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(bytes.size()) * rounds / seconds;
}

void report(benchmark::State& state, const std::string& bytes, double seconds_per_pass)
{
    const double rate = static_cast<double>(bytes.size()) / seconds_per_pass;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["stream_MB_per_s"] = rate / 1e6;
    state.counters["memcpy_MB_per_s"] = memcpy_rate(bytes) / 1e6;
    state.counters["ratio_to_memcpy"] = rate / memcpy_rate(bytes);
    state.counters["stream_bytes"] = static_cast<double>(bytes.size());
}

} // namespace bench_objects

static void BM_WriteSharedObjects(benchmark::State& state)
{
    using namespace bench_objects;
    const auto objects = make_objects();
    std::string bytes;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bytes = write_all(objects);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(bytes.data());
    }
    report(state, bytes, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_WriteSharedObjects)->Unit(benchmark::kMillisecond);

static void BM_ReadSharedObjects(benchmark::State& state)
{
    using namespace bench_objects;
    const std::string bytes = write_all(make_objects());
    double total = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<Small>> back;
        const auto start = std::chrono::steady_clock::now();
        read_all(bytes, back);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (back.size() != kObjects || back[kObjects - 1]->link != back[(kObjects - 1) / 2])
            state.SkipWithError("graph not read back");
        benchmark::DoNotOptimize(back.data());
    }
    report(state, bytes, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ReadSharedObjects)->Unit(benchmark::kMillisecond);
