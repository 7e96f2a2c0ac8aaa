// The packed sample content, read the way the game reads it: the archives
// from packages/ in start-up order, the resource manifest through the XML
// reader, and the media through the framework's own readers.

#include "SampleContent.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/pak/PakInterface.h"
#include "framework/sound/SoundReaders.h"
#include "framework/sound/SoundSource.h"
#include "framework/xml/XMLParser.h"
#include "platform/audio/MusicDecoder.h"
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using sample_content::Archive;
using sample_content::kLanguage;
using sample_content::kPackages;

std::string Narrow(const std::u16string& text)
{
    return platform::WideToCp1251(text);
}

std::string Attribute(const Kivo::XMLElement& e, const char16_t* name)
{
    auto it = e.attributes.find(name);
    return it == e.attributes.end() ? std::string() : Narrow(it->second);
}

class SampleContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!kPackages)
            GTEST_SKIP() << "the sample content is packed only with the game";
        ASSERT_EQ(Kivo::GetPakInterface(), pak.get());
    }

    void LoadAll()
    {
        for (const std::string& name : sample_content::ArchiveNames())
            ASSERT_TRUE(pak->LoadPakFile(Archive(name))) << name;
    }

    std::unique_ptr<Kivo::PakInterface> pak = std::make_unique<Kivo::PakInterface>();
};

// The start-up builds the names of the language archives from
// language_id.xml, which it reads from the first archive.
TEST_F(SampleContentTest, FirstArchiveNamesTheLanguageOfTheLanguageArchives)
{
    ASSERT_TRUE(pak->LoadPakFile(Archive("xml")));
    ASSERT_TRUE(pak->FileExistsInPak("language_id.xml"));
    Kivo::XMLParser parser;
    ASSERT_TRUE(parser.OpenFile("language_id.xml"));
    std::string lang;
    Kivo::XMLElement e;
    while (parser.NextElement(&e))
        if (e.type == Kivo::XMLElement::TYPE_START && e.section == u"root" && e.value == u"language")
            lang = Attribute(e, u"lang");
    ASSERT_FALSE(parser.HasFailed()) << Narrow(parser.GetErrorText());
    EXPECT_EQ(lang, kLanguage);
    EXPECT_TRUE(pak->LoadPakFile(Archive("xml_" + lang)));
    EXPECT_TRUE(pak->LoadPakFile(Archive("data_" + lang)));
}

