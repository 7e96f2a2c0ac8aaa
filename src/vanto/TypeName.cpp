#include "vanto/TypeName.h"

#include <cxxabi.h>

#include <cstdint>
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
    // Each thread keeps the names it asked for at hand, by the address of
    // their type's record: a stream names the class of every object it
    // writes, a few classes many times over.  The names stay where they are
    // (a new name for a type is put in the same string), so a name kept is
    // the table's.
    struct Known {
        const std::type_info* type = nullptr;
        const std::string* name = nullptr;
    };
    constexpr std::size_t places = 16;
    thread_local Known known[places];
    Known& near = known[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % places];
    if (near.type == &type)
        return *near.name;
    NameTable& table = name_table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.names.find(std::type_index(type));
    if (it == table.names.end())
        it = table.names.emplace(std::type_index(type), demangle(type.name())).first;
    near = Known{&type, &it->second};
    return it->second;
}

void set_type_name(const std::type_info& type, std::string name)
{
    NameTable& table = name_table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.names[std::type_index(type)] = std::move(name);
}

} // namespace vanto
