// The JPEG 2000 reader: the codec module "j2k-codec" decodes, through the
// nine entry points resolved by name at the first read.

#include "framework/imagelib/ImageCodecInternal.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/imagelib/ImageSource.h"
#include "platform/system/Module.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace Kivo::ImageLib {

namespace {

constexpr int kRequiredVersion = 0x120000;

// The table of stream functions the codec reads through; the user value is
// the open source.
struct J2kCallbacks {
    int (*seek)(void* user, long position);
    long (*read)(void* buffer, long bytes, void* user);
    void (*close)(void* user);
};

struct J2kEntryPoints {
    int (*getVersion)() = nullptr;
    // The table is a J2kCallbacks, passed untyped across the module's edge.
    void* (*openCustom)(void* user, const void* callbacks) = nullptr;
    void* (*openFile)(const char* name) = nullptr;
    void (*close)(void* handle) = nullptr;
    int (*getInfo)(void* handle, int* width, int* height, int* components) = nullptr;
    int (*getResolutionDimensions)(void* handle, int level, int* width, int* height) = nullptr;
    int (*decode)(void* handle, unsigned char** buffer, int* size, const char* options, int* pitch) = nullptr;
    int (*getLastError)() = nullptr;
    const char* (*getErrorStr)(int code) = nullptr;
};

struct CodecState {
    std::mutex lock; // loading, unloading and the one resolution
    std::atomic<platform::ModuleHandle> module{nullptr};
    bool unresolved = true;
    bool usable = false;
    bool refused = false; // an unusable module stays unloaded for the run
    J2kEntryPoints entry;
};

CodecState& Codec()
{
    static CodecState state;
    return state;
}

template <typename Function>
bool Resolve(platform::ModuleHandle module, const char* name, Function& out)
{
    out = reinterpret_cast<Function>(platform::ModuleSymbol(module, name));
    return out != nullptr;
}

// Resolves the entry points once; false (the module unloaded for good) when
// one is missing or the module is too old.
bool ResolveCodec(CodecState& codec)
{
    std::lock_guard guard(codec.lock);
    platform::ModuleHandle module = codec.module.load();
    if (!codec.unresolved)
        return codec.usable && module != nullptr;
    codec.unresolved = false;
    if (!module)
        return false;
    J2kEntryPoints& e = codec.entry;
    bool found = Resolve(module, "_J2K_getVersion@0", e.getVersion) &&
                 Resolve(module, "_J2K_OpenCustom@8", e.openCustom) &&
                 Resolve(module, "_J2K_OpenFile@4", e.openFile) && Resolve(module, "_J2K_Close@4", e.close) &&
                 Resolve(module, "_J2K_GetInfo@16", e.getInfo) &&
                 Resolve(module, "_J2K_GetResolutionDimensions@16", e.getResolutionDimensions) &&
                 Resolve(module, "_J2K_Decode@20", e.decode) &&
                 Resolve(module, "_J2K_getLastError@0", e.getLastError) &&
                 Resolve(module, "_J2K_getErrorStr@4", e.getErrorStr);
    if (!found || e.getVersion() < kRequiredVersion) {
        codec.entry = J2kEntryPoints{};
        codec.refused = true;
        codec.module.store(nullptr);
        platform::FreeModule(module);
        return false;
    }
    codec.usable = true;
    return true;
}

int SeekSource(void* user, long position)
{
    return static_cast<ImageSource*>(user)->Seek(position) ? 0 : -1;
}

long ReadSource(void* buffer, long bytes, void* user)
{
    if (bytes <= 0)
        return 0;
    return static_cast<long>(static_cast<ImageSource*>(user)->Read(buffer, static_cast<size_t>(bytes)));
}

void CloseSource(void*) {} // the reader closes the file itself

const J2kCallbacks kCallbacks = {SeekSource, ReadSource, CloseSource};

Image* Decode(const J2kEntryPoints& e, ImageSource& source)
{
    void* handle = e.openCustom(&source, &kCallbacks);
    if (!handle) {
        (void)e.getErrorStr(e.getLastError());
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    if (e.getInfo(handle, &width, &height, &components) != 0) {
        e.close(handle);
        return nullptr;
    }
    e.getResolutionDimensions(handle, 0, &width, &height);
    std::unique_ptr<uint32_t[]> bits(width > 0 && height > 0 ? detail::AllocatePixels(width, height) : nullptr);
    if (!bits) {
        e.close(handle);
        return nullptr;
    }
    auto* buffer = reinterpret_cast<unsigned char*>(bits.get());
    int size = width * height * 4;
    int pitch = width * 4;
    if (int64_t(width) * height * 4 > INT32_MAX || e.decode(handle, &buffer, &size, "bpp=4,rl=0", &pitch) != 0) {
        e.close(handle);
        return nullptr;
    }
    e.close(handle);
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
        bits[i] |= 0xFF000000u; // JPEG 2000 pictures are always opaque
    return new Image(width, height, bits.release());
}

} // namespace

void LoadJPEG2000Codec()
{
    CodecState& codec = Codec();
    std::lock_guard guard(codec.lock);
    if (!codec.module.load() && !codec.refused)
        codec.module.store(platform::LoadModule("j2k-codec"));
}

bool UnloadJPEG2000Codec()
{
    CodecState& codec = Codec();
    std::lock_guard guard(codec.lock);
    platform::ModuleHandle module = codec.module.exchange(nullptr);
    if (!module)
        return false;
    // A module loaded again later is a new one: its entry points are
    // resolved afresh.
    codec.entry = J2kEntryPoints{};
    codec.usable = false;
    codec.unresolved = true;
    platform::FreeModule(module);
    return true;
}

Image* ReadJPEG2000Image(ImageSource& source)
{
    CodecState& codec = Codec();
    if (!codec.module.load() || !ResolveCodec(codec))
        return nullptr;
    return Decode(codec.entry, source);
}

Image* ReadJPEG2000Image(const std::string& fileName)
{
    if (!Codec().module.load())
        return nullptr; // no module: the file is not even opened
    std::unique_ptr<ImageSource> source = OpenImageFile(fileName);
    return source ? ReadJPEG2000Image(*source) : nullptr;
}

} // namespace Kivo::ImageLib
