// The MP3 and tracker-module decoders and the module channels' order
// positions, over the files mediamake made.

#include "platform/audio/AudioMixer.h"
#include "platform/audio/MusicChannel.h"
#include "platform/audio/MusicDecoder.h"
#include "platform/files/FileSystem.h"
#include "platform/headless/HeadlessAudio.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using test_media::ToneFrequency;

// A file that cannot be read fails the test by name but does not stop it.
std::vector<std::uint8_t> Media(const std::string& name)
{
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(platform::ReadWholeFile(test_media::Path(name), bytes)) << name;
    return bytes;
}

// Read may deliver fewer frames than asked, so it is called until the request is met or it returns
// 0. Counts are in frames while the buffer holds samples: 22050 stereo frames need 44100 elements.
// The result is cut to what arrived, so its size tells how much was decoded.
std::vector<std::int16_t> ReadFrames(platform::MusicDecoder& decoder, std::size_t frames)
{
    std::vector<std::int16_t> out(frames * std::size_t(decoder.Channels()));
    std::size_t got = 0;
    while (got < frames) {
        std::size_t n = decoder.Read(out.data() + got * std::size_t(decoder.Channels()), frames - got);
        if (n == 0)
            break;
        got += n;
    }
    out.resize(got * std::size_t(decoder.Channels()));
    return out;
}

// Both channels of stereo samples summed into one.
std::vector<std::int16_t> Mono(const std::vector<std::int16_t>& stereo)
{
    std::vector<std::int16_t> out;
    // The sum is made in int and halved, so 30000 and 30000 give 30000 without overflow. An odd
    // sample at the end is left out.
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2)
        out.push_back(std::int16_t((stereo[i] + stereo[i + 1]) / 2));
    return out;
}

TEST(Mp3Decoder, DecodesTheToneAndSeeksInIt)
{
    const std::vector<std::uint8_t> file = Media("tone.mp3");
    std::unique_ptr<platform::MusicDecoder> decoder = platform::OpenMp3Decoder(file.data(), file.size());
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Channels(), 1);
    EXPECT_EQ(decoder->Rate(), 44100u);
    // One second, give or take the encoder's delay and padding.
    EXPECT_GE(decoder->LengthFrames(), 44100u);
    // An MPEG-1 Layer III frame holds 1152 samples, so up to 3456 extra frames are allowed, 47556
    // in total. The read of 100000 below therefore reaches the end.
    EXPECT_LE(decoder->LengthFrames(), 44100u + 3 * 1152u);
    std::vector<std::int16_t> all = ReadFrames(*decoder, 100000);
    EXPECT_EQ(all.size(), decoder->LengthFrames());
    // Leaves out the first tenth of a second and whatever follows 0.9 seconds, where the encoder's
    // delay and padding would disturb the measurement.
    std::vector<std::int16_t> middle(all.begin() + 4410, all.begin() + 39690);
    EXPECT_NEAR(ToneFrequency(middle, 44100), test_media::kToneHz, 1.0);
    // A sine's RMS is its peak divided by the square root of two: for 12000 that is about 8485.
    EXPECT_NEAR(test_media::Rms(middle), 12000 / 1.41421356, 600);

    // Seeking must be exact to the sample: frames 22050 to 26459 have to equal those of the
    // straight read.
    ASSERT_TRUE(decoder->Seek(22050));
    std::vector<std::int16_t> again = ReadFrames(*decoder, 4410);
    ASSERT_EQ(again.size(), 4410u);
    for (std::size_t i = 0; i < again.size(); ++i)
        ASSERT_EQ(again[i], all[22050 + i]) << i;
    EXPECT_FALSE(decoder->Seek(decoder->LengthFrames() + 1));
}

