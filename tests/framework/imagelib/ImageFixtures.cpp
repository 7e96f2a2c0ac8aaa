/*
 * Builds the image files that the image library tests decode, and a temporary folder to keep them
 * in. GIF and TGA are written byte by byte, while PNG and grey JPEG go through libpng and libjpeg,
 * with pixel values asked from a sample function by position. MakeGif puts the rows in file order,
 * packs them with Lzw and BitWriter and cuts the result into blocks. Decode runs a reader on such
 * bytes in memory; ScratchDir writes them to disk.
 */
#include "framework/imagelib/ImageFixtures.h"

#include "framework/imagelib/ImageSource.h"

#include <png.h>
#include <jpeglib.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace imagefixtures {

namespace {

// Packs codes of varying length into bytes, lowest bit first as GIF wants. Fewer than 8 bits wait
// in mBits between calls, so a 12-bit code brings it to at most 19, well inside 32. Put(4, 3) then
// Put(1, 3) leaves 0x0C.
class BitWriter {
public:
    void Put(int code, int size)
    {
        mBits |= uint32_t(code) << mCount;
        mCount += size;
        while (mCount >= 8) {
            mData.push_back(uint8_t(mBits));
            mBits >>= 8;
            mCount -= 8;
        }
    }
    Bytes Finish()
    {
        if (mCount > 0)
            mData.push_back(uint8_t(mBits));
        return std::move(mData);
    }

private:
    Bytes mData;
    uint32_t mBits = 0;
    int mCount = 0;
};

// GIF's form of LZW: clear is the first code after the palette indices, clear + 1 ends the data,
// and new entries start at clear + 2. dict maps a known code and the next index to the longer
// entry. With minCodeSize 2, the indices 0 0 0 come out as 4, 0, 6, 5.
Bytes Lzw(const std::vector<uint8_t>& indices, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    BitWriter out;
    std::map<std::pair<int, int>, int> dict;
    int size = minCodeSize + 1;
    int next = clear + 2;
    out.Put(clear, size);
    if (indices.empty()) {
        out.Put(clear + 1, size);
        return out.Finish();
    }
    int prefix = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const int c = indices[i];
        auto it = dict.find({prefix, c});
        if (it != dict.end()) {
            prefix = it->second;
            continue;
        }
        out.Put(prefix, size);
        dict[{prefix, c}] = next++;
        // A decoder learns an entry one code later than this loop, so the width grows once the
        // entry 1 << size exists: at size 3, after code 8 is added and next is 9. Codes stop at 12
        // bits.
        if (next == (1 << size) + 1 && size < 12)
            ++size;
        // Starts over before the 12-bit codes run out. The clear code must go out at the old
        // width, before size is reset.
        if (next >= 4094) {
            out.Put(clear, size);
            dict.clear();
            size = minCodeSize + 1;
            next = clear + 2;
        }
        prefix = c;
    }
    out.Put(prefix, size);
    out.Put(clear + 1, size);
    return out.Finish();
}

void PutWord(Bytes& b, int v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Gives the smallest n for which 2 << n entries hold the table: 2 gives 0, 3 gives 1, 5 gives 2.
// The headers and PutTable share it, so stated and written lengths agree. The header field has
// three bits, so 256 entries is the limit.
int TableBits(size_t entries)
{
    int bits = 0;
    while ((size_t(2) << bits) < entries)
        ++bits;
    return bits;
}

void PutTable(Bytes& b, const std::vector<uint32_t>& table)
{
    const size_t entries = size_t(2) << TableBits(table.size());
    for (size_t i = 0; i < entries; ++i) {
        const uint32_t c = i < table.size() ? table[i] : 0;
        b.push_back(uint8_t(c >> 16));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c));
    }
}

} // namespace

Bytes MakeGif(const GifLayout& layout)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(b, layout.width);
    PutWord(b, layout.height);
    b.push_back(layout.globalTable.empty() ? 0 : uint8_t(0x80 | TableBits(layout.globalTable.size())));
    b.push_back(0);
    b.push_back(0);
    if (!layout.globalTable.empty())
        PutTable(b, layout.globalTable);
    if (layout.withComment) {
        const char text[] = "made by the tests";
        b.insert(b.end(), {0x21, 0xFE, uint8_t(sizeof text - 1)});
        b.insert(b.end(), text, text + sizeof text - 1);
        b.push_back(0);
    }
    if (layout.transparentIndex >= 0)
        b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(layout.transparentIndex), 0});
    b.push_back(',');
    PutWord(b, 0);
    PutWord(b, 0);
    PutWord(b, layout.width);
    PutWord(b, layout.height);
    uint8_t flags = layout.interlaced ? 0x40 : 0;
    if (!layout.localTable.empty())
        flags |= uint8_t(0x80 | TableBits(layout.localTable.size()));
    b.push_back(flags);
    if (!layout.localTable.empty())
        PutTable(b, layout.localTable);

    std::vector<uint8_t> ordered;
    if (layout.interlaced) {
        // Four passes give the row order; for 8 rows it is 0, 4, 2, 6, 1, 3, 5, 7.
        const int start[4] = {0, 4, 2, 1};
        const int step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < layout.height; y += step[pass])
                ordered.insert(ordered.end(), layout.indices.begin() + y * layout.width,
                               layout.indices.begin() + (y + 1) * layout.width);
    } else {
        ordered = layout.indices;
    }
    b.push_back(uint8_t(layout.minCodeSize));
    const Bytes data = Lzw(ordered, layout.minCodeSize);
    // A block's length is one byte, so 600 bytes go out as 255, 255 and 90; a zero length then
    // ends the data.
    for (size_t pos = 0; pos < data.size(); pos += 255) {
        const size_t n = std::min<size_t>(255, data.size() - pos);
        b.push_back(uint8_t(n));
        b.insert(b.end(), data.begin() + long(pos), data.begin() + long(pos + n));
    }
    b.push_back(0);
    b.push_back(';');
    return b;
}

