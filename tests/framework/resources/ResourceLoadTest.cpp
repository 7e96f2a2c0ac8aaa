// Loading groups of resources: whole and step by step, use counts, freeing,
// lookups by id, images with alpha images and grids, sounds and fonts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "framework/app/AppTestSupport.h"
#include "framework/display/DDImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/ImageFont.h"
#include "framework/fonts/SysFont.h"
#include "framework/pak/PakInterface.h"
#include "framework/pak/PakWriter.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/DSoundManager.h"
#include "platform/headless/HeadlessAudio.h"
#include "support/SoundBytes.h"

namespace Kivo {
namespace {

using testing::ResourceFiles;

// Records the base volumes and pans it is given; `full` leaves no free id.
class RecordingSounds : public DSoundManager {
 public:
  explicit RecordingSounds(std::shared_ptr<platform::AudioDevice> device) : DSoundManager(std::move(device)) {}
  // The call is noted before it is passed on, so a volume the base class turns down is listed as
  // well. The base class still does the work and its answer is returned unchanged.
  bool SetBaseVolume(unsigned id, double volume) override {
    volumes.emplace_back(id, volume);
    return DSoundManager::SetBaseVolume(id, volume);
  }
  bool SetBasePan(unsigned id, int pan) override {
    pans.emplace_back(id, pan);
    return DSoundManager::SetBasePan(id, pan);
  }
  // With `full` set, -1 is the answer that makes the loader give up with "Out of free sound ids";
  // SoundFailures relies on this instead of using up the real ids.
  int GetFreeSoundId() override { return full ? -1 : DSoundManager::GetFreeSoundId(); }

  std::vector<std::pair<unsigned, double>> volumes;
  std::vector<std::pair<unsigned, int>> pans;
  bool full = false;
};

// Opaque colour from the position; the blue channel differs per pixel.
uint32_t Shade(int x, int y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x + y) & 0xFF); }

// An application whose loading thread loads a group step by step and
// reports its progress.
class LoadingApp : public testing::TestApp {
 public:
  using TestApp::TestApp;
  // LoadNextResource() returns false both when the group is done and when a resource fails, so
  // HadError() has to decide whether the group may be marked. Marking it regardless would leave a
  // half-loaded group that later loads only count as one more use.
  void LoadingThreadProc() override {
    resources->StartLoadResources("Common");
    // The total is set before the first step so that progress has something to be measured
    // against. Resources loaded ahead on demand are in this total but take no step, so a group
    // with such resources ends below its full count.
    loadingTaskCount = resources->GetNumResources("Common");
    while (resources->LoadNextResource()) ++loadingTasksDone;
    if (!resources->HadError()) resources->MarkGroupLoaded("Common");
  }
  // Borrowed from the fixture, which must set it before the loading thread starts.
  ResourceManager* resources = nullptr;
};

