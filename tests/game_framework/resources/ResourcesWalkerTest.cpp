// Resource walkers over a folder tree on disk and a pak archive.

#include "game_framework/resources/ResourcesWalker.h"

#include "framework/pak/PakInterface.h"
#include "framework/pak/PakWriter.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;
using vanto::quobel_game::ResourceInfo;
using vanto::quobel_game::ResourcesWalker;
using vanto::quobel_game::ResourcesWalkerUseLang;

namespace {

// A file of kind none is still listed by a walk, as readme.doc shows below; dropping it is left to
// the loading group.
constexpr int none = 0, image = 1, animation = 2, font = 3, sound = 4, music = 5;

// Runs a test inside a scratch folder (the walkers' paths are relative to
// the working folder) with a pak interface of its own.
struct WalkerTest : ::testing::Test {
    ScratchFolder scratch;
    // Read while the members are built, before SetUp() changes the folder. TearDown() runs before
    // the members are destroyed, so the process has left the scratch folder by the time scratch
    // goes.
    std::string before = platform::CurrentDirectory();
    std::unique_ptr<Kivo::PakInterface> pak = std::make_unique<Kivo::PakInterface>();

    void SetUp() override
    {
        // Building pak has to make it the global interface; otherwise archive() would load into
        // one that GetPakInterface() does not return.
        ASSERT_EQ(Kivo::GetPakInterface(), pak.get());
        ASSERT_TRUE(platform::SetCurrentDirectory(scratch.path()));
    }
    void TearDown() override { platform::SetCurrentDirectory(before); }

    // Contents pass as C strings and so end at the first NUL byte. A test that needs one inside a
    // file calls WriteFileBytes() itself with a std::string.
    void files(std::initializer_list<std::pair<const char*, const char*>> list)
    {
        for (const auto& [name, bytes] : list)
            ASSERT_TRUE(WriteFileBytes(scratch / name, bytes)) << name;
    }

    // The archive is written to the top of the scratch folder, outside data, so a walk of data/gui
    // does not come across the pak file itself.
    void archive(std::initializer_list<const char*> names)
    {
        Kivo::PakWriter writer;
        for (const char* name : names)
            writer.Add(name, "x");
        ASSERT_TRUE(WriteFileBytes(scratch / "test.pak", writer.Build()));
        ASSERT_TRUE(pak->LoadPakFile(scratch / "test.pak"));
    }

    // Sorts a copy, so the walker's own order can still be checked. Names compare byte by byte,
    // which puts capitals first: Big_Logo comes before anim2/walk.
    static std::vector<ResourceInfo> sorted(std::vector<ResourceInfo> items)
    {
        std::sort(items.begin(), items.end(), [](const ResourceInfo& a, const ResourceInfo& b) { return a.name < b.name; });
        return items;
    }
};

// One line for each record in failure messages, such as {1, late, data/late, delay}.
std::string describe(const std::vector<ResourceInfo>& items)
{
    std::string out;
    for (const ResourceInfo& i : items)
        out += "{" + std::to_string(i.kind) + ", " + i.name + ", " + i.path + (i.delay_load ? ", delay" : "") + "}\n";
    return out;
}

} // namespace

