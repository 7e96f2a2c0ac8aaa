// The settings store's key files: parsing a file of N lines, and reading a
// value of a file of N lines once it was parsed.  Counters: nanoseconds per
// line parsed (the same at every N when parsing is linear) and per read
// (the same at every N when a read neither parses nor scans).
#include "platform/system/SettingsStore.h"
#include "platform/system/SettingsText.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

std::string key_file(int lines)
{
    std::string text = "; vorlane settings\n";
    for (int i = 0; i < lines; ++i)
        text += "Value" + std::to_string(i) + "=dword:" + std::to_string(i) + "\n";
    return text;
}

void Parse(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const std::string text = key_file(lines);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::ParseSettingsText(text));
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_line"] = ns / (static_cast<double>(state.iterations()) * lines);
}

void Read(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorlane-bench-settings-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    platform::SettingsStore store(folder.string());
    const char* key = "SOFTWARE\\Tarvik\\Vorlane";
    store.WriteNumber(key, "Value0", 0);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".txt")
            std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << key_file(lines);
    std::uint32_t value = 0;
    int i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        store.ReadNumber(key, "Value" + std::to_string(i), value);
        benchmark::DoNotOptimize(value);
        i = (i + 7919) % lines;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_read"] = ns / static_cast<double>(state.iterations());
    std::filesystem::remove_all(folder);
}

BENCHMARK(Parse)->Arg(1000)->Arg(30000);
BENCHMARK(Read)->Arg(1000)->Arg(30000);

} // namespace
