// Processor identification on made-up identification answers, and the probe
// on this machine.

#include "vanto/Cpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace vanto;
using Regs = ProcessorInfo::Registers;

namespace {

// A processor that answers the leaves it knows and repeats its highest basic
// leaf for any other, as real ones do.
struct FakeCpu {
    // Answers by leaf number. Tests may add extended leaves after construction, before the table
    // is built.
    std::map<std::uint32_t, Regs> leaves;
    // Must be a key of `leaves`, since unknown leaves are answered from it.
    std::uint32_t highest_basic = 0;

    // Takes twelve characters of vendor text and spreads them over EBX, EDX and ECX in that order,
    // so "GenuineIntel" becomes "Genu", "ineI" and "ntel". A shorter text would be read past its
    // end.
    FakeCpu(const char* vendor, std::uint32_t highest, std::uint32_t signature, std::uint32_t edx)
        : highest_basic(highest)
    {
        Regs leaf0;
        leaf0.eax = highest;
        std::memcpy(&leaf0.ebx, vendor, 4);
        std::memcpy(&leaf0.edx, vendor + 4, 4);
        std::memcpy(&leaf0.ecx, vendor + 8, 4);
        leaves[0] = leaf0;
        // Leaf 1 carries the signature and the feature bits; higher ones get a recognizable EAX,
        // 0x102 for leaf 2.
        for (std::uint32_t l = 1; l <= highest; ++l)
            leaves[l] = Regs{l == 1 ? signature : 0x100 + l, 0, 0, l == 1 ? edx : 0};
    }

    // The function keeps a pointer to this object and must not be called after it is gone.
    ProcessorInfo::CpuidFunction fn() const
    {
        return [this](std::uint32_t leaf) {
            auto it = leaves.find(leaf);
            return it != leaves.end() ? it->second : leaves.at(highest_basic);
        };
    }
};

// Feature bits as leaf 1 gives them in EDX.
constexpr std::uint32_t kSysenter = 1u << 11;
constexpr std::uint32_t kTsc = 1u << 4;

} // namespace

TEST(ProcessorInfo, TableWithoutExtendedLeaves)
{
    // Leaf 0x80000000 is unknown here, so asking for it gives leaf 1's answer again, with 0x0633
    // in EAX. That is no extended leaf number, and the table must not take it for one.
    const FakeCpu cpu("GenuineIntel", 1, 0x0633, 0);
    const auto table = ProcessorInfo::build_table(cpu.fn());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->highest_basic, 1);
    // Leaf 0 counts too, so a highest leaf of 1 means two records.
    EXPECT_EQ(table->basic.size(), 2u);
    EXPECT_EQ(table->highest_extended, 0u);
    EXPECT_TRUE(table->extended.empty());
    // Leaf 0's vendor text lies in twelve bytes from the second word.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&table->basic[0].words[1]), 12), "GenuineIntel");
}

TEST(ProcessorInfo, TableWithExtendedLeaves)
{
    FakeCpu cpu("AuthenticAMD", 2, 0, 0);
    // The registers are listed as EAX, EBX, ECX, EDX, so ECX is 2 and EDX is 3; the table swaps
    // these last two, which the checks below rely on.
    cpu.leaves[0x80000000u] = Regs{0x80000004u, 1, 2, 3};
    for (std::uint32_t l = 0x80000001u; l <= 0x80000004u; ++l)
        cpu.leaves[l] = Regs{l, 0, 0, 0};
    const auto table = ProcessorInfo::build_table(cpu.fn());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->highest_extended, 0x80000004u);
    // Leaves 0x80000000 to 0x80000004 make five records, and a record's index is its leaf less
    // 0x80000000.
    ASSERT_EQ(table->extended.size(), 5u);
    EXPECT_EQ(table->extended[4].words[0], 0x80000004u);
    // Records hold EAX, EBX, EDX, ECX.
    EXPECT_EQ(table->extended[0].words[2], 3u);
    EXPECT_EQ(table->extended[0].words[3], 2u);
}

