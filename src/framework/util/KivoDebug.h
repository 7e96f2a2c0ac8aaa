#pragma once

// The framework's diagnostic services: a precision timer, the processor's
// time-stamp rate, the frame profiler, debugger lines, the display's result
// names, a lock wrapper and the memory-leak report.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/DisplayResult.h"
#include "vanto/util/CriticalSection.h"

namespace Kivo {

// Milliseconds on the host's high-resolution counter.
class PrecisionTimer {
 public:
  void Start();
  void Stop();
  double GetDuration();

 private:
  uint64_t startCount_ = 0;
  bool running_ = false;
  double duration_ = 0;
};

// Time-stamp ticks per second as the core library measured them; at least 1.
uint64_t CpuTicksPerSecond();

// Named begin and end samples taken between a start and a stop; the report
// gives per name the calls, the total, its share, the average and the longest.
class FrameProfiler {
 public:
  static void Start(bool clearOnly = false);
  static bool IsRunning();
  static void Stop();
  static std::string Report();
  // Samples, taken only while profiling; the name must outlive the run.
  static void Begin(const char* name);
  static void End(const char* name);
  // Replaces the time-stamp source and its rate (tests); empty restores them.
  static void SetClock(std::function<uint64_t()> stamp, uint64_t ticksPerSecond);
};

// A sample pair around a scope.
class FrameProfilerScope {
 public:
  explicit FrameProfilerScope(const char* name) : name_(name) { FrameProfiler::Begin(name_); }
  ~FrameProfilerScope() { FrameProfiler::End(name_); }
  FrameProfilerScope(const FrameProfilerScope&) = delete;
  FrameProfilerScope& operator=(const FrameProfilerScope&) = delete;

 private:
  const char* name_;
};

// A formatted line for the debugger.
void DebugPrintf(const char16_t* format, ...);

// The symbolic name of a result code: "S_OK" (0), "S_FALSE" (1), else
// "Unknown"; and of a display result, by the display's own names.
std::string GetDirectXErrorName(int result);
std::string GetDirectXErrorName(platform::DisplayResult result);

// The framework's lock: entered on construction of a guard, recursive.
using CritSect = vanto::CriticalSection;

// Allocations noted for the leak report, by address.
struct LeakRecord {
  uint32_t size = 0;
  std::string file;
  int line = 0;
};
std::map<uintptr_t, LeakRecord>& LeakTable();
// Writes "mem_leaks.txt" in the current folder (path given for tests).
void WriteLeakReport(const std::string& path = "mem_leaks.txt");

}  // namespace Kivo