Bytes MakeTga(int width, int height, int depth, const std::vector<uint32_t>& topDownPixels)
{
    Bytes b(18, 0);
    b[2] = 2;
    b[12] = uint8_t(width);
    b[13] = uint8_t(width >> 8);
    b[14] = uint8_t(height);
    b[15] = uint8_t(height >> 8);
    b[16] = uint8_t(depth);
    // Eight alpha bits with the origin flag clear, which means bottom-up rows, so the loop below
    // starts at the last row.
    b[17] = 8;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = topDownPixels[size_t(y * width + x)];
            // Blue, green, red, alpha: four bytes whatever depth says, so another depth changes
            // only the header.
            b.insert(b.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)});
        }
    return b;
}

namespace {

void PngAppend(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed because libpng's default flush would treat the Bytes pointer as a FILE.
void PngNoFlush(png_structp) {}

int Channels(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

} // namespace

Bytes MakePng(const PngLayout& layout, SampleFn sample)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngAppend, PngNoFlush);
    png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (uint32_t c : layout.palette)
        palette.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), int(layout.paletteAlpha.size()), nullptr);
    png_write_info(png, info);

    // Rows packed to the file's depth (16-bit samples big-endian).
    const int channels = Channels(layout.colorType);
    // Rounds up to whole bytes: 5 samples of 2 bits are 10 bits, so 2 bytes.
    const size_t rowBytes = (size_t(layout.width) * channels * layout.bitDepth + 7) / 8;
    std::vector<Bytes> rows(size_t(layout.height), Bytes(rowBytes, 0));
    for (int y = 0; y < layout.height; ++y) {
        size_t bit = 0;
        for (int x = 0; x < layout.width; ++x)
            for (int c = 0; c < channels; ++c, bit += size_t(layout.bitDepth)) {
                const unsigned v = sample(x, y, c);
                Bytes& row = rows[size_t(y)];
                if (layout.bitDepth == 16) {
                    row[bit / 8] = uint8_t(v >> 8);
                    row[bit / 8 + 1] = uint8_t(v);
                } else if (layout.bitDepth == 8) {
                    row[bit / 8] = uint8_t(v);
                } else {
                    // The first sample takes the high bits: at depth 2, the sample at bit 2 shifts
                    // by 4. A value must fit the depth, or it would spill into its neighbour.
                    row[bit / 8] |= uint8_t(v << (8 - layout.bitDepth - bit % 8));
                }
            }
    }
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes MakeGreyJpeg(int width, int height, SampleFn sample)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory and may replace it as the data grows, so
    // buffer and size are read after jpeg_finish_compress, and the caller releases the memory with
    // free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    // Derives its settings from the input colour space, so that must be set first; the quality
    // comes after, or the defaults would replace it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(static_cast<size_t>(width), 0);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = uint8_t(sample(x, int(cinfo.next_scanline), 0));
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::unique_ptr<Kivo::ImageLib::Image> Decode(Kivo::ImageLib::Image* (*reader)(Kivo::ImageLib::ImageSource&),
                                              const Bytes& bytes)
{
    Kivo::ImageLib::MemoryImageSource source(bytes.data(), bytes.size());
    return std::unique_ptr<Kivo::ImageLib::Image>(reader(source));
}

std::unique_ptr<Kivo::ImageLib::Image> MakeImage(int width, int height, uint32_t (*fill)(int x, int y))
{
    auto* bits = new uint32_t[size_t(width) * size_t(height)];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[size_t(y) * size_t(width) + size_t(x)] = fill(x, y);
    return std::make_unique<Kivo::ImageLib::Image>(width, height, bits);
}

ScratchDir::ScratchDir()
{
    static std::atomic<int> counter{0};
    static const unsigned run = std::random_device{}();
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        mPath = base / ("vorlane-imagelib-" + std::to_string(run) + "-" + std::to_string(counter++));
        // Returns false when the folder already exists, and the loop tries the next number, so two
        // ScratchDirs do not share one.
        if (std::filesystem::create_directory(mPath))
            break;
    }
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    // Reports a failed removal through ec instead of throwing out of the destructor.
    std::filesystem::remove_all(mPath, ec);
}

void ScratchDir::Write(const std::string& name, const Bytes& bytes) const
{
    const auto file = mPath / name;
    // name may hold folders, as in img/x.png, which an ofstream would not create. Writing the same
    // name again replaces the file.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace imagefixtures
