/*
 * Reads CPUID leaves and the time stamp counter, and runs work on one chosen processor. On targets
 * other than x86 the CPUID and counter functions do no hardware access, and HasCpuid and
 * HasTimeStampCounter report false there.
 */
#include "platform/Cpu.h"

#include <pthread.h>
#include <sched.h>
#include <thread>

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

bool RunOnProcessor(int index, const std::function<void()>& work)
{
    if (index < 0 || index >= CPU_SETSIZE)
        return false;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || !CPU_ISSET(index, &allowed))
        return false;
    bool ran = false;
    // The pinning applies to a thread of its own, so the caller's affinity stays as it was. If
    // pinning fails, work is skipped and ran stays false; join() makes reading ran afterwards free
    // of a race.
    std::thread worker([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(index, &one);
        if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) != 0)
            return;
        work();
        ran = true;
    });
    worker.join();
    return ran;
}

} // namespace platform
