#pragma once

// The processor's identification and time-stamp instructions, and running a
// piece of work on one chosen processor.

#include <cstdint>
#include <functional>

namespace platform {

struct CpuidRegisters {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// True on processors with the identification instruction (every x86-64).
bool HasCpuid();
// One leaf (sub-leaf 0); all zero where there is no such instruction.
CpuidRegisters Cpuid(std::uint32_t leaf);

// The time-stamp counter; 0 where the processor has none.
bool HasTimeStampCounter();
std::uint64_t ReadTimeStampCounter();

// Runs `work` on a new thread bound to processor `index` and waits for it.
// False, and `work` does not run, when the thread cannot be bound (an index
// beyond the processors present).  The thread keeps the normal priority: a
// real-time class is not granted to ordinary processes here.
bool RunOnProcessor(int index, const std::function<void()>& work);

} // namespace platform
