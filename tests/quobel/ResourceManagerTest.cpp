// The layer's resource manager (localized copies, loading step by step) and
// files read through the pak layer.

#include "quobel/PakFiles.h"
#include "quobel/ResourceManager.h"
#include "quobel/gui/Skin.h"

#include "framework/display/MemoryImage.h"
#include "framework/pak/PakWriter.h"
#include "framework/resources/ResourceTestSupport.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "vanto/io/FileStream.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vanto::quobel;
using Kivo::testing::ResourceFiles;
using platform_test::ReadFileBytes;
using platform_test::WriteFileBytes;

namespace {

// Resource paths are relative to the current folder, as in the game.
struct Resources : ::testing::Test {
    ResourceFiles files;
    std::string old_folder = platform::CurrentDirectory();

    // The language id and the delayed-loading switch are global, so each test sets the values it
    // relies on. The switch is put back in TearDown(), since one test leaves it on.
    void SetUp() override
    {
        ASSERT_TRUE(platform::SetCurrentDirectory(files.dir()));
        Skin::set_language_id("en");
        set_resource_delay_load(false);
    }
    void TearDown() override
    {
        set_resource_delay_load(false);
        // Leaves the scratch folder while it still exists; the files member is destroyed after
        // this.
        platform::SetCurrentDirectory(old_folder);
    }

    // Returns -1 when no image was loaded, so a failed check tells a missing picture from one of
    // the wrong size.
    int width_of(ResourceManager& manager, const std::string& id)
    {
        Kivo::MemoryImage* image = manager.GetImageRef(id).GetImage();
        return image ? image->GetWidth() : -1;
    }
};

// Three ways to name a file: without extension, without extension in mixed case, and with
// extension. The prefix is put before each id, so COMMON is looked up as IMAGE_COMMON.
const char* const kManifest = R"(<Resources id="Pictures">
  <SetDefaults path="data/images" idprefix="IMAGE_"/>
  <Image id="COMMON" path="common"/>
  <Image id="LOCAL" path="Local"/>
  <Image id="PACKED" path="packed.png"/>
</Resources>)";

} // namespace

// Each file has its own width, so the width tells which file was read: 3 is the plain copy with no
// localized rival, 2 the localized copy on disk instead of 4, and 6 the archived one instead of 5.
TEST_F(Resources, LocalizedCopiesOverrideFromDiskAndFromArchives)
{
    files.Png("data/images/common.png", 3, 3);
    files.Png("data/images/local.png", 4, 4);
    files.Png("data/en/images/local.png", 2, 2); // the lower-cased name finds it
    files.Png("data/images/packed.png", 5, 5);
    Kivo::PakWriter writer;
    // The localized copy exists in the archive alone, while the plain one lies on disk. The width
    // of 6 shows that a localized copy in an archive wins over a plain file on disk.
    writer.Add("data/en/images/packed.png", ResourceFiles::PngBytes(6, 6, [](int, int) { return 0xFF0000FFu; }));
    WriteFileBytes(files.Path("packages/data_en.pak"), writer.Build());
    // Declared before the manager so that the archive stays open for as long as the manager lives.
    Kivo::PakInterface paks;
    ASSERT_TRUE(paks.LoadPakFile(files.Path("packages/data_en.pak")));

    ResourceManager manager(nullptr);
    files.Manifest("xml/resources.xml", kManifest);
    ASSERT_TRUE(manager.ParseResourcesFile("xml/resources.xml")) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadResources("Pictures")) << manager.GetErrorText();
    EXPECT_EQ(width_of(manager, "IMAGE_COMMON"), 3);
    EXPECT_EQ(width_of(manager, "IMAGE_LOCAL"), 2);
    EXPECT_EQ(width_of(manager, "IMAGE_PACKED"), 6);
    EXPECT_EQ(manager.GetImageRes("IMAGE_LOCAL")->path, "data/en/images/local") << "the record keeps the localized path";
    EXPECT_EQ(manager.GetImageRes("IMAGE_COMMON")->path, "data/images/common");
}

