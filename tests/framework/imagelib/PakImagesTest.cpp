// Image files and link files served from a pak archive.
#include "framework/display/AppImageServices.h"
#include "framework/display/MemoryImage.h"
#include "framework/imagelib/ImageFixtures.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/imagelib/ImageLinkCache.h"
#include "framework/pak/PakInterface.h"
#include "framework/pak/PakWriter.h"

#include <gtest/gtest.h>

using namespace imagefixtures;
namespace IL = Kivo::ImageLib;

namespace {

// Gives each pixel of a 32 x 32 picture its own colour, with x in red and y in green: Shade(4, 8)
// is 0xFF204033. Coordinates must stay at 31 or below, since 31 * 8 = 248 still fits a byte and 32
// * 8 would spill into the next channel.
uint32_t Shade(int x, int y)
{
    return 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x33;
}

std::string Png(int w, int h, uint32_t (*fill)(int, int))
{
    Bytes bytes;
    EXPECT_TRUE(IL::EncodePNGImage(MakeImage(w, h, fill).get(), bytes));
    return std::string(bytes.begin(), bytes.end());
}

// Registers itself as the global services for its lifetime and passes the release of a linked
// image on to the cache. It must therefore outlive the linked images and be destroyed before the
// cache it refers to.
class LinkApp : public Kivo::AppImageServices {
public:
    explicit LinkApp(Kivo::ImageLinkCache& cache) : mCache(cache) { Kivo::SetAppImageServices(this); }
    ~LinkApp() override { Kivo::SetAppImageServices(nullptr); }
    void ReleaseLinkedImage(Kivo::Image* parent) override { mCache.ReleaseImage(parent); }

private:
    Kivo::ImageLinkCache& mCache;
};

} // namespace

TEST(PakImages, ReadersLinksAndAlphaImagesComeFromTheArchive)
{
    Kivo::PakWriter writer;
    writer.Add("pakimages\\atlas.png", Png(32, 32, Shade));
    writer.Add("pakimages\\img\\x.png", Png(2, 2, [](int, int) { return 0xFF102030u; }));
    writer.Add("pakimages\\img\\_x.png", Png(2, 2, [](int, int) { return 0xFF000044u; }));
    // The texture path is relative to the link's own folder and has no extension. The rectangle
    // reads as x 4, y 8, width 10, height 6.
    const std::string link = "texture=..\\atlas\r\nrect=4,8,10,6\r\n";
    writer.Add("pakimages\\img\\icon.ilnk", link);
    const std::string archive = writer.Build();
    ASSERT_FALSE(archive.empty());

    ScratchDir dir;
    dir.Write("images.pak", Bytes(archive.begin(), archive.end()));
    Kivo::PakInterface pak;
    // Constructing the archive object is enough to make it the global one that the image readers
    // consult.
    ASSERT_EQ(Kivo::GetPakInterface(), &pak);
    ASSERT_TRUE(pak.LoadPakFile(dir / "images.pak"));

    // The companion _x.png supplies the alpha: its 0x44 replaces the 0xFF of 0xFF102030, giving
    // 0x44102030.
    std::unique_ptr<IL::Image> merged(IL::GetImage("pakimages/img/x.png", true));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->mBits[0], 0x44102030u) << "colour and alpha images both from the archive";

    std::unique_ptr<IL::Image> probed(IL::GetImage("PakImages\\Atlas", false));
    ASSERT_TRUE(probed) << "archive names match without regard to case or separator";
    EXPECT_EQ(probed->mWidth, 32);

    Kivo::ImageLinkCache cache;
    LinkApp app(cache);
    std::unique_ptr<Kivo::MemoryImage> icon(cache.GetImage("pakimages/img/icon.png", true));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetWidth(), 10);
    EXPECT_EQ(icon->GetHeight(), 6);
    // Pixel (0, 0) of the icon is pixel (4, 8) of the atlas, the corner of the link's rectangle.
    EXPECT_EQ(icon->get_pixel(0, 0).ToInt(), Shade(4, 8));
    EXPECT_EQ(cache.TextureUseCount("pakimages/atlas"), 1);
    // Destroying the only user must bring the count from 1 to 0 and drop the shared texture from
    // the cache.
    icon.reset();
    EXPECT_EQ(cache.FindTexture("pakimages/atlas"), nullptr);
}
