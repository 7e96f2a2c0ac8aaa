// Arbitrary bytes as the "common.xml" lists of a base folder and of its
// language folder, walked with the language overlay and entered into a
// resource group that is stepped to its end.  Nothing may read out of
// bounds or leak; every record must have a known kind and a name; the walk
// must write no file; the stepped group's counts must agree.
#include "FuzzScratch.h"

#include "game_framework/resources/ResourcesLoader.h"
#include "game_framework/resources/ResourcesWalker.h"

#include "framework/graphics/Font.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"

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

std::size_t count_files(const std::string& pattern)
{
    std::vector<platform::FindData> found;
    platform::FindFiles(pattern, found);
    return found.size();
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
    if (count_files(scratch.PathOf("*")) != 2 || count_files(scratch.PathOf("data/*")) != 1 ||
        count_files(scratch.PathOf("data_xx/*")) != 1)
        __builtin_trap(); // a listed missing file was created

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
