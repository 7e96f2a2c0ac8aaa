// j2k-codec: the JPEG 2000 codec module that the image reader loads at run
// time.  It decodes JP2 files and raw JPEG 2000 codestreams through
// OpenJPEG and exports the nine entry points the reader resolves:
//
//   J2K_getVersion()                      0x120000 and up: this module's 0x120100
//   J2K_OpenCustom(user, callbacks)       reads the whole stream through the
//                                         caller's seek/read functions; an
//                                         image handle or null
//   J2K_OpenFile(name)                    the same from a file on disk
//   J2K_Close(handle)
//   J2K_GetInfo(handle, &w, &h, &comps)   0 on success
//   J2K_GetResolutionDimensions(handle, level, &w, &h)
//                                         the size at a resolution level (0 =
//                                         full size, each level halves it)
//   J2K_Decode(handle, &buffer, &size, options, &pitch)
//                                         0 on success: the picture as 4-byte
//                                         0xAARRGGBB pixels, rows `pitch`
//                                         bytes apart, into the caller's
//                                         buffer of `size` bytes; options
//                                         "bpp=4" (the only pixel size) and
//                                         "rl=<n>" (decode at level n)
//   J2K_getLastError()                    the code of the last failure, 0
//                                         after a success
//   J2K_getErrorStr(code)                 its text
//
// A module has no decorated names here: the reader's "_J2K_Name@N" resolves
// to "J2K_Name" through the platform's module loading.

#include <openjpeg.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

enum Error {
    kNoError = 0,
    kBadArgument = 1,
    kReadFailed = 2,
    kUnknownFormat = 3,
    kBadHeader = 4,
    kTooLarge = 5,
    kBufferTooSmall = 6,
    kBadOptions = 7,
    kDecodeFailed = 8,
    kUnsupportedComponents = 9,
    kOutOfMemory = 10,
};

const char* const kErrorTexts[] = {
    "no error",
    "bad argument",
    "the stream could not be read",
    "not a JPEG 2000 file or codestream",
    "damaged header",
    "picture too large",
    "pixel buffer too small",
    "unsupported options",
    "damaged picture data",
    "unsupported components",
    "out of memory",
};

// One for the process (a module that is unloaded keeps no thread-local
// storage behind in the threads that called it).
std::atomic<int> lastError{kNoError};

// Larger pictures are refused before any pixel memory is taken.
constexpr std::uint32_t kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 26;

struct Callbacks {
    int (*seek)(void* user, long position);
    long (*read)(void* buffer, long bytes, void* user);
    void (*close)(void* user);
};

