/*
 * Builds a complete PNG in memory and, on request, saves it. The pixels become RGB rows, the rows
 * are wrapped in an uncompressed zlib stream, and that stream goes into a chunk between the header
 * and end chunks. Two checksums are involved: Adler-32 over the unwrapped rows inside the stream,
 * and CRC-32 over each chunk. An empty result stands for unusable arguments.
 */
#include "platform/display/PngWriter.h"

#include <array>
#include <fstream>

namespace platform {
namespace {

// Entry n is the CRC-32 remainder of the single byte n, so PutChunk can work a byte at a time. For
// 128, seven shifts leave 1 and the eighth step gives 0xEDB88320. The table is built at the first
// call.
const std::array<std::uint32_t, 256>& CrcTable()
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[5], const std::vector<std::uint8_t>& data)
{
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    // The length counts the data alone, and the CRC covers type and data but not the length, so
    // the start is noted after the length is written.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = start; i < out.size(); ++i)
        crc = CrcTable()[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
    PutBig32(out, crc ^ 0xFFFFFFFFu);
}

} // namespace

std::vector<std::uint8_t> EncodePng(const std::uint32_t* pixels, int width, int height, int pitchBytes)
{
    if (!pixels || width <= 0 || height <= 0 || pitchBytes < width * 4)
        return {};

    // Rows of RGB bytes, each after a filter byte of 0.
    std::vector<std::uint8_t> raw;
    // Exact size: a 2 x 2 picture needs 2 * (1 + 6) = 14 bytes.
    raw.reserve(static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * 3));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(bytes + static_cast<std::size_t>(y) * pitchBytes);
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            raw.push_back(static_cast<std::uint8_t>(row[x] >> 16));
            raw.push_back(static_cast<std::uint8_t>(row[x] >> 8));
            raw.push_back(static_cast<std::uint8_t>(row[x]));
        }
    }

    // A zlib stream of stored blocks.
    std::vector<std::uint8_t> zlib{0x78, 0x01};
    std::size_t offset = 0;
    // A stored block holds at most 65535 bytes, as its length has 16 bits: 70000 bytes become
    // blocks of 65535 and 4465, and only the second carries the final flag. The length goes low
    // byte first, followed by its complement, so 14 is written 0E 00 F1 FF.
    do {
        const std::size_t length = std::min<std::size_t>(raw.size() - offset, 65535);
        const bool last = offset + length == raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<std::uint8_t>(length));
        zlib.push_back(static_cast<std::uint8_t>(length >> 8));
        zlib.push_back(static_cast<std::uint8_t>(~length));
        zlib.push_back(static_cast<std::uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                    raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < raw.size());
    // Adler-32 of the rows without the block headers. It is stored high byte first, unlike the
    // block lengths.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(zlib, (b << 16) | a);

    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter kinds, no interlace

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

bool WritePng(const std::string& utf8Path, const std::uint32_t* pixels, int width, int height, int pitchBytes)
{
    const std::vector<std::uint8_t> png = EncodePng(pixels, width, height, pitchBytes);
    // Tested before the file is opened, so bad arguments do not truncate an existing file.
    if (png.empty())
        return false;
    std::ofstream file(utf8Path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffered bytes, so a write that fails only then still shows in the
    // returned state.
    file.close();
    return static_cast<bool>(file);
}

} // namespace platform
