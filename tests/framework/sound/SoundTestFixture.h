#pragma once

// A sound manager over a headless device, working in a scratch folder that
// is the current folder for the test, so sounds load by relative names.

#include "framework/sound/DSoundInstance.h"
#include "framework/sound/DSoundManager.h"
#include "platform/files/Folders.h"
#include "platform/ScratchFolder.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/headless/HeadlessAudio.h"
#include "support/SoundBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sound_test {

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = platform::CurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(folder_.path()));
        device = std::make_shared<platform::HeadlessAudioDevice>();
        manager = std::make_unique<Kivo::DSoundManager>(device);
    }
    void TearDown() override
    {
        manager.reset();
        platform::SetCurrentDirectory(previous_);
    }

    void Write(const std::string& name, const Bytes& bytes)
    {
        ASSERT_TRUE(platform_test::WriteFileBytes(folder_ / name, AsString(bytes))) << name;
    }
    Bytes ReadBack(const std::string& name)
    {
        Bytes out;
        platform::ReadWholeFile(folder_ / name, out);
        return out;
    }
    // A mono 16-bit 44100 Hz WAV of `frames` copies of `value`.
    void WriteTone(const std::string& name, std::int16_t value, std::size_t frames = 100)
    {
        Write(name, MakeWav(WavLayout{}, Pcm16(std::vector<std::int16_t>(frames, value))));
    }
    std::string Path(const std::string& name) const { return folder_ / name; }

    platform_test::ScratchFolder folder_;
    std::string previous_;
    std::shared_ptr<platform::HeadlessAudioDevice> device;
    std::unique_ptr<Kivo::DSoundManager> manager;
};

} // namespace sound_test
