#pragma once

// The processor's identification and time-stamp instructions.

#include <cstdint>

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

} // namespace platform
