/*
 * Checks how a small link file turns a requested image name into a rectangle cut from a shared
 * texture. Parsing and path resolution are tested on plain strings, the cache on real files in a
 * scratch folder. There a request goes from the name to the link file, then to the decoded
 * texture, and comes back as a sub-image whose parent is that texture. Destroying a sub-image
 * reports to the registered application object, which passes it on to the cache, so that object
 * must stay registered while sub-images die.
 */
#include "framework/imagelib/DisplayImageLoader.h"
#include "framework/imagelib/ImageFixtures.h"
#include "framework/imagelib/ImageLink.h"
#include "framework/imagelib/ImageLinkCache.h"

#include "framework/display/AppImageServices.h"
#include "framework/display/MemoryImage.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace imagefixtures;
using Kivo::ImageLink;
namespace IL = Kivo::ImageLib;

TEST(ImageLink, ParsesLinkFileLines)
{
    struct Case {
        const char* name;
        std::string text;
        std::string texture;
        int x, y, w, h;
    };
    // The character before a line feed is dropped whatever it is. With bare line feeds
    // "rect=1,2,3,4" shrinks to "rect=1,2,3,", which holds three integers and is ignored, and
    // "atlas" becomes "atla". A last line without a line end loses nothing. A rectangle counts
    // when it has exactly four integers.
    const Case cases[] = {
        {"CR LF lines", "texture=..\\atlas.png\r\nrect=10,20,30,40\r\n", "..\\atlas.png", 10, 20, 30, 40},
        {"last line without line end", "rect=1,2,3,4\r\ntexture=a/b", "a/b", 1, 2, 3, 4},
        {"bare line feeds cut the last character", "rect=1,2,3,4\ntexture=atlas\n", "atla", 0, 0, 0, 0},
        {"empty lines are ignored", "\n\r\ntexture=t\r\n\nrect=5,6,7,8", "t", 5, 6, 7, 8},
        {"five integers are ignored", "rect=1,2,3,4,5\r\n", "", 0, 0, 0, 0},
        {"blanks make digits separators", "rect=1 2 3 4\r\n", "", 0, 0, 0, 0},
        {"signs and other separators", "rect=-3;+4;50x60\r\n", "", -3, 4, 50, 60},
        {"the last valid line wins", "rect=1,1,1,1\r\nrect=2,2,2,2\r\nrect=9,9\r\n", "", 2, 2, 2, 2},
        {"keys are case-sensitive and start the line", "Texture=x\r\n rect=1,2,3,4\r\n", "", 0, 0, 0, 0},
        {"an integer out of range ends the reading", "rect=1,2,3,99999999999\r\n", "", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ImageLink link;
        link.Parse(c.text);
        EXPECT_EQ(link.texture, c.texture) << c.name;
        EXPECT_EQ(link.x, c.x) << c.name;
        EXPECT_EQ(link.y, c.y) << c.name;
        EXPECT_EQ(link.width, c.w) << c.name;
        EXPECT_EQ(link.height, c.h) << c.name;
    }
}

TEST(ImageLink, LinkFilePaths)
{
    // The extension is cut at the last dot of the whole path, even when that dot belongs to a
    // folder, as in "images/a.b/c" below.
    EXPECT_EQ(Kivo::ImageLinkFilePath("images/sword.png"), "images/sword.ilnk");
    EXPECT_EQ(Kivo::ImageLinkFilePath("images/a.b/c"), "images/a.ilnk");
    EXPECT_EQ(Kivo::ImageLinkFilePath("images/sword"), "images/sword.ilnk");
}

TEST(ImageLink, TexturePathsStayInsideTheDataFolders)
{
    // Leading "..\" steps climb from the folder of the requested name: "a/b/c.png" has two
    // folders, so two steps reach "x" and a third is refused. The rest of the texture text is
    // appended unchanged, mixed separators included. The forward-slash form "../x" is refused, not
    // taken as a climb.
    const struct {
        const char* requested;
        const char* texture;
        const char* resolved;
    } cases[] = {
        {"images/sword.png", "..\\atlas.png", "atlas.png"},
        {"data/images/sword.png", "..\\atlas", "data/atlas"},
        {"a/b/c.png", "..\\..\\x", "x"},
        {"sword.png", "..\\atlas", "atlas"},
        {"images/s.png", "sub\\atlas", "images/sub\\atlas"},
        {"images/s.png", "sub/./atlas", "images/sub/./atlas"},
        // Refused: the texture would lie outside the data folders.
        {"a/b/c.png", "..\\..\\..\\x", ""},
        {"images/s.png", "/etc/passwd", ""},
        {"images/s.png", "\\root\\x", ""},
        {"images/s.png", "C:\\x", ""},
        {"images/s.png", "sub/../../x", ""},
        {"images/s.png", "../x", ""},
        {"images/s.png", "..", ""},
        {"images/s.png", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kivo::ResolveImageLinkTexture(c.requested, c.texture), c.resolved)
            << c.requested << " + " << c.texture;
}

namespace {

// The application object of these tests: hands sub-image releases to the
// cache under test.
class LinkApp : public Kivo::AppImageServices {
public:
    // The fixture passes a cache that is constructed after this object, so the constructor may
    // bind the reference but must not call into the cache.
    explicit LinkApp(Kivo::ImageLinkCache& cache) : mCache(cache) { Kivo::SetAppImageServices(this); }
    ~LinkApp() override { Kivo::SetAppImageServices(nullptr); }
    void ReleaseLinkedImage(Kivo::Image* parent) override { mCache.ReleaseImage(parent); }

private:
    Kivo::ImageLinkCache& mCache;
};

uint32_t AtlasPixel(int x, int y)
{
    // The position is written into the colour, x as red and y as green, so a pixel tells where in
    // the atlas it came from: (10, 20) gives 0xFF0A145A. Coordinates must stay below 256.
    return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x5A;
}

class ImageLinkCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto atlas = MakeImage(64, 48, AtlasPixel);
        Bytes png;
        ASSERT_TRUE(IL::EncodePNGImage(atlas.get(), png));
        dir.Write("atlas.png", png);
        // The links lie in images, so one climb leads back to the folder that holds the atlas. The
        // rectangle reads x, y, width, height.
        dir.Write("images/sword.ilnk", Text("texture=..\\atlas.png\r\nrect=10,20,30,16\r\n"));
        dir.Write("images/shield.ilnk", Text("texture=..\\atlas\r\nrect=0,0,8,8\r\n"));
    }

    static Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
    std::string Atlas() const { return dir / "atlas.png"; }
    // The suffix goes on the finished path text, so an empty one leaves the extensionless name
    // that shield.ilnk leads to.
    std::string Atlas(const char* suffix) const { return (dir.path() / "atlas").string() + suffix; }
    std::unique_ptr<Kivo::MemoryImage> Get(const std::string& name)
    {
        return std::unique_ptr<Kivo::MemoryImage>(cache.GetImage(dir / name, true));
    }

    ScratchDir dir;
    // The cache goes first, so textures it still holds are freed while the
    // application they are bound to exists.
    LinkApp app{cache};
    Kivo::ImageLinkCache cache;
};

} // namespace

