/*
 * These tests pin down how the WAV, AU and Ogg readers turn file bytes into PCM, and what the WAV
 * writers put on disk. Input is built in memory or read from a fixture, wrapped in a
 * MemorySoundSource and handed to a reader, which asks a CollectingTarget for space, fills it and
 * commits. The tests then compare the format and bytes the target holds. The cached WAV tests also
 * go the other way, writing a file, checking its layout byte by byte and reading it back with a
 * source time.
 */
#include "support/TestPaths.h"
#include "framework/sound/SoundReaders.h"
#include "platform/files/File.h"
#include "platform/files/FileSystem.h"
#include "platform/ScratchFolder.h"
#include "support/SoundBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using namespace sound_test;
using Kivo::MemorySoundSource;

// Collects what a reader produces.
class CollectingTarget final : public Kivo::PcmTarget {
public:
    // Filling with 0xCC makes bytes that a reader leaves unwritten show up in the comparisons. The
    // returned pointer is into data, so a second Allocate may invalidate the first.
    std::uint8_t* Allocate(const platform::PcmFormat& f, std::uint32_t bytes) override
    {
        format = f;
        data.assign(bytes, 0xCC);
        allocations++;
        return data.data();
    }
    bool Commit() override
    {
        committed = true;
        return true;
    }
    platform::PcmFormat format;
    Bytes data;
    int allocations = 0;
    bool committed = false;
};

// With the default empty time function a plain WAV can be read without any source time to check
// against.
bool ReadWav(const Bytes& file, CollectingTarget& target, const Kivo::SourceTimeFunction& time = {})
{
    MemorySoundSource source(file.data(), file.size());
    return Kivo::ReadWavSound(source, target, time);
}

// A missing fixture is recorded as a failure but does not stop the test, so the caller still gets
// whatever was read.
Bytes ReadFixture(const char* name)
{
    Bytes out;
    EXPECT_TRUE(platform::ReadWholeFile(std::string(VORLANE_FIXTURES_DIR) + "/sound/" + name, out)) << name;
    return out;
}

TEST(WavReaderTest, AcceptsPcmAndRefusesBadFormats)
{
    Bytes pcm = Pcm16({1, 2, 3, 4});
    struct Case {
        const char* name;
        Bytes file;
        bool ok;
        platform::PcmFormat format;
        std::uint32_t bytes;
    };
    // The header claims 0x7FFFFFFF bytes of samples while only 8 follow.
    WavLayout tooBig;
    tooBig.statedDataSize = 0x7FFFFFFF;
    // Two channels of 16 bits make a 4-byte frame. Three samples are 6 bytes, so one whole frame
    // of 4 bytes is kept and 2 bytes are dropped.
    WavLayout odd;
    odd.channels = 2;
    // The layout values are format tag, channels, rate, bits and whether a fmt chunk is written.
    // The case without fmt passes 44100 but expects 22050, which shows that the reader falls back
    // to its own default.
    const Case cases[] = {
        {"16-bit mono", MakeWav(WavLayout{}, pcm), true, {1, 16, 44100}, 8},
        {"8-bit stereo", MakeWav(WavLayout{1, 2, 8000, 8}, pcm), true, {2, 8, 8000}, 8},
        {"missing fmt plays as 16-bit mono 22050", MakeWav(WavLayout{1, 1, 44100, 16, false}, pcm), true, {1, 16, 22050}, 8},
        {"partial last frame is dropped", MakeWav(odd, Pcm16({1, 2, 3})), true, {2, 16, 44100}, 4},
        {"IMA ADPCM", MakeWav(WavLayout{0x11, 1, 44100, 16}, pcm), false, {}, 0},
        {"no channels", MakeWav(WavLayout{1, 0, 44100, 16}, pcm), false, {}, 0},
        {"three channels", MakeWav(WavLayout{1, 3, 44100, 16}, pcm), false, {}, 0},
        {"zero bits", MakeWav(WavLayout{1, 1, 44100, 0}, pcm), false, {}, 0},
        {"24 bits", MakeWav(WavLayout{1, 1, 44100, 24}, pcm), false, {}, 0},
        {"rate 0", MakeWav(WavLayout{1, 1, 0, 16}, pcm), false, {}, 0},
        {"data larger than the file", MakeWav(tooBig, pcm), false, {}, 0},
        {"empty data", MakeWav(WavLayout{}, {}), false, {}, 0},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, {}, 0},
        {"truncated header", Bytes{'R', 'I', 'F', 'F'}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectingTarget target;
        EXPECT_EQ(ReadWav(c.file, target), c.ok);
        if (c.ok) {
            EXPECT_EQ(target.format, c.format);
            EXPECT_EQ(target.data.size(), c.bytes);
            // The length comes from the target, so the case with the dropped frame compares just
            // its first 4 bytes, which are the same samples 1 and 2 that pcm starts with.
            EXPECT_TRUE(std::equal(target.data.begin(), target.data.end(), pcm.begin()));
        } else {
            // A refused file may already have asked for space; what matters here is that it was
            // not committed.
            EXPECT_FALSE(target.committed);
        }
    }
}

