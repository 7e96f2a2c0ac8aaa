// PNG and JPEG decoding through the image library's file readers (a file
// inside a pak archive, the pak layer's reads, a byte source and the
// row-by-row conversion into 0xAARRGGBB words) against each library's own
// simplest API decoding the same file from memory.
// The "overhead" counter is the time of the project's reader divided by the
// time of the library's own decode, measured side by side in each iteration.
#include "framework/imagelib/ImageLib.h"
#include "framework/pak/PakInterface.h"
#include "framework/pak/PakWriter.h"

#include <benchmark/benchmark.h>

#include <png.h>
#include <jpeglib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace IL = Kivo::ImageLib;

namespace {

std::unique_ptr<IL::Image> MakePicture(int size)
{
    auto* bits = new uint32_t[size_t(size) * size_t(size)];
    std::mt19937 rng(7);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t noise = rng() & 0x0F;
            const uint32_t r = uint32_t(x * 255 / size) ^ noise, g = uint32_t(y * 255 / size), b = uint32_t((x + y) & 0xFF);
            bits[size_t(y) * size_t(size) + size_t(x)] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return std::make_unique<IL::Image>(size, size, bits);
}

struct Fixture {
    std::string path; // the name inside the archive
    std::vector<uint8_t> bytes;
};

// Each fixture goes into its own archive, loaded into the process's pak
// interface.
Fixture AddToPak(const std::string& name, const std::vector<uint8_t>& bytes)
{
    static Kivo::PakInterface pak;
    Kivo::PakWriter writer;
    writer.Add("bench\\" + name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const std::string archive = writer.Build();
    const auto file = std::filesystem::temp_directory_path() / ("vorlane-bench-" + name + ".pak");
    {
        std::ofstream out(file, std::ios::binary);
        out.write(archive.data(), std::streamsize(archive.size()));
    }
    pak.LoadPakFile(file.string());
    return Fixture{"bench/" + name, bytes};
}

const Fixture& PngFixture(int size)
{
    static std::map<int, Fixture> cache;
    auto it = cache.find(size);
    if (it == cache.end()) {
        std::vector<uint8_t> bytes;
        IL::EncodePNGImage(MakePicture(size).get(), bytes);
        it = cache.emplace(size, AddToPak(std::to_string(size) + ".png", bytes)).first;
    }
    return it->second;
}

const Fixture& JpegFixture(int size)
{
    static std::map<int, Fixture> cache;
    auto it = cache.find(size);
    if (it == cache.end()) {
        std::vector<uint8_t> bytes;
        IL::EncodeJPEGImage(MakePicture(size).get(), 90, bytes);
        it = cache.emplace(size, AddToPak(std::to_string(size) + ".jpg", bytes)).first;
    }
    return it->second;
}

// libpng's simplified API, from memory, straight into BGRA words.
bool PeerPng(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    out.resize(size_t(image.width) * image.height);
    const bool ok = png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// libjpeg's memory source with its default output (RGB samples).
bool PeerJpeg(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    out.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

template <typename Peer, typename Buffer>
void Compare(benchmark::State& state, const Fixture& f, IL::Image* (*read)(const std::string&), Peer peer, Buffer& buffer)
{
    using Clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::unique_ptr<IL::Image> image(read(f.path));
        const auto t1 = Clock::now();
        const bool ok = peer(f.bytes, buffer);
        const auto t2 = Clock::now();
        if (!image || !ok) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(image->mBits);
        benchmark::DoNotOptimize(buffer.data());
        const double a = std::chrono::duration<double>(t1 - t0).count();
        ours += a;
        theirs += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
    }
    state.counters["overhead"] = theirs > 0 ? ours / theirs : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}

void BM_PngDecode(benchmark::State& state)
{
    std::vector<uint32_t> buffer;
    Compare(state, PngFixture(int(state.range(0))), IL::ReadPNGImage, PeerPng, buffer);
}

void BM_JpegDecode(benchmark::State& state)
{
    std::vector<uint8_t> buffer;
    Compare(state, JpegFixture(int(state.range(0))), IL::ReadJPEGImage, PeerJpeg, buffer);
}

} // namespace

BENCHMARK(BM_PngDecode)->Arg(64)->Arg(512)->UseManualTime();
BENCHMARK(BM_JpegDecode)->Arg(64)->Arg(512)->UseManualTime();