TEST_F(ImageLinkCacheTest, LinkAddressesARectangleOfTheTexture)
{
    const auto sword = Get("images/sword.png");
    ASSERT_TRUE(sword);
    EXPECT_EQ(sword->GetWidth(), 30);
    EXPECT_EQ(sword->GetHeight(), 16);
    EXPECT_EQ(sword->parent, cache.FindTexture(Atlas()));
    EXPECT_EQ(sword->get_pixel(0, 0).ToInt(), AtlasPixel(10, 20));
    EXPECT_EQ(sword->get_pixel(29, 15).ToInt(), AtlasPixel(39, 35));
    EXPECT_EQ(cache.FindTexture(Atlas())->filePath, Atlas());
}

TEST_F(ImageLinkCacheTest, TextureIsSharedAndFreedWithTheLastSubImage)
{
    auto sword = Get("images/sword.png");
    // A name without extension leads to the same link file, so this is a second sub-image of the
    // same texture.
    auto again = Get("images/sword");
    ASSERT_TRUE(sword && again);
    EXPECT_EQ(sword->parent, again->parent);
    EXPECT_EQ(cache.TextureUseCount(Atlas()), 2);

    // shield.ilnk names the texture without its extension: another path, so
    // another texture entry.
    auto shield = Get("images/shield.png");
    ASSERT_TRUE(shield);
    EXPECT_NE(shield->parent, sword->parent);
    EXPECT_EQ(cache.TextureUseCount(Atlas("")), 1);

    sword.reset();
    EXPECT_EQ(cache.TextureUseCount(Atlas()), 1);
    ASSERT_NE(cache.FindTexture(Atlas()), nullptr);
    again.reset();
    EXPECT_EQ(cache.FindTexture(Atlas()), nullptr);
    shield.reset();
    EXPECT_EQ(cache.FindTexture(Atlas("")), nullptr);

    // The next request decodes the texture again.
    auto later = Get("images/sword.png");
    ASSERT_TRUE(later);
    EXPECT_EQ(cache.TextureUseCount(Atlas()), 1);
    EXPECT_EQ(later->get_pixel(1, 1).ToInt(), AtlasPixel(11, 21));
}

