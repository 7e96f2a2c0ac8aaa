#pragma once

// Which processor runs the program: its class, the raw identification
// results, the feature bits the library relies on (a usable time-stamp
// counter above all) and the time-stamp counter's rate.  Probed once per
// process, on a thread bound to one processor.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vanto {

struct CpuidRecord {
    // The registers in the order EAX, EBX, EDX, ECX, so that leaf 0's vendor
    // text lies in twelve consecutive bytes from the second word.
    std::array<std::uint32_t, 4> words{};
};

struct CpuidTable {
    std::int32_t highest_basic = 0;
    std::uint32_t highest_extended = 0; // 0 when there is none
    std::vector<CpuidRecord> basic;     // leaves 0 .. highest_basic
    std::vector<CpuidRecord> extended;  // leaves 0x80000000 .. highest_extended

    // Leaf 1's EDX and EAX, 0 without leaf 1.
    std::uint32_t feature_edx() const { return basic.size() > 1 ? basic[1].words[2] : 0; }
    std::uint32_t signature() const { return basic.size() > 1 ? basic[1].words[0] : 0; }
};

class ProcessorInfo {
public:
    enum Feature : std::uint8_t {
        feature_fpu = 1,
        feature_tsc = 2,
        feature_sysenter = 4,
        feature_sse_add = 8,
        feature_sse_state = 16,
    };
    enum ProbeFlags : int { probe_features = 1, probe_rate = 2 };

    // The rate assumed when the time-stamp counter cannot be measured.
    static constexpr std::uint64_t kAssumedRate = 100000000;

    // The identification instruction: registers of one leaf.
    struct Registers {
        std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    };
    using CpuidFunction = std::function<Registers(std::uint32_t leaf)>;

    // Probes on a thread bound to `processor`, or on the calling thread when
    // `processor` is negative.  When binding fails nothing is probed.
    ProcessorInfo(int processor, int flags);

    // Processor 0, features and rate; made on first use.
    static const ProcessorInfo& instance();

    // The vendor number from leaf 0 (0 Intel, 1 AMD, 2 Cyrix, 3 Centaur,
    // 4 UMC, 5 NexGen, 6 Rise, 7 Transmeta, -1 other); without a table, the
    // vendor hint.
    int vendor() const;

    std::int32_t processor_class() const { return class_; }
    std::int32_t vendor_hint() const { return vendor_hint_; }
    std::uint64_t rate() const { return rate_; }
    std::uint8_t features() const { return features_; }
    bool has(Feature f) const { return (features_ & f) != 0; }
    const CpuidTable* table() const { return table_.get(); }

    // The pieces of the probe, on any identification source.
    static std::unique_ptr<CpuidTable> build_table(const CpuidFunction& cpuid);
    static int vendor_of(const CpuidTable& table);
    // Bits 0 to 2 from leaf 1; `tsc_readable`: reading the counter works.
    static std::uint8_t detect_features(const CpuidTable& table, bool tsc_readable);

private:
    void probe(int flags);
    void measure_rate();

    std::int32_t class_ = -1;
    std::int32_t vendor_hint_ = -1;
    std::uint64_t rate_ = 0;
    std::unique_ptr<CpuidTable> table_;
    std::uint8_t features_ = 0;
};

} // namespace vanto
