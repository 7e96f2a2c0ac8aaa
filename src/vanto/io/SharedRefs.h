#pragma once

// Stream forms of shared ownership: shared references (PtrRefsHandle), shared
// and weak pointers, and containers of them.  Each shared object's body is
// written once per stream, followed by its counter; everything read for one
// object shares one counter again.

#include "vanto/PtrRefs.h"
#include "vanto/TypeName.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/Object.h"
#include "vanto/io/OutputStream.h"
#include "vanto/io/SharedCounterFactory.h"

#include <algorithm>
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace vanto::io {

template <class T>
const std::string& stream_type_name(const T* object)
{
    static_assert(std::is_base_of_v<Object, T>, "saved classes derive from vanto::io::Object");
    return object != nullptr ? runtime_type_name(typeid(*object)) : type_name_of<T>();
}

template <class T>
OStream& operator<<(OStream& stream, const PtrRefsHandle<T>& reference)
{
    stream.write_shared_reference(reference.get(), stream_type_name(reference.get()), reference.refs());
    return stream;
}

template <class T>
IStream& operator>>(IStream& stream, PtrRefsHandle<T>& reference)
{
    RefsIoFactory<T> counters;
    IStream::SharedParts parts = stream.read_shared_parts(counters, IStream::Claim::reference);
    if (parts.object == nullptr)
        reference.reset();
    else
        reference.take(counters.object(), parts.counter);
    return stream;
}

template <class T>
OStream& operator<<(OStream& stream, const std::shared_ptr<T>& pointer)
{
    stream.write_shared_pointer(std::shared_ptr<const Object>(pointer), stream_type_name(pointer.get()));
    return stream;
}

template <class T>
IStream& operator>>(IStream& stream, std::shared_ptr<T>& pointer)
{
    const IStream::SharedRead at_once = stream.read_shared_at_once(
        [](Object* object) -> void* { return cast_from_object<T>(object); }, stream::cast_answers<T>());
    if (at_once.owner != nullptr) {
        if (at_once.part == nullptr)
            pointer.reset();
        else
            pointer = std::shared_ptr<T>(*at_once.owner, static_cast<T*>(at_once.part));
        return stream;
    }
    RefsIoFactory<T> counters;
    IStream::SharedParts parts = stream.read_shared_parts(counters, IStream::Claim::pointer);
    if (parts.object == nullptr)
        pointer.reset();
    else
        pointer = std::shared_ptr<T>(std::move(parts.shared), counters.object());
    return stream;
}

// A weak pointer has the form of the shared pointer it locks into.
template <class T>
OStream& operator<<(OStream& stream, const std::weak_ptr<T>& pointer)
{
    return stream << pointer.lock();
}

// Read weak pointers keep their object alive as long as the stream.
template <class T>
IStream& operator>>(IStream& stream, std::weak_ptr<T>& pointer)
{
    std::shared_ptr<T> strong;
    stream >> strong;
    if (strong)
        stream.keep_alive_list().push_back(strong);
    pointer = strong;
    return stream;
}

template <class T>
OStream& operator<<(OStream& stream, const std::vector<std::weak_ptr<T>>& items)
{
    stream.write_u32(static_cast<std::uint32_t>(items.size()));
    for (const auto& item : items) {
        if (!stream.good())
            break;
        stream << item.lock();
    }
    return stream;
}

template <class T>
IStream& operator>>(IStream& stream, std::vector<std::weak_ptr<T>>& items)
{
    items.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count, true, 8))
        return stream;
    items.reserve(std::min<std::uint32_t>(count, 4096));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<T> strong;
        stream >> strong;
        if (!stream.good())
            break;
        if (strong)
            stream.keep_alive_list().push_back(strong);
        items.emplace_back(strong);
    }
    return stream;
}

// A map of names to weak references, std::map or SortedVectorMap: u32
// count, then each name and its object.  Every object read stays alive as
// long as the stream; of a name listed twice the last object stays.
template <class Map>
OStream& write_weak_map(OStream& stream, const Map& items)
{
    stream.write_u32(static_cast<std::uint32_t>(items.size()));
    for (const auto& [key, value] : items) {
        if (!stream.good())
            break;
        stream.write_string(key);
        stream << value.lock();
    }
    return stream;
}

// Puts an entry read in key order at the map's end without a search.
template <class T>
void put_read_entry(std::map<std::string, T>& items, std::string&& key, T&& value)
{
    items.insert_or_assign(items.end(), std::move(key), std::move(value));
}

template <class Map>
void put_read_entry(Map& items, std::string&& key, typename Map::mapped_type&& value)
{
    items.insert_or_assign(std::move(key), std::move(value));
}

template <class Map>
IStream& read_weak_map(IStream& stream, Map& items)
{
    items.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count, false, 12))
        return stream;
    if constexpr (requires { items.reserve(std::size_t{}); })
        items.reserve(std::min<std::uint32_t>(count, 256));
    if constexpr (requires { items.push_back_unsettled(); }) {
        // A map that takes an entry read where it goes: its key and its
        // object read straight into it.
        for (std::uint32_t i = 0; i < count; ++i) {
            auto& [key, value] = items.push_back_unsettled();
            stream.read_string(key);
            if (stream.good())
                stream >> value;
            if (!stream.good()) {
                items.drop_back();
                break;
            }
            items.settle_back();
        }
        return stream;
    }
    std::string key;
    for (std::uint32_t i = 0; i < count; ++i) {
        stream.read_string(key);
        if (!stream.good())
            break;
        typename Map::mapped_type value;
        stream >> value;
        if (!stream.good())
            break;
        put_read_entry(items, std::move(key), std::move(value));
    }
    return stream;
}

template <class T>
OStream& operator<<(OStream& stream, const std::map<std::string, std::weak_ptr<T>>& items)
{
    return write_weak_map(stream, items);
}

template <class T>
IStream& operator>>(IStream& stream, std::map<std::string, std::weak_ptr<T>>& items)
{
    return read_weak_map(stream, items);
}

// A list of records, each in its own form (operator<< / operator>>).
template <class R>
OStream& operator<<(OStream& stream, const std::list<R>& records)
{
    stream.write_u32(static_cast<std::uint32_t>(records.size()));
    for (const R& record : records) {
        if (!stream.good())
            break;
        stream << record;
    }
    return stream;
}

template <class R>
IStream& operator>>(IStream& stream, std::list<R>& records)
{
    records.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count, true, 1))
        return stream;
    for (std::uint32_t i = 0; i < count; ++i) {
        records.emplace_back();
        stream >> records.back();
        if (!stream.good())
            break;
    }
    return stream;
}

} // namespace vanto::io
