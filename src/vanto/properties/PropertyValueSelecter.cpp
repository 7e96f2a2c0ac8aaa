/*
 * Keeps one process-wide registry of value selecters, looked up by holder name and then property
 * name, and builds selecters from fixed lists of texts. The registry has to be created before use;
 * until then, and after clearing, its accessor returns null.
 */
#include "vanto/properties/PropertyValueSelecter.h"

#include "vanto/properties/ValueText.h"

namespace vanto::properties {

namespace {
std::unique_ptr<PropertyValueSelecters>& selecters_instance()
{
    // Built on first use, so it does not depend on the initialisation order of other files'
    // statics.
    static std::unique_ptr<PropertyValueSelecters> instance;
    return instance;
}
} // namespace

void PropertyValueSelecters::add(const std::string& holder_name, const std::string& property_name,
                                 std::shared_ptr<PropertyValueSelecter> selecter)
{
    // A second selecter for the same pair replaces the first.
    selecters_[holder_name][property_name] = std::move(selecter);
}

std::shared_ptr<PropertyValueSelecter> PropertyValueSelecters::find(const std::string& holder_name,
                                                                    const std::string& property_name) const
{
    // Uses find() because indexing would add empty entries for unknown names.
    const auto holder = selecters_.find(holder_name);
    if (holder == selecters_.end())
        return {};
    const auto it = holder->second.find(property_name);
    return it == holder->second.end() ? nullptr : it->second;
}

// Pointers to the earlier registry become invalid here, but selecters already fetched live on
// through their shared pointers.
void make_property_value_selecters() { selecters_instance() = std::make_unique<PropertyValueSelecters>(); }
void clear_property_value_selecters() { selecters_instance().reset(); }
PropertyValueSelecters* property_value_selecters() { return selecters_instance().get(); }

std::shared_ptr<StringsContainerPropertyValueSelecter> make_selecter_from_strings(
    const std::vector<std::string>& items, bool option1, bool option2, bool option3)
{
    return std::make_shared<StringsContainerPropertyValueSelecter>(items, option1, option2, option3);
}

std::shared_ptr<StringsContainerPropertyValueSelecter> make_selecter_from_text(
    std::string_view text, bool option1, bool option2, bool option3)
{
    return make_selecter_from_strings(split_list(text), option1, option2, option3);
}

} // namespace vanto::properties
