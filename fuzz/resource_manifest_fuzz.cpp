// Arbitrary bytes as a resource manifest: every error path of the manifest
// reader, the attribute conversions and the group lists; reading must stop
// cleanly, and a failed read must always leave an error text.
#include "framework/resources/ResourceManager.h"
#include "FuzzScratch.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzScratch scratch("vorlane-fuzz-manifest-");
    const std::string path = scratch.Write("resources.xml", data, size);
    if (path.empty())
        return 0;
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