// Gives each test a scratch folder of files, an application with recording sounds on a headless
// device, and a manager working for that application. Tests write their files first, then describe
// them with Define(), then load groups through `manager`.
class ResourceLoadTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    files = std::make_unique<ResourceFiles>();
    app = std::make_unique<LoadingApp>(folder);
    auto recording = std::make_unique<RecordingSounds>(std::make_shared<platform::HeadlessAudioDevice>());
    // The plain pointer is taken before the move, because `recording` is null afterwards. The
    // application owns the object from the next line on.
    sounds = recording.get();
    app->soundManager = std::move(recording);
    manager = std::make_unique<ResourceManager>(app.get());
    app->resources = manager.get();
  }
  void TearDown() override {
    // The manager goes first because the images and sounds it still holds are released through the
    // application. Resetting a pointer that a test has already reset does nothing.
    manager.reset();
    files.reset();  // its images tell the application when they go
    app.reset();
    AppTest::TearDown();
  }

  // Parses a manifest whose resources lie in the scratch folder.
  void Define(const std::string& sections) {
    // The counter gives each call its own file, res0.xml, res1.xml and so on, so one test can
    // define several manifests. The Defaults section is put in front so that its path already
    // holds for the sections that follow.
    const std::string path = files->Manifest(
        "res" + std::to_string(manifests++) + ".xml",
        "<Resources id=\"Defaults\"><SetDefaults path=\"{dir}\"/></Resources>\n" + sections);
    // A failed ASSERT in a helper only leaves the helper: the test is marked as failed but carries
    // on after its Define() call.
    ASSERT_TRUE(manager->ParseResourcesFile(path)) << manager->GetErrorText();
  }
  // Writes a short sound of 64 equal samples. Callers pass the name with its extension, while the
  // manifests name the sound without it.
  std::string Wav(const std::string& name) {
    using namespace sound_test;
    return files->Write(name, AsString(MakeWav(WavLayout{}, Pcm16(std::vector<std::int16_t>(64, 1000)))));
  }
  // A glyph strip of "A" and "B", each 10 pixels wide, and its metrics file.
  void StripFont(const std::string& base) {
    // In the metrics text the leading 4 is the width of a space and each letter is followed by its
    // own width, so "AB" measures 10 + 10 = 20 and " " measures 4.
    files->Png(base + ".png", 20, 10, 0xFFFFFFFF);
    files->Write(base + ".txt", "4 8 A 10 B 10");
  }
  // A descriptor with one layer over "glyphs.png" beside it.
  void DescriptorFont(const std::string& name) {
    // The two rectangles in the descriptor split this 20 by 10 picture into one 10 by 10 cell per
    // letter, so "AB" is 20 wide here too.
    files->Png("glyphs.png", 20, 10, 0xFFFFFFFF);
    files->Write(name,
                 "CreateLayer Main; LayerSetImage Main 'glyphs.png'; LayerSetImageMap Main ('A' 'B') "
                 "((0 0 10 10) (10 0 10 10)); LayerSetCharWidths Main ('A' 'B') (10 10); LayerSetAscent Main 8;");
  }
  // Looks without loading: the result is null for an image that is not loaded, where GetImageRef()
  // would load it and GetImage() would throw. The plain pointer does not keep the image alive.
  MemoryImage* LoadedImage(const std::string& id) { return manager->GetLoadedImageRef(id).GetImage(); }

  std::unique_ptr<ResourceFiles> files;
  std::unique_ptr<LoadingApp> app;
  // Owned by the application, so it must not be used once `app` has been reset.
  RecordingSounds* sounds = nullptr;
  std::unique_ptr<ResourceManager> manager;
  int manifests = 0;
};

TEST_F(ResourceLoadTest, GroupLoadsAtOnceAndHandsOutByIdUntilFreed) {
  files->Png("logo.png", 8, 4);
  Wav("click.wav");
  StripFont("strip");
  // The image and the sound have no id and are looked up by their file names, "logo" and "click".
  // The strip image of the font spells out {dir}, while the plain paths lean on the defaults.
  Define("<Resources id=\"Common\"><Image path=\"logo.png\"/>"
         "<Sound path=\"click\" volume=\"0.5\" pan=\"200\"/>"
         "<Font id=\"Text\" path=\"strip.txt\" image=\"{dir}strip.png\"/></Resources>");

  ASSERT_TRUE(manager->LoadResources("Common")) << manager->GetErrorText();
  EXPECT_TRUE(manager->IsGroupLoaded("Common"));
  // The address is kept so that the second load can be shown to hand out the very same image
  // rather than a fresh one.
  MemoryImage* logo = manager->GetImage("logo").GetImage();
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->GetWidth(), 8);
  const int sound = manager->GetSound("click");
  EXPECT_GE(sound, 0);
  // Exactly one entry means that the loader set the base volume once, for the one sound in the
  // group.
  ASSERT_EQ(sounds->volumes.size(), 1u);
  EXPECT_EQ(sounds->volumes[0], std::make_pair(unsigned(sound), 0.5));
  ASSERT_EQ(sounds->pans.size(), 1u);
  EXPECT_EQ(sounds->pans[0], std::make_pair(unsigned(sound), 200));
  Font* text = manager->GetFont("Text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->StringWidth(u"AB"), 20);
  EXPECT_EQ(text->StringWidth(u" "), 4);

  // A second load only counts one more use; the first delete keeps everything.
  ASSERT_TRUE(manager->LoadResources("Common"));
  manager->DeleteResources("Common");
  EXPECT_TRUE(manager->IsGroupLoaded("Common"));
  EXPECT_EQ(LoadedImage("logo"), logo);
  EXPECT_EQ(sounds->GetNumSounds(), 1);

  // This delete takes the count from 1 to 0, and only then are the objects freed and the ids given
  // back.
  manager->DeleteResources("Common");
  EXPECT_FALSE(manager->IsGroupLoaded("Common"));
  EXPECT_EQ(LoadedImage("logo"), nullptr);
  EXPECT_EQ(manager->GetSoundRes("click")->soundId, -1);
  EXPECT_EQ(sounds->GetNumSounds(), 0) << "the sound id went back to the sound manager";
  EXPECT_EQ(manager->GetLoadedFont("Text"), nullptr);
  // GetLoadedFont() answers null for a font that has been freed, while GetFont() treats it as an
  // error and throws.
  EXPECT_THROW(manager->GetFont("Text"), ResourceManagerException);

  // Definitions stay: the group loads again.
  ASSERT_TRUE(manager->LoadResources("Common")) << manager->GetErrorText();
  EXPECT_NE(LoadedImage("logo"), nullptr);
  EXPECT_NE(manager->GetLoadedFont("Text"), nullptr);
}

