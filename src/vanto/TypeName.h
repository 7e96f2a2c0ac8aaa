#pragma once

// Readable run-time type names in the form the saved files use:
// "class " followed by the "::"-qualified class name.

#include <string>
#include <typeinfo>

namespace vanto {

// "class ns::Name" for the given type (demangled once, then cached).
const std::string& runtime_type_name(const std::type_info& type);

template <class T>
const std::string& type_name_of()
{
    return runtime_type_name(typeid(T));
}

} // namespace vanto
