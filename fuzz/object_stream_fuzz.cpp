// Arbitrary bytes read as an object stream holding a few saved classes with
// shared pointers, weak pointers, shared references, containers and interned
// ids; read once under the default exception mask and once with no mask, and
// what was read is written and read back.  Nothing may read out of bounds,
// free twice or leak.
#include "vanto/Exception.h"
#include "vanto/Factory.h"
#include "vanto/NameId.h"
#include "vanto/PtrRefs.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fuzz_objects {

using namespace vanto;
using namespace vanto::io;

struct Graveyard {
    std::vector<std::shared_ptr<const void>> pointers;
    std::vector<PtrRefsHandle<Object>> references;
};

// Every live object, so that cycles left by a read can be broken afterwards.
struct Tracked {
    static std::set<Tracked*>& live()
    {
        static std::set<Tracked*> objects;
        return objects;
    }
    Tracked() { live().insert(this); }
    Tracked(const Tracked&) : Tracked() {}
    virtual ~Tracked() { live().erase(this); }
    // Moves every owning field into the graveyard.
    virtual void unlink(Graveyard& graveyard) = 0;
};

struct Item : Object, Tracked {
    std::string name;
    std::u16string wide;
    std::vector<std::string> tags;
    std::set<std::string> set;
    NameId id;
    void write(OStream& s) const override { s << 1u << name << wide << tags << set << id; }
    void read(IStream& s) override
    {
        std::uint32_t version = 0;
        s >> version >> name >> wide >> tags >> set >> id;
    }
    void unlink(Graveyard&) override {}
};

struct Holder : Object, Tracked {
    std::string label;
    std::shared_ptr<Item> item;
    std::shared_ptr<Holder> next;
    std::weak_ptr<Holder> back;
    std::vector<std::weak_ptr<Item>> items;
    std::map<std::string, std::weak_ptr<Holder>> named;
    void write(OStream& s) const override { s << 1u << label << item << next << back << items << named; }
    void read(IStream& s) override
    {
        std::uint32_t version = 0;
        s >> version >> label >> item >> next >> back >> items >> named;
    }
    void unlink(Graveyard& g) override
    {
        g.pointers.push_back(std::move(item));
        g.pointers.push_back(std::move(next));
    }
};

struct Chain : Object, Tracked {
    std::uint32_t value = 0;
    PtrRefsHandle<Chain> next;
    PtrRefsHandle<Chain> other;
    void write(OStream& s) const override { s << 1u << value << next << other; }
    void read(IStream& s) override
    {
        std::uint32_t version = 0;
        s >> version >> value >> next >> other;
    }
    void unlink(Graveyard& g) override
    {
        g.references.push_back(PtrRefsHandle<Object>(next));
        g.references.push_back(PtrRefsHandle<Object>(other));
        next.reset();
        other.reset();
    }
};

Factory<Item> item_factory;
Factory<Holder> holder_factory;
Factory<Chain> chain_factory;

struct Roots {
    std::shared_ptr<Holder> holder;
    PtrRefsHandle<Chain> chain;
    std::shared_ptr<Item> item;
};

bool read_roots(const std::string& bytes, std::uint32_t mask, Roots& roots)
{
    try {
        IMemoryStream is(bytes, true, mask);
        is >> roots.holder >> roots.chain >> roots.item;
        return is.good();
    } catch (const std::exception&) {
        return false;
    }
}

void break_cycles()
{
    Graveyard graveyard;
    for (Tracked* t : Tracked::live())
        t->unlink(graveyard);
}

} // namespace fuzz_objects

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_objects;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (std::uint32_t mask : {Stream::default_exceptions, 0u}) {
        Roots roots;
        const bool whole = read_roots(bytes, mask, roots);
        if (whole && mask != 0) {
            std::string again;
            try {
                OMemoryStream os;
                os << roots.holder << roots.chain << roots.item;
                again = os.take();
            } catch (const std::exception&) {
                __builtin_trap();  // what was read must be writable
            }
            Roots copy;
            if (!read_roots(again, mask, copy))
                __builtin_trap();  // and what was written must read back
        }
    }
    break_cycles();
    return 0;
}