// A resource that the manifest names must be inside the archives (loose
// files beside the executable do not count), under one of the names its
// loader tries; every picture must decode and its alpha pictures must fit.
TEST_F(SampleContentTest, EveryFileTheManifestNamesIsPackedAndReadable)
{
    LoadAll();
    const std::vector<std::string> pictureKinds = {".tga", ".jpg", ".gif", ".png"};
    const std::vector<std::string> soundKinds = {".wav", ".ogg", ".au"};
    std::vector<std::string> missing;
    auto packed = [&](const std::string& path, const std::vector<std::string>& kinds) {
        if (Kivo::StripExtension(path) != path && pak->FileExistsInPak(path))
            return true;
        for (const std::string& kind : kinds)
            if (pak->FileExistsInPak(path + kind))
                return true;
        missing.push_back(path);
        return false;
    };
    auto decode = [](const std::string& path) {
        return std::unique_ptr<Kivo::ImageLib::Image>(Kivo::ImageLib::GetImage(path, false));
    };

    Kivo::XMLParser parser;
    ASSERT_TRUE(parser.OpenFile("xml/resources.xml"));
    std::string defaultPath;
    std::vector<std::string> groups;
    int resources = 0;
    Kivo::XMLElement e;
    while (parser.NextElement(&e)) {
        if (e.type != Kivo::XMLElement::TYPE_START)
            continue;
        if (e.value == u"Resources") {
            groups.push_back(Attribute(e, u"id"));
            continue;
        }
        if (e.value == u"SetDefaults") {
            if (e.attributes.count(u"path")) {
                defaultPath = Attribute(e, u"path");
                if (!defaultPath.empty() && (defaultPath.back() == '/' || defaultPath.back() == '\\'))
                    defaultPath.pop_back();
                defaultPath += '/';
            }
            continue;
        }
        const std::string given = Attribute(e, u"path");
        if (given.empty() || given[0] == '!')
            continue; // made by the program, a system font or a copy of another font
        ++resources;
        const std::string path = defaultPath + given;
        if (e.value == u"Image") {
            if (!packed(path, pictureKinds))
                continue;
            std::unique_ptr<Kivo::ImageLib::Image> image = decode(path);
            ASSERT_TRUE(image) << path;
            const std::string alpha = Attribute(e, u"alphaimage");
            if (!alpha.empty() && packed(defaultPath + alpha, pictureKinds)) {
                std::unique_ptr<Kivo::ImageLib::Image> a = decode(defaultPath + alpha);
                ASSERT_TRUE(a) << alpha;
                EXPECT_EQ(a->GetWidth(), image->GetWidth()) << alpha;
                EXPECT_EQ(a->GetHeight(), image->GetHeight()) << alpha;
            }
            const std::string grid = Attribute(e, u"alphagrid");
            if (!grid.empty() && packed(defaultPath + grid, pictureKinds)) {
                const int rows = std::max(1, std::atoi(Attribute(e, u"rows").c_str()));
                const int cols = std::max(1, std::atoi(Attribute(e, u"cols").c_str()));
                std::unique_ptr<Kivo::ImageLib::Image> a = decode(defaultPath + grid);
                ASSERT_TRUE(a) << grid;
                EXPECT_EQ(a->GetWidth() * cols, image->GetWidth()) << grid;
                EXPECT_EQ(a->GetHeight() * rows, image->GetHeight()) << grid;
            }
        } else if (e.value == u"Sound") {
            packed(path, soundKinds);
        } else if (e.value == u"Font") {
            packed(path, {});
            const std::string image = Attribute(e, u"image");
            if (!image.empty())
                packed(image, {});
        } else {
            ADD_FAILURE() << "unknown resource element " << Narrow(e.value);
        }
    }
    ASSERT_FALSE(parser.HasFailed()) << Narrow(parser.GetErrorText());
    EXPECT_NE(std::find(groups.begin(), groups.end(), "Common"), groups.end());
    EXPECT_GT(resources, 0);
    EXPECT_TRUE(missing.empty()) << "not packed: " << ::testing::PrintToString(missing);
}

// The image font reads its descriptor and its glyph picture from the
// archives and measures Latin and Cyrillic text.
TEST_F(SampleContentTest, ImageFontLoadsFromTheArchives)
{
    LoadAll();
    Kivo::FontHost host; // shares the glyph picture until the end of the test
    Kivo::ImageFont font(&host, "data/fonts/DejaVuSans12.txt");
    ASSERT_NE(font.fontData, nullptr);
    ASSERT_TRUE(font.fontData->initialised);
    EXPECT_GT(font.StringWidth(u"Vorlane"), 0);
    EXPECT_GT(font.StringWidth(u"\u0414\u043e\u0440\u043e\u0433\u0430"), 0); // "Doroga" in Cyrillic
}

class CollectingTarget final : public Kivo::PcmTarget {
public:
    std::uint8_t* Allocate(const platform::PcmFormat& f, std::uint32_t n) override
    {
        format = f;
        bytes.assign(n, 0);
        return bytes.data();
    }
    bool Commit() override { return true; }
    platform::PcmFormat format;
    std::vector<std::uint8_t> bytes;
};

// The click and the tune decode from the archives: the click is short, the
// tune is stereo and lasts a few seconds.
TEST_F(SampleContentTest, SoundsDecodeFromTheArchives)
{
    LoadAll();
    struct Case {
        const char* path;
        bool ogg;
        double minSeconds, maxSeconds;
        int channels;
    };
    for (const Case& c : {Case{"data/sounds/click.wav", false, 0.02, 0.5, 1},
                          Case{"data/music/theme.ogg", true, 4.0, 30.0, 2}}) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(pak->FileExistsInPak(c.path));
        std::unique_ptr<Kivo::SoundSource> source = Kivo::OpenSoundFile(c.path);
        ASSERT_TRUE(source);
        CollectingTarget target;
        ASSERT_TRUE(c.ogg ? Kivo::ReadOggSound(*source, target) : Kivo::ReadWavSound(*source, target, {}));
        const double seconds = double(target.bytes.size()) / target.format.BytesPerSecond();
        EXPECT_EQ(target.format.channels, c.channels);
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        // Not silence: some sample reaches a tenth of full scale.
        int peak = 0;
        for (std::size_t i = 0; i + 1 < target.bytes.size(); i += 2)
            peak = std::max(peak, std::abs(int(std::int16_t(target.bytes[i] | (target.bytes[i + 1] << 8)))));
        EXPECT_GT(peak, 3276);
    }
}

