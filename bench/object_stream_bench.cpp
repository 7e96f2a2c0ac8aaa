// Writing and reading back 100,000 small objects linked by shared pointers,
// in MB/s of stream bytes, with the ratio against memcpy of the same bytes
// measured in the same run; and the cost per object of 1,000,000 objects
// against 1,000 (the goal: within 1.3 for writing and for reading), writing
// into one string and, as the game's save writes, a chunk at a time into a
// sink.  The growth and the large save are timed in the process's processor
// time, so that the other processes of a shared machine do not count.
#include "FileBytes.h"
#include "vanto/Factory.h"
#include "vanto/file/AbstractFile.h"
#include "vanto/file/File.h"
#include "vanto/io/ChunkStream.h"
#include "vanto/io/FileBuf.h"
#include "vanto/io/FileStream.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <string>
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

std::vector<std::shared_ptr<Small>> make_objects(std::uint32_t count = kObjects)
{
    std::vector<std::shared_ptr<Small>> objects(count);
    for (std::uint32_t i = 0; i < count; ++i) {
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
    os << static_cast<std::uint32_t>(objects.size());
    for (const auto& o : objects)
        os << o;
    return os.take();
}

// A sink that keeps nothing: the stream's own work alone.
struct NoSink : vanto::io::ByteSink {
    std::size_t taken = 0;
    bool put(const char*, std::size_t n) override
    {
        taken += n;
        return true;
    }
};

// The objects written a chunk at a time into a sink that keeps nothing; the
// bytes it was handed.
std::size_t write_to_sink(const std::vector<std::shared_ptr<Small>>& objects)
{
    NoSink sink;
    vanto::io::OChunkStream os(sink);
    os << static_cast<std::uint32_t>(objects.size());
    for (const auto& o : objects)
        os << o;
    os.finish();
    return sink.taken;
}

void read_all(std::string bytes, std::vector<std::shared_ptr<Small>>& out)
{
    vanto::io::IMemoryStream is(std::move(bytes));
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

namespace bench_objects {

// Processor seconds of the process since some fixed time.
double cpu_seconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Seconds per object of writing and of reading `count` objects over enough
// rounds to pass about 0.2 s each: the best round, and the middle one.  A
// read is given its own copy of the bytes, made before it is timed.
struct PerObject {
    double write = 0;
    double read = 0;
    double write_median = 0;
    double read_median = 0;
    double sink = 0;
    double sink_median = 0;
};

// The rounds' times per object.  A round that the processor clock did not
// see pass (now and then it reads the same before and after a round of a
// thousand objects) measures nothing.
struct Rounds {
    std::vector<double> times;
    void add(double seconds, std::uint32_t count)
    {
        if (seconds > 0)
            times.push_back(seconds / count);
    }
    double best() const { return times.empty() ? 0 : *std::min_element(times.begin(), times.end()); }
    double median()
    {
        if (times.empty())
            return 0;
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        return times[times.size() / 2];
    }
};

PerObject per_object(std::uint32_t count)
{
    const auto objects = make_objects(count);
    const int rounds = std::max(3, static_cast<int>(2000000 / count));
    Rounds writes, reads, sinks;
    std::string bytes;
    for (int r = 0; r < rounds; ++r) {
        const double start = cpu_seconds();
        bytes = write_all(objects);
        writes.add(cpu_seconds() - start, count);
        benchmark::DoNotOptimize(bytes.data());
    }
    for (int r = 0; r < rounds; ++r) {
        const double start = cpu_seconds();
        std::size_t taken = write_to_sink(objects);
        sinks.add(cpu_seconds() - start, count);
        benchmark::DoNotOptimize(taken);
    }
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::shared_ptr<Small>> back;
        std::string copy = bytes;
        const double start = cpu_seconds();
        read_all(std::move(copy), back);
        reads.add(cpu_seconds() - start, count);
        benchmark::DoNotOptimize(back.data());
    }
    return PerObject{writes.best(), reads.best(), writes.median(), reads.median(), sinks.best(), sinks.median()};
}

enum class Way { write, read, sink };

// The median time per object of `rounds` writes (or reads, or writes into
// a sink) of `objects`, whose bytes are `bytes`.
double middle_round(const std::vector<std::shared_ptr<Small>>& objects, const std::string& bytes, Way way,
                    int rounds)
{
    Rounds times;
    const auto count = static_cast<std::uint32_t>(objects.size());
    for (int r = 0; r < rounds; ++r) {
        if (way == Way::sink) {
            const double start = cpu_seconds();
            std::size_t taken = write_to_sink(objects);
            times.add(cpu_seconds() - start, count);
            benchmark::DoNotOptimize(taken);
        } else if (way == Way::write) {
            const double start = cpu_seconds();
            std::string written = write_all(objects);
            times.add(cpu_seconds() - start, count);
            benchmark::DoNotOptimize(written.data());
        } else {
            std::vector<std::shared_ptr<Small>> back;
            std::string copy = bytes;
            const double start = cpu_seconds();
            read_all(std::move(copy), back);
            times.add(cpu_seconds() - start, count);
            benchmark::DoNotOptimize(back.data());
        }
    }
    return times.median();
}

// Each round of 1,000,000 objects over the middle of the rounds of 1,000
// run just before and just after it, the median of three: the load of a
// shared machine, which comes and goes over seconds, falls on both sizes
// alike.
struct Paired {
    double write = 0;
    double read = 0;
    double sink = 0;
};

Paired paired_growth()
{
    const auto small = make_objects(1000), large = make_objects(1000000);
    const std::string small_bytes = write_all(small), large_bytes = write_all(large);
    Paired out;
    for (const Way way : {Way::write, Way::read, Way::sink}) {
        std::vector<double> ratios;
        for (int r = 0; r < 3; ++r) {
            const double before = middle_round(small, small_bytes, way, 200);
            const double round = middle_round(large, large_bytes, way, 1);
            const double after = middle_round(small, small_bytes, way, 200);
            if (before > 0 && after > 0)
                ratios.push_back(round / ((before + after) / 2));
        }
        std::sort(ratios.begin(), ratios.end());
        (way == Way::write ? out.write : way == Way::read ? out.read : out.sink) =
            ratios.empty() ? 0 : ratios[ratios.size() / 2];
    }
    return out;
}

} // namespace bench_objects

// 1,000 objects against 1,000,000, measured in one run: "write_growth" and
// "read_growth" are the cost per object of the large stream over the small,
// each size's best round; "..._median_growth" the same of the middle rounds
// (on a shared machine the best of two thousand short rounds finds moments
// that three long ones do not); "..._paired_growth" each large round over
// the small rounds beside it (see paired_growth).  "write_sink_..." are the
// same of writing a chunk at a time into a sink that keeps nothing, as the
// game's save writes into its file.
static void BM_PerObjectGrowth(benchmark::State& state)
{
    using namespace bench_objects;
    PerObject small, large;
    Paired paired;
    for (auto _ : state) {
        small = per_object(1000);
        large = per_object(1000000);
        paired = paired_growth();
    }
    state.counters["write_ns_1k"] = small.write * 1e9;
    state.counters["write_ns_1m"] = large.write * 1e9;
    state.counters["read_ns_1k"] = small.read * 1e9;
    state.counters["read_ns_1m"] = large.read * 1e9;
    state.counters["write_growth"] = large.write / small.write;
    state.counters["read_growth"] = large.read / small.read;
    state.counters["write_median_growth"] = large.write_median / small.write_median;
    state.counters["read_median_growth"] = large.read_median / small.read_median;
    state.counters["write_paired_growth"] = paired.write;
    state.counters["read_paired_growth"] = paired.read;
    state.counters["write_sink_ns_1k"] = small.sink * 1e9;
    state.counters["write_sink_ns_1m"] = large.sink * 1e9;
    state.counters["write_sink_growth"] = large.sink / small.sink;
    state.counters["write_sink_median_growth"] = large.sink_median / small.sink_median;
    state.counters["write_sink_paired_growth"] = paired.sink;
}
BENCHMARK(BM_PerObjectGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

// A large save: 1,000,000 objects written to a file (its one write timed,
// "save_ms"), then loaded from it
// through a file stream, beside reading the file's bytes (the goal: the
// load within 2x of the read); medians of five, in turn.  The loaded objects
// are let go after the load is timed, as the bytes are after their read.
static void BM_LargeSaveLoad(benchmark::State& state)
{
    using namespace bench_objects;
    const auto objects = make_objects(1000000);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vorlane_large_save_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".sav")).string();
    double save = 0;
    {
        // Written as the game writes its save: a chunk at a time into the file.
        const double start = cpu_seconds();
        vanto::File file;
        if (!file.open(path.c_str(), vanto::FileMode::out | vanto::FileMode::binary | vanto::FileMode::trunc))
            state.SkipWithError("the large save did not open");
        vanto::io::FileSink sink(file);
        vanto::io::OChunkStream out(sink);
        out << static_cast<std::uint32_t>(objects.size());
        for (const auto& o : objects)
            out << o;
        if (!out.finish() || !file.close())
            state.SkipWithError("the large save was not written");
        save = cpu_seconds() - start;
    }
    std::vector<double> loads, reads;
    std::size_t size = 0;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            std::vector<std::shared_ptr<Small>> back;
            double start = cpu_seconds();
            {
                vanto::io::IFStream in(path, vanto::FileMode::in | vanto::FileMode::binary);
                std::uint32_t count = 0;
                in >> count;
                back.resize(count);
                for (auto& o : back)
                    in >> o;
            }
            loads.push_back(cpu_seconds() - start);
            if (back.size() != objects.size() || back.back()->link != back[(back.size() - 1) / 2])
                state.SkipWithError("the large save did not load");
            benchmark::DoNotOptimize(back.data());
            back.clear();
            std::string bytes;
            start = cpu_seconds();
            if (!bench_files::read_file_bytes(path, bytes))
                state.SkipWithError("the large save's bytes did not read");
            reads.push_back(cpu_seconds() - start);
            size = bytes.size();
        }
    }
    std::filesystem::remove(path);
    std::sort(loads.begin(), loads.end());
    std::sort(reads.begin(), reads.end());
    const double load = loads[loads.size() / 2], read = reads[reads.size() / 2];
    state.counters["save_ms"] = save * 1e3;
    state.counters["load_ms"] = load * 1e3;
    state.counters["bytes_read_ms"] = read * 1e3;
    state.counters["load_vs_read"] = load / read;
    state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_LargeSaveLoad)->Unit(benchmark::kMillisecond)->Iterations(1);
