#pragma once

// Byte builders and small saved classes shared by the stream tests.

#include "vanto/Allocator.h"
#include "vanto/Factory.h"
#include "vanto/PtrRefs.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace stream_fixtures {

using namespace vanto;
using namespace vanto::io;

inline std::string le32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// A narrow string in stream form.
inline std::string str(const std::string& text)
{
    return le32(static_cast<std::uint32_t>(text.size())) + text;
}

inline std::string header(std::uint32_t flags = 2)
{
    return std::string("vanto::io::Stream") + le32(flags);
}

// Counts live instances, so tests can see that nothing leaks or dies twice.
struct Counted {
    static int& live()
    {
        static int n = 0;
        return n;
    }
    Counted() { ++live(); }
    Counted(const Counted&) { ++live(); }
    ~Counted() { --live(); }
};

// A value object: version, then one number.
struct Leaf : Object, Counted {
    std::uint32_t value = 0;
    void write(OStream& s) const override { s << 1u << value; }
    void read(IStream& s) override
    {
        std::uint32_t version = 0;
        s >> version >> value;
    }
};

// An object that reads more than it wrote: used for framed-length checks.
struct Greedy : Object, Counted {
    void write(OStream& s) const override { s << 1u; }
    void read(IStream& s) override
    {
        std::uint32_t a = 0, b = 0;
        s >> a >> b;
    }
};

// A node of shared references (the library's own counters).
struct RefNode : Object, Counted {
    std::uint32_t value = 0;
    PtrRefsHandle<RefNode> next;
    void write(OStream& s) const override { s << 1u << value << next; }
    void read(IStream& s) override
    {
        std::uint32_t version = 0;
        s >> version >> value >> next;
    }
};

// A node of shared and weak pointers with containers of them.
struct Node : Object, Counted {
    std::string name;
    std::shared_ptr<Node> child;
    std::weak_ptr<Node> parent;
    std::vector<std::weak_ptr<Node>> peers;
    std::map<std::string, std::weak_ptr<Node>> by_name;
    void write(OStream& s) const override { s << 2u << name << child << parent << peers << by_name; }
    void read(IStream& s) override
    {
        std::uint32_t version = 0;
        s >> version >> name >> child >> parent >> peers >> by_name;
    }
};

// Writes `write` into a fresh stream with a header and returns the bytes.
template <class F>
std::string written(F&& write)
{
    OMemoryStream os;
    write(os);
    return os.take();
}

extern vanto::Factory<Leaf> leaf_factory;
extern vanto::Factory<Greedy> greedy_factory;
extern vanto::Factory<RefNode> ref_node_factory;
extern vanto::Factory<Node> node_factory;

} // namespace stream_fixtures
