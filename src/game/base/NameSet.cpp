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
    // Each name is read where it goes, at the end (saves list them in
    // order); one the stream fails in is dropped.
    for (std::uint32_t i = 0; i < count; ++i) {
        stream.read_string(names.push_back_unsettled());
        if (!stream.good()) {
            names.drop_back();
            break;
        }
        names.settle_back();
    }
}

bool NameSet::settle_back_out_of_order()
{
    const auto last = names_.end() - 1;
    const auto at = std::lower_bound(names_.begin(), last, *last);
    if (*at == *last) {
        names_.pop_back();
        return false;
    }
    std::rotate(at, last, names_.end());
    return true;
}

} // namespace vanto::quobel_game::vor_lane
