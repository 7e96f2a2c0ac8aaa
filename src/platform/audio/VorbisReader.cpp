/*
 * Decodes Ogg Vorbis through Tremor from an abstract byte source, with an in-memory source
 * included. Tremor pulls its input through C callbacks that forward to the source, so the source
 * must stay alive and in place from Open until Close. Reads and seeks fail while no stream is
 * open.
 */
#include "platform/audio/VorbisReader.h"

#include <tremor/ivorbisfile.h>

#include <climits>
#include <cstring>

namespace platform {

// position_ stays at or below size_, here and in Seek, so the difference cannot wrap. At the end
// this returns 0.
std::size_t MemoryVorbisSource::Read(void* buffer, std::size_t bytes)
{
    std::size_t n = std::min(bytes, size_ - position_);
    if (n != 0)
        std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return n;
}

bool MemoryVorbisSource::Seek(std::int64_t offset, int origin)
{
    // Origins 0, 1 and 2 count from the start, the current position and the end. A target equal to
    // size_ is valid; a refused seek leaves the position unchanged.
    std::int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<std::int64_t>(position_) : static_cast<std::int64_t>(size_);
    if (origin < 0 || origin > 2)
        return false;
    std::int64_t target = base + offset;
    if (target < 0 || target > static_cast<std::int64_t>(size_))
        return false;
    position_ = static_cast<std::size_t>(target);
    return true;
}

// open records whether file holds a stream that ov_clear must release.
struct VorbisReader::Impl {
    OggVorbis_File file{};
    bool open = false;
    int channels = 0;
    std::uint32_t rate = 0;
    std::int64_t totalFrames = -1;
};

namespace {

std::size_t ReadCallback(void* ptr, std::size_t size, std::size_t count, void* source)
{
    if (size == 0 || count == 0)
        return 0;
    // Like fread, the result counts whole items and not bytes; the test above also prevents a
    // division by zero.
    return static_cast<VorbisSource*>(source)->Read(ptr, size * count) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence)
{
    return static_cast<VorbisSource*>(source)->Seek(offset, whence) ? 0 : -1;
}

int CloseCallback(void*)
{
    return 0; // the caller owns the source
}

long TellCallback(void* source)
{
    return static_cast<long>(static_cast<VorbisSource*>(source)->Tell());
}

} // namespace

VorbisReader::VorbisReader() : impl_(std::make_unique<Impl>()) {}

VorbisReader::~VorbisReader()
{
    Close();
}

bool VorbisReader::Open(VorbisSource& source)
{
    Close();
    ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(&source, &impl_->file, nullptr, 0, callbacks) < 0) {
        // open is still false here, so Close will not call ov_clear on the failed handle.
        impl_->file = OggVorbis_File{};
        return false;
    }
    impl_->open = true;
    vorbis_info* info = ov_info(&impl_->file, -1);
    if (!info || info->channels <= 0 || info->rate <= 0) {
        // The stream did open, so it has to be released through Close.
        Close();
        return false;
    }
    impl_->channels = info->channels;
    impl_->rate = static_cast<std::uint32_t>(info->rate);
    ogg_int64_t total = ov_pcm_total(&impl_->file, -1);
    // Any error code from Tremor becomes -1, meaning an unknown length.
    impl_->totalFrames = total < 0 ? -1 : static_cast<std::int64_t>(total);
    return true;
}

void VorbisReader::Close()
{
    if (impl_->open)
        ov_clear(&impl_->file);
    impl_->open = false;
    impl_->channels = 0;
    impl_->rate = 0;
    impl_->totalFrames = -1;
}

bool VorbisReader::IsOpen() const
{
    return impl_->open;
}

int VorbisReader::Channels() const
{
    return impl_->channels;
}

std::uint32_t VorbisReader::Rate() const
{
    return impl_->rate;
}

std::int64_t VorbisReader::TotalFrames() const
{
    return impl_->totalFrames;
}

long VorbisReader::Read(void* out, std::size_t bytes)
{
    if (!impl_->open)
        return -1;
    // ov_read takes an int, so larger requests are shortened; callers must expect fewer bytes than
    // they asked for.
    int length = bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
    int section = 0;
    // Tremor writes host-order samples; the hosts built for are little-endian.
    return ov_read(&impl_->file, static_cast<char*>(out), length, &section);
}

bool VorbisReader::SeekFrame(std::int64_t frame)
{
    return impl_->open && ov_pcm_seek(&impl_->file, frame) == 0;
}

} // namespace platform
