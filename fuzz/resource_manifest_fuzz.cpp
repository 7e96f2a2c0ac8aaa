// Arbitrary bytes as a resource manifest: every error path of the manifest
// reader, the attribute conversions and the group lists; reading must stop
// cleanly, and a failed read must always leave an error text.
#include "framework/resources/ResourceManager.h"

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Scratch {
    std::string folder = platform::CreateTempFolder("vorlane-fuzz-manifest-");
    ~Scratch() { platform::DeleteTree(folder); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Scratch scratch;
    if (scratch.folder.empty())
        return 0;
    const std::string path = scratch.folder + "resources.xml";
    {
        platform::File file;
        if (!file.Open(path, platform::OpenMode::WriteCreateAlways))
            return 0;
        file.Write(data, size);
    }
    Kivo::ResourceManager manager(nullptr);
    const bool ok = manager.ParseResourcesFile(path);
    if (ok == manager.HadError() || (!ok && manager.GetErrorText().empty()))
        std::abort();
    // The group lists and maps agree: no group counts more than all of them.
    if (manager.GetNumResources("Common") > manager.GetNumResources(""))
        std::abort();
    // Freeing groups that hold nothing loaded is harmless.
    manager.DeleteResources("Common");
    manager.DeleteResources("");
    return 0;
}
