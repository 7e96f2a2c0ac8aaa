#include "vanto/Factory.h"

#include <unordered_map>

namespace vanto {

namespace {

// Looked up by the names streams read, without making strings of them.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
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
