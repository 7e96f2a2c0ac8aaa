#pragma once

// What the saved classes of the town share: the factory that registers a
// class under its fixed key, the version word every class starts with, and
// the scene object's own stream part.

#include "vanto/Factory.h"
#include "vanto/TypeName.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/OutputStream.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace vanto::quobel_game::vor_lane {

// "class vanto::quobel_game::vor_lane::" + the class name: the key a saved
// game names the class by.
inline std::string saved_class_key(const char* class_name)
{
    return std::string("class vanto::quobel_game::vor_lane::") + class_name;
}

// The factory of a saved class that cannot be copied member by member (it
// registers itself for the game's actions or owns what one object alone
// may): its copy is a new object that reads back what the source writes.
template <class T>
class StreamCopyFactory : public Factory<T, 3> {
public:
    explicit StreamCopyFactory(std::string name) : Factory<T, 3>(std::move(name)) {}

    void* uninitialized_copy(void* memory, const void* source) override
    {
        if (memory == nullptr)
            return nullptr;
        io::OMemoryStream out(false);
        static_cast<const T*>(source)->write(out);
        T* copy = new (memory) T();
        try {
            io::IMemoryStream in(out.take(), false);
            copy->read(in);
        } catch (...) {
            copy->~T();
            throw;
        }
        return copy;
    }
};

// The factory a saved class registers: every one makes, copies and deletes.
template <class T>
using SavedClassFactory =
    std::conditional_t<std::is_copy_constructible_v<T>, Factory<T, 3>, StreamCopyFactory<T>>;

// The factory of one saved class under its key; the class's run-time type
// name is set to the same text, so streams write exactly that key.
template <class T>
struct SavedClass {
    explicit SavedClass(const char* class_name)
        : factory((set_type_name(typeid(T), saved_class_key(class_name)), saved_class_key(class_name)))
    {
    }
    SavedClassFactory<T> factory;
};

// Reads a class's version word; a version newer than the class knows leaves
// the rest unread and fails the stream.
inline std::uint32_t read_version(io::IStream& stream, std::uint32_t known)
{
    std::uint32_t version = 0;
    if (stream.read_u32(version) && version > known)
        stream.setstate(io::Stream::fail_bit);
    return version;
}

// Reads a version word without testing it: a block of a later build reads
// on through the fields this build knows.
inline std::uint32_t read_untested_version(io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_u32(version);
    return version;
}

// The scene object's part: its version 0, read back without a test.
inline void write_scene_object_part(io::OStream& stream)
{
    stream.write_u32(0);
}

inline void read_scene_object_part(io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_u32(version);
}

} // namespace vanto::quobel_game::vor_lane