TEST_F(WalkerTest, ScannedFilesListFilesAndTheArchiveGiveTheseRecords)
{
    // What yields nothing matters as much as what is found. hero holds an .a3d file, so its
    // texture, its subfolder and its common.xml add no records. arial.txt takes the three arial
    // pictures with it, and shadow_.png goes with shadow.jpg. texture_1.png is skipped while
    // texture_a.png is kept. The hidden file, Thumbs.db and the list file that is no XML add
    // nothing either.
    files({{"data/gui/Buttons/OK.png", ""},
           {"data/gui/hero/hero.a3d", ""},
           {"data/gui/hero/texture_0.png", ""},
           {"data/gui/hero/sub/deep.png", ""},
           {"data/gui/hero/common.xml", "<root><objects x=\"data/x.png\"/></root>"},
           {"data/gui/texture_1.png", ""},
           {"data/gui/texture_a.png", ""},
           {"data/gui/arial.txt", ""},
           {"data/gui/arial.png", ""},
           {"data/gui/_arial.png", ""},
           {"data/gui/arial_.png", ""},
           {"data/gui/noext", ""},
           {"data/gui/music_theme.ogg", ""},
           {"data/gui/music/theme.ogg", ""},
           {"data/gui/shadow.jpg", ""},
           {"data/gui/shadow_.png", ""},
           {"data/gui/.hidden.png", ""},
           {"data/gui/Thumbs.db", ""},
           {"data/gui/readme.doc", ""},
           {"data/gui/layer_positions.xml", ""},
           {"data/gui/lists/common.xml", "<root><objects Pic.png=\"data/elsewhere/Pic.png\"/></root>"},
           {"data/gui/broken/common.xml", "not xml at all"},
           {"data/snd/music_menu.ogg", ""},
           {"data/gui/common.xml",
            "<root>"
            "<sounds click=\"data/snd/Click.WAV\" menu_music=\"data/snd/music_menu.mp3\""
            " gone_music=\"data/snd/music_gone.mp3\"/>"
            "<objects intro=\"data/x/Intro.a3d\" Big_Logo.PNG=\"Data/Other/Logo.PNG\" font2=\"data/f/f.txt\"/>"
            "<delay_load_sounds lazy=\"data/snd/lazy.ogg\"/>"
            "<delay_load_objects late=\"data/late.jpg\"/>"
            "</root>"}});
    // Files and folders both in the archive and on disk are listed once.
    archive({"data\\gui\\pak\\Inside.PNG", "data\\gui\\anim2\\walk.a3d", "data\\gui\\anim2\\texture_0.png",
             "data\\gui\\texture_a.png", "data\\gui\\buttons\\ok.png"});

    // The root is given in mixed case and kept in small letters, as are the records' paths.
    // Scanned names are lowered too (buttons/ok), but names from a list file keep their case
    // (Big_Logo).
    ResourcesWalker walker("Data/GUI");
    EXPECT_EQ(walker.root(), "data/gui");
    // The second argument is split at semicolons, with blanks trimmed and empty parts passed over,
    // so it leaves out one file, layer_positions.xml.
    walker.walk("", " layer_positions.xml ;; ", "*");

    // Listed sounds lose their extension, but music keeps one that fits the disk: menu_music is
    // listed as .mp3 and becomes .ogg because that file exists, while gone_music has no file and
    // becomes .wav. theme.ogg in the folder music is a plain sound, so in a walk the folder's name
    // does not make it music.
    const std::vector<ResourceInfo> expected = {
        {image, "Big_Logo", "data/other/logo", false},
        {animation, "anim2/walk", "data/gui/anim2/walk.a3d", false},
        {font, "arial", "data/gui/arial.txt", false},
        {image, "buttons/ok", "data/gui/buttons/ok", false},
        {sound, "click", "data/snd/click", false},
        {font, "font2", "data/f/f.txt", false},
        {music, "gone_music", "data/snd/music_gone.wav", false},
        {animation, "hero/hero", "data/gui/hero/hero.a3d", false},
        {animation, "intro", "data/x/intro.a3d", false},
        {image, "late", "data/late", true},
        {sound, "lazy", "data/snd/lazy", true},
        {image, "lists/Pic", "data/elsewhere/pic", false},
        {music, "menu_music", "data/snd/music_menu.ogg", false},
        {sound, "music/theme", "data/gui/music/theme.ogg", false},
        {music, "music_theme", "data/gui/music_theme.ogg", false},
        {image, "noext", "data/gui/noext", false},
        {image, "pak/inside", "data/gui/pak/inside", false},
        {none, "readme", "data/gui/readme.doc", false},
        {image, "shadow", "data/gui/shadow", false},
        {image, "texture_a", "data/gui/texture_a", false},
    };
    EXPECT_EQ(sorted(walker.items()), expected) << describe(sorted(walker.items()));

    // A list file gives objects, deferred objects, sounds, deferred sounds,
    // each in attribute-name order.
    std::vector<std::string> listed;
    // Scanned records have paths below data/gui, and lists/Pic comes from the nested list file.
    // With both left out, only the entries of data/gui/common.xml remain, in the order the walk
    // gave them.
    for (const ResourceInfo& info : walker.items())
        if (info.path.rfind("data/gui/", 0) != 0 && info.name.rfind("lists/", 0) != 0)
            listed.push_back(info.name);
    // The file has sounds before objects and intro before Big_Logo, so this order comes from the
    // walker and not from the text.
    EXPECT_EQ(listed, (std::vector<std::string>{"Big_Logo", "font2", "intro", "late", "click", "gone_music",
                                                "menu_music", "lazy"}));

    // A listed music file that is missing is made as a silent WAV file, so
    // that its music loads; a listed music file that exists is left alone.
    EXPECT_TRUE(platform::FileExists("data/snd/music_gone.wav"));
    EXPECT_EQ(platform_test::ReadFileBytes(scratch / "data/snd/music_gone.wav").substr(0, 4), "RIFF");
    // The test wrote this file empty, so finding it still empty shows that no silent sound was put
    // over it.
    EXPECT_EQ(platform_test::ReadFileBytes(scratch / "data/snd/music_menu.ogg"), "");
    EXPECT_FALSE(platform::FileExists("data/snd/music_menu.wav"));

    // A second walk starts afresh; a subfolder walk names from the root.
    walker.walk("Buttons", "", "*");
    EXPECT_EQ(walker.items(), (std::vector<ResourceInfo>{{image, "buttons/ok", "data/gui/buttons/ok", false}}));
    // A root that does not exist is no error; the walk ends with no items.
    ResourcesWalker missing("data/none");
    missing.walk("", "", "*");
    EXPECT_TRUE(missing.items().empty());
}

