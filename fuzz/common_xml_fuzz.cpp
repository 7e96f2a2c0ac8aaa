// Arbitrary bytes as the "common.xml" lists of a base folder and of its
// language folder, walked with the language overlay and entered into a
// resource group that is stepped to its end.  Nothing may read out of
// bounds or leak; every record must have a known kind and a name; the walk
// may write nothing but the silent WAV files of listed music that is
// missing, each below the working folder; the stepped group's counts must
// agree.
#include "FuzzScratch.h"

#include "game_framework/resources/ResourcesLoader.h"
#include "game_framework/resources/ResourcesWalker.h"

#include "framework/graphics/Font.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using vanto::quobel_game::ResourceInfo;

// Loads nothing but fonts, so that every other entry fails when stepped.
class NoFont : public Kivo::Font {
public:
    Kivo::Font* Duplicate() override { return new NoFont; }
};

class NothingLoads : public vanto::quobel_game::ResourceKindLoaders {
public:
    std::shared_ptr<Kivo::Image> load_image(const std::string&) override { return {}; }
    std::shared_ptr<vanto::quobel::a3d::Animation> load_animation(const std::string&) override { return {}; }
    std::shared_ptr<Kivo::Font> load_font(const std::string&) override { return std::make_shared<NoFont>(); }
    int load_sound(const std::string&) override { return -1; }
    void release_sound(int) override {}
    int load_music(const std::string&) override { return -1; }
    void unload_music(int) override {}
    bool delay_load() override { return false; }
};

// The files below `folder`, by their paths relative to the scratch
// folder's `root`.
void list_files(const std::string& root, const std::string& folder, std::vector<std::string>& out)
{
    std::vector<platform::FindData> found;
    platform::FindFiles(root + folder + "*", found);
    for (const platform::FindData& entry : found) {
        if (entry.name == "." || entry.name == "..")
            continue;
        if (entry.attributes & platform::kAttributeFolder)
            list_files(root, folder + entry.name + "/", out);
        else
            out.push_back(folder + entry.name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzScratch scratch("fuzz_common_xml_");
    if (size == 0)
        return 0;
    // The first byte gives the base list's length in steps of 4; the rest
    // is the language list.
    const std::size_t base_size = std::min<std::size_t>(std::size_t{data[0]} * 4, size - 1);
    // Each input starts from an empty folder.
    std::vector<std::string> left;
    list_files(scratch.PathOf(""), "", left);
    for (const std::string& name : {"data", "data_xx"})
        platform::DeleteTree(scratch.PathOf(name));
    for (const std::string& name : left)
        platform::DeleteFile(scratch.PathOf(name));
    platform::MakeFolders(scratch.PathOf("data/gui/sub"));
    platform::MakeFolders(scratch.PathOf("data_xx/gui/sub"));
    if (scratch.Write("data/gui/sub/common.xml", data + 1, base_size).empty() ||
        scratch.Write("data_xx/gui/sub/common.xml", data + 1 + base_size, size - 1 - base_size).empty())
        return 0;

    // The walk runs inside the scratch folder, as the game's walks run in
    // its working folder; the checks run back outside it.
    static const std::string outside = platform::CurrentDirectory();
    if (!platform::SetCurrentDirectory(scratch.PathOf("")))
        return 0;
    vanto::quobel_game::ResourcesWalkerUseLang walker("data/gui", "data", "data_xx");
    walker.walk("", "", "*");
    platform::SetCurrentDirectory(outside);
    for (const ResourceInfo& info : walker.items())
        if (info.kind < 0 || info.kind > 5 || info.name.rfind("sub/", 0) != 0)
            __builtin_trap();
    std::vector<std::string> written;
    list_files(scratch.PathOf(""), "", written);
    for (const std::string& file : written) {
        if (file == "data/gui/sub/common.xml" || file == "data_xx/gui/sub/common.xml")
            continue;
        // Listed music: "music" in its path, and ".wav" given for a file
        // that is missing.
        const std::string lowered = platform::ToLower1251(file);
        if (lowered.find("music") == std::string::npos || lowered.size() < 4 ||
            lowered.compare(lowered.size() - 4, 4, ".wav") != 0)
            __builtin_trap(); // a file other than a missing music's silent one was written
    }

    vanto::quobel_game::ResourcesLoader group(std::make_shared<NothingLoads>());
    group.set_resources(walker);
    while (group.load_next()) {
    }
    if (group.loaded_count() != group.resource_count())
        __builtin_trap();
    std::vector<ResourceInfo> list;
    group.get_list(list);
    for (const ResourceInfo& info : list)
        if (info.kind != vanto::quobel_game::resource_font && !info.delay_load)
            __builtin_trap();
    return 0;
}