TEST_F(ImageLinkCacheTest, RectangleIsKeptInsideTheTexture)
{
    // Clipped against the 64 by 48 atlas, 64 - 50 = 14 columns and 48 - 40 = 8 rows are left.
    dir.Write("images/edge.ilnk", Text("texture=..\\atlas.png\r\nrect=50,40,100,100\r\n"));
    // The rectangle ends at -10 + 5 = -5, before the atlas begins. The result is a 0 by 0 image,
    // not null.
    dir.Write("images/outside.ilnk", Text("texture=..\\atlas.png\r\nrect=-10,-10,5,5\r\n"));
    // The part before the edge is cut off, not shifted inwards: -4 + 10 = 6 columns and -2 + 10 =
    // 8 rows remain, starting at atlas pixel (0, 0).
    dir.Write("images/negative.ilnk", Text("texture=..\\atlas.png\r\nrect=-4,-2,10,10\r\n"));
    const auto edge = Get("images/edge.png");
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->GetWidth(), 14);
    EXPECT_EQ(edge->GetHeight(), 8);
    EXPECT_EQ(edge->get_pixel(13, 7).ToInt(), AtlasPixel(63, 47));
    const auto outside = Get("images/outside.png");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->GetWidth(), 0);
    EXPECT_EQ(outside->GetHeight(), 0);
    const auto negative = Get("images/negative.png");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->GetWidth(), 6);
    EXPECT_EQ(negative->GetHeight(), 8);
    EXPECT_EQ(negative->get_pixel(0, 0).ToInt(), AtlasPixel(0, 0));
}

TEST_F(ImageLinkCacheTest, MissingLinksAndTextures)
{
    EXPECT_FALSE(Get("images/none.png")) << "no link file";

    // A failed decode must not be remembered: the same link has to work as soon as late.png
    // exists.
    dir.Write("images/later.ilnk", Text("texture=..\\late.png\r\nrect=0,0,2,2\r\n"));
    EXPECT_FALSE(Get("images/later.png")) << "the texture is missing";
    const auto small = MakeImage(4, 4, AtlasPixel);
    Bytes png;
    ASSERT_TRUE(IL::EncodePNGImage(small.get(), png));
    dir.Write("late.png", png);
    EXPECT_TRUE(Get("images/later.png")) << "the texture is tried again on every request";

    dir.Write("images/notexture.ilnk", Text("rect=0,0,2,2\r\n"));
    EXPECT_FALSE(Get("images/notexture.png"));
}