TEST_F(WalkerTest, ASilentFileIsMadeOnlyForMissingMusicBelowTheWorkingFolder)
{
    // A second folder, outside the working folder, gives a real absolute path at which nothing may
    // be made.
    ScratchFolder outside;
    const std::string absolute = outside / "music_abs";
    files({{"data/gui/common.xml", ""}});
    // The last piece needs its length spelled out because it has a NUL inside, as its 18th byte of
    // 40. Without the number the string would end there and the closing tags would be lost, so
    // count again after editing that text.
    ASSERT_TRUE(WriteFileBytes(scratch / "data/gui/common.xml",
                               "<root><sounds a_music=\"snd/music_a.ogg\" b_music=\"../music_up.ogg\""
                               " c_music=\"" + absolute + ".ogg\" d_music=\"snd\\sub\\music_d.ogg\"" +
                               std::string(" e_music=\"snd/cut\0_music_e.ogg\"/></root>", 40)));
    ResourcesWalker walker("data/gui");
    walker.walk("", "", "*");
    ASSERT_EQ(walker.items().size(), 5u) << describe(walker.items());
    // All five entries get a record ending in .wav, whether or not a file was made; the limit to
    // the working folder concerns only the writing.
    for (const ResourceInfo& info : walker.items()) {
        EXPECT_EQ(info.kind, music) << info.name;
        EXPECT_EQ(info.path.substr(info.path.size() - 4), ".wav") << info.name;
    }
    EXPECT_TRUE(platform::FileExists("snd/music_a.wav"));
    // Listed with backslashes and in a folder that did not exist: the path is read with slashes
    // and snd/sub is made along with the file.
    EXPECT_TRUE(platform::FileExists("snd/sub/music_d.wav"));
    // This path climbs out with two dots and the next is absolute; neither may be written.
    EXPECT_FALSE(platform::FileExists("../music_up.wav"));
    EXPECT_FALSE(platform::FileExists(absolute + ".wav"));
    // A NUL byte would end the name early: no file "snd/cut" either.
    EXPECT_FALSE(platform::FileExists("snd/cut"));
}

TEST_F(WalkerTest, TheLanguageFolderReplacesAndAddsToTheBaseFolder)
{
    files({{"data/gui/buttons/ok.png", ""},
           {"data/gui/buttons/cancel.png", ""},
           {"data_de/gui/buttons/ok.png", ""},
           {"data_de/gui/only_de.png", ""},
           {"data_de/pics/banner.png", ""},
           {"data_de/snd/hello.ogg", ""},
           {"data/gui/common.xml", "<root><objects listed=\"data/pics/banner.png\" plain=\"data/pics/plain.png\"/>"
                                   "<sounds hello=\"data/snd/hello.wav\"/></root>"}});

    // The arguments are the root, the base folder and the language folder. A path below data is
    // looked for at the same place below data_de.
    ResourcesWalkerUseLang walker("data/gui", "data", "data_de");
    walker.walk("", "", "*");
    // Compared unsorted, because the order is part of the result: base files with replacements in
    // place, then the list file's entries, then what only the language folder has. listed is
    // swapped because data_de/pics has a banner, and plain stays because there is no copy. hello
    // is listed as .wav but found as .ogg, so the extension need not match.
    const std::vector<ResourceInfo> expected = {
        {image, "buttons/cancel", "data/gui/buttons/cancel", false},
        {image, "buttons/ok", "data_de/gui/buttons/ok", false},
        {image, "listed", "data_de/pics/banner", false},
        {image, "plain", "data/pics/plain", false},
        {sound, "hello", "data_de/snd/hello", false},
        {image, "only_de", "data_de/gui/only_de", false},
    };
    EXPECT_EQ(walker.items(), expected) << describe(walker.items());

    // The same folder as base and language: the plain walk.
    ResourcesWalkerUseLang same("data/gui", "data", "data");
    same.walk("", "", "*");
    ResourcesWalker plain("data/gui");
    plain.walk("", "", "*");
    EXPECT_EQ(same.items(), plain.items());

    // A root outside the base folder is not swapped.
    ResourcesWalkerUseLang outside("data_de/gui", "data", "data_xx");
    // data_de begins with the same letters as data but is another folder, so the records keep
    // their data_de paths.
    outside.walk("", "", "*");
    EXPECT_EQ(sorted(outside.items()), (std::vector<ResourceInfo>{{image, "buttons/ok", "data_de/gui/buttons/ok", false},
                                                                  {image, "only_de", "data_de/gui/only_de", false}}));
}

TEST(ResourceKind, ByExtension)
{
    // Case does not matter, as A.TXT and Music_a.mp3 show. No extension at all means an image, and
    // the dot in dir.d belongs to the folder, so dir.d/noext is one too. A dot at the very end is
    // an empty extension and gives none. A sound extension turns into music when the text starts
    // with music.
    const std::pair<const char*, int> cases[] = {
        {"a.txt", font},          {"A.TXT", font},        {"a.a3d", animation},   {"noext", image},
        {"dir.d/noext", image},   {"a.ilnk", image},      {"a.png", image},       {"a.jpg", image},
        {"a.gif", image},         {"a.wav", sound},       {"a.ogg", sound},       {"a.mp3", sound},
        {"Music_a.mp3", music},   {"music/a.ogg", music}, {"a.bmp", none},        {"a.", none},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(vanto::quobel_game::resource_kind_of(text), kind) << text;
}
