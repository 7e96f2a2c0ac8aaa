#pragma once

// Lists of shared model objects in stream form: a count, then one shared
// reference per entry.  Entries whose class the reader does not know come
// back empty and are left out.

#include "vanto/io/SharedRefs.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vanto::quobel_game::logic {

template <class T>
void write_object_list(vanto::io::OStream& stream, const std::vector<std::shared_ptr<T>>& objects)
{
    stream.write_u32(static_cast<std::uint32_t>(objects.size()));
    for (const auto& object : objects) {
        if (!stream.good())
            break;
        stream << object;
    }
}

template <class T>
std::vector<std::shared_ptr<T>> read_object_list(vanto::io::IStream& stream)
{
    std::vector<std::shared_ptr<T>> objects;
    std::uint32_t count = 0;
    if (!stream.read_count(count, true, 8))
        return objects;
    objects.reserve(std::min<std::uint32_t>(count, 4096));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<T> object;
        stream >> object;
        if (!stream.good())
            break;
        if (object)
            objects.push_back(std::move(object));
    }
    return objects;
}

} // namespace vanto::quobel_game::logic
