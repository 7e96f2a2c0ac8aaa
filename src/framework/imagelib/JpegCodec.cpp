// JPEG reading and writing through libjpeg (interface 62).  The data source
// reads from an ImageSource the way the library's own file source reads a
// stdio file; the destination hands the bytes to a ByteSink.
//
// Fatal library errors jump back with longjmp, so the functions holding the
// jump buffer keep no objects with destructors and free what they own by hand.

#include "framework/imagelib/ImageCodecInternal.h"
#include "framework/imagelib/ImageSource.h"

#include <algorithm>
#include <cstdio>
#include <csetjmp>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace Kivo::ImageLib {

namespace {

constexpr size_t kBufferSize = 4096;

// Even arithmetic-coded data needs a fraction of a bit per 8 x 8 block; a
// file this much shorter than its pixel count cannot hold its rows.
constexpr int64_t kMaxPixelsPerByte = 16384;
// The floor decides for files under 64 bytes, since 64 * 16384 is 1048576, the same as 1 << 20; a
// 100-byte file may claim up to 1638400 pixels.
constexpr int64_t kAlwaysAcceptedPixels = int64_t(1) << 20;

struct JumpingError {
    // Must stay the first member: FatalError casts the library's pointer to mgr back to the whole
    // struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// The library does not expect error_exit to return, so control jumps to the setjmp in
// GuardedDecode or GuardedEncode, which then sees 1.
[[noreturn]] void FatalError(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JumpingError*>(cinfo->err)->jump, 1);
}

// ---- source ----

struct SourceManager {
    // First member, so that cinfo->src can be cast back to SourceManager; DestinationManager
    // relies on the same layout.
    jpeg_source_mgr pub;
    ImageSource* source;
    JOCTET* buffer;
    bool startOfFile;
};

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<SourceManager*>(cinfo->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    size_t count = src->source->Read(src->buffer, kBufferSize);
    // At the end of the data a made-up end-of-image marker is supplied with a warning, so a
    // truncated file can still finish decoding. Nothing at all at the start is fatal instead.
    if (count == 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = JOCTET(0xFF);
        src->buffer[1] = JOCTET(JPEG_EOI);
        count = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = count;
    src->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    if (count <= 0)
        return;
    // Skipping 5000 bytes with 1000 buffered leaves 4000; a full refill brings 4096, of which 96
    // remain. Past the end each refill still yields two bytes, so the loop ends.
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        (void)FillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += size_t(count);
    src->pub.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

void AttachSource(j_decompress_ptr cinfo, ImageSource& source)
{
    // Both blocks come from the permanent pool, so they live until jpeg_destroy_decompress and
    // need no freeing here.
    auto* src = static_cast<SourceManager*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(SourceManager)));
    src->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kBufferSize));
    src->source = &source;
    src->startOfFile = true;
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    // An empty buffer makes the library call FillInputBuffer for its first byte.
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    cinfo->src = &src->pub;
}

// ---- destination ----

struct DestinationManager {
    jpeg_destination_mgr pub;
    detail::ByteSink* sink;
    JOCTET buffer[kBufferSize];
};

void InitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    // The whole buffer is written whatever free_in_buffer says: the library calls this when the
    // buffer is full and does not keep that field current.
    if (!dest->sink->Write(dest->buffer, kBufferSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    // Only the filled part is left to write: with 4000 bytes free, that is 96.
    const size_t count = kBufferSize - dest->pub.free_in_buffer;
    if ((count > 0 && !dest->sink->Write(dest->buffer, count)) || !dest->sink->Flush())
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

void AttachDestination(j_compress_ptr cinfo, detail::ByteSink& sink)
{
    auto* dest = static_cast<DestinationManager*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(DestinationManager)));
    dest->sink = &sink;
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = EmptyOutputBuffer;
    dest->pub.term_destination = TermDestination;
    cinfo->dest = &dest->pub;
}

// CMYK rows (Adobe files store the inks inverted) into 0xAARRGGBB words.
void ConvertCmykRow(const JSAMPLE* in, uint32_t* out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        // Plain CMYK is turned into the inverted form, where 255 means no ink. Plain 0,255,255,0
        // becomes 255,0,0,255, and the products give red 255, green 0, blue 0: 0xFFFF0000.
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        const uint32_t r = c * k / 255, g = m * k / 255, b = y * k / 255;
        out[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

// What a decode or encode owns, kept outside the frames that longjmp leaves.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    JumpingError error;
    uint32_t* bits = nullptr;
};

struct EncodeState {
    jpeg_compress_struct cinfo;
    JumpingError error;
};

Image* Decode(DecodeState& st, ImageSource& source)
{
    j_decompress_ptr cinfo = &st.cinfo;
    jpeg_create_decompress(cinfo);
    AttachSource(cinfo, source);
    // The header must be read first: it fills in the dimensions and sets a default output colour
    // space that is replaced below.
    jpeg_read_header(cinfo, TRUE);

    // Checked in 64 bits and before any pixel memory is allocated. The plain return is enough, as
    // GuardedDecode releases the library's state.
    const int64_t pixels = int64_t(cinfo->image_width) * cinfo->image_height;
    if (!detail::SizeAcceptable(cinfo->image_width, cinfo->image_height) ||
        pixels > std::max(kAlwaysAcceptedPixels, source.Size() * kMaxPixelsPerByte))
        return nullptr;

    // The library can turn YCCK into CMYK but neither into RGB, so both take the CMYK path and are
    // converted row by row.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    // The extended output space writes blue, green, red and 0xFF, which on
    // this little-endian host is the 0xAARRGGBB word itself.
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(cinfo);

    const JDIMENSION width = cinfo->output_width;
    const JDIMENSION height = cinfo->output_height;
    JSAMPARRAY cmykRow = nullptr;
    if (cmyk)
        cmykRow = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, width * 4, 1);
    // Stored in st rather than a local so that GuardedDecode can free the pixels after a jump.
    st.bits = detail::AllocatePixels(int(width), int(height));
    if (st.bits == nullptr)
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);

    while (cinfo->output_scanline < height) {
        // jpeg_read_scanlines advances output_scanline, so it names the row about to be written.
        uint32_t* out = st.bits + size_t(cinfo->output_scanline) * width;
        if (cmyk) {
            if (jpeg_read_scanlines(cinfo, cmykRow, 1) != 1)
                break;
            ConvertCmykRow(cmykRow[0], out, width, cinfo->saw_Adobe_marker != 0);
        } else {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(out);
            if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
                break;
        }
    }
    jpeg_finish_decompress(cinfo);
    Image* image = new Image(int(width), int(height), st.bits);
    // The Image owns the pixels now; without this GuardedDecode would free them as well.
    st.bits = nullptr;
    return image;
}

