#pragma once

// One node of a level script (an action or a condition) in its property
// manager, read through a property holder; without the manager every read
// gives its default.  Design-mode pickers for its values go to the picker
// registry, which exists only in design mode.

#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vanto::quobel_game::vor_lane {

class ScriptNode {
public:
    ScriptNode(std::string path, const std::string& manager_id) : path_(std::move(path)), manager_id_(manager_id)
    {
        if (vanto::quobel::PropertyManagers::find_by_id(manager_id))
            holder_.emplace(path_, manager_id);
    }

    const std::string& path() const { return path_; }
    const std::string& manager_id() const { return manager_id_; }

    std::string text(const std::string& name, const std::string& default_text)
    {
        return holder_ ? holder_->text(name, default_text) : default_text;
    }
    float get_float(const std::string& name, float default_value)
    {
        return holder_ ? holder_->get_float(name, default_value) : default_value;
    }
    bool get_bool(const std::string& name, bool default_value)
    {
        return holder_ ? holder_->get_bool(name, default_value) : default_value;
    }

private:
    std::string path_;
    std::string manager_id_;
    std::optional<vanto::quobel::QuobelPropertyHolder> holder_;
};

// Registers a picker for a property of a holder; nothing outside design mode.
inline void add_script_picker(const std::string& holder, const std::string& property,
                              std::shared_ptr<vanto::properties::PropertyValueSelecter> selecter)
{
    if (vanto::properties::PropertyValueSelecters* selecters = vanto::properties::property_value_selecters())
        selecters->add(holder, property, std::move(selecter));
}

} // namespace vanto::quobel_game::vor_lane
