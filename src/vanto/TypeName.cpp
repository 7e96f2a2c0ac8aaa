#include "vanto/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace vanto {

namespace {

std::string demangle(const char* mangled)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    const char* readable = (status == 0 && text) ? text.get() : mangled;
    std::string name;
    name.reserve(6 + std::char_traits<char>::length(readable));
    name.append("class ", 6);
    name.append(readable);
    return name;
}

} // namespace

const std::string& runtime_type_name(const std::type_info& type)
{
    static std::mutex lock;
    static std::unordered_map<std::type_index, std::string> names;
    std::lock_guard<std::mutex> guard(lock);
    auto it = names.find(std::type_index(type));
    if (it == names.end())
        it = names.emplace(std::type_index(type), demangle(type.name())).first;
    return it->second;
}

} // namespace vanto