// Refusal is a null decoder, not one of zero length. The 100-byte piece begins like a good file,
// so its start alone must not be enough to accept it.
TEST(Mp3Decoder, RefusesWhatIsNotMpegAudio)
{
    const std::vector<std::uint8_t> tone = Media("tone.mp3");
    std::vector<std::vector<std::uint8_t>> cases = {
        {},
        std::vector<std::uint8_t>(500, 0x41),
        {0xFF, 0xFB, 0x90, 0x00},               // a frame header and nothing after it
        {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4},   // sync bits with a reserved layer and rate
        std::vector<std::uint8_t>(tone.begin(), tone.begin() + 100), // less than one frame
        Media("tune.mod"),
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(platform::OpenMp3Decoder(cases[i].data(), cases[i].size()), nullptr) << "case " << i;
}

// Three orders of equal length each carry their own tone, so the measured frequency tells which
// order is playing.
TEST(ModuleDecoder, PlaysEachOrderAndSeeksToOrders)
{
    const std::vector<std::uint8_t> file = Media("tune.mod");
    std::unique_ptr<platform::MusicDecoder> decoder = platform::OpenModuleDecoder(file.data(), file.size());
    ASSERT_NE(decoder, nullptr);
    EXPECT_TRUE(decoder->IsModule());
    EXPECT_EQ(decoder->Channels(), 2);
    EXPECT_EQ(decoder->Rate(), 44100u);
    EXPECT_NEAR(double(decoder->LengthFrames()) / 44100, 3 * test_media::kTuneOrderSeconds, 0.02);
    // Goes backwards, so the expected tone cannot come from simply playing on after the previous
    // piece.
    for (int order = 2; order >= 0; --order) {
        std::uint64_t frame = 0;
        ASSERT_TRUE(decoder->SeekOrder(order, 0, frame)) << order;
        // SeekOrder reports the frame where the order begins: order 2 lies two order lengths from
        // the start.
        EXPECT_NEAR(double(frame) / 44100, order * test_media::kTuneOrderSeconds, 0.01) << order;
        std::vector<std::int16_t> piece = Mono(ReadFrames(*decoder, 22050));
        EXPECT_NEAR(ToneFrequency(piece, 44100), test_media::kTuneHz[order], test_media::kTuneHz[order] * 0.02)
            << order;
    }
    std::uint64_t frame = 0;
    // The tune has orders 0 to 2 and a pattern has rows 0 to 63, so these are the first values
    // outside each range and a negative order.
    EXPECT_FALSE(decoder->SeekOrder(3, 0, frame));
    EXPECT_FALSE(decoder->SeekOrder(0, 64, frame));
    EXPECT_FALSE(decoder->SeekOrder(-1, 0, frame));
    // Played through, the module ends (the last row's ticks may ring on a
    // little past the length).
    ASSERT_TRUE(decoder->Seek(0));
    // Asks for 200000 frames, about 4.5 seconds, and halves the sample count to get stereo frames.
    EXPECT_NEAR(double(ReadFrames(*decoder, 200000).size() / 2) / 44100, 3 * test_media::kTuneOrderSeconds, 0.15);
    // After its end the decoder keeps returning nothing; it does not start over.
    EXPECT_EQ(ReadFrames(*decoder, 100).size(), 0u);
}

TEST(ModuleDecoder, RefusesOtherData)
{
    const std::vector<std::uint8_t> file = Media("tune.mod");
    std::vector<std::vector<std::uint8_t>> cases = {
        {},
        std::vector<std::uint8_t>(2000, 0),
        Media("tone.mp3"),
        std::vector<std::uint8_t>(file.begin(), file.begin() + 1000), // cut before its patterns
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(platform::OpenModuleDecoder(cases[i].data(), cases[i].size()), nullptr) << "case " << i;
}

TEST(ModuleChannel, OrderPositionsAmplificationAndStreamsNamedOtherwise)
{
    // The order sits in the low 16 bits and the row starts at bit 16, under a fixed pattern of
    // high bits. Order 0x12345 loses its top digit and becomes 0x2345; with row 3 the low half
    // reads 0x80032345.
    EXPECT_EQ(platform::MusicChannel::OrderPosition(2, 0), 0xFFFFFFFF80000002ull);
    EXPECT_EQ(platform::MusicChannel::OrderPosition(0x12345, 3), 0xFFFFFFFF80032345ull);

    platform::HeadlessAudioDevice device;
    std::vector<std::uint8_t> file = Media("tune.mod");
    std::shared_ptr<platform::MusicChannel> channel = device.Mixer().CreateModuleMusic(file.data(), file.size());
    file.assign(file.size(), 0); // the channel holds its own copy
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->IsModule());
    ASSERT_TRUE(channel->SetPosition(platform::MusicChannel::OrderPosition(2, 0)));
    // Set as an order but read back in bytes: a 16-bit stereo frame takes 4, so one second is
    // 44100 * 4.
    EXPECT_NEAR(double(channel->Position()) / (44100 * 4), 2 * test_media::kTuneOrderSeconds, 0.01);
    channel->Play(false);
    std::vector<std::int16_t> normal = Mono(device.Render(11025));
    EXPECT_NEAR(ToneFrequency(normal, 44100), test_media::kTuneHz[2], test_media::kTuneHz[2] * 0.02);
    EXPECT_FALSE(channel->SetPosition(platform::MusicChannel::OrderPosition(7, 0)));

    // Amplification 100 doubles the module's level, 0 silences it.
    ASSERT_TRUE(channel->SetPosition(platform::MusicChannel::OrderPosition(1, 0)));
    // Both measurements start at order 1 and span the same 8820 frames, so their ratio depends on
    // the amplification alone.
    double half = test_media::Rms(Mono(device.Render(8820)));
    ASSERT_TRUE(channel->SetPosition(platform::MusicChannel::OrderPosition(1, 0)));
    channel->SetAmplification(100);
    double full = test_media::Rms(Mono(device.Render(8820)));
    // Rules out near silence, for which the ratio below would mean nothing.
    EXPECT_GT(half, 500);
    EXPECT_NEAR(full / half, 2.0, 0.1);
    channel->SetAmplification(0);
    EXPECT_EQ(test_media::Rms(device.Render(4410)), 0.0);

    // A stream is made of a module or an MP3 file whatever its name says.
    auto mod = std::make_shared<const std::vector<std::uint8_t>>(Media("tune.mod"));
    auto mp3 = std::make_shared<const std::vector<std::uint8_t>>(Media("tone.mp3"));
    std::shared_ptr<platform::MusicChannel> fromModule = device.Mixer().CreateMusic(mod);
    std::shared_ptr<platform::MusicChannel> fromMp3 = device.Mixer().CreateMusic(mp3);
    ASSERT_NE(fromModule, nullptr);
    ASSERT_NE(fromMp3, nullptr);
    EXPECT_TRUE(fromModule->IsModule());
    EXPECT_FALSE(fromMp3->IsModule());
    EXPECT_EQ(fromMp3->Rate(), 44100u);
    // Bytes positions never reach a stream as an order.
    EXPECT_FALSE(fromMp3->SetPosition(platform::MusicChannel::OrderPosition(0, 0)));
}

} // namespace
