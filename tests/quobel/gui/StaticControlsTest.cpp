// The static controls: the filled rectangle, images from skin keys and
// resource ids, texts from the skin, and the typing effect.

#include "quobel/gui/StaticControls.h"

#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/gui/RecordingFont.h"
#include "quobel/gui/SkinResourceFixture.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/TextSpot.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceTestSupport.h"
#include "framework/support/RecordingImage.h"
#include "platform/Backend.h"
#include "platform/files/Folders.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel;
using Kivo::testing::RecordingImage;
using quobel_test::RecordingFont;
using vanto::math::Dimensions2;

namespace {

// The rectangle starts at x = -5 and is 100 wide, so cutting it at the destination's left edge
// leaves x = 0 and a width of 95. The height stays 50, as 5 + 50 is well inside 200.
TEST(StaticFillRect, FillsItsWholeRectangleBeyondTheControlsArea)
{
    StaticFillRect fill(nullptr);
    fill.set_color(Kivo::Color(1, 2, 3, 128));
    fill.set_rect({-5, 5, 100, 50});
    EXPECT_EQ(fill.dimensions(), (Dimensions2<int>(100, 50)));

    RecordingImage dest(200, 200);
    Kivo::Graphics g(&dest);
    // This clip and the draw mode below are set to be overridden: the recorded fill is larger than
    // 10 x 10 and ends in m0.
    g.ClipRect(0, 0, 10, 10);
    g.SetDrawMode(1);
    fill.on_draw(g);
    EXPECT_EQ(dest.calls, std::vector<std::string>{"FillRect (0,5,95,50) 80010203 m0"});
}

// The font id is absent from the manifest that write_files makes, so the title gets its colour
// from here but no font.
const char* const kSkinXml = R"(<?xml version="1.0" encoding="windows-1251"?>
<root>
  <scr>
    <pic path="images/pic.png"/>
    <title color="10;20;30;200"><font id="NO_SUCH_FONT"/></title>
  </scr>
</root>
)";

// The element path matches the title's in the skin values, so the single key "root/scr/title"
// finds both the look and the text.
const char* const kEnXml = R"(<?xml version="1.0" encoding="windows-1251"?>
<root><scr><title>Hello world</title></scr></root>)";

// A language skin over files in a scratch folder, with the resource group
// "Common" holding the 3 x 3 image "LOGO".
struct Statics : quobel_test::SkinResourceFixture {
    // The base SetUp reads these names, and the test framework runs it after construction, so the
    // constructor is early enough to set them.
    Statics()
    {
        common_properties = "xml/properties.xml";
        language_properties = "xml_en/properties_en.xml";
        language_document = "xml_en/en.xml";
    }
    // SetUp calls this once the scratch folder is current and before the property managers and the
    // skin are given the paths, so relative names work and the files exist in time.
    void write_files() override
    {
        files.Write("xml/skin.xml", kSkinXml);
        files.Write("xml/properties.xml", "<root/>");
        files.Write("xml_en/properties_en.xml", "<root/>");
        files.Write("xml_en/en.xml", kEnXml);
        // The skin value says "images/pic.png" and the data folder is "data", hence this place.
        // Unlike the logo, this image is not in the manifest and is reached only through its skin
        // key.
        files.Png("data/images/pic.png", 100, 80);
        files.Png("data/images/logo.png", 3, 3);
        files.Manifest("xml/resources.xml", R"(<Resources id="Common">
  <Image id="LOGO" path="data/images/logo"/>
</Resources>)");
    }

    // Draws on a new 300 x 300 destination each time, so the result holds this one draw's calls
    // and nothing from earlier ones.
    static std::vector<std::string> drawn(Control& control)
    {
        RecordingImage dest(300, 300);
        Kivo::Graphics g(&dest);
        control.on_draw(g);
        return dest.calls;
    }
};

// Covers both ways to name an image, a skin key and a resource id. The image's own size and the
// control's size stay separate: a 100 x 80 picture in a 50 x 50 control is cut to its top-left 50
// x 50, not shrunk.
TEST_F(Statics, StaticImagesShowTheImageOfTheirKeyOrResourceUnstretched)
{
    StaticImage keyed("root/scr/pic");
    ASSERT_NE(keyed.image(), nullptr);
    EXPECT_EQ(keyed.image_dimensions(), (Dimensions2<int>(100, 80)));
    EXPECT_EQ(keyed.dimensions(), (Dimensions2<int>(50, 50))) << "the layout's size is kept";
    EXPECT_EQ(drawn(keyed), std::vector<std::string>{"Blt img 0,0 (0,0,50,50) FFFFFFFF m0"});
    keyed.set_dimensions({20, 10});
    EXPECT_EQ(drawn(keyed), std::vector<std::string>{"Blt img 0,0 (0,0,20,10) FFFFFFFF m0"}) << "the spot follows";
    EXPECT_TRUE(keyed.visual_editable());

    StaticImage by_id(nullptr, "LOGO");
    ASSERT_NE(by_id.image(), nullptr);
    EXPECT_EQ(by_id.image_dimensions(), (Dimensions2<int>(3, 3)));

    StaticImage missing("root/scr/none");
    EXPECT_EQ(missing.image(), nullptr);
    EXPECT_TRUE(drawn(missing).empty());
    // A key that finds nothing leaves the control usable: a later path can still give it an image,
    // and a resource id works here as well as a skin key.
    missing.set_path("LOGO");
    EXPECT_EQ(missing.path(), "LOGO");
    EXPECT_EQ(missing.image_dimensions(), (Dimensions2<int>(3, 3)));
}

