/*
 * Identifies the processor through its CPUID leaves, derives feature bits from them and times the
 * time-stamp counter against the system's performance counter. The constructor chooses the thread;
 * probe() then builds the table, sets the features and measures the rate, in that order, since
 * each step reads the result of the one before. The table and feature functions work on their
 * arguments and change no object, so they can also run on recorded register values.
 */
#include "vanto/Cpu.h"

#include "platform/system/Clock.h"
#include "platform/system/Cpu.h"
#include "platform/system/Thread.h"

#include <cstring>
#include <string_view>

namespace vanto {

namespace {

ProcessorInfo::Registers host_cpuid(std::uint32_t leaf)
{
    const platform::CpuidRegisters r = platform::Cpuid(leaf);
    return {r.eax, r.ebx, r.ecx, r.edx};
}

CpuidRecord record_of(const ProcessorInfo::Registers& r)
{
    return CpuidRecord{{r.eax, r.ebx, r.edx, r.ecx}};
}

bool same(const ProcessorInfo::Registers& a, const ProcessorInfo::Registers& b)
{
    return a.eax == b.eax && a.ebx == b.ebx && a.ecx == b.ecx && a.edx == b.edx;
}

std::uint64_t counter_now()
{
    return platform::PerformanceCounter();
}

struct ProbeJob {
    ProcessorInfo* info;
    int processor;
    int flags;
    void (*probe)(ProcessorInfo&, int);
};

} // namespace

ProcessorInfo::ProcessorInfo(int processor, int flags)
{
    if (processor < 0) {
        probe(flags);
        return;
    }
    // The affinity mask has 64 bits, and a shift by 64 or more is undefined; the object then keeps
    // its unprobed values, such as rate 0 and class -1.
    if (processor >= 64)
        return;
    ProbeJob job{this, processor, flags, [](ProcessorInfo& info, int f) { info.probe(f); }};
    platform::Thread thread;
    const bool started = thread.Start(
        [](void* argument) {
            auto* j = static_cast<ProbeJob*>(argument);
            // The measured rate belongs to this one processor; without it
            // nothing is probed.
            if (!platform::SetCurrentThreadAffinity(std::uint64_t{1} << j->processor))
                return;
            platform::SetCurrentThreadPriority(platform::ThreadPriority::TimeCritical);
            j->probe(*j->info, j->flags);
        },
        &job);
    // job lives on this stack and points to the object under construction, so the thread must end
    // before the constructor returns.
    if (started)
        thread.Join();
}

const ProcessorInfo& ProcessorInfo::instance()
{
    // The static's initialisation waits for the probing thread, so code run by the probe must not
    // call instance(): it would wait for itself.
    static const ProcessorInfo info(0, probe_features | probe_rate);
    return info;
}

std::unique_ptr<CpuidTable> ProcessorInfo::build_table(const CpuidFunction& cpuid)
{
    auto table = std::make_unique<CpuidTable>();
    const Registers leaf0 = cpuid(0);
    table->highest_basic = static_cast<std::int32_t>(leaf0.eax);
    if (table->highest_basic < 0 || table->highest_basic > 0xFFFF)
        return nullptr; // not a plausible answer
    const Registers last_basic = cpuid(static_cast<std::uint32_t>(table->highest_basic));
    const Registers ext0 = cpuid(0x80000000u);
    // Some processors answer an unsupported leaf with the data of the highest basic one, so an
    // equal answer means there are no extended leaves. An EAX of 0x80000008 passes and gives nine
    // records.
    if (!same(ext0, last_basic) && (ext0.eax & 0x80000000u) && (ext0.eax - 0x80000000u) <= 0xFFFF)
        table->highest_extended = ext0.eax;
    for (std::int32_t leaf = 0; leaf <= table->highest_basic; ++leaf)
        table->basic.push_back(record_of(cpuid(static_cast<std::uint32_t>(leaf))));
    if (table->highest_extended != 0)
        for (std::uint32_t leaf = 0x80000000u; leaf <= table->highest_extended; ++leaf)
            table->extended.push_back(record_of(cpuid(leaf)));
    return table;
}

int ProcessorInfo::vendor_of(const CpuidTable& table)
{
    if (table.basic.empty())
        return -1;
    char text[12];
    std::memcpy(text, &table.basic[0].words[1], 12);
    // The bytes carry no terminator, hence the explicit length; every name in the list below has
    // twelve characters too, counting the trailing space of the UMC one.
    const std::string_view vendor(text, 12);
    struct Name {
        const char* text;
        int number;
    };
    static const Name names[] = {
        {"GenuineIntel", 0}, {"AuthenticAMD", 1}, {"AMD ISBETTER", 1}, {"CyrixInstead", 2},
        {"CentaurHauls", 3}, {"UMC UMC UMC ", 4}, {"NexGenDriven", 5}, {"RiseRiseRise", 6},
        {"GenuineTMx86", 7},
    };
    for (const Name& n : names)
        if (vendor == n.text)
            return n.number;
    return -1;
}

std::uint8_t ProcessorInfo::detect_features(const CpuidTable& table, bool tsc_readable)
{
    const std::uint32_t edx = table.feature_edx();
    std::uint8_t bits = 0;
    if (edx & 1u)
        bits |= feature_fpu;
    if ((edx & (1u << 4)) && tsc_readable)
        bits |= feature_tsc;
    if (edx & (1u << 11)) {
        // A signature of 0x611 splits into family 6, model 1 and stepping 1, which on an Intel
        // part withholds the bit; 0x652 has model 5 and keeps it.
        const std::uint32_t sig = table.signature();
        const std::uint32_t family = (sig >> 8) & 0xF;
        const std::uint32_t model = (sig >> 4) & 0xF;
        const std::uint32_t stepping = sig & 0xF;
        // Early family-6 Intel parts report the fast system calls without
        // supporting them.
        const bool early_intel = vendor_of(table) == 0 && family == 6 && model < 3 && stepping < 3;
        if (!early_intel)
            bits |= feature_sysenter;
    }
    return bits;
}

int ProcessorInfo::vendor() const
{
    return table_ ? vendor_of(*table_) : vendor_hint_;
}

void ProcessorInfo::probe(int flags)
{
    features_ &= static_cast<std::uint8_t>(~0x1Fu);
    if (!platform::HasCpuid()) {
        if (flags & probe_rate)
            rate_ = kAssumedRate;
        return;
    }
    // Every processor with the identification instruction toggles both the
    // alignment-check and the identification flag.
    class_ = 4;
    // A request for the rate alone also needs the table, because measure_rate() looks for
    // feature_tsc and otherwise settles for kAssumedRate.
    if (flags & (probe_features | probe_rate)) {
        table_ = build_table(&host_cpuid);
        if (table_) {
            features_ |= detect_features(*table_, platform::HasTimeStampCounter());
            const std::uint32_t edx = table_->feature_edx();
            if (edx & (1u << 25)) {
                // SSE: the packed add and the control register both work on
                // every processor that reports it to a 64-bit program.
                if (edx & (1u << 24))
                    features_ |= feature_sse_add;
                features_ |= feature_sse_state;
            }
        }
    }
    if (flags & probe_rate)
        measure_rate();
}

void ProcessorInfo::measure_rate()
{
    if (!(features_ & feature_tsc)) {
        rate_ = kAssumedRate;
        return;
    }
    unsigned __int128 sum = 0;
    for (int pass = 0; pass < 20; ++pass) {
        const std::uint64_t c0 = counter_now();
        const std::uint64_t t0 = platform::ReadTimeStampCounter();
        std::uint64_t c1 = c0;
        for (int i = 0; i < 1000; ++i)
            c1 = counter_now();
        const std::uint64_t t1 = platform::ReadTimeStampCounter();
        // A counter that did not advance would cause a division by zero below, and one that ran
        // back would wrap to a huge difference.
        if (c1 <= c0) {
            rate_ = kAssumedRate;
            return;
        }
        // Ticks per second for this pass: 3,000,000 ticks over 10,000 counts at 10,000,000 counts
        // per second give 3,000,000,000. The 128-bit product cannot overflow before the division.
        sum += static_cast<unsigned __int128>(t1 - t0) * platform::PerformanceFrequency() / (c1 - c0);
    }
    rate_ = static_cast<std::uint64_t>(sum / 20);
}

} // namespace vanto
