/*
 * Measures time and turns diagnostics into text. Profiler sections are only noted as stamped
 * samples while profiling; stopping folds them into one record per name and converts ticks to
 * milliseconds, and the report formats those records. The order is therefore start, pairs of begin
 * and end, stop, report. All profiler calls share one object that has no lock. Debugger lines go
 * to the platform's debug output, and the leak report goes both there and to a file.
 */
#include "framework/util/KivoDebug.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "framework/util/StringPrintf.h"
#include "framework/util/StringUtil.h"
#include "platform/system/Clock.h"
#include "platform/system/Cpu.h"
#include "platform/system/DebugOutput.h"
#include "vanto/Cpu.h"

namespace Kivo {

// --- Precision timer ---------------------------------------------------------

void PrecisionTimer::Start() {
  running_ = true;
  startCount_ = platform::PerformanceCounter();
}

void PrecisionTimer::Stop() {
  if (!running_) return;
  // Called while running_ is still true, since GetDuration refreshes the stored value only then;
  // afterwards it keeps returning this result.
  GetDuration();
  running_ = false;
}

double PrecisionTimer::GetDuration() {
  if (running_) {
    const uint64_t elapsed = platform::PerformanceCounter() - startCount_;
    // With a counter of 10,000,000 per second, 25,000 ticks become 2.5 ms.
    duration_ = static_cast<double>(elapsed * 1000) / static_cast<double>(platform::PerformanceFrequency());
  }
  return duration_;
}

uint64_t CpuTicksPerSecond() {
  // Read once on first use and kept. The floor of 1 keeps it usable as a divisor.
  static const uint64_t rate = [] {
    const uint64_t measured = vanto::ProcessorInfo::instance().rate();
    return measured > 0 ? measured : uint64_t{1};
  }();
  return rate;
}

// --- Frame profiler ------------------------------------------------------------

namespace {

struct Sample {
  const char* name;
  uint64_t stamp;
  bool begin;
};

// The sums for one name. beginStamp belongs to the outermost open section, and longest holds ticks
// until Stop turns it into milliseconds.
struct Record {
  uint64_t beginStamp = 0;
  uint64_t totalTicks = 0;
  double totalTime = 0;
  double longest = 0;
  int depth = 0;
  int calls = 0;
};

// Names that differ only in case share a record, shown under the spelling met first.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const {
    return StringToLower(a) < StringToLower(b);
  }
};

struct Profiler {
  bool profiling = false;
  uint64_t startStamp = 0;
  uint64_t overhead = 0;
  std::vector<Sample> samples;
  size_t validSamples = 0;
  std::map<std::string, Record, NoCase> records;
  double totalTime = 0;
  std::function<uint64_t()> stamp;
  uint64_t ticksPerSecond = 0;

  uint64_t Now() const { return stamp ? stamp() : platform::ReadTimeStampCounter(); }
  uint64_t Rate() const { return ticksPerSecond != 0 ? ticksPerSecond : CpuTicksPerSecond(); }

  void Add(const char* name, bool begin) {
    if (!profiling) return;
    const Sample sample{name, Now(), begin};
    // Slots left from an earlier run are overwritten before the vector grows; validSamples, not
    // the vector's size, tells how many samples count.
    if (validSamples < samples.size())
      samples[validSamples] = sample;
    else
      samples.push_back(sample);
    ++validSamples;
  }

  void ProcessSamples() {
    const uint64_t started = Now();
    for (size_t i = 0; i < validSamples; ++i) {
      const Sample& sample = samples[i];
      if (sample.begin) {
        Record& record = records[sample.name];
        ++record.calls;
        // Only the outermost begin sets the stamp, so recursion is not counted twice: begins at
        // 100 and 120 with ends at 150 and 180 give 2 calls and 80 ticks.
        if (++record.depth == 1) record.beginStamp = sample.stamp;
        continue;
      }
      auto it = records.find(sample.name);
      // An end for a name with no begin in this run is dropped.
      if (it == records.end()) continue;
      Record& record = it->second;
      if (--record.depth > 0) continue;
      const uint64_t ticks = sample.stamp - record.beginStamp;
      record.totalTicks += ticks;
      if (static_cast<double>(ticks) > record.longest) record.longest = static_cast<double>(ticks);
    }
    validSamples = 0;
    overhead += Now() - started;
  }
};

Profiler& TheProfiler() {
  static Profiler profiler;
  return profiler;
}

}  // namespace