Image* GuardedDecode(DecodeState& st, ImageSource& source)
{
    // jpeg_std_error fills in every handler, so error_exit is replaced after it, and both come
    // before Decode because creating the decompressor can already fail.
    st.cinfo.err = jpeg_std_error(&st.error.mgr);
    st.error.mgr.error_exit = FatalError;
    Image* volatile image = nullptr; // volatile: kept across the error longjmp
    if (setjmp(st.error.jump) == 0)
        image = Decode(st, source);
    // Runs after success and failure alike; on success bits is already null.
    delete[] st.bits;
    st.bits = nullptr;
    jpeg_destroy_decompress(&st.cinfo);
    return image;
}

bool Encode(EncodeState& st, const Image* image, int quality, detail::ByteSink& sink)
{
    j_compress_ptr cinfo = &st.cinfo;
    jpeg_create_compress(cinfo);
    cinfo->image_width = JDIMENSION(image->mWidth);
    cinfo->image_height = JDIMENSION(image->mHeight);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set before; quality and optimize_coding come
    // after, or they would be overwritten.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    cinfo->optimize_coding = TRUE;
    AttachDestination(cinfo, sink);
    // Optimised Huffman tables need the whole picture first, so the scan data is written out
    // during jpeg_finish_compress.
    jpeg_start_compress(cinfo, TRUE);

    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 cinfo->image_width * 3, 1);
    while (cinfo->next_scanline < cinfo->image_height) {
        const uint32_t* in = image->mBits + size_t(cinfo->next_scanline) * cinfo->image_width;
        JSAMPLE* out = row[0];
        // Alpha is dropped: 0x80FF8040 becomes the bytes FF 80 40.
        for (JDIMENSION x = 0; x < cinfo->image_width; ++x) {
            *out++ = JSAMPLE((in[x] >> 16) & 0xFF);
            *out++ = JSAMPLE((in[x] >> 8) & 0xFF);
            *out++ = JSAMPLE(in[x] & 0xFF);
        }
        jpeg_write_scanlines(cinfo, row, 1);
    }
    jpeg_finish_compress(cinfo);
    // Fatal errors, a refused sink write included, leave through FatalError and never get here.
    return true;
}

bool GuardedEncode(EncodeState& st, const Image* image, int quality, detail::ByteSink& sink)
{
    st.cinfo.err = jpeg_std_error(&st.error.mgr);
    st.error.mgr.error_exit = FatalError;
    volatile bool written = false; // volatile: kept across the error longjmp
    if (setjmp(st.error.jump) == 0)
        written = Encode(st, image, quality, sink);
    jpeg_destroy_compress(&st.cinfo);
    return written;
}

} // namespace

Image* ReadJPEGImage(ImageSource& source)
{
    // Lives in this frame, not in the one that calls setjmp, so changes made before a jump are
    // still valid after it.
    DecodeState st;
    return GuardedDecode(st, source);
}

namespace detail {

bool EncodeJPEG(const Image* image, int quality, ByteSink& sink)
{
    if (image == nullptr || image->mWidth <= 0 || image->mHeight <= 0 || image->mBits == nullptr)
        return false;
    EncodeState st;
    return GuardedEncode(st, image, quality, sink);
}

} // namespace detail

bool WriteJPEGImage(const std::string& fileName, const Image* image, int quality)
{
    detail::DiskFileSink file(fileName);
    if (!file.IsOpen())
        return false;
    const bool written = detail::EncodeJPEG(image, quality, file);
    // Close is called whatever the encode gave, and its own failure also makes the result false.
    return file.Close() && written;
}

bool EncodeJPEGImage(const Image* image, int quality, std::vector<uint8_t>& out)
{
    // Earlier contents are dropped; after a failed encode out may hold part of a file.
    out.clear();
    detail::VectorSink sink(out);
    return detail::EncodeJPEG(image, quality, sink);
}

} // namespace Kivo::ImageLib