// The texts are exactly twelve characters, trailing blank included. Two texts share number 1, and
// a text that is not known gives -1.
TEST(ProcessorInfo, Vendors)
{
    struct Case {
        const char* text;
        int number;
    };
    const Case cases[] = {
        {"GenuineIntel", 0}, {"AuthenticAMD", 1}, {"AMD ISBETTER", 1}, {"CyrixInstead", 2},
        {"CentaurHauls", 3}, {"UMC UMC UMC ", 4}, {"NexGenDriven", 5}, {"RiseRiseRise", 6},
        {"GenuineTMx86", 7}, {"HygonGenuine", -1},
    };
    for (const Case& c : cases) {
        const FakeCpu cpu(c.text, 1, 0, 0);
        const auto table = ProcessorInfo::build_table(cpu.fn());
        ASSERT_TRUE(table);
        EXPECT_EQ(ProcessorInfo::vendor_of(*table), c.number) << c.text;
    }
}

// In the signature the lowest four bits are the stepping, the next four the model and the next the
// family: 0x0611 is family 6, model 1, stepping 1. The expected features are a sum of bits: 1 for
// floating point, 2 for the time-stamp counter, 4 for the fast calls. The counter needs both its
// EDX bit and `tsc_readable`.
TEST(ProcessorInfo, FeatureBits)
{
    struct Case {
        const char* name;
        const char* vendor;
        std::uint32_t signature;
        std::uint32_t edx;
        bool tsc_readable;
        std::uint8_t features;
    };
    const Case cases[] = {
        {"early Intel family 6 lacks the fast calls", "GenuineIntel", 0x0611, kSysenter, true, 0},
        {"later Intel family 6 has them", "GenuineIntel", 0x0633, kSysenter, true, 4},
        {"model 1 stepping 3 has them", "GenuineIntel", 0x0613, kSysenter, true, 4},
        {"other vendors always have them", "AuthenticAMD", 0x0611, kSysenter, true, 4},
        {"floating point", "AuthenticAMD", 0, 1, true, 1},
        {"time-stamp counter", "AuthenticAMD", 0, kTsc, true, 2},
        {"counter that cannot be read", "AuthenticAMD", 0, kTsc, false, 0},
    };
    for (const Case& c : cases) {
        const FakeCpu cpu(c.vendor, 1, c.signature, c.edx);
        const auto table = ProcessorInfo::build_table(cpu.fn());
        ASSERT_TRUE(table);
        EXPECT_EQ(ProcessorInfo::detect_features(*table, c.tsc_readable), c.features) << c.name;
    }
}

TEST(ProcessorInfo, FailedBindingLeavesTheObjectAsMade)
{
    // Asks for both probes on processor 100000, which is expected not to exist. Neither may leave
    // a partial result: the rate stays 0, the table null, and class and vendor -1.
    const ProcessorInfo info(100000, ProcessorInfo::probe_features | ProcessorInfo::probe_rate);
    EXPECT_EQ(info.processor_class(), -1);
    EXPECT_EQ(info.rate(), 0u);
    EXPECT_EQ(info.table(), nullptr);
    EXPECT_EQ(info.features(), 0);
    EXPECT_EQ(info.vendor(), -1);
}

TEST(ProcessorInfo, ThisMachine)
{
    const ProcessorInfo& info = ProcessorInfo::instance();
    EXPECT_GT(info.rate(), 0u);
    if (info.table()) {
        EXPECT_EQ(info.processor_class(), 4);
        EXPECT_TRUE(info.has(ProcessorInfo::feature_fpu));
    }
    // Without a usable counter nothing can be measured, so the rate has to be the assumed one.
    if (!info.has(ProcessorInfo::feature_tsc)) {
        EXPECT_EQ(info.rate(), ProcessorInfo::kAssumedRate);
    }
    // The probe on the calling thread gives the same identification.
    const ProcessorInfo here(-1, ProcessorInfo::probe_features);
    EXPECT_EQ(here.vendor(), info.vendor());
    EXPECT_EQ(here.features(), info.features());
    // The rate was not among the probes asked for, so it stays 0.
    EXPECT_EQ(here.rate(), 0u);
}
