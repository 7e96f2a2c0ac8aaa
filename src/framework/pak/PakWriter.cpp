/*
 * Collects entries in memory, then writes them out as one archive: signature and version, a
 * directory of names, sizes and times, an end mark, and the data. Every byte goes through
 * put_byte, so the whole archive is scrambled alike.
 */
#include "framework/pak/PakWriter.h"

#include "framework/pak/PakFormat.h"

#include <limits>

namespace Kivo {

namespace {

void put_byte(std::string& out, std::uint8_t b)
{
    out += static_cast<char>(b ^ kPakKey);
}

void put_u32(std::string& out, std::uint32_t v)
{
    // Low byte first, whatever the host's byte order: 0x12345678 goes out as 78 56 34 12 before
    // scrambling.
    for (int i = 0; i < 4; ++i)
        put_byte(out, static_cast<std::uint8_t>(v >> (8 * i)));
}

} // namespace

bool PakWriter::Add(std::string_view name, std::string_view data, std::uint64_t file_time)
{
    // Build stores the name's length in a single byte.
    if (name.empty() || name.size() > 255)
        return false;
    std::string stored(name);
    for (char& c : stored)
        if (c == '/')
            c = '\\';
    entries_.push_back(Entry{std::move(stored), std::string(data), file_time});
    return true;
}

std::string PakWriter::Build() const
{
    std::uint64_t total = 0;
    // Signature and version take 4 bytes each, the end mark 1.
    std::uint64_t directory = 9;
    for (const Entry& e : entries_) {
        total += e.data.size();
        directory += 2 + e.name.size() + 12;
    }
    if (directory + total > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return std::string();
    std::string out;
    out.reserve(static_cast<std::size_t>(directory + total));
    put_u32(out, kPakSignature);
    put_u32(out, kPakVersion);
    for (const Entry& e : entries_) {
        put_byte(out, 0);
        put_byte(out, static_cast<std::uint8_t>(e.name.size()));
        for (char c : e.name)
            put_byte(out, static_cast<std::uint8_t>(c));
        put_u32(out, static_cast<std::uint32_t>(e.data.size()));
        put_u32(out, static_cast<std::uint32_t>(e.file_time));
        put_u32(out, static_cast<std::uint32_t>(e.file_time >> 32));
    }
    put_byte(out, kPakEndOfDirectory);
    // No offsets are stored, so data must follow in directory order.
    for (const Entry& e : entries_)
        for (char c : e.data)
            put_byte(out, static_cast<std::uint8_t>(c));
    return out;
}

} // namespace Kivo
