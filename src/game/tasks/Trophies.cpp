#include "game/tasks/Trophies.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

const Trophies::Trophy* find_trophy(const Trophies& list, const std::string& name)
{
    for (const Trophies::Trophy& trophy : list.trophies)
        if (trophy.name == name)
            return &trophy;
    return nullptr;
}

void write_trophy_list(const Trophies& list, io::OStream& stream)
{
    stream.write_u32(0);
    stream.write_u32(static_cast<std::uint32_t>(list.trophies.size()));
    for (const Trophies::Trophy& trophy : list.trophies) {
        stream.write_u32(0);
        stream.write_string(trophy.name);
        stream.write_u32(static_cast<std::uint32_t>(trophy.place));
        stream.write_u32(static_cast<std::uint32_t>(trophy.tasks.size()));
        for (const std::u16string& task : trophy.tasks)
            stream.write_wstring(task);
    }
}

void read_trophy_list(Trophies& list, io::IStream& stream)
{
    list.trophies.clear();
    std::uint32_t count = 0;
    // A record holds at least its version, name length, place and count, so
    // a count that the bytes left cannot hold fails here, with no record.
    if (!stream.read_count(count, true, 16))
        return;
    list.trophies.reserve(std::min<std::uint32_t>(count, 256));
    for (std::uint32_t i = 0; i < count; ++i) {
        // Appended empty, then filled: a read that throws keeps the records
        // as far as they came, and on a stream that only marks its failure
        // every announced record is there, each field that could not be
        // read left as it started.
        Trophies::Trophy& trophy = list.trophies.emplace_back();
        std::uint32_t version = 0;
        stream.read_u32(version);
        std::string name;
        stream.read_string(name);
        if (stream.good())
            trophy.name = std::move(name);
        std::uint32_t place = 0;
        if (stream.read_u32(place) && stream.good())
            trophy.place = static_cast<std::int32_t>(place);
        std::uint32_t tasks = 0;
        if (!stream.good() || !stream.read_count(tasks, true, 4))
            continue;
        trophy.tasks.reserve(std::min<std::uint32_t>(tasks, 256));
        for (std::uint32_t t = 0; t < tasks; ++t) {
            std::u16string text;
            stream.read_wstring(text);
            if (!stream.good())
                break;
            trophy.tasks.push_back(std::move(text));
        }
    }
}

} // namespace vanto::quobel_game::vor_lane