// An image handed over directly resizes the control to its own size, unlike one found by key. A
// null image keeps the last size, and set_shared_image reports null with -1 and success with 0.
TEST_F(Statics, StaticImagesTakeTheSizeOfImagesGivenThem)
{
    StaticImage image;
    RecordingImage given(30, 20);
    image.set_image(&given);
    EXPECT_EQ(image.dimensions(), (Dimensions2<int>(30, 20)));
    image.set_image(nullptr);
    EXPECT_EQ(image.dimensions(), (Dimensions2<int>(30, 20)));

    EXPECT_EQ(image.set_shared_image(nullptr), -1);
    EXPECT_EQ(image.dimensions(), (Dimensions2<int>(30, 20)));
    // The temporary pointer is gone after this statement, so the image size read below can only
    // come from a reference the control holds.
    EXPECT_EQ(image.set_shared_image(std::make_shared<RecordingImage>(7, 8)), 0);
    EXPECT_EQ(image.dimensions(), (Dimensions2<int>(7, 8)));
    EXPECT_EQ(image.image_dimensions(), (Dimensions2<int>(7, 8))) << "kept alive by the control";
}

TEST_F(Statics, StaticTextsReadTheSkinAndKeepNoMissingFont)
{
    // The layout of the control's node is the skin's value of its path.
    vanto::properties::PropertyManager* language = managers.find(lang_property_manager_id);
    // Must come before the control is made, since the test expects the size to be in place right
    // after construction.
    property_test::add(language->create_node("root/scr/title"), "dimensions", "120; 50");
    StaticText title("root/scr/title");
    EXPECT_EQ(title.dimensions(), (Dimensions2<int>(120, 50)));
    EXPECT_EQ(title.spot().dimensions(), (Dimensions2<int>(120, 50)));
    EXPECT_EQ(title.text(), u"Hello world");
    EXPECT_EQ(title.spot().font(), nullptr);
    EXPECT_EQ(title.spot().color(), Kivo::Color(10, 20, 30, 200));
    EXPECT_TRUE(drawn(title).empty());

    RecordingFont font;
    title.set_font(&font);
    drawn(title);
    // The alpha of 200 is the fourth number of the skin's colour.
    EXPECT_EQ(font.briefs(), std::vector<std::string>{"Hello world@0,8 a200"});

    title.set_dimensions({50, 100});
    EXPECT_EQ(title.spot().dimensions(), (Dimensions2<int>(50, 100)));
    // The recording font advances 10 per character, so "Hello world" needs 110: it fits the former
    // width of 120 but breaks into two lines at 50.
    EXPECT_EQ(title.spot().line_count(), 2);

    title.set_dimensions({80, 5});
    // At width 80 the text still breaks, and the control shrinks to the widest line, five
    // characters or 50. The height grows from 5 to hold both lines.
    title.fit_to_text();
    EXPECT_EQ(title.dimensions(), (Dimensions2<int>(50, 27))) << "broken in the control's width";
}

TEST(StaticText, TypingRevealsStepsAndFadesTheNext)
{
    RecordingFont font;
    StaticText text;
    text.set_font(&font);
    text.set_color(Kivo::Color(0, 0, 0, 200));
    text.set_dimensions({200, 50});
    text.set_text(u"Hello world");
    text.start_typing(2, 0.1f);
    // With 2 characters per 0.1 seconds, 0.25 seconds complete two steps, or 4 characters, and
    // half of the third. Only whole steps count as visible length.
    text.update_typing(0.25f);
    EXPECT_EQ(text.visible_length(), 4);
    EXPECT_FALSE(text.typing_done());
    RecordingImage dest(300, 300);
    Kivo::Graphics g(&dest);
    text.on_draw(g);
    // The step in progress is drawn separately at half alpha, 200 * 0.5 = 100, and starts at x =
    // 40, after four characters of width 10.
    EXPECT_EQ(font.briefs(), (std::vector<std::string>{"Hell@0,8 a200", "o @40,8 a100"}));

    text.finish_typing();
    EXPECT_TRUE(text.typing_done());
    text.set_text(u"Again");
    EXPECT_EQ(text.visible_length(), 0) << "a new text restarts";

    // An interval of zero or less does not start typing: even a full second reveals nothing, and
    // the typing does not count as done either.
    for (const float interval : {0.0f, -0.1f}) {
        SCOPED_TRACE(interval);
        StaticText off;
        off.set_text(u"abc");
        off.start_typing(1, interval);
        off.update_typing(1.0f);  // typing stays off
        EXPECT_EQ(off.visible_length(), 0);
        EXPECT_FALSE(off.typing_done());
    }
}

} // namespace
