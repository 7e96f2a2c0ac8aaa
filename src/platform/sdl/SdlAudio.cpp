#include "platform/sdl/SdlAudio.h"

#include "platform/system/HostLog.h"

#include <SDL.h>
#include <dlfcn.h>

namespace platform {

namespace {

// The ALSA library prints every failure of its own to standard error, eight
// lines on a machine without a sound card while SDL looks for one. Its
// printer is replaced by one that says nothing; the failure that matters is
// logged once below. The library stays loaded so that SDL finds it with the
// quiet printer set.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa()
{
    static const bool done = [] {
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        using Printer = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetPrinter = int (*)(Printer);
        auto set = reinterpret_cast<SetPrinter>(dlsym(library, "snd_lib_error_set_handler"));
        if (set)
            set(&QuietAlsaError);
        return set != nullptr;
    }();
    (void)done;
}

class SdlAudioDevice final : public AudioDevice {
public:
    ~SdlAudioDevice() override
    {
        if (device_ != 0)
            SDL_CloseAudioDevice(device_);
        if (started_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* Name() const override { return "sdl"; }

    bool Open(std::string* why)
    {
        QuietAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (why)
                *why = std::string("SDL audio could not start: ") + SDL_GetError();
            return false;
        }
        started_ = true;
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(kMixRate);
        wanted.format = AUDIO_S16SYS;
        wanted.channels = kMixChannels;
        wanted.samples = 1024;
        wanted.callback = &SdlAudioDevice::Callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts to whatever the hardware wants.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device_ == 0) {
            if (why)
                *why = std::string("SDL could not open the audio device: ") + SDL_GetError();
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

private:
    static void Callback(void* self, Uint8* stream, int length)
    {
        auto* device = static_cast<SdlAudioDevice*>(self);
        device->Mixer().Render(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 4);
    }

    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
};

} // namespace

std::shared_ptr<AudioDevice> OpenSdlAudioDevice(std::string* why)
{
    auto device = std::make_shared<SdlAudioDevice>();
    std::string reason;
    if (!device->Open(&reason)) {
        LogHostMessage("No sound device: the game runs silent (" + reason + ")");
        if (why)
            *why = reason;
        return nullptr;
    }
    return device;
}

} // namespace platform
