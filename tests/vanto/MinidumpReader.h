/*
 * Turns the bytes of a minidump into plain structs that tests can look into. read_minidump checks
 * the header, walks the directory entry by entry and fills one Minidump from the stream types it
 * knows, passing over the rest. Offsets in the file count from its first byte, and a failed range
 * check gives up the whole read instead of returning a partial result. module_at then works on the
 * modules gathered this way.
 */
#pragma once

// A reader of minidump files for the tests: the header, the stream
// directory, the module list, the thread list with each thread's stack and
// instruction pointer, the exception and the memory list.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vanto_test {

struct DumpModule {
    std::uint64_t base = 0;
    std::uint32_t size = 0;
    std::string name;
    std::vector<unsigned char> buildId;
};

struct DumpThread {
    std::uint32_t id = 0;
    std::uint64_t stackStart = 0;
    std::uint32_t stackSize = 0;
    std::uint64_t instructionPointer = 0;
    std::uint64_t stackPointer = 0;
};

// A field whose stream is absent keeps its zero. If a stream type occurs twice, the later one
// overwrites the single values, while modules, threads and memory grow by both.
struct Minidump {
    std::uint32_t streamCount = 0;
    std::uint16_t architecture = 0;
    std::uint32_t platformId = 0;
    std::uint32_t exceptionThread = 0;
    std::uint32_t exceptionCode = 0;
    std::uint64_t exceptionAddress = 0;
    // 0 when the dump does not give it.
    std::uint32_t processId = 0;
    std::vector<DumpModule> modules;
    std::vector<DumpThread> threads;
    // The address of a range in the dumped process, with a copy of its bytes.
    std::vector<std::pair<std::uint64_t, std::vector<unsigned char>>> memory;

    // The module whose image holds the address, or null.
    const DumpModule* module_at(std::uint64_t address) const
    {
        // The end is exclusive: base 0x1000 with size 0x200 holds 0x11FF but not 0x1200. The first
        // match wins, and the pointer leads into modules, so it lasts no longer than that vector
        // stays unchanged.
        for (const DumpModule& m : modules)
            if (address >= m.base && address < m.base + m.size)
                return &m;
        return nullptr;
    }
};

