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

struct NameTable {
    std::mutex lock;
    // Node-based: references to the names stay valid while others are added.
    std::unordered_map<std::type_index, std::string> names;
};

NameTable& name_table()
{
    static NameTable table;
    return table;
}

} // namespace

const std::string& runtime_type_name(const std::type_info& type)
{
    NameTable& table = name_table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.names.find(std::type_index(type));
    if (it == table.names.end())
        it = table.names.emplace(std::type_index(type), demangle(type.name())).first;
    return it->second;
}

void set_type_name(const std::type_info& type, std::string name)
{
    NameTable& table = name_table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.names[std::type_index(type)] = std::move(name);
}

} // namespace vanto