// With clearOnly the old records go and sampling is left off.
void FrameProfiler::Start(bool clearOnly) {
  Profiler& p = TheProfiler();
  p.records.clear();
  p.validSamples = 0;
  p.overhead = 0;
  p.profiling = !clearOnly;
  p.startStamp = p.Now();
}

bool FrameProfiler::IsRunning() { return TheProfiler().profiling; }

void FrameProfiler::Stop() {
  Profiler& p = TheProfiler();
  const uint64_t end = p.Now();
  p.ProcessSamples();
  p.profiling = false;
  const double s = static_cast<double>(p.Rate());
  p.totalTime = static_cast<double>(end - p.startStamp - p.overhead) * 1000 / s;
  for (auto& [name, record] : p.records) {
    record.totalTime = static_cast<double>(record.totalTicks) * 1000 / s;
    record.longest = record.longest * 1000 / s;
  }
}

std::string FrameProfiler::Report() {
  const Profiler& p = TheProfiler();
  std::string report = StringPrintf("Total Time: %.2f\n", p.totalTime);
  for (const auto& [name, record] : p.records) {
    // Nested sections count in full under each name, so shares can add up to more than 100. A
    // section with 10 of 40 ms in 4 calls shows %25.00 and an average of 2.50.
    const double share = p.totalTime != 0 ? record.totalTime / p.totalTime * 100 : 0;
    const double average = record.calls != 0 ? record.totalTime / record.calls : 0;
    report += StringPrintf("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", name.c_str(),
                           record.calls, share, record.totalTime, average, record.longest);
  }
  return report;
}

void FrameProfiler::Begin(const char* name) { TheProfiler().Add(name, true); }
void FrameProfiler::End(const char* name) { TheProfiler().Add(name, false); }

// The two fall back separately: an empty stamp returns to the processor's counter, a rate of 0 to
// its measured rate. A custom stamp therefore needs its own rate, or its ticks are converted with
// the processor's.
void FrameProfiler::SetClock(std::function<uint64_t()> stamp, uint64_t ticksPerSecond) {
  TheProfiler().stamp = std::move(stamp);
  TheProfiler().ticksPerSecond = ticksPerSecond;
}

// --- Debugger lines, result names ------------------------------------------------

void DebugPrintf(const char16_t* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::u16string text = WStringPrintfV(format, args);
  va_end(args);
  platform::WriteDebugOutput(WStringToString(text));
}

std::string GetDirectXErrorName(int result) {
  if (result == 0) return "S_OK";
  if (result == 1) return "S_FALSE";
  return "Unknown";
}

std::string GetDirectXErrorName(platform::DisplayResult result) {
  if (result == platform::DisplayResult::Ok) return "S_OK";
  return platform::DisplayResultName(result);
}

// --- Leak report ----------------------------------------------------------------

namespace {
CritSect& LeakLock() {
  static CritSect lock;
  return lock;
}
}  // namespace

// Built on first use, so code that runs during static initialisation can already use it.
std::map<uintptr_t, LeakRecord>& LeakTable() {
  static std::map<uintptr_t, LeakRecord> table;
  return table;
}

void WriteLeakReport(const std::string& path) {
  vanto::ScopedLock guard(LeakLock());
  std::FILE* file = std::fopen(path.c_str(), "w");
  // Without the file nothing is listed in the debugger either.
  if (file == nullptr) return;
  const std::time_t now = std::time(nullptr);
  const std::string date = std::asctime(std::localtime(&now));
  auto both = [file](const std::string& text) {
    std::fputs(text.c_str(), file);
    platform::WriteDebugOutput(text);
  };
  platform::WriteDebugOutput("\n");
  // asctime ends its text with a newline, so none is added.
  both("Memory Leak Report for " + date);
  long total = 0;
  for (const auto& [address, record] : LeakTable()) {
    both(StringPrintf("%s(%d) : Leak %d byte%s\n", record.file.c_str(), record.line, static_cast<int>(record.size),
                      record.size < 2 ? "" : "s"));
    total += record.size;
  }
  both("-----------------------------------------------------------\n");
  // Whole kilobytes, rounded down: 2500 bytes show as 2KB.
  both(StringPrintf("Total Unfreed: %d bytes (%dKB)\n\n", static_cast<int>(total), static_cast<int>(total / 1024)));
  std::fclose(file);
}

}  // namespace Kivo