TEST_F(ImageLinkCacheTest, LinkFileIsReadOncePerRun)
{
    // The temporary sub-image dies at the end of this statement and the texture with it. The
    // second request therefore decodes the atlas anew but still uses the remembered rectangle, 30
    // wide and not 1.
    ASSERT_TRUE(Get("images/sword.png"));
    dir.Write("images/sword.ilnk", Text("texture=..\\atlas.png\r\nrect=0,0,1,1\r\n"));
    const auto again = Get("images/sword.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetWidth(), 30) << "later changes to a link file are not seen";
}

TEST_F(ImageLinkCacheTest, TexturesOutsideTheDataFoldersAreRefused)
{
    // The game asks for relative names under its working folder; a secret
    // image lies one folder above it.
    const auto atlas = MakeImage(4, 4, AtlasPixel);
    Bytes png;
    ASSERT_TRUE(IL::EncodePNGImage(atlas.get(), png));
    dir.Write("secret.png", png);
    // The sub folder has to exist: through it "sub/../../../secret.png" really leads to the secret
    // image, so the refusal below cannot come from a missing file.
    dir.Write("game/images/sub/keep", Bytes());
    dir.Write("game/atlas.png", png);
    dir.Write("game/images/ok.ilnk", Text("texture=..\\atlas.png\r\nrect=0,0,2,2\r\n"));
    dir.Write("game/images/climb.ilnk", Text("texture=..\\..\\secret.png\r\nrect=0,0,2,2\r\n"));
    dir.Write("game/images/deep.ilnk", Text("texture=sub/../../../secret.png\r\nrect=0,0,2,2\r\n"));
    dir.Write("game/top.ilnk", Text("texture=" + (dir / "secret.png") + "\r\nrect=0,0,2,2\r\n"));

    const auto previous = std::filesystem::current_path();
    // The working folder belongs to the whole process and is put back before the scratch folder is
    // removed. The checks in between are EXPECT because a failing ASSERT would return before that
    // happens.
    std::filesystem::current_path(dir.path() / "game");
    const auto get = [&](const char* name) { return std::unique_ptr<Kivo::MemoryImage>(cache.GetImage(name, true)); };
    EXPECT_TRUE(get("images/ok.png"));
    EXPECT_FALSE(get("images/climb.png")) << "climbs above the data folder";
    EXPECT_FALSE(get("images/deep.png")) << "\"..\" inside the texture path";
    EXPECT_FALSE(get("top.png")) << "an absolute texture path";
    std::filesystem::current_path(previous);
}

TEST_F(ImageLinkCacheTest, DisplayImageLoadingAsksTheLinksFirst)
{
    const auto linked = std::unique_ptr<Kivo::MemoryImage>(Kivo::LoadDisplayImage(dir / "images/sword.png", true, cache));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->parent, cache.FindTexture(Atlas()));

    const auto plain = std::unique_ptr<Kivo::MemoryImage>(Kivo::LoadDisplayImage(Atlas(), true, cache));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->parent, nullptr);
    EXPECT_EQ(plain->filePath, Atlas());
    EXPECT_EQ(plain->GetWidth(), 64);
    EXPECT_EQ(plain->GetBits()[64 * 3 + 5], AtlasPixel(5, 3));

    // A link whose texture is missing lets the requested name decode itself.
    dir.Write("images/lost.ilnk", Text("texture=..\\nothing.png\r\nrect=0,0,2,2\r\n"));
    const auto own = MakeImage(3, 3, AtlasPixel);
    Bytes png;
    ASSERT_TRUE(IL::EncodePNGImage(own.get(), png));
    dir.Write("images/lost.png", png);
    const auto lost = std::unique_ptr<Kivo::MemoryImage>(Kivo::LoadDisplayImage(dir / "images/lost.png", true, cache));
    ASSERT_TRUE(lost);
    // Width 3 comes from the file of the requested name; the link's rectangle would have given 2.
    EXPECT_EQ(lost->GetWidth(), 3);
    EXPECT_FALSE(Kivo::LoadDisplayImage(dir / "images/none.png", true, cache));
}
