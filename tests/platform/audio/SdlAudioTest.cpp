#include "platform/audio/AudioDevice.h"
#include "platform/audio/MusicChannel.h"
#include "platform/audio/SoundBuffer.h"
#include "support/SoundBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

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

} // namespace
