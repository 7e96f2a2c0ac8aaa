#include "vanto/Factory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vanto {

namespace {

// Looked up by the names streams read, without making strings of them.  The
// names are long and alike ("class ns::Name"), so they are mixed eight bytes
// at a time.
std::uint64_t name_hash(std::string_view name) noexcept
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    std::size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + at, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    if (at < name.size())
        std::memcpy(&tail, name.data() + at, name.size() - at);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

// The registered factories by name, open-addressed in one block: a look-up
// reads one slot, which holds the hash and where the factory's name lies, and
// then the name it compares.  A stream that has just been opened finds its
// classes here with nothing of the table in the caches yet, so every step
// from slot to name is a trip to memory.
class FactoryTable {
public:
    struct Slot {
        std::uint64_t hash = 0;
        AbstractFactory* factory = nullptr; // null: free
        const char* name = nullptr;         // the factory's name
        std::size_t size = 0;
    };

    Slot* find(std::string_view name, std::uint64_t hash)
    {
        if (slots_.empty())
            return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.factory == nullptr)
                return nullptr;
            if (slot.hash == hash && slot.size == name.size() && std::memcmp(slot.name, name.data(), name.size()) == 0)
                return &slot;
        }
    }

    // Files a factory whose name is not in the table yet.
    void add(AbstractFactory* factory, std::uint64_t hash)
    {
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        put(hash, factory);
        ++used_;
    }

    static void refile(Slot& slot, AbstractFactory* factory)
    {
        slot.factory = factory;
        slot.name = factory->name().data();
    }

    // Frees the slot; the slots after it that belong nearer their hash move
    // up, so that no search stops short of them.
    void remove(Slot* slot)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t hole = static_cast<std::size_t>(slot - slots_.data());
        for (std::size_t at = (hole + 1) & mask; slots_[at].factory != nullptr; at = (at + 1) & mask) {
            const std::size_t home = slots_[at].hash & mask;
            const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
            if (!stays) {
                slots_[hole] = slots_[at];
                hole = at;
            }
        }
        slots_[hole] = Slot{};
        --used_;
    }

private:
    void put(std::uint64_t hash, AbstractFactory* factory)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash & mask;
        while (slots_[at].factory != nullptr)
            at = (at + 1) & mask;
        slots_[at].hash = hash;
        refile(slots_[at], factory);
        slots_[at].size = factory->name().size();
    }

    void grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.factory != nullptr)
                put(slot.hash, slot.factory);
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

FactoryTable& registry()
{
    static FactoryTable factories;
    return factories;
}

// Starts at 1: 0 is no count at all to those who keep one.
std::atomic<std::uint64_t> generation{1};

struct Alias {
    std::string_view long_form;
    std::string_view short_form;
};

constexpr Alias kAliases[] = {
    {"windows::", "win::"},    {"graphics::", "g::"},  {"mathematics::", "math::"},
    {"scene_graph::", "sg::"}, {"direct3d::", "d3d::"},
};

} // namespace

AbstractFactory::AbstractFactory(std::string name) : name_(std::move(name))
{
    if (name_.empty())
        return;
    generation.fetch_add(1, std::memory_order_relaxed);
    FactoryTable& factories = registry();
    const std::uint64_t hash = name_hash(name_);
    if (FactoryTable::Slot* slot = factories.find(name_, hash)) {
        hidden_ = slot->factory;
        FactoryTable::refile(*slot, this);
    } else {
        factories.add(this, hash);
    }
}

AbstractFactory::~AbstractFactory()
{
    if (name_.empty())
        return;
    generation.fetch_add(1, std::memory_order_relaxed);
    FactoryTable& factories = registry();
    if (FactoryTable::Slot* slot = factories.find(name_, name_hash(name_))) {
        if (slot->factory == this) {
            if (hidden_ != nullptr)
                FactoryTable::refile(*slot, hidden_);
            else
                factories.remove(slot);
        } else {
            // Hidden by a newer factory of the name, which stays found: this
            // one only leaves the line of those it hid.
            for (AbstractFactory* newer = slot->factory; newer != nullptr; newer = newer->hidden_) {
                if (newer->hidden_ == this) {
                    newer->hidden_ = hidden_;
                    break;
                }
            }
        }
    }
    name_.clear();
}

AbstractFactory* find_factory(std::string_view name)
{
    FactoryTable& factories = registry();
    if (FactoryTable::Slot* slot = factories.find(name, name_hash(name)))
        return slot->factory;
    std::string shortened(name);
    bool replaced = false;
    for (const Alias& alias : kAliases) {
        std::size_t at = 0;
        while ((at = shortened.find(alias.long_form, at)) != std::string::npos) {
            shortened.replace(at, alias.long_form.size(), alias.short_form);
            replaced = true;
        }
    }
    if (!replaced)
        return nullptr;
    FactoryTable::Slot* slot = factories.find(shortened, name_hash(shortened));
    return slot != nullptr ? slot->factory : nullptr;
}

std::uint64_t factory_generation()
{
    return generation.load(std::memory_order_relaxed);
}

void factory_cannot_copy()
{
    throw_factory_exception("v::Factory::uninitialized_copy(): The factory does not support this method.");
}

} // namespace vanto
