#pragma once

// Readable run-time type names in the form the saved files use:
// "class " followed by the "::"-qualified class name.

#include <string>
#include <typeinfo>

namespace vanto {

// "class ns::Name" for the given type (demangled once, then cached), or the
// name set for it with set_type_name.
const std::string& runtime_type_name(const std::type_info& type);

// Gives a type the name its saved files use where the demangled name differs
// (template arguments, "struct", member-function arguments).
void set_type_name(const std::type_info& type, std::string name);

template <class T>
const std::string& type_name_of()
{
    return runtime_type_name(typeid(T));
}

} // namespace vanto
