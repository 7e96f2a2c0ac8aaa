/*
 * Interns names in one process-wide table that maps both ways between a name and its number.
 * Constructing a NameId looks the name up and adds it if new, while streams carry the text, so
 * reading interns it again and may yield another number.
 */
#include "vanto/NameId.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <map>

namespace vanto {

namespace {

// The pointers in names refer to keys held in ids; map nodes do not move, so later insertions
// leave them valid.
struct NameTable {
    std::map<std::string, std::uint32_t, std::less<>> ids;
    std::map<std::uint32_t, const std::string*> names;
    std::uint32_t next = 0;
};

NameTable& table()
{
    static NameTable instance;
    return instance;
}

} // namespace

NameId::NameId(std::string_view name)
{
    NameTable& t = table();
    auto it = t.ids.find(name);
    if (it == t.ids.end()) {
        it = t.ids.emplace(std::string(name), t.next).first;
        // Both maps must agree. If the second insertion fails, the first is undone and next stays
        // put, so the number goes to the next new name.
        try {
            t.names.emplace(t.next, &it->first);
        } catch (...) {
            t.ids.erase(it);
            throw;
        }
        ++t.next;
    }
    id_ = it->second;
}

const std::string& NameId::name() const
{
    static const std::string unknown;
    const NameTable& t = table();
    auto it = t.names.find(id_);
    return it != t.names.end() ? *it->second : unknown;
}

std::uint32_t NameId::count()
{
    return table().next;
}

void NameId::write(io::OStream& stream) const
{
    stream.write_u32(0);
    stream.write_string(name());
}

void NameId::read(io::IStream& stream)
{
    std::uint32_t ignored = 0;
    stream.read_u32(ignored);
    std::string text;
    stream.read_string(text);
    *this = NameId(text);
}

io::OStream& operator<<(io::OStream& stream, const NameId& id)
{
    id.write(stream);
    return stream;
}

io::IStream& operator>>(io::IStream& stream, NameId& id)
{
    id.read(stream);
    return stream;
}

} // namespace vanto
