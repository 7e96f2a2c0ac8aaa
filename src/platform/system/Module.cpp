#include "platform/system/Module.h"

#include "platform/files/Folders.h"

#include <dlfcn.h>

namespace platform {

std::string ModulePath(const std::string& name)
{
    if (name.empty() || name.find_first_of("/\\") != std::string::npos)
        return {};
    const std::string folder = ExecutableFolder();
    if (folder.empty())
        return {};
    return folder + name + ".so";
}

ModuleHandle LoadModule(const std::string& name)
{
    const std::string path = ModulePath(name);
    if (path.empty())
        return nullptr;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* ModuleSymbol(ModuleHandle module, const char* symbol)
{
    if (!module || !symbol)
        return nullptr;
    return dlsym(module, symbol);
}

void FreeModule(ModuleHandle module)
{
    if (module)
        dlclose(module);
}

} // namespace platform