// A pressed button reads as the same button pushed in: its face keeps the
// colour and nearly the brightness of the normal one and stays far from the
// grey of the disabled one.
TEST_F(SampleContentTest, PressedButtonFacesKeepTheirColour)
{
    LoadAll();
    struct Face {
        const char* path;
        int cells;  // looks side by side: normal, hovered, pressed, disabled
        int look;   // the look of this file, when each look has a file of its own
    };
    struct Button {
        const char* name;
        Face normal, pressed, disabled;
    };
    const Button buttons[] = {
        {"menu", {"data/gui/buttons/menu_normal.png", 1, 0}, {"data/gui/buttons/menu_selected.png", 1, 0},
         {"data/gui/buttons/menu_disabled.png", 1, 0}},
        {"sample", {"data/images/button.png", 4, 0}, {"data/images/button.png", 4, 2}, {"data/images/button.png", 4, 3}},
    };
    struct Rgb {
        double r, g, b;
    };
    // The face's colour at the middle of its look, a little below its top.
    const auto face = [](const Face& f) -> Rgb {
        std::unique_ptr<Kivo::ImageLib::Image> image(Kivo::ImageLib::GetImage(f.path, false));
        if (!image)
            return {-1, -1, -1};
        const int width = image->GetWidth() / f.cells;
        const int x = f.look * width + width / 2, y = image->GetHeight() * 2 / 3;
        const std::uint32_t p = image->GetBits()[static_cast<std::size_t>(y) * image->GetWidth() + x];
        return {double(p >> 16 & 0xFF), double(p >> 8 & 0xFF), double(p & 0xFF)};
    };
    const auto distance = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
    const auto brightness = [](Rgb c) { return c.r + c.g + c.b; };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.name);
        const Rgb normal = face(b.normal), pressed = face(b.pressed), disabled = face(b.disabled);
        ASSERT_GE(normal.r, 0) << b.normal.path;
        EXPECT_GE(brightness(pressed), 0.8 * brightness(normal));
        EXPECT_LT(brightness(pressed), brightness(normal)) << "pushed in, a shade darker";
        EXPECT_LT(distance(pressed, normal), distance(pressed, disabled) / 3);
    }
}

// The town's tunes are played in a loop: no stretch of a tenth of a second,
// counted on across the end into the beginning, is silent.  They are decoded
// as the music player decodes them (one of them is a tracker module).
TEST_F(SampleContentTest, TheTownTunesLoopWithoutAPause)
{
    LoadAll();
    for (int track = 1; track <= 5; ++track) {
        const std::string path = "data/music/music_iw" + std::to_string(track) + ".ogg";
        SCOPED_TRACE(path);
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(Kivo::ReadSoundFile(path, file));
        std::unique_ptr<platform::MusicDecoder> decoder = platform::OpenMusicDecoder(file.data(), file.size());
        if (!decoder)
            decoder = platform::OpenModuleDecoder(file.data(), file.size());
        ASSERT_TRUE(decoder);
        const std::size_t channels = static_cast<std::size_t>(decoder->Channels());
        std::vector<int> level; // the loudest channel of each frame
        std::vector<std::int16_t> block(4096 * channels);
        while (std::size_t got = decoder->Read(block.data(), 4096)) {
            for (std::size_t i = 0; i < got; ++i) {
                int loudest = 0;
                for (std::size_t c = 0; c < channels; ++c)
                    loudest = std::max(loudest, std::abs(int(block[i * channels + c])));
                level.push_back(loudest);
            }
        }
        const std::size_t window = decoder->Rate() / 10;
        ASSERT_GT(level.size(), 2 * window);
        for (std::size_t start = 0; start < level.size(); start += window / 4) {
            int peak = 0;
            for (std::size_t k = 0; k < window; ++k)
                peak = std::max(peak, level[(start + k) % level.size()]);
            ASSERT_GT(peak, 327) << "silent from " << double(start) / decoder->Rate() << " s of "
                                 << double(level.size()) / decoder->Rate() << " s";
        }
    }
}

} // namespace