TEST(WavReaderTest, OddChunkWithPadByteLosesTheWalk)
{
    Bytes file = MakeWav(WavLayout{}, Pcm16({5, 6}));
    // "junk" of 3 bytes plus the pad byte of the RIFF rules, before "fmt ".
    Bytes junk = {'j', 'u', 'n', 'k', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 12 is just past "RIFF", the size and "WAVE", so the junk chunk becomes the first one
    // in the walk.
    file.insert(file.begin() + 12, junk.begin(), junk.end());
    CollectingTarget target;
    // The walk steps by the stated size alone: 12 + 8 + 3 = 23, which is the pad byte, so the next
    // chunk id is read one byte early and fmt and data are not recognised.
    EXPECT_FALSE(ReadWav(file, target));
    // Without the pad byte the chunk walk finds the rest.
    file.erase(file.begin() + 23);
    EXPECT_TRUE(ReadWav(file, target));
}

TEST(WavReaderTest, CachedCopiesAreNeverWrittenThroughALink)
{
    platform_test::ScratchFolder folder;
    platform_test::ScratchFolder elsewhere;
    const std::string outside = elsewhere / "outside.txt";
    ASSERT_TRUE(platform_test::WriteFileBytes(outside, "not a sound"));
    const Bytes pcm = Pcm16({1, 2, 3, 4});
    for (const char* name : {"cached.wav", "plain.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = folder / name;
        // A link at the copy's own name and at its temporary name.
        std::filesystem::create_symlink(outside, path);
        std::filesystem::create_symlink(outside, path + ".tmp");
        // Both writers get the same four samples, 8 bytes in all, and must treat existing links
        // the same way.
        const bool written = std::string(name) == "cached.wav"
                                 ? Kivo::WriteCachedWav(path, {1, 16, 8000}, pcm.data(), 8, "snd\\a.ogg", 5)
                                 : Kivo::WritePlainWav(path, {1, 16, 8000}, pcm.data(), 8);
        EXPECT_TRUE(written);
        EXPECT_EQ(platform_test::ReadFileBytes(outside), "not a sound");
        // The link itself has to be replaced by a regular file; writing through it would have
        // changed outside.txt.
        EXPECT_FALSE(std::filesystem::is_symlink(path));
        // symlink_status looks at the name itself. A plain exists(path) would follow a leftover
        // link and report on outside.txt instead.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path + ".tmp")));
        Bytes file;
        ASSERT_TRUE(platform::ReadWholeFile(path, file));
        EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    }
}

TEST(WavReaderTest, CachedFilesRoundTripAndCheckTheirSourceTime)
{
    platform_test::ScratchFolder folder;
    Bytes pcm = Pcm16({100, -100, 32767, -32768, 0, 7});
    platform::PcmFormat format{2, 16, 32000};
    std::string path = folder / "c.wav";
    ASSERT_TRUE(Kivo::WriteCachedWav(path, format, pcm.data(), std::uint32_t(pcm.size()), "snd\\boom.ogg",
                                     0x0123456789ABCDEFull));
    Bytes file;
    ASSERT_TRUE(platform::ReadWholeFile(path, file));
    const std::size_t n = 12;
    // With a 12-byte name and 12 bytes of samples the file is 71 + 12 + 12 = 95 bytes. A change to
    // any chunk before the samples moves the offsets checked below.
    ASSERT_EQ(file.size(), 71 + n + pcm.size());
    EXPECT_EQ(std::memcmp(file.data() + 36, "dep ", 4), 0);
    // The dep chunk holds two bytes ahead of the name, the name itself and eight bytes of time: 2
    // + 12 + 8 = 22.
    EXPECT_EQ(file[40], n + 10);
    EXPECT_EQ(std::memcmp(file.data() + 46, "snd\\boom.ogg", n), 0);
    EXPECT_EQ(file[46 + n], 0xEF); // the time, low word first
    EXPECT_EQ(file[53 + n], 0x01);
    EXPECT_EQ(std::memcmp(file.data() + 54 + n, "xor ", 4), 0);
    EXPECT_EQ(file[62 + n], Kivo::kCacheScrambleByte);
    EXPECT_EQ(std::memcmp(file.data() + 63 + n, "data", 4), 0);
    // Samples are stored XORed with the byte kept in the xor chunk. XOR undoes itself, so the read
    // below must give back the plain samples.
    EXPECT_EQ(file[71 + n], std::uint8_t(pcm[0] ^ Kivo::kCacheScrambleByte));

    std::string askedFor;
    auto sameTime = [&](const std::string& name) {
        askedFor = name;
        return 0x0123456789ABCDEFull;
    };
    CollectingTarget target;
    ASSERT_TRUE(ReadWav(file, target, sameTime));
    EXPECT_EQ(askedFor, "snd\\boom.ogg");
    EXPECT_EQ(target.format, format);
    EXPECT_EQ(target.data, pcm);

    // One time differs in the lowest bit and one in the highest byte, so a comparison of only half
    // the value would be caught. Zero shows that an unknown time does not count as a match.
    for (std::uint64_t other : {0x0123456789ABCDEEull, 0x1123456789ABCDEFull, 0ull}) {
        CollectingTarget stale;
        EXPECT_FALSE(ReadWav(file, stale, [&](const std::string&) { return other; })) << other;
    }
}

TEST(WavReaderTest, LongDependencyNamesAreCutTo255Bytes)
{
    platform_test::ScratchFolder folder;
    std::string name(300, 'n');
    Bytes pcm = Pcm16({1, 2});
    ASSERT_TRUE(Kivo::WriteCachedWav(folder / "long.wav", {1, 16, 44100}, pcm.data(), 4, name, 0));
    Bytes file;
    ASSERT_TRUE(platform::ReadWholeFile(folder / "long.wav", file));
    std::string askedFor;
    CollectingTarget target;
    // The result is left unchecked because the test is about the name passed to the time function,
    // which must be the first 255 of the 300 characters.
    ReadWav(file, target, [&](const std::string& asked) {
        askedFor = asked;
        return std::uint64_t(0);
    });
    EXPECT_EQ(askedFor, std::string(255, 'n'));
}

TEST(AuReaderTest, MuLawTable)
{
    struct Case {
        std::uint8_t in;
        std::int16_t out;
    };
    // Codes that differ only in the top bit give opposite signs, such as 0xF0 for 120 and 0x70 for
    // -120, and both zero codes give 0. The 0xE0 case works out as (15 * 4 + 32) * 4 = 368.
    for (Case c : {Case{0xFF, 0}, Case{0x7F, 0}, Case{0xF0, 120}, Case{0x80, 31616}, Case{0x00, -31616},
                   Case{0xE0, (0xF * 4 + 0x20) * 4}, Case{0x70, -120}}) {
        EXPECT_EQ(Kivo::MuLawToPcm16(c.in), c.out) << int(c.in);
    }
}

TEST(AuReaderTest, DecodesAndBoundsBySize)
{
    struct Case {
        const char* name;
        std::uint32_t encoding;
        std::uint32_t channels;
        Bytes data;
        std::uint32_t statedSize;
        bool ok;
        platform::PcmFormat format;
        Bytes expect;
    };
    // Signed 8-bit samples move up by 0x80, wrapping within a byte: 0x7F becomes 0xFF and 0x80
    // becomes 0x00. In the stereo case a stated size of 1000 is cut to the 5 bytes present, then
    // to two whole frames of 2 bytes. Mu-law doubles the size, as each byte becomes one 16-bit
    // sample.
    const Case cases[] = {
        {"mu-law to 16 bits", 1, 1, {0xFF, 0x80}, 2, true, {1, 16, 8000}, Pcm16({0, 31616})},
        {"signed 8-bit becomes unsigned", 2, 1, {0x00, 0x7F, 0x80, 0xFF}, 4, true, {1, 8, 8000}, {0x80, 0xFF, 0x00, 0x7F}},
        {"unknown size reads to the end", 2, 1, {0x10, 0x20}, 0xFFFFFFFF, true, {1, 8, 8000}, {0x90, 0xA0}},
        {"size past the end is cut", 2, 2, {1, 2, 3, 4, 5}, 1000, true, {2, 8, 8000}, {0x81, 0x82, 0x83, 0x84}},
        {"a smaller size is kept", 2, 1, {1, 2, 3}, 2, true, {1, 8, 8000}, {0x81, 0x82}},
        {"16-bit linear is refused", 3, 1, {0, 0}, 2, false, {}, {}},
        {"no channels", 2, 0, {0, 0}, 2, false, {}, {}},
        {"no data", 2, 1, {}, 0xFFFFFFFF, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = MakeAu(c.encoding, 8000, c.channels, c.data, c.statedSize);
        MemorySoundSource source(file.data(), file.size());
        CollectingTarget target;
        EXPECT_EQ(Kivo::ReadAuSound(source, target), c.ok);
        if (c.ok) {
            EXPECT_EQ(target.format, c.format);
            EXPECT_EQ(target.data, c.expect);
        }
    }
    // The loop above writes a rate of 8000 into each file, so the zero rate needs its own.
    Bytes rateZero = MakeAu(2, 0, 1, {1, 2}, 2);
    MemorySoundSource source(rateZero.data(), rateZero.size());
    CollectingTarget target;
    EXPECT_FALSE(Kivo::ReadAuSound(source, target));
}

TEST(OggReaderTest, DecodesTheWholeFileToSixteenBits)
{
    struct Case {
        const char* file;
        platform::PcmFormat format;
        std::uint32_t bytes;
    };
    // One second of mono is 44100 frames of 2 bytes, or 88200. The stereo tone is 2205 frames of 4
    // bytes, a tenth of a second at 22050 Hz.
    for (const Case& c : {Case{"tone_mono_44100_1s.ogg", {1, 16, 44100}, 88200},
                          Case{"tone_stereo_22050.ogg", {2, 16, 22050}, 2205 * 4}}) {
        SCOPED_TRACE(c.file);
        Bytes file = ReadFixture(c.file);
        MemorySoundSource source(file.data(), file.size());
        CollectingTarget target;
        ASSERT_TRUE(Kivo::ReadOggSound(source, target));
        EXPECT_EQ(target.format, c.format);
        EXPECT_EQ(target.data.size(), c.bytes);
        // A half-scale tone: loud somewhere, never clipped.
        int peak = 0;
        // Samples are put together low byte first and cast to 16 bits to restore the sign before
        // taking the size.
        for (std::size_t i = 0; i + 1 < target.data.size(); i += 2)
            peak = std::max(peak, std::abs(int(std::int16_t(target.data[i] | target.data[i + 1] << 8))));
        // Half scale is about 16384. The band around it leaves room for lossy coding yet catches
        // silence, wrong byte order or wrong scaling.
        EXPECT_GT(peak, 12000);
        EXPECT_LT(peak, 20000);
    }
}

TEST(OggReaderTest, RefusesWhatIsNotVorbis)
{
    Bytes file = ReadFixture("tone_mono_44100_1s.ogg");
    // Sixty bytes begin like a real Ogg file but cannot hold the three headers a Vorbis stream
    // needs before its audio.
    Bytes headerOnly(file.begin(), file.begin() + 60);
    for (const Bytes& bytes : {Bytes{}, Bytes{'O', 'g', 'g', 'S'}, headerOnly, MakeWav(WavLayout{}, Pcm16({1}))}) {
        MemorySoundSource source(bytes.data(), bytes.size());
        CollectingTarget target;
        EXPECT_FALSE(Kivo::ReadOggSound(source, target));
        // Refusal has to come before the reader asks the target for any space.
        EXPECT_EQ(target.allocations, 0);
    }
}

} // namespace