TEST_F(ResourceLoadTest, UseCountNeverDropsBelowNone) {
  files->Png("a.png", 2, 2);
  Define("<Resources id=\"G\"><Image path=\"a.png\"/></Resources>");
  // Deleting a group never started frees what was loaded on demand.
  ASSERT_NE(manager->GetImageRef("a").GetImage(), nullptr);
  EXPECT_FALSE(manager->IsGroupLoaded("G")) << "an on-demand load does not mark the group";
  manager->DeleteResources("G");
  EXPECT_EQ(manager->GetGroupRefCount("G"), 0);
  EXPECT_EQ(LoadedImage("a"), nullptr);

  // Extra deletes leave the count at 0, so the next load is freed by one delete.
  manager->DeleteResources("G");
  manager->DeleteResources("G");
  ASSERT_TRUE(manager->LoadResources("G"));
  EXPECT_EQ(manager->GetGroupRefCount("G"), 1);
  manager->DeleteResources("G");
  EXPECT_FALSE(manager->IsGroupLoaded("G"));
  EXPECT_EQ(LoadedImage("a"), nullptr);

  // Freeing under the empty name frees every group, and none stays loaded
  // without its objects.
  ASSERT_TRUE(manager->LoadResources("G"));
  manager->DeleteResources("");
  EXPECT_EQ(LoadedImage("a"), nullptr);
  EXPECT_FALSE(manager->IsGroupLoaded("G"));
  ASSERT_TRUE(manager->LoadResources("G"));
  // If the group had stayed marked as loaded, this load would only have counted a use and the
  // image would still be null.
  EXPECT_NE(LoadedImage("a"), nullptr) << "the group loads again";
}

TEST_F(ResourceLoadTest, FailingResourceStopsTheGroup) {
  files->Png("first.png", 2, 2);
  files->Png("third.png", 2, 2);
  Define("<Resources id=\"G\"><Image path=\"first.png\"/><Image path=\"missing.png\"/>"
         "<Image path=\"third.png\"/></Resources>");
  EXPECT_FALSE(manager->LoadResources("G"));
  EXPECT_EQ(manager->GetErrorText(), "Failed to load image: " + files->Path("missing.png"));
  EXPECT_FALSE(manager->IsGroupLoaded("G"));
  // A failure does not undo the work done before it: the images loaded so far stay in their
  // records, although the group is not marked.
  EXPECT_NE(LoadedImage("first"), nullptr);
  EXPECT_EQ(LoadedImage("third"), nullptr) << "loading stops at the failing resource";

  // A new start clears the error; the loaded image is passed over.
  manager->StartLoadResources("G");
  EXPECT_FALSE(manager->HadError());
  // "first" is already loaded and uses up no step, so the very first call after the restart
  // reaches missing.png.
  EXPECT_FALSE(manager->LoadNextResource()) << "the failing image fails again";
  EXPECT_EQ(manager->GetErrorText(), "Failed to load image: " + files->Path("missing.png"));
}