// With immediate loading each of the three pictures takes one step. With delayed loading all three
// are counted in a single step, and the group is not marked as loaded.
TEST_F(Resources, GroupsLoadOneResourcePerStepAndTheLoopEnds)
{
    files.Png("data/images/common.png", 3, 3);
    files.Png("data/images/local.png", 4, 4);
    files.Png("data/images/packed.png", 5, 5);
    files.Manifest("xml/resources.xml", kManifest);
    for (const bool delayed : {false, true}) {
        ResourceManager manager(nullptr);
        ASSERT_TRUE(manager.ParseResourcesFile("xml/resources.xml"));
        set_resource_delay_load(delayed);
        manager.start_load("Pictures");
        EXPECT_EQ(manager.total_count(), 3);
        int steps = 0;
        // The bound of 10 makes a loop that does not end fail the step count instead of hanging
        // the test run.
        while (manager.load_next() && steps < 10)
            ++steps;
        EXPECT_EQ(steps, delayed ? 1 : 3) << delayed;
        EXPECT_EQ(manager.loaded_count(), 3) << delayed;
        EXPECT_FALSE(manager.load_next()) << "stays finished";
        EXPECT_EQ(manager.IsGroupLoaded("Pictures"), !delayed);
        if (delayed) {
            // A new start sets the counter back to 0, and load_next() returns true once more
            // although it had finished before.
            manager.start_load("Pictures");
            EXPECT_EQ(manager.loaded_count(), 0);
            EXPECT_TRUE(manager.load_next()) << "a new start reports again";
        }
    }
}

TEST_F(Resources, AResourceThatFailsRaisesWithTheManagersText)
{
    files.Manifest("xml/resources.xml", kManifest); // no image files at all
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ParseResourcesFile("xml/resources.xml"));
    manager.start_load("Pictures");
    try {
        // The loop runs until a step throws. If it ends normally, FAIL() reports that and returns.
        while (manager.load_next()) {
        }
        FAIL() << "no error raised";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // rfind with position 0 matches at the start alone, so this is a prefix test. The length
        // check after it requires the manager's own error text behind the prefix.
        EXPECT_EQ(what.rfind("Can't load resources", 0), 0u) << what;
        EXPECT_GT(what.size(), std::string("Can't load resources").size()) << what;
    }
    EXPECT_FALSE(manager.IsGroupLoaded("Pictures"));
}

TEST_F(Resources, DiskMatchesTryAnyExtensionOnlyWhenTheNameHasNone)
{
    files.Write("x/img.png", "png");
    files.Write("x.d/img.png", "png");
    files.Write("x/sub/inner.txt", "t");
    struct Case {
        const char* path;
        bool matches;
    };
    // "x.d/img" has its dot in the folder name, which must not count as an extension, so img.png
    // still matches. "x/img.jpg" names an extension and is not matched by the png. "x/IMG" shows
    // that case is ignored.
    const Case cases[] = {
        {"x/img", true},      {"x/IMG", true},      {"x.d/img", true}, {"x/img.png", true},
        {"x/img.jpg", false}, {"x/none", false},    {"x/sub", false}, // a folder is no file
    };
    for (const Case& c : cases)
        EXPECT_EQ(disk_file_matches(c.path), c.matches) << c.path;
    EXPECT_TRUE(file_exists("x/img.png"));
    EXPECT_FALSE(file_exists("x/img")) << "opening needs the whole name";
}

TEST_F(Resources, PakStreamsReadObjectStreamsFromArchives)
{
    const std::string source = files.Path("stream.bin");
    {
        vanto::io::OFStream out(source);
        ASSERT_TRUE(out.is_open());
        out.write_u32(0xC0FFEEu);
        out.write_string("inside the archive");
        out.close();
    }
    Kivo::PakWriter writer;
    writer.Add("streams/obj.bin", ReadFileBytes(source));
    writer.Add("streams/six.bin", "123456");
    WriteFileBytes(files.Path("p.pak"), writer.Build());
    // With the loose file gone, the data read below can come from the archive alone.
    platform::DeleteFile(source);
    Kivo::PakInterface paks;
    ASSERT_TRUE(paks.LoadPakFile(files.Path("p.pak")));

    PakIFStream in("streams/obj.bin");
    ASSERT_TRUE(in.is_open());
    EXPECT_GT(in.header_length(), 0) << "the header was read at opening";
    std::uint32_t number = 0;
    std::string text;
    // Values have to be read in the order they were written: the number, then the string.
    EXPECT_TRUE(in.read_u32(number));
    in.read_string(text);
    EXPECT_EQ(number, 0xC0FFEEu);
    EXPECT_EQ(text, "inside the archive");
    in.close();
    EXPECT_FALSE(in.is_open());

    PakIFStream missing("streams/none.bin");
    EXPECT_FALSE(missing.is_open());

    PakIFStreamBuf raw;
    ASSERT_TRUE(raw.open("streams/six.bin"));
    char bytes[10] = {};
    // Ten bytes are asked for and six are there, so nothing is delivered instead of a short read.
    // The seek to offset 2 then makes the next three bytes "345".
    EXPECT_EQ(raw.sgetn(bytes, 10), 0) << "a block read gets all or nothing";
    EXPECT_EQ(raw.pubseekoff(2, std::ios_base::beg), 2);
    EXPECT_EQ(raw.sgetn(bytes, 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "345");
}