struct Memory {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

OPJ_SIZE_T ReadMemory(void* buffer, OPJ_SIZE_T bytes, void* user)
{
    auto* memory = static_cast<Memory*>(user);
    std::size_t left = memory->bytes->size() - memory->at;
    if (left == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    std::size_t n = std::min<std::size_t>(bytes, left);
    std::memcpy(buffer, memory->bytes->data() + memory->at, n);
    memory->at += n;
    return n;
}

OPJ_OFF_T SkipMemory(OPJ_OFF_T bytes, void* user)
{
    auto* memory = static_cast<Memory*>(user);
    std::size_t size = memory->bytes->size();
    if (bytes < 0) {
        std::size_t back = std::min<std::size_t>(std::size_t(-bytes), memory->at);
        memory->at -= back;
        return -OPJ_OFF_T(back);
    }
    std::size_t n = std::min<std::size_t>(std::size_t(bytes), size - memory->at);
    memory->at += n;
    return OPJ_OFF_T(n);
}

OPJ_BOOL SeekMemory(OPJ_OFF_T position, void* user)
{
    auto* memory = static_cast<Memory*>(user);
    if (position < 0 || std::uint64_t(position) > memory->bytes->size())
        return OPJ_FALSE;
    memory->at = std::size_t(position);
    return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

struct Picture {
    std::vector<std::uint8_t> bytes;
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int components = 0;
};

// The codec of the bytes' container: a JP2 file's signature box, or a raw
// codestream's start-of-codestream and size markers.
OPJ_CODEC_FORMAT FormatOf(const std::vector<std::uint8_t>& bytes)
{
    static const std::uint8_t jp2[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    static const std::uint8_t j2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    if (bytes.size() >= sizeof jp2 && std::memcmp(bytes.data(), jp2, sizeof jp2) == 0)
        return OPJ_CODEC_JP2;
    if (bytes.size() >= sizeof j2k && std::memcmp(bytes.data(), j2k, sizeof j2k) == 0)
        return OPJ_CODEC_J2K;
    return OPJ_CODEC_UNKNOWN;
}

// A decoder over the picture's bytes with its header read; null (with the
// error set) when that fails.  Free with Release.
struct Decoder {
    Memory memory;
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;

    ~Decoder()
    {
        if (image)
            opj_image_destroy(image);
        if (stream)
            opj_stream_destroy(stream);
        if (codec)
            opj_destroy_codec(codec);
    }

    bool Open(const Picture& picture, unsigned reduce)
    {
        memory.bytes = &picture.bytes;
        codec = opj_create_decompress(picture.format);
        stream = opj_stream_create(64 * 1024, OPJ_TRUE);
        if (!codec || !stream) {
            lastError = kOutOfMemory;
            return false;
        }
        opj_set_error_handler(codec, Quiet, nullptr);
        opj_set_warning_handler(codec, Quiet, nullptr);
        opj_set_info_handler(codec, Quiet, nullptr);
        opj_stream_set_user_data(stream, &memory, nullptr);
        opj_stream_set_user_data_length(stream, picture.bytes.size());
        opj_stream_set_read_function(stream, ReadMemory);
        opj_stream_set_skip_function(stream, SkipMemory);
        opj_stream_set_seek_function(stream, SeekMemory);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        parameters.cp_reduce = reduce;
        if (!opj_setup_decoder(codec, &parameters) || !opj_read_header(stream, codec, &image) || !image) {
            lastError = kBadHeader;
            return false;
        }
        return true;
    }
};

bool ReadHeader(Picture& picture)
{
    Decoder decoder;
    if (!decoder.Open(picture, 0))
        return false;
    const opj_image_t* image = decoder.image;
    if (image->x1 <= image->x0 || image->y1 <= image->y0 || image->numcomps == 0) {
        lastError = kBadHeader;
        return false;
    }
    picture.width = image->x1 - image->x0;
    picture.height = image->y1 - image->y0;
    picture.components = static_cast<int>(image->numcomps);
    if (picture.width > kMaxSide || picture.height > kMaxSide ||
        std::uint64_t(picture.width) * picture.height > kMaxPixels) {
        lastError = kTooLarge;
        return false;
    }
    return true;
}

Picture* OpenBytes(std::vector<std::uint8_t> bytes)
{
    auto* picture = new (std::nothrow) Picture;
    if (!picture) {
        lastError = kOutOfMemory;
        return nullptr;
    }
    picture->bytes = std::move(bytes);
    picture->format = FormatOf(picture->bytes);
    if (picture->format == OPJ_CODEC_UNKNOWN) {
        lastError = kUnknownFormat;
        delete picture;
        return nullptr;
    }
    if (!ReadHeader(*picture)) {
        delete picture;
        return nullptr;
    }
    lastError = kNoError;
    return picture;
}

// A sample of a component scaled to 8 bits.
std::uint32_t Sample(const opj_image_comp_t& component, std::uint32_t x, std::uint32_t y)
{
    std::uint32_t cx = std::min(x / std::max<std::uint32_t>(component.dx, 1), component.w - 1);
    std::uint32_t cy = std::min(y / std::max<std::uint32_t>(component.dy, 1), component.h - 1);
    std::int64_t v = component.data[std::size_t(cy) * component.w + cx];
    std::uint32_t precision = std::clamp<std::uint32_t>(component.prec, 1, 31);
    if (component.sgnd)
        v += std::int64_t(1) << (precision - 1);
    v = std::clamp<std::int64_t>(v, 0, (std::int64_t(1) << precision) - 1);
    if (precision > 8)
        v >>= precision - 8;
    else if (precision < 8)
        v = v * 255 / ((std::int64_t(1) << precision) - 1);
    return static_cast<std::uint32_t>(v);
}

// "bpp=4,rl=0": false for a pixel size other than 4 or a malformed text.
bool ParseOptions(const char* options, unsigned& reduce)
{
    reduce = 0;
    if (!options)
        return true;
    std::string text(options);
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(',', at);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(at, end - at);
        at = end + 1;
        if (item.empty())
            continue;
        std::size_t equals = item.find('=');
        if (equals == std::string::npos)
            return false;
        std::string key = item.substr(0, equals);
        std::string value = item.substr(equals + 1);
        char* stop = nullptr;
        long number = std::strtol(value.c_str(), &stop, 10);
        if (value.empty() || *stop != '\0')
            return false;
        if (key == "bpp") {
            if (number != 4)
                return false;
        } else if (key == "rl") {
            if (number < 0 || number > 32)
                return false;
            reduce = static_cast<unsigned>(number);
        }
        // Other options are left to other codecs.
    }
    return true;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int J2K_getVersion()
{
    return 0x120100;
}

// The table is passed untyped: its layout (seek, read, close) is the
// interface, not a type the caller and the module share.
__attribute__((visibility("default"))) void* J2K_OpenCustom(void* user, const void* table)
{
    const auto* callbacks = static_cast<const Callbacks*>(table);
    if (!callbacks || !callbacks->read || !callbacks->seek) {
        lastError = kBadArgument;
        return nullptr;
    }
    if (callbacks->seek(user, 0) != 0) {
        lastError = kReadFailed;
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[16384];
    for (;;) {
        long n = callbacks->read(block, long(sizeof block), user);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), block, block + std::min<long>(n, long(sizeof block)));
    }
    if (callbacks->close)
        callbacks->close(user);
    return OpenBytes(std::move(bytes));
}

__attribute__((visibility("default"))) void* J2K_OpenFile(const char* name)
{
    if (!name) {
        lastError = kBadArgument;
        return nullptr;
    }
    std::FILE* file = std::fopen(name, "rb");
    if (!file) {
        lastError = kReadFailed;
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[16384];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(file);
    return OpenBytes(std::move(bytes));
}

__attribute__((visibility("default"))) void J2K_Close(void* handle)
{
    delete static_cast<Picture*>(handle);
}

__attribute__((visibility("default"))) int J2K_GetInfo(void* handle, int* width, int* height, int* components)
{
    auto* picture = static_cast<Picture*>(handle);
    if (!picture || !width || !height || !components) {
        lastError = kBadArgument;
        return kBadArgument;
    }
    *width = int(picture->width);
    *height = int(picture->height);
    *components = picture->components;
    return kNoError;
}

__attribute__((visibility("default"))) int J2K_GetResolutionDimensions(void* handle, int level, int* width,
                                                                       int* height)
{
    auto* picture = static_cast<Picture*>(handle);
    if (!picture || !width || !height || level < 0 || level > 32) {
        lastError = kBadArgument;
        return kBadArgument;
    }
    std::uint64_t scale = std::uint64_t(1) << level;
    *width = int((picture->width + scale - 1) / scale);
    *height = int((picture->height + scale - 1) / scale);
    return kNoError;
}

__attribute__((visibility("default"))) int J2K_Decode(void* handle, unsigned char** buffer, int* size,
                                                      const char* options, int* pitch)
{
    auto* picture = static_cast<Picture*>(handle);
    unsigned reduce = 0;
    if (!picture || !buffer || !*buffer || !size || !pitch) {
        lastError = kBadArgument;
        return kBadArgument;
    }
    if (!ParseOptions(options, reduce)) {
        lastError = kBadOptions;
        return lastError;
    }
    Decoder decoder;
    if (!decoder.Open(*picture, reduce))
        return lastError;
    if (!opj_decode(decoder.codec, decoder.stream, decoder.image) ||
        !opj_end_decompress(decoder.codec, decoder.stream)) {
        lastError = kDecodeFailed;
        return lastError;
    }
    const opj_image_t* image = decoder.image;
    const std::uint32_t components = image->numcomps;
    if (components == 0 || components == 2 || components > 4 || !image->comps) {
        lastError = kUnsupportedComponents;
        return lastError;
    }
    for (std::uint32_t c = 0; c < components; ++c) {
        if (!image->comps[c].data || image->comps[c].w == 0 || image->comps[c].h == 0) {
            lastError = kDecodeFailed;
            return lastError;
        }
    }
    // The decoded size: the first component's, scaled back by its sampling.
    const opj_image_comp_t& first = image->comps[0];
    const std::uint32_t width = first.w * std::max<std::uint32_t>(first.dx, 1);
    const std::uint32_t height = first.h * std::max<std::uint32_t>(first.dy, 1);
    std::uint32_t outWidth = std::min(width, (picture->width + (1u << reduce) - 1) >> reduce);
    std::uint32_t outHeight = std::min(height, (picture->height + (1u << reduce) - 1) >> reduce);
    if (*pitch < 0 || std::uint64_t(*pitch) < std::uint64_t(outWidth) * 4 || *size < 0 ||
        std::uint64_t(*size) < std::uint64_t(*pitch) * (outHeight - 1) + std::uint64_t(outWidth) * 4) {
        lastError = kBufferTooSmall;
        return lastError;
    }
    unsigned char* rows = *buffer;
    for (std::uint32_t y = 0; y < outHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(rows + std::size_t(y) * std::size_t(*pitch));
        for (std::uint32_t x = 0; x < outWidth; ++x) {
            std::uint32_t r = Sample(image->comps[0], x, y);
            std::uint32_t g = components >= 3 ? Sample(image->comps[1], x, y) : r;
            std::uint32_t b = components >= 3 ? Sample(image->comps[2], x, y) : r;
            std::uint32_t a = components == 4 ? Sample(image->comps[3], x, y) : 0xFF;
            std::uint32_t pixel = a << 24 | r << 16 | g << 8 | b;
            std::memcpy(&row[x], &pixel, sizeof pixel);
        }
    }
    lastError = kNoError;
    return kNoError;
}

__attribute__((visibility("default"))) int J2K_getLastError()
{
    return lastError;
}

__attribute__((visibility("default"))) const char* J2K_getErrorStr(int code)
{
    if (code < 0 || code >= int(sizeof kErrorTexts / sizeof kErrorTexts[0]))
        return "unknown error";
    return kErrorTexts[code];
}

} // extern "C"