TEST_F(ResourceLoadTest, StepByStepLoadingCountsProgress) {
  files->Png("a.png", 2, 2);
  files->Png("b.png", 2, 2);
  Wav("s.wav");
  Define("<Resources id=\"Menu\"><Image path=\"a.png\"/><Image id=\"Screen\" path=\"!program\"/>"
         "<Sound path=\"s\"/><Image path=\"b.png\"/></Resources>");
  EXPECT_FALSE(manager->LoadNextResource()) << "nothing started";
  ASSERT_NE(manager->GetImageRef("b").GetImage(), nullptr) << "loaded ahead, on demand";

  manager->StartLoadResources("Menu");
  EXPECT_EQ(manager->GetCurrentGroup(), "Menu");
  const int total = manager->GetNumResources("Menu");
  // Four resources are defined, but the one with the path "!program" is not counted, because the
  // program supplies that image itself.
  EXPECT_EQ(total, 3);
  int steps = 0;
  while (manager->LoadNextResource()) ++steps;
  // Of the three counted resources "b" was loaded on demand, which leaves "a" and "s" as the two
  // steps.
  EXPECT_EQ(steps, 2) << "the program's image and the image loaded ahead are passed over";
  EXPECT_FALSE(manager->HadError());
  EXPECT_FALSE(manager->IsGroupLoaded("Menu")) << "marking is the caller's step";
  manager->MarkGroupLoaded("Menu");
  EXPECT_TRUE(manager->IsGroupLoaded("Menu"));
  EXPECT_NE(LoadedImage("a"), nullptr);
  EXPECT_NE(manager->GetSound("s"), -1);
}

TEST_F(ResourceLoadTest, LookupsOfLoadedResourcesThrowWithTheErrorText) {
  files->Png("later.png", 2, 2);
  Define("<Resources id=\"G\"><Image path=\"later.png\"/><Sound path=\"s\"/><Font id=\"f\" path=\"f.txt\"/>"
         "<Image id=\"Screen\" path=\"!program\"/></Resources>");
  struct Case {
    const char* name;
    std::function<void()> lookup;
    const char* message;
  };
  const Case cases[] = {
      {"defined image not loaded", [&] { manager->GetImage("later"); }, "Image resource not found: later"},
      {"unknown image", [&] { manager->GetImage("nope"); }, "Image resource not found: nope"},
      {"sound", [&] { manager->GetSound("s"); }, "Sound resource not found: s"},
      {"font", [&] { manager->GetFont("f"); }, "Font resource not found: f"},
      {"program image", [&] { manager->GetImage("Screen"); }, "Image resource not found: Screen"},
  };
  for (const Case& c : cases) {
    // The manager keeps the first error until a load is started, so without this each case would
    // report the text of the case before it. A group name that is not defined is enough to clear
    // it.
    manager->StartLoadResources("none");  // clears the error
    try {
      c.lookup();
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const ResourceManagerException& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
      EXPECT_EQ(manager->GetErrorText(), c.message) << c.name;
    }
  }
  // With an error already kept the exception carries that one.
  try {
    manager->GetSound("also missing");
    ADD_FAILURE() << "no exception";
  } catch (const ResourceManagerException& e) {
    // The last case of the table left its error in place, and no load was started since, so the
    // text names "Screen" and not the sound asked for here.
    EXPECT_EQ(std::string(e.what()), "Image resource not found: Screen");
  }

  // The on-demand lookup loads the defined image, never the program's.
  EXPECT_NE(manager->GetImageRef("later").GetImage(), nullptr);
  EXPECT_NO_THROW(manager->GetImage("later"));
  EXPECT_EQ(manager->GetImageRef("Screen").GetImage(), nullptr);
  EXPECT_EQ(manager->GetImageRef("unknown").GetImage(), nullptr);
  EXPECT_EQ(manager->FindFont("unknown"), nullptr);

  // Once the program gives its image, the lookups hand it out.
  MemoryImage screen;
  screen.Create(4, 4);
  // `screen` lives on the stack of this test, so the record only borrows it.
  manager->GetImageRes("Screen")->image = &screen;
  EXPECT_EQ(manager->GetImage("Screen").GetImage(), &screen);
  // The record must let go before `screen` is destroyed at the end of the test, since the manager
  // lives on until TearDown().
  manager->GetImageRes("Screen")->image.Release();
}

