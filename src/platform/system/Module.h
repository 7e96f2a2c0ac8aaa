#pragma once

// Optional plug-in modules of the program: shared objects looked up only in
// the executable's own folder (never on the library search path), so that
// nothing outside the installation can be loaded in their place.

#include <string>

namespace platform {

using ModuleHandle = void*;

// "<executable folder>/<name>.so"; empty when the executable's folder is
// unknown or the name holds a path separator.
std::string ModulePath(const std::string& name);

// Loads the module of that name; null when it is absent or cannot be loaded.
ModuleHandle LoadModule(const std::string& name);

// An exported symbol of a loaded module; null when it is missing.  A name
// decorated with its argument bytes ("_Name@8") that the module does not
// export as it stands is looked up undecorated ("Name"): shared objects
// here have one calling convention and no such decoration.
void* ModuleSymbol(ModuleHandle module, const char* symbol);

// "Name" for "_Name@<digits>"; empty for a name without that decoration.
std::string UndecoratedName(const std::string& symbol);

void FreeModule(ModuleHandle module);

} // namespace platform
