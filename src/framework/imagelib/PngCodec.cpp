// PNG reading and writing through libpng.  Every file is delivered as 8-bit
// blue, green, red, alpha samples, one 0xAARRGGBB word per pixel: palettes,
// low bit depths and tRNS are expanded, 16-bit samples are stripped to 8 and
// libpng combines the passes of interlaced files into the final rows.
//
// Library errors jump back with longjmp, so the functions holding a jump
// buffer keep no objects with destructors and free what they own by hand.

#include "framework/imagelib/ImageCodecInternal.h"
#include "framework/imagelib/ImageSource.h"

#include <png.h>

#include <csetjmp>

namespace Kivo::ImageLib {

namespace {

// A deflate stream expands at most about 1032 times; a file shorter than its
// rows allow is refused before the pixel array is made.
constexpr int64_t kMaxDeflateRatio = 1100;

[[noreturn]] void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, size_t length)
{
    auto* source = static_cast<ImageSource*>(png_get_io_ptr(png));
    if (source->Read(data, length) != length)
        png_error(png, "Read Error");
}

void PngWrite(png_structp png, png_bytep data, size_t length)
{
    auto* sink = static_cast<detail::ByteSink*>(png_get_io_ptr(png));
    if (!sink->Write(data, length))
        png_error(png, "Write Error");
}

void PngFlush(png_structp png)
{
    auto* sink = static_cast<detail::ByteSink*>(png_get_io_ptr(png));
    if (!sink->Flush())
        png_error(png, "Write Error");
}

bool RowsFit(png_structp png, png_infop info, int64_t remaining)
{
    const int64_t width = png_get_image_width(png, info);
    const int64_t height = png_get_image_height(png, info);
    const int64_t bitsPerPixel = int64_t(png_get_bit_depth(png, info)) * png_get_channels(png, info);
    const int64_t raw = height * (1 + (width * bitsPerPixel + 7) / 8);
    return raw <= (remaining + 64) * kMaxDeflateRatio;
}

// What a decode or encode owns, kept outside the frames that longjmp leaves.
struct CodecState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    uint32_t* bits = nullptr;
};

Image* Decode(CodecState& st, ImageSource& source)
{
    png_structp png = st.png;
    png_infop info = st.info;
    png_set_read_fn(png, &source, PngRead);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    // Only the pixels, the palette and its transparency matter here. Every
    // other chunk is skipped unread: libpng would otherwise reserve a damaged
    // chunk length whole, even after it has warned that it is too large.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!detail::SizeAcceptable(width, height) || !RowsFit(png, info, source.Remaining()))
        return nullptr;

    png_set_expand(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_strip_16(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return nullptr;

    st.bits = detail::AllocatePixels(int(width), int(height));
    if (st.bits == nullptr)
        return nullptr;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(st.bits + size_t(y) * width), nullptr);
    png_read_end(png, nullptr);
    Image* image = new Image(int(width), int(height), st.bits);
    st.bits = nullptr;
    return image;
}

Image* GuardedDecode(CodecState& st, ImageSource& source)
{
    Image* volatile image = nullptr; // volatile: kept across the error longjmp
    if (setjmp(png_jmpbuf(st.png)) == 0)
        image = Decode(st, source);
    delete[] st.bits;
    st.bits = nullptr;
    return image;
}

bool Encode(CodecState& st, const Image* image, detail::ByteSink& sink)
{
    png_structp png = st.png;
    png_infop info = st.info;
    png_set_write_fn(png, &sink, PngWrite, PngFlush);
    png_color_8 significant{};
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    png_set_bgr(png);
    png_set_IHDR(png, info, png_uint_32(image->mWidth), png_uint_32(image->mHeight), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image->mHeight; ++y) {
        const uint32_t* row = image->mBits + size_t(y) * size_t(image->mWidth);
        png_write_row(png, reinterpret_cast<png_const_bytep>(row));
    }
    png_write_end(png, info);
    return true;
}

bool GuardedEncode(CodecState& st, const Image* image, detail::ByteSink& sink)
{
    volatile bool written = false; // volatile: kept across the error longjmp
    if (setjmp(png_jmpbuf(st.png)) == 0)
        written = Encode(st, image, sink);
    return written;
}

} // namespace

Image* ReadPNGImage(ImageSource& source)
{
    CodecState st;
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (st.png == nullptr)
        return nullptr;
    st.info = png_create_info_struct(st.png);
    Image* image = st.info != nullptr ? GuardedDecode(st, source) : nullptr;
    png_destroy_read_struct(&st.png, st.info != nullptr ? &st.info : nullptr, nullptr);
    return image;
}

namespace detail {

bool EncodePNG(const Image* image, ByteSink& sink)
{
    if (image == nullptr || image->mWidth <= 0 || image->mHeight <= 0 || image->mBits == nullptr)
        return false;
    CodecState st;
    st.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (st.png == nullptr)
        return false;
    st.info = png_create_info_struct(st.png);
    const bool written = st.info != nullptr && GuardedEncode(st, image, sink);
    png_destroy_write_struct(&st.png, st.info != nullptr ? &st.info : nullptr);
    return written;
}

} // namespace detail

bool WritePNGImage(const std::string& fileName, const Image* image)
{
    detail::DiskFileSink file(fileName);
    if (!file.IsOpen())
        return false;
    const bool written = detail::EncodePNG(image, file);
    return file.Close() && written;
}

bool EncodePNGImage(const Image* image, std::vector<uint8_t>& out)
{
    out.clear();
    detail::VectorSink sink(out);
    return detail::EncodePNG(image, sink);
}

} // namespace Kivo::ImageLib