TEST_F(ResourceLoadTest, AlphaImagesMergeOnceIntoSharedImages) {
  files->Png("pic.png", 4, 3, Shade);
  // The values run from 0 to 32 and differ at each pixel, so a shifted or swapped mask would show.
  // Red and green are 0 and alpha is 255, so alpha taken from another channel would show too.
  files->Png("pic_mask.png", 4, 3, [](int x, int y) { return 0xFF000000u | uint32_t(x * 10 + y); });
  files->Png("narrow_mask.png", 3, 3);
  files->Png("other.png", 4, 3, Shade);
  // "second" names a mask that is too narrow for pic.png. The group loads all the same, because
  // the image is already shared with "first" and its alpha is not merged again.
  Define("<Resources id=\"G\"><Image id=\"first\" path=\"pic.png\" alphaimage=\"pic_mask.png\" nopal />"
         "<Image id=\"second\" path=\"pic.png\" alphaimage=\"narrow_mask.png\" nopal />"
         "<Image id=\"tinted\" path=\"pic.png\" variant=\"v\" nopal /></Resources>"
         "<Resources id=\"Bad\"><Image path=\"other.png\" alphaimage=\"narrow_mask.png\"/></Resources>");
  ASSERT_TRUE(manager->LoadResources("G")) << manager->GetErrorText();
  MemoryImage* first = LoadedImage("first");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LoadedImage("second"), first) << "same path and variant share one image";
  EXPECT_NE(LoadedImage("tinted"), first) << "another variant is another image";
  // Pixel (2, 1) as an example: the picture has 0xFF020103 and the mask 21, or 0x15, so the merged
  // pixel is 0x15020103.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(first->GetBits()[y * 4 + x], (Shade(x, y) & 0xFFFFFFu) | uint32_t(x * 10 + y) << 24)
          << x << "," << y << ": colour kept, alpha from the mask's blue channel";

  const std::string mismatch = "AlphaImage size mismatch between " + files->Path("other.png") + " and " +
                               files->Path("narrow_mask.png");
  EXPECT_FALSE(manager->LoadResources("Bad"));
  EXPECT_EQ(manager->GetErrorText(), mismatch);
  // The shared image made by the failed load is not taken without its alpha
  // on the next try.
  EXPECT_FALSE(manager->LoadResources("Bad"));
  EXPECT_EQ(manager->GetErrorText(), mismatch);
  EXPECT_EQ(LoadedImage("other"), nullptr);
}

TEST_F(ResourceLoadTest, AlphaGridCoversWholeCellsOnly) {
  files->Png("grid.png", 100, 60, [](int, int) { return 0xFF204080u; });
  // The cell is 100 / 3 = 33 wide and 60 / 2 = 30 high, rounded down. Its values reach 32 + 29 * 4
  // = 148 at most, so they fit in the blue channel.
  files->Png("cell.png", 33, 30, [](int x, int y) { return 0xFF000000u | uint32_t(x + y * 4); });
  files->Png("wrong.png", 34, 30);
  // Both groups use grid.png, but variant "b" makes the second a separate image. Without it the
  // finished image of the first group could be shared and the wrong cell size would go unnoticed.
  Define("<Resources id=\"G\"><Image id=\"grid\" path=\"grid.png\" cols=\"3\" rows=\"2\" alphagrid=\"cell.png\" "
         "nopal anim=\"loop\"/></Resources>"
         "<Resources id=\"Bad\"><Image id=\"bad\" path=\"grid.png\" variant=\"b\" cols=\"3\" rows=\"2\" "
         "alphagrid=\"wrong.png\"/></Resources>");
  ASSERT_TRUE(manager->LoadResources("G")) << manager->GetErrorText();
  MemoryImage* grid = LoadedImage("grid");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->rows, 2);
  EXPECT_EQ(grid->columns, 3);
  ASSERT_NE(grid->animation, nullptr);
  EXPECT_EQ(grid->animation->type, ImageAnimation::Loop);
  // The frame count is the 3 columns, not the 6 cells of the grid.
  EXPECT_EQ(grid->animation->frameCount, 3);
  const uint32_t* bits = grid->GetBits();
  auto alphaAt = [&](int x, int y) { return bits[y * 100 + x] >> 24; };
  struct Probe {
    int x, y;
    uint32_t alpha;
  };
  // Each probe gives a pixel as cell origin plus offset. (38, 7) lies in the second column at
  // offset (5, 7), so its alpha is 5 + 7 * 4 = 33. Three columns of 33 end at x = 98, which leaves
  // column 99 untouched.
  const Probe probes[] = {
      {0, 0, 0},           {5, 7, 5 + 28},  {33 + 5, 7, 5 + 28}, {66 + 32, 30 + 29, 32 + 116},
      {99, 0, 0xFF},       {99, 59, 0xFF},  // the column beyond the last whole cell keeps its alpha
  };
  for (const Probe& p : probes) EXPECT_EQ(alphaAt(p.x, p.y), p.alpha) << p.x << "," << p.y;
  EXPECT_EQ(bits[5 * 100 + 40] & 0xFFFFFFu, 0x204080u);

  EXPECT_FALSE(manager->LoadResources("Bad"));
  EXPECT_EQ(manager->GetErrorText(), "GridAlphaImage size mismatch between " + files->Path("grid.png") + " and " +
                                         files->Path("wrong.png"));
}

