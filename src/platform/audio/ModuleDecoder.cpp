// Tracker modules through libopenmpt.

#include "platform/audio/MusicDecoder.h"

#include <libopenmpt/libopenmpt.h>

#include <cmath>

namespace platform {

namespace {

// Reading and the conversions between seconds and frames must share this rate, or seeks would land
// in the wrong place.
constexpr std::uint32_t kModuleRate = 44100;

class ModuleMusicDecoder final : public MusicDecoder {
public:
    explicit ModuleMusicDecoder(openmpt_module* module) : module_(module)
    {
        // A length that is not finite, not positive or a day or more leaves lengthFrames_ at 0,
        // and Seek then accepts only frame 0. The finite test also keeps the cast defined. 90.5
        // seconds gives 3991050 frames.
        double seconds = openmpt_module_get_duration_seconds(module_);
        if (std::isfinite(seconds) && seconds > 0.0 && seconds < 86400.0)
            lengthFrames_ = static_cast<std::uint64_t>(seconds * kModuleRate);
    }
    // The decoder owns the module, and copying is deleted because two copies would destroy it
    // twice.
    ~ModuleMusicDecoder() override { openmpt_module_destroy(module_); }
    ModuleMusicDecoder(const ModuleMusicDecoder&) = delete;
    ModuleMusicDecoder& operator=(const ModuleMusicDecoder&) = delete;

    int Channels() const override { return 2; }
    std::uint32_t Rate() const override { return kModuleRate; }
    std::uint64_t LengthFrames() const override { return lengthFrames_; }

    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        // The library returns the frames it rendered, 0 at the end of the song.
        return openmpt_module_read_interleaved_stereo(module_, kModuleRate, frames, out);
    }

    bool Seek(std::uint64_t frame) override
    {
        if (frame > lengthFrames_)
            return false;
        openmpt_module_set_position_seconds(module_, static_cast<double>(frame) / kModuleRate);
        return true;
    }

    bool SeekOrder(int order, int row, std::uint64_t& frame) override
    {
        if (order < 0 || order >= openmpt_module_get_num_orders(module_) || row < 0)
            return false;
        // The order entry must name an existing pattern before the row can be checked, as the
        // number of rows depends on the pattern.
        int pattern = openmpt_module_get_order_pattern(module_, order);
        if (pattern < 0 || pattern >= openmpt_module_get_num_patterns(module_) ||
            row >= openmpt_module_get_pattern_num_rows(module_, pattern))
            return false;
        double seconds = openmpt_module_set_position_order_row(module_, order, row);
        // Reports the position reached in frames, so 2 seconds gives 88200; the start or an
        // unusable time gives 0.
        frame = std::isfinite(seconds) && seconds > 0.0 ? static_cast<std::uint64_t>(seconds * kModuleRate) : 0;
        return true;
    }

    bool IsModule() const override { return true; }

private:
    openmpt_module* module_;
    std::uint64_t lengthFrames_ = 0;
};

} // namespace

std::unique_ptr<MusicDecoder> OpenModuleDecoder(const std::uint8_t* data, std::size_t size)
{
    if (!data || size == 0)
        return nullptr;
    int error = 0;
    const char* message = nullptr;
    // The size is passed twice, as the bytes at hand and as the full file size, since the whole
    // file is in memory. A result other than success is a refusal.
    int probe = openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, data, size, size,
                                          openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr,
                                          &error, &message);
    openmpt_free_string(message);
    if (probe != OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS)
        return nullptr;
    // Cleared so that the second free cannot release the first message again.
    message = nullptr;
    openmpt_module* module = openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent, nullptr,
                                                                openmpt_error_func_ignore, nullptr, &error,
                                                                &message, nullptr);
    openmpt_free_string(message);
    if (!module)
        return nullptr;
    return std::make_unique<ModuleMusicDecoder>(module);
}

} // namespace platform
