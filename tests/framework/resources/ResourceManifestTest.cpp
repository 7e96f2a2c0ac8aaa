// Reading manifests: the error texts, defaults and ids, the attributes of
// each kind of record and the groups they fall into.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ResourceTestSupport.h"
#include "framework/display/ImageAnimation.h"
#include "framework/resources/ResourceManager.h"

namespace Kivo {
namespace {

using testing::ResourceFiles;

// Fixture with one resource manager and the scratch files it reads. A test passes manifest text to
// ParseText, then looks records up by id; expected errors are the bare message plus Where. The
// manager lives for the whole test, so records, defaults and the first error of one parse are
// still there at the next.
class ResourceManifestTest : public ::testing::Test {
 protected:
  // Declared before the manager so that it is destroyed after it: the font host inside keeps the
  // shared images and must outlive whatever holds them.
  ResourceFiles files;
  ResourceManager manager{nullptr};

  // Parses the file text; returns the error text ("" when it succeeded).
  std::string ParseText(const std::string& text, const std::string& name = "res.xml") {
    const std::string path = files.Write(name, text);
    const bool ok = manager.ParseResourcesFile(path);
    // The return value and the error flag must agree on each parse. A clean file read after a
    // failed one also returns false, because the earlier error still stands.
    EXPECT_EQ(ok, !manager.HadError());
    return ok ? std::string() : manager.GetErrorText();
  }
  std::string Where(int line, const std::string& name = "res.xml") {
    return " on Line " + std::to_string(line) + " in File '" + files.Path(name) + "'";
  }
};

TEST_F(ResourceManifestTest, ErrorTextsNameTheLineAndFile) {
  struct Case {
    const char* name;
    const char* text;
    std::string error;  // without the position
    int line;
  };
  // The grid cases mark both ends of the accepted range: 0 and -2 are refused, and so is 16385,
  // while AnimationListsAndDelays parses 16384 rows without error. An empty id or path gets the
  // same message as an absent one, and so does a system font of size 0.
  const Case cases[] = {
      {"another root", "<Manifest/>", "Expecting ResourceManifest tag", 1},
      {"empty file", "", "Expecting ResourceManifest tag", 1},
      {"section without id", "<ResourceManifest>\n<Resources>\n</Resources></ResourceManifest>",
       "No id specified.", 2},
      {"section with empty id", "<ResourceManifest><Resources id=\"\"/></ResourceManifest>", "No id specified.", 1},
      {"unknown section", "<ResourceManifest>\n\n<Stuff/></ResourceManifest>", "Invalid Section 'Stuff'", 3},
      {"text in the root", "<ResourceManifest>loose words</ResourceManifest>",
       "Element Not Expected 'loose words'", 1},
      {"unknown element in a section",
       "<ResourceManifest><Resources id=\"g\">\n<Music path=\"a\"/></Resources></ResourceManifest>",
       "Invalid Section 'Music'", 2},
      {"text in a section",
       "<ResourceManifest><Resources id=\"g\">\n\nstray text\n</Resources></ResourceManifest>",
       "Element Not Expected 'stray text'", 4},
      {"resource without path",
       "<ResourceManifest><Resources id=\"g\"><Image id=\"x\"/></Resources></ResourceManifest>",
       "No path specified.", 1},
      {"resource with empty path",
       "<ResourceManifest><Resources id=\"g\"><Sound path=\"\"/></Resources></ResourceManifest>",
       "No path specified.", 1},
      {"same id twice",
       "<ResourceManifest><Resources id=\"g\">\n<Image id=\"a\" path=\"one.png\"/>\n"
       "<Image id=\"a\" path=\"two.png\"/>\n</Resources></ResourceManifest>",
       "Resource already defined.", 3},
      {"unknown animation",
       "<ResourceManifest><Resources id=\"g\"><Image path=\"a.png\" anim=\"bounce\"/></Resources>"
       "</ResourceManifest>",
       "Invalid animation type.", 1},
      {"system font without size",
       "<ResourceManifest><Resources id=\"g\"><Font id=\"f\" path=\"!sys:Arial\"/></Resources>"
       "</ResourceManifest>",
       "SysFont needs point size", 1},
      {"system font of size 0",
       "<ResourceManifest><Resources id=\"g\"><Font id=\"f\" path=\"!sys:Arial\" size=\"0\"/></Resources>"
       "</ResourceManifest>",
       "SysFont needs point size", 1},
      {"no rows",
       "<ResourceManifest><Resources id=\"g\"><Image path=\"a.png\" rows=\"0\"/></Resources></ResourceManifest>",
       "Invalid grid size.", 1},
      {"negative columns",
       "<ResourceManifest><Resources id=\"g\"><Image path=\"a.png\" cols=\"-2\" anim=\"loop\"/></Resources>"
       "</ResourceManifest>",
       "Invalid grid size.", 1},
      {"more rows than an image can have",
       "<ResourceManifest><Resources id=\"g\"><Image path=\"a.png\" rows=\"16385\" anim=\"pingpong\"/>"
       "</Resources></ResourceManifest>",
       "Invalid grid size.", 1},
      {"element inside a resource",
       "<ResourceManifest><Resources id=\"g\"><Image path=\"a.png\">\n<Image path=\"b.png\"/></Image>"
       "</Resources></ResourceManifest>",
       "Unexpected element found.", 2},
      {"broken XML", "<ResourceManifest>\n<Resources id=\"g\">\n</Other>", "End 'Other' Doesn't Match Start 'Resources'",
       3},
  };
  for (const Case& c : cases) {
    // A new manager for each case, since a manager keeps its first error and would repeat the text
    // of the first case for the rest.
    ResourceManager fresh(nullptr);
    const std::string path = files.Write("res.xml", c.text);
    EXPECT_FALSE(fresh.ParseResourcesFile(path)) << c.name;
    EXPECT_TRUE(fresh.HadError()) << c.name;
    EXPECT_EQ(fresh.GetErrorText(), c.error + Where(c.line)) << c.name;
  }
}

TEST_F(ResourceManifestTest, MissingFileHasNoPosition) {
  EXPECT_FALSE(manager.ParseResourcesFile(files.Path("nothing.xml")));
  EXPECT_EQ(manager.GetErrorText(), "Resource file not found: " + files.Path("nothing.xml"));
}

// A wrong root tag is recorded as an error without ending the read, unlike the duplicate id in
// FirstErrorIsKeptUntilLoadingStarts. A caller can therefore get false and still find new records
// in the manager.
TEST_F(ResourceManifestTest, SectionsUnderAnotherRootAreStillRead) {
  EXPECT_EQ(ParseText("<Manifest><Resources id=\"g\"><Image path=\"a.png\"/><Sound path=\"s.wav\"/></Resources>"
                      "</Manifest>"),
            "Expecting ResourceManifest tag" + Where(1));
  EXPECT_NE(manager.GetImageRes("a"), nullptr);
  EXPECT_NE(manager.GetSoundRes("s"), nullptr);
}

TEST_F(ResourceManifestTest, FirstErrorIsKeptUntilLoadingStarts) {
  const std::string first = ParseText("<ResourceManifest><Resources id=\"g\">\n<Image id=\"a\" path=\"1.png\"/>\n"
                                      "<Image id=\"a\" path=\"2.png\"/><Image id=\"later\" path=\"3.png\"/>"
                                      "</Resources></ResourceManifest>",
                                      "first.xml");
  EXPECT_EQ(first, "Resource already defined." + Where(3, "first.xml"));
  EXPECT_EQ(manager.GetImageRes("a")->path, "1.png") << "the first definition stays";
  EXPECT_EQ(manager.GetImageRes("later"), nullptr) << "reading stops at the error";

  // A later file with an error of its own, and a clean one, both report the first.
  EXPECT_EQ(ParseText("<ResourceManifest><Bad/></ResourceManifest>", "second.xml"), first);
  // Nothing is wrong with this file, yet the parse reports failure with the text from first.xml. A
  // false result does not mean that the file was skipped.
  EXPECT_EQ(ParseText("<ResourceManifest><Resources id=\"h\"><Image path=\"b.png\"/></Resources></ResourceManifest>",
                      "third.xml"),
            first);
  EXPECT_NE(manager.GetImageRes("b"), nullptr) << "the clean file's records are still added";

  // Starting a load clears the flag and the text together, even for a group name that no section
  // has defined.
  manager.StartLoadResources("nothing");
  EXPECT_FALSE(manager.HadError());
  EXPECT_EQ(manager.GetErrorText(), "");
}

// Traces how SetDefaults shapes the elements after it. The id is the prefix plus the explicit id
// or, without one, the file name with its folder and last extension removed. The path is the
// default folder joined to the written path. With data/ and IMAGE_, images/button.png becomes id
// IMAGE_button and path data/images/button.png. The first image, top.png, comes before any
// defaults and gets neither.
TEST_F(ResourceManifestTest, DefaultsGivePathsAndIds) {
  ASSERT_EQ(ParseText("<ResourceManifest><Resources id=\"g\">"
                      "<Image path=\"top.png\"/>"
                      "<SetDefaults path=\"data/\" idprefix=\"IMAGE_\"/>"
                      "<Image path=\"images/button.png\"/>"
                      "<Image id=\"LOGO\" path=\"logo.jpg\"/>"
                      "<Sound path=\"!sounds/click\"/>"
                      "<Image path=\"!program\" id=\"SCREEN\"/>"
                      "<SetDefaults path=\"art\\\" idprefix=\"ART\\\"/>"
                      "<Image path=\"x.y.png\"/>"
                      "<SetDefaults path=\"\" idprefix=\"\"/>"
                      "<Image path=\"plain.png\"/>"
                      "</Resources></ResourceManifest>"),
            "");
  struct Expect {
    const char* id;
    const char* path;
    bool fromProgram;
  };
  const Expect images[] = {
      {"top", "top.png", false},
      {"IMAGE_button", "data/images/button.png", false},
      {"IMAGE_LOGO", "data/logo.jpg", false},
      {"IMAGE_SCREEN", "!program", true},
      {"ARTx.y", "art/x.y.png", false},
      {"plain", "plain.png", false},
  };
  for (const Expect& e : images) {
    ImageRes* res = manager.GetImageRes(e.id);
    ASSERT_NE(res, nullptr) << e.id;
    EXPECT_EQ(res->path, e.path) << e.id;
    EXPECT_EQ(res->fromProgram, e.fromProgram) << e.id;
    EXPECT_EQ(res->resGroup, "g") << e.id;
  }
  // The prefix applies to sounds as well, and the folder in !sounds/click is cut from the id
  // although the path keeps it.
  SoundRes* sound = manager.GetSoundRes("IMAGE_click");
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->path, "!sounds/click") << "a path starting with '!' gets no default path";

