#include "platform/audio/AudioDevice.h"
#include "platform/audio/MusicChannel.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/system/HostLog.h"
#include "support/SoundBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// SDL's dummy driver consumes the mix in real time without a sound card, so
// a short sound and a short song must run to their ends.
TEST(SdlAudioTest, DummyDriverPlaysASoundAndASongToTheirEnds)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    auto device = platform::OpenAudioDevice("sdl", &why);
    ASSERT_NE(device, nullptr) << why;
    EXPECT_STREQ(device->Name(), "sdl");

    auto voice = device->Mixer().CreateBuffer(platform::PcmFormat{1, 16, 44100}, 2 * 2205); // 50 ms
    ASSERT_NE(voice, nullptr);
    auto song = device->Mixer().CreateMusic(std::make_shared<const std::vector<std::uint8_t>>(sound_test::MakeWav(
        sound_test::WavLayout{}, sound_test::Pcm16(std::vector<std::int16_t>(2205, 1000)))));
    ASSERT_NE(song, nullptr);
    voice->Play(false);
    song->Play(true);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((voice->IsPlaying() || song->State() == platform::MusicState::Playing) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_EQ(song->State(), platform::MusicState::Stopped);
    EXPECT_EQ(song->Position(), song->Length());
}

// ALSA with a configuration that names no device, as on a machine without
// a sound card: the host library's own complaints stay off standard error
// and the log says once that there is no sound device.
TEST(SdlAudioTest, WithoutASoundDeviceTheLogSaysSoOnceAndAlsaStaysQuiet)
{
    const std::string folder = platform::CreateTempFolder("sdl-audio");
    const std::string config = folder + "/asound.conf";
    std::ofstream(config) << "# no devices\n";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    std::vector<std::string> lines;
    platform::SetHostLogSink([&lines](std::string_view line) { lines.emplace_back(line); });
    ::testing::internal::CaptureStderr();
    std::string why;
    auto device = platform::OpenAudioDevice("sdl", &why);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    platform::SetHostLogSink({});
    unsetenv("ALSA_CONFIG_PATH");
    unsetenv("SDL_AUDIODRIVER");
    platform::DeleteTree(folder);

    EXPECT_EQ(device, nullptr);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("No sound device", 0), 0u) << lines[0];
}

} // namespace
