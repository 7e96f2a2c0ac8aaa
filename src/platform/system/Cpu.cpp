/*
 * Wraps the x86 identification and time-stamp instructions, with builds for other processors
 * getting false or zeros.
 */
#include "platform/system/Cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define VORLANE_X86 1
#endif

namespace platform {

bool HasCpuid()
{
#ifdef VORLANE_X86
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

CpuidRegisters Cpuid(std::uint32_t leaf)
{
    CpuidRegisters r;
#ifdef VORLANE_X86
    __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
#endif
    return r;
}

bool HasTimeStampCounter()
{
#ifdef VORLANE_X86
    // Bit 4 of EDX in leaf 1 reports the counter; HasCpuid comes first because leaf 1 needs the
    // instruction.
    return HasCpuid() && (Cpuid(1).edx & (1u << 4)) != 0;
#else
    return false;
#endif
}

std::uint64_t ReadTimeStampCounter()
{
#ifdef VORLANE_X86
    return __rdtsc();
#else
    return 0;
#endif
}

} // namespace platform
