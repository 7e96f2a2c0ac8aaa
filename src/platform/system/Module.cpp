/*
 * Builds a module's path from the executable's folder, loads it from that path and resolves
 * symbols in it, trying a symbol's undecorated name when its own is not found.
 */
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
    // RTLD_NOW makes a module with unresolved functions fail here rather than at a later call.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

std::string UndecoratedName(const std::string& symbol)
{
    // "_" name "@" digits
    std::size_t at = symbol.rfind('@');
    // With `at` at least 2 the name has a character: "_Run@8" gives "Run", while "_@12" is
    // refused.
    if (symbol.size() < 4 || symbol[0] != '_' || at == std::string::npos || at < 2 || at + 1 == symbol.size())
        return {};
    for (std::size_t i = at + 1; i < symbol.size(); ++i)
        if (symbol[i] < '0' || symbol[i] > '9')
            return {};
    return symbol.substr(1, at - 1);
}

void* ModuleSymbol(ModuleHandle module, const char* symbol)
{
    if (!module || !symbol)
        return nullptr;
    if (void* address = dlsym(module, symbol))
        return address;
    const std::string plain = UndecoratedName(symbol);
    return plain.empty() ? nullptr : dlsym(module, plain.c_str());
}

void FreeModule(ModuleHandle module)
{
    if (module)
        dlclose(module);
}

} // namespace platform
