#include "vanto/Factory.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace vanto {

namespace {

// Looked up by the names streams read, without making strings of them.  The
// names are long and alike ("class ns::Name"), so they are mixed eight bytes
// at a time.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept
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
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

using FactoryTable = std::unordered_map<std::string, AbstractFactory*, NameHash, std::equal_to<>>;

FactoryTable& registry()
{
    static FactoryTable factories;
    return factories;
}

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
    auto& factories = registry();
    auto it = factories.find(name_);
    if (it == factories.end()) {
        factories.emplace(name_, this);
    } else {
        hidden_ = it->second;
        it->second = this;
    }
}

AbstractFactory::~AbstractFactory()
{
    if (name_.empty())
        return;
    auto& factories = registry();
    if (hidden_ != nullptr)
        factories[name_] = hidden_;
    else
        factories.erase(name_);
    name_.clear();
}

AbstractFactory* find_factory(std::string_view name)
{
    auto& factories = registry();
    auto it = factories.find(name);
    if (it != factories.end())
        return it->second;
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
    it = factories.find(shortened);
    return it != factories.end() ? it->second : nullptr;
}

void factory_cannot_copy()
{
    throw_factory_exception("v::Factory::uninitialized_copy(): The factory does not support this method.");
}

} // namespace vanto