  // Defaults carry into the next file read by the same manager.
  ASSERT_EQ(ParseText("<ResourceManifest><Resources id=\"g\"><SetDefaults path=\"base\" idprefix=\"P_\"/>"
                      "</Resources></ResourceManifest>",
                      "a.xml"),
            "");
  // This file sets no defaults of its own; P_ and base come from a.xml. The folder base was
  // written without a slash at its end, and joining puts one in.
  ASSERT_EQ(ParseText("<ResourceManifest><Resources id=\"g\"><Image path=\"next.png\"/></Resources>"
                      "</ResourceManifest>",
                      "b.xml"),
            "");
  ASSERT_NE(manager.GetImageRes("P_next"), nullptr);
  EXPECT_EQ(manager.GetImageRes("P_next")->path, "base/next.png");
}

TEST_F(ResourceManifestTest, ImageAttributes) {
  ASSERT_EQ(ParseText("<ResourceManifest><Resources id=\"g\"><SetDefaults path=\"d\"/>"
                      "<Image id=\"plain\" path=\"p.png\"/>"
                      "<Image id=\"flags\" path=\"f.png\" nopal a4r4g4b4 a8r8g8b8=\"no\" ddsurface minsubdivide "
                      "nobits variant=\"blue\" alphaimage=\"f_a.png\" alphacolor=\"FF8000\"/>"
                      "<Image id=\"only2d\" path=\"q.png\" nobits2d />"
                      "<Image id=\"only3d\" path=\"r.png\" nobits3d alphacolor=\"0x10\"/>"
                      "<Image id=\"strip\" path=\"s.png\" rows=\"4\" cols=\"1\" anim=\"LOOP\" framedelay=\"5\" "
                      "alphagrid=\"cell.png\"/>"
                      "<Image id=\"still\" path=\"t.png\" rows=\"2\" cols=\"3\" anim=\"none\" framedelay=\"9\"/>"
                      "<Image id=\"bad colour\" path=\"u.png\" alphacolor=\"zz\"/>"
                      "</Resources></ResourceManifest>"),
            "");
  ImageRes* plain = manager.GetImageRes("plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->palletize);
  EXPECT_FALSE(plain->a4r4g4b4 || plain->a8r8g8b8 || plain->ddSurface || plain->purgeBits ||
               plain->minimizeSubdivisions);
  EXPECT_EQ(plain->alphaColor, 0xFFFFFFu);
  EXPECT_EQ(plain->rows, 1);
  EXPECT_EQ(plain->cols, 1);
  EXPECT_EQ(plain->animInfo.type, ImageAnimation::None);
  // The map keeps the text as written, p.png, without the default folder d that is joined to the
  // record's own path.
  EXPECT_EQ(plain->xmlAttributes.at(u"path"), u"p.png") << "the element's attributes are kept";

  ImageRes* flags = manager.GetImageRes("flags");
  EXPECT_FALSE(flags->palletize);
  EXPECT_TRUE(flags->a4r4g4b4);
  EXPECT_TRUE(flags->a8r8g8b8) << "presence counts, not the value";
  EXPECT_TRUE(flags->ddSurface);
  EXPECT_TRUE(flags->minimizeSubdivisions);
  EXPECT_TRUE(flags->purgeBits);
  EXPECT_EQ(flags->variant, "blue");
  EXPECT_EQ(flags->alphaImage, "d/f_a.png");
  // Colours are read as hexadecimal with or without a leading 0x: FF8000 gives 0xFF8000 and 0x10
  // gives 16. Text that is not a number leaves the default 0xFFFFFF.
  EXPECT_EQ(flags->alphaColor, 0xFF8000u);

  // Without an application the display runs in 2D.
  EXPECT_TRUE(manager.GetImageRes("only2d")->purgeBits);
  // The attribute nobits3d has no effect in 2D, while nobits2d sets the flag there and plain
  // nobits sets it in the record flags.
  EXPECT_FALSE(manager.GetImageRes("only3d")->purgeBits);
  EXPECT_EQ(manager.GetImageRes("only3d")->alphaColor, 0x10u);
  EXPECT_EQ(manager.GetImageRes("bad colour")->alphaColor, 0xFFFFFFu);

  ImageRes* strip = manager.GetImageRes("strip");
  EXPECT_EQ(strip->alphaGridImage, "d/cell.png");
  EXPECT_EQ(strip->animInfo.type, ImageAnimation::Loop);
  EXPECT_EQ(strip->animInfo.frameDelay, 5);
  EXPECT_EQ(strip->animInfo.frameCount, 4) << "the larger of rows and cols";

  ImageRes* still = manager.GetImageRes("still");
  EXPECT_EQ(still->rows, 2);
  EXPECT_EQ(still->cols, 3);
  // The manifest gives framedelay 9, but anim is none, so the delay stays at its default of 1. The
  // grid size is kept all the same.
  EXPECT_EQ(still->animInfo.frameDelay, 1) << "delays are read only with an animation";
}

TEST_F(ResourceManifestTest, AnimationListsAndDelays) {
  ASSERT_EQ(ParseText("<ResourceManifest><Resources id=\"g\">"
                      "<Image id=\"a\" path=\"a.png\" cols=\"3\" anim=\"once\" framemap=\"2, 0,1\" "
                      "perframedelay=\"4,x,6\"/>"
                      "<Image id=\"b\" path=\"b.png\" cols=\"3\" anim=\"PingPong\"/>"
                      "</Resources></ResourceManifest>"),
            "");
  // A computed record of the same input shows what loading hands the image.
  ImageAnimation want;
  // The values the manifest lists should parse to. Spaces are skipped, so "2, 0,1" gives 2, 0, 1.
  // An entry that is not a number reads as 0 and keeps its place, so later delays stay on their
  // own frames: "4,x,6" gives 4, 0, 6.
  want.type = ImageAnimation::Once;
  want.frameMap = {2, 0, 1};
  want.perFrameDelays = {4, 0, 6};
  // Three frames, as cols is 3. Putting the expected record through Compute lets derived fields
  // such as totalDuration be compared without writing them out by hand.
  want.Compute(3, 0, 0);
  const ImageAnimation& a = manager.GetImageRes("a")->animInfo;
  EXPECT_EQ(a.type, ImageAnimation::Once);
  EXPECT_EQ(a.frameMap, want.frameMap);
  EXPECT_EQ(a.perFrameDelays, want.perFrameDelays);
  EXPECT_EQ(a.totalDuration, want.totalDuration);
  EXPECT_EQ(manager.GetImageRes("b")->animInfo.type, ImageAnimation::PingPong);

  // Delays too long to add up give the largest total instead of overflowing.
  ASSERT_EQ(ParseText("<ResourceManifest><Resources id=\"g\">"
                      "<Image id=\"long\" path=\"l.png\" rows=\"16384\" anim=\"loop\" framedelay=\"2000000000\"/>"
                      "<Image id=\"each\" path=\"e.png\" cols=\"3\" anim=\"once\" "
                      "perframedelay=\"2000000000,2000000000,5\"/>"
                      "</Resources></ResourceManifest>",
                      "long.xml"),
            "");
  // 16384 frames of 2,000,000,000 each would make 32,768,000,000,000, far above INT32_MAX
  // (2,147,483,647), so the total is held at that limit.
  EXPECT_EQ(manager.GetImageRes("long")->animInfo.totalDuration, INT32_MAX);
  // Here the listed delays overflow when summed: the first two already make 4,000,000,000. The
  // third, 5, checks that adding more past the limit does not wrap round.
  EXPECT_EQ(manager.GetImageRes("each")->animInfo.totalDuration, INT32_MAX);
}

TEST_F(ResourceManifestTest, SoundAndFontAttributes) {
  ASSERT_EQ(ParseText("<ResourceManifest><Resources id=\"g\"><SetDefaults path=\"d\"/>"
                      "<Sound id=\"plain\" path=\"a.wav\"/>"
                      "<Sound id=\"set\" path=\"b.wav\" volume=\" 0.25\" pan=\"-300\"/>"
                      "<Sound id=\"junk\" path=\"c.wav\" volume=\"loud\" pan=\"left\"/>"
                      "<Font id=\"desc\" path=\"fonts/main.txt\" tags=\"bold, shadow\"/>"
                      "<Font id=\"strip\" path=\"fonts/strip.txt\" image=\"fonts/strip.png\"/>"
                      "<Font id=\"sys\" path=\"!sys:DejaVu Sans\" size=\"12\" bold underline />"
                      "<Font id=\"copy\" path=\"!ref:desc\"/>"
                      "</Resources></ResourceManifest>"),
            "");
  // A volume of -1.0 means that none was read: it is the result both without the attribute and for
  // text such as loud. Panning falls back to 0 in the same two cases.
  EXPECT_EQ(manager.GetSoundRes("plain")->volume, -1.0);
  EXPECT_EQ(manager.GetSoundRes("plain")->panning, 0);
  EXPECT_EQ(manager.GetSoundRes("set")->volume, 0.25);
  EXPECT_EQ(manager.GetSoundRes("set")->panning, -300);
  EXPECT_EQ(manager.GetSoundRes("junk")->volume, -1.0);
  EXPECT_EQ(manager.GetSoundRes("junk")->panning, 0);

  FontRes* desc = manager.GetFontRes("desc");
  EXPECT_EQ(desc->path, "d/fonts/main.txt");
  EXPECT_EQ(desc->tags, "bold, shadow");
  EXPECT_FALSE(desc->sysFont);
  FontRes* strip = manager.GetFontRes("strip");
  EXPECT_EQ(strip->imagePath, "fonts/strip.png") << "the font image gets no default path";
  FontRes* sys = manager.GetFontRes("sys");
  EXPECT_TRUE(sys->sysFont);
  // For a system font the !sys: prefix is cut off and the rest becomes the path, without the
  // default folder. A !ref: path, checked below, keeps its prefix.
  EXPECT_EQ(sys->path, "DejaVu Sans");
  EXPECT_EQ(sys->size, 12);
  EXPECT_TRUE(sys->bold);
  EXPECT_FALSE(sys->italic);
  EXPECT_TRUE(sys->underline);
  EXPECT_EQ(manager.GetFontRes("copy")->path, "!ref:desc");
}

TEST_F(ResourceManifestTest, GroupsCollectTheirRecordsAcrossSections) {
  ASSERT_EQ(ParseText("<ResourceManifest>"
                      "<Resources id=\"Common\"><Image path=\"a.png\"/><Sound path=\"b.wav\"/></Resources>"
                      "<Resources id=\"Menu\"><Font id=\"f\" path=\"f.txt\"/><Image path=\"!program\" id=\"p\"/>"
                      "</Resources>"
                      "<Resources id=\"Common\"><Font id=\"g\" path=\"g.txt\"/></Resources>"
                      "</ResourceManifest>"),
            "");
  // Sections with the same id add to one group: an image and a sound from the first Common section
  // plus a font from the second make 3.
  EXPECT_EQ(manager.GetNumResources("Common"), 3);
  EXPECT_EQ(manager.GetNumImages("Common"), 1);
  EXPECT_EQ(manager.GetNumFonts("Common"), 1);
  EXPECT_EQ(manager.GetNumResources("Menu"), 1) << "program resources are not counted";
  // 3 in Common and 2 in Menu. The program image is included here although Menu's own count leaves
  // it out, so the group counts add up to 4, not 5.
  EXPECT_EQ(manager.GetNumResources(""), 5) << "the empty name counts whole maps";
  EXPECT_EQ(manager.GetNumResources("Nowhere"), 0);
  EXPECT_EQ(manager.GetFontRes("g")->resGroup, "Common");
  // An image and a sound may share an id.
  ASSERT_EQ(ParseText("<ResourceManifest><Resources id=\"x\"><Image id=\"same\" path=\"s.png\"/>"
                      "<Sound id=\"same\" path=\"s.wav\"/></Resources></ResourceManifest>",
                      "two.xml"),
            "");
}

}  // namespace
}  // namespace Kivo