TEST_F(ResourceLoadTest, EmptyGridIsRefusedWhenItLoads) {
  files->Png("g.png", 10, 10);
  files->Png("c.png", 10, 10);
  Define("<Resources id=\"G\"><Image id=\"g\" path=\"g.png\" alphagrid=\"c.png\"/></Resources>");
  // A record whose grid was emptied after reading never reaches the cell division.
  manager->GetImageRes("g")->cols = 0;
  EXPECT_FALSE(manager->LoadResources("G"));
  EXPECT_EQ(manager->GetErrorText(), "Invalid grid size.");
  EXPECT_EQ(LoadedImage("g"), nullptr);
}

TEST_F(ResourceLoadTest, DisplayHintsReachTheImage) {
  files->Png("few.png", 4, 4, [](int x, int) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
  files->Png("keep.png", 4, 4, [](int x, int) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
  files->Png("flags.png", 4, 4, Shade);
  files->Png("solid.png", 4, 4, Shade);
  // One pixel at half alpha among sixteen is enough to keep this image from asking for a surface.
  files->Png("soft.png", 4, 4, [](int x, int y) { return (x == 1 && y == 1 ? 0x80000000u : 0xFF000000u) | 0x123456u; });
  Define("<Resources id=\"G\"><Image id=\"few\" path=\"few.png\"/><Image id=\"keep\" path=\"keep.png\" nopal />"
         "<Image id=\"flags\" path=\"flags.png\" nopal a4r4g4b4 minsubdivide nobits />"
         "<Image id=\"solid\" path=\"solid.png\" nopal ddsurface />"
         "<Image id=\"soft\" path=\"soft.png\" nopal ddsurface /></Resources>");
  ASSERT_TRUE(manager->LoadResources("G")) << manager->GetErrorText();
  MemoryImage* few = LoadedImage("few");
  EXPECT_NE(few->palette, nullptr) << "palettised by default";
  EXPECT_EQ(few->GetBits()[3], 0xFF0000FFu) << "the palette keeps the colours";
  EXPECT_EQ(LoadedImage("keep")->palette, nullptr);
  MemoryImage* flags = LoadedImage("flags");
  // The mask looks at two flag bits, 1 and 4, and ignores whatever else may be set.
  EXPECT_EQ(flags->textureFlags & 5u, 5u);
  EXPECT_TRUE(flags->purgeBits);
  EXPECT_EQ(flags->bits, nullptr) << "the 32-bit bits were purged";

  // The application's images are display images: an image without partial
  // alpha asks for a display surface and lets its bits go.
  auto* solid = dynamic_cast<DDImage*>(LoadedImage("solid"));
  auto* soft = dynamic_cast<DDImage*>(LoadedImage("soft"));
  ASSERT_NE(solid, nullptr);
  ASSERT_NE(soft, nullptr);
  EXPECT_TRUE(solid->surfaceWanted);
  EXPECT_TRUE(solid->purgeBits);
  EXPECT_FALSE(soft->surfaceWanted);
  EXPECT_FALSE(soft->purgeBits);
}

TEST_F(ResourceLoadTest, ApplicationOwnsAManagerThatGoesFirst) {
  files->Png("a.png", 3, 3);
  Wav("beep.wav");
  // This manager is the application's own, apart from the one the fixture made. Define() would
  // fill the fixture's manager, so the manifest is parsed by hand here.
  ASSERT_NE(app->resourceManager, nullptr);
  EXPECT_EQ(app->resourceManager->GetApp(), app.get());
  const std::string path = files->Manifest(
      "app.xml", "<Resources id=\"G\"><SetDefaults path=\"{dir}\"/><Image path=\"a.png\"/><Sound path=\"beep\"/>"
                 "</Resources>");
  ASSERT_TRUE(app->resourceManager->ParseResourcesFile(path));
  ASSERT_TRUE(app->resourceManager->LoadResources("G")) << app->resourceManager->GetErrorText();
  // The application goes with the group still loaded: its manager releases
  // the sound and the shared image before their owners go.
  manager.reset();
  app.reset();
}

TEST_F(ResourceLoadTest, FontsOfEveryKind) {
  StripFont("strip");
  DescriptorFont("desc.txt");
  files->Write("broken.txt", "CreateLayer a; Nonsense");
  // The tags are separated by a comma, a tab and a line break in turn, and each has to come out as
  // a tag of its own. "Copy" follows "Main" because a reference needs its font loaded already;
  // "Before" breaks that order on purpose.
  Define("<Resources id=\"G\"><Font id=\"Main\" path=\"desc.txt\" tags=\"shadow,\tbig\r\nsmall\"/>"
         "<Font id=\"Copy\" path=\"!ref:Main\"/>"
         "<Font id=\"Strip\" path=\"strip.txt\" image=\"{dir}strip.png\"/>"
         "<Font id=\"Sys\" path=\"!sys:DejaVu Sans\" size=\"10\" bold /></Resources>"
         "<Resources id=\"Early\"><Font id=\"Before\" path=\"!ref:After\"/><Font id=\"After\" path=\"desc.txt\"/>"
         "</Resources>"
         "<Resources id=\"Broken\"><Font id=\"Bad\" path=\"broken.txt\"/></Resources>"
         "<Resources id=\"NoStrip\"><Font id=\"Lost\" path=\"strip.txt\" image=\"{dir}gone.png\"/></Resources>");
  ASSERT_TRUE(manager->LoadResources("G")) << manager->GetErrorText();
  auto* main = dynamic_cast<ImageFont*>(manager->GetFont("Main"));
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->HasTag("shadow") && main->HasTag("big") && main->HasTag("small"));
  EXPECT_EQ(main->StringWidth(u"AB"), 20);
  Font* copy = manager->GetFont("Copy");
  EXPECT_NE(copy, main) << "a copy, not the same font";
  // Only the original is scaled. If the two shared their state, the copy's width would change from
  // 20 as well.
  main->SetScale(2.0);
  EXPECT_EQ(copy->StringWidth(u"AB"), 20) << "the copy is independent";
  EXPECT_EQ(manager->GetFont("Strip")->StringWidth(u"A"), 10);
  EXPECT_NE(manager->GetFontRes("Strip")->image, nullptr) << "the record keeps the strip image";
  EXPECT_NE(dynamic_cast<SysFont*>(manager->GetFont("Sys")), nullptr);

  struct Case {
    const char* group;
    std::string error;
  };
  const Case failures[] = {
      {"Early", "Ref font not found: After"},
      {"Broken", "Failed to load font: " + files->Path("broken.txt")},
      {"NoStrip", "Failed to load image: " + files->Path("gone.png")},
  };
  // Each load starts with a cleared error, so the groups can fail one after another and each still
  // reports its own text.
  for (const Case& c : failures) {
    EXPECT_FALSE(manager->LoadResources(c.group)) << c.group;
    EXPECT_EQ(manager->GetErrorText(), c.error) << c.group;
  }
  EXPECT_EQ(manager->GetLoadedFont("Bad"), nullptr);
}

TEST_F(ResourceLoadTest, SoundFailures) {
  Wav("ok.wav");
  Define("<Resources id=\"Missing\"><Sound path=\"gone\"/></Resources>"
         "<Resources id=\"Ok\"><Sound path=\"ok\"/></Resources>");
  EXPECT_FALSE(manager->LoadResources("Missing"));
  EXPECT_EQ(manager->GetErrorText(), "Failed to load sound: " + files->Path("gone"));
  // The file of "ok" exists, so the missing id is the only thing left that can fail.
  sounds->full = true;
  EXPECT_FALSE(manager->LoadResources("Ok"));
  EXPECT_EQ(manager->GetErrorText(), "Out of free sound ids");
  EXPECT_EQ(manager->GetSoundRes("ok")->soundId, -1);
}

TEST_F(ResourceLoadTest, GroupLoadsOnTheLoadingThread) {
  for (int i = 0; i < 6; ++i) files->Png("frame" + std::to_string(i) + ".png", 16, 16);
  Wav("tick.wav");
  const std::string path = files->Manifest(
      "thread.xml",
      "<Resources id=\"Common\"><SetDefaults path=\"{dir}\"/><Image path=\"frame0.png\"/><Image path=\"frame1.png\"/>"
      "<Image path=\"frame2.png\"/><Sound path=\"tick\"/><Image path=\"frame3.png\"/>"
      "<Image path=\"frame4.png\"/><Image path=\"frame5.png\"/></Resources>");
  ASSERT_TRUE(manager->ParseResourcesFile(path)) << manager->GetErrorText();

  app->StartLoadingThread();
  // The manager is used by the loading thread until this returns, so the checks on it have to come
  // after.
  app->WaitForLoadingThread();
  EXPECT_FALSE(manager->HadError()) << manager->GetErrorText();
  EXPECT_TRUE(manager->IsGroupLoaded("Common"));
  // Six images and one sound, none loaded ahead, make seven steps out of seven and so a progress
  // of exactly 1.
  EXPECT_EQ(app->loadingTasksDone.load(), 7);
  EXPECT_DOUBLE_EQ(app->GetLoadingThreadProgress(), 1.0);
  for (int i = 0; i < 6; ++i) EXPECT_NE(manager->GetImage("frame" + std::to_string(i)).GetImage(), nullptr) << i;
  EXPECT_GE(manager->GetSound("tick"), 0);
}

TEST_F(ResourceLoadTest, ManifestAndFilesComeFromAnArchive) {
  PakWriter writer;
  // The entries are stored with backslashes but asked for with forward slashes below. "button" is
  // found without its extension, and its id becomes the prefix plus the name, IMAGE_button.
  writer.Add("xml\\resources.xml",
             "<ResourceManifest><Resources id=\"Common\"><SetDefaults path=\"images\" idprefix=\"IMAGE_\"/>"
             "<Image path=\"button\" alphaimage=\"button_mask.png\"/></Resources></ResourceManifest>");
  writer.Add("images\\button.png", ResourceFiles::PngBytes(6, 2, Shade));
  writer.Add("images\\button_mask.png", ResourceFiles::PngBytes(6, 2, [](int, int) { return 0xFF000080u; }));
  const std::string pak = files->Write("packed.pak", writer.Build());
  // The manager is not handed this object: loading the archive here is enough for it to find the
  // files.
  PakInterface paks;
  ASSERT_TRUE(paks.LoadPakFile(pak));

  ASSERT_TRUE(manager->ParseResourcesFile("xml/resources.xml")) << manager->GetErrorText();
  ASSERT_TRUE(manager->LoadResources("Common")) << manager->GetErrorText();
  MemoryImage* button = manager->GetImage("IMAGE_button").GetImage();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetWidth(), 6);
  // The image is 6 wide, so index 7 is pixel (1, 1): colour 0x010102 from Shade and alpha 0x80
  // from the mask.
  EXPECT_EQ(button->GetBits()[7], (Shade(1, 1) & 0xFFFFFFu) | 0x80000000u);
  // `paks` is destroyed when the test ends, before TearDown() resets the manager, so the group is
  // freed while the archive is still open.
  manager->DeleteResources("Common");
}

}  // namespace
}  // namespace Kivo
