#include "game/base/NameSet.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

namespace vanto::quobel_game::vor_lane {

void write_name_set(vanto::io::OStream& stream, const NameSet& names)
{
    stream.write_u32(static_cast<std::uint32_t>(names.size()));
    for (const std::string& name : names) {
        if (!stream.good())
            break;
        stream.write_string(name);
    }
}

void read_name_set(vanto::io::IStream& stream, NameSet& names)
{
    names.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count, false, 4))
        return;
    names.reserve(std::min<std::uint32_t>(count, 256));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        stream.read_string(name);
        if (!stream.good())
            break;
        names.insert(std::move(name));
    }
}

} // namespace vanto::quobel_game::vor_lane