// Null when the bytes are no minidump or a record lies outside them.
inline std::optional<Minidump> read_minidump(const std::string& bytes)
{
    // Subtracts instead of adding at + n, which could wrap. With 100 bytes, at 90 takes n up to
    // 10; at 101 fails before the subtraction is reached.
    auto fits = [&](std::uint64_t at, std::uint64_t n) { return at <= bytes.size() && n <= bytes.size() - at; };
    // The three number readers give 0 outside the bytes instead of failing, so callers check fits
    // where that matters. memcpy allows unaligned offsets.
    auto u16 = [&](std::uint64_t at) { std::uint16_t v = 0; if (fits(at, 2)) std::memcpy(&v, bytes.data() + at, 2); return v; };
    auto u32 = [&](std::uint64_t at) { std::uint32_t v = 0; if (fits(at, 4)) std::memcpy(&v, bytes.data() + at, 4); return v; };
    auto u64 = [&](std::uint64_t at) { std::uint64_t v = 0; if (fits(at, 8)) std::memcpy(&v, bytes.data() + at, 8); return v; };
    // A string is its length in bytes, then two-byte units, so an odd length is refused.
    auto text = [&](std::uint64_t at, std::string& out) {
        const std::uint32_t length = u32(at);
        if (!fits(at + 4, length) || length % 2 != 0)
            return false;
        out.clear();
        // Keeps the low byte of each unit, which is the whole character for ASCII names.
        for (std::uint32_t i = 0; i < length; i += 2)
            out += static_cast<char>(u16(at + 4 + i));
        return true;
    };
    // The signature reads MDMP in file order. Only the low half of the version word is fixed by
    // the format, hence the mask.
    if (!fits(0, 32) || u32(0) != 0x504d444d || (u32(4) & 0xFFFF) != 0xa793)
        return std::nullopt;
    Minidump dump;
    dump.streamCount = u32(8);
    const std::uint32_t directory = u32(12);
    // Widened to 64 bits before multiplying, so that a huge count fails here instead of wrapping
    // to a small size.
    if (!fits(directory, std::uint64_t{dump.streamCount} * 12))
        return std::nullopt;
    for (std::uint32_t i = 0; i < dump.streamCount; ++i) {
        const std::uint32_t type = u32(directory + i * 12);
        const std::uint32_t size = u32(directory + i * 12 + 4);
        const std::uint32_t at = u32(directory + i * 12 + 8);
        // Checked before the type is looked at, so an unknown stream outside the bytes also ends
        // the read.
        if (!fits(at, size))
            return std::nullopt;
        if (type == 7) {  // system information
            dump.architecture = u16(at);
            dump.platformId = u32(at + 20);
        } else if (type == 15) {  // miscellaneous: the process id when its flag is set
            // Twelve bytes cover the three words used here: size, flags and process id.
            if (size >= 12 && (u32(at + 4) & 1) != 0)
                dump.processId = u32(at + 8);
        } else if (type == 6) {  // exception
            dump.exceptionThread = u32(at);
            dump.exceptionCode = u32(at + 8);
            // The exception record starts at 8, and its address field lies 16 bytes into it.
            dump.exceptionAddress = u64(at + 24);
        } else if (type == 4) {  // modules
            const std::uint32_t count = u32(at);
            if (!fits(at + 4, std::uint64_t{count} * 108))
                return std::nullopt;
            for (std::uint32_t m = 0; m < count; ++m) {
                const std::uint64_t record = at + 4 + std::uint64_t{m} * 108;
                DumpModule module;
                module.base = u64(record);
                module.size = u32(record + 8);
                if (!text(u32(record + 20), module.name))
                    return std::nullopt;
                const std::uint32_t cvSize = u32(record + 76), cvAt = u32(record + 80);
                // Without this signature the build id stays empty and the module is still kept.
                // The id is what follows the signature word: cvSize 24 gives 20 bytes.
                if (cvSize > 4 && fits(cvAt, cvSize) && u32(cvAt) == 0x4c457042)
                    module.buildId.assign(bytes.begin() + cvAt + 4, bytes.begin() + cvAt + cvSize);
                dump.modules.push_back(module);
            }
        } else if (type == 3) {  // threads
            const std::uint32_t count = u32(at);
            if (!fits(at + 4, std::uint64_t{count} * 48))
                return std::nullopt;
            for (std::uint32_t t = 0; t < count; ++t) {
                const std::uint64_t record = at + 4 + std::uint64_t{t} * 48;
                DumpThread thread;
                thread.id = u32(record);
                thread.stackStart = u64(record + 24);
                thread.stackSize = u32(record + 32);
                const std::uint32_t contextSize = u32(record + 40), contextAt = u32(record + 44);
                // The instruction pointer below is the furthest field read: 248 + 8 = 256.
                if (contextSize < 256 || !fits(contextAt, contextSize))
                    return std::nullopt;
                // These are the places of RSP and RIP in the x86-64 register context, so both
                // values have meaning for dumps of that processor.
                thread.stackPointer = u64(contextAt + 152);
                thread.instructionPointer = u64(contextAt + 248);
                dump.threads.push_back(thread);
            }
        } else if (type == 5) {  // memory
            const std::uint32_t count = u32(at);
            for (std::uint32_t r = 0; r < count; ++r) {
                const std::uint64_t record = at + 4 + std::uint64_t{r} * 16;
                const std::uint32_t n = u32(record + 8), from = u32(record + 12);
                if (!fits(from, n))
                    return std::nullopt;
                dump.memory.emplace_back(u64(record),
                                         std::vector<unsigned char>(bytes.begin() + from, bytes.begin() + from + n));
            }
        }
    }
    return dump;
}

} // namespace vanto_test
