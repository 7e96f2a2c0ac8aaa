#pragma once

// The property holder of the layers: it names its manager by id, moves each
// property it reads into its own standard store, and reads points, vectors,
// dimensions and colours.

#include "framework/graphics/Color.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"
#include "vanto/properties/PropertyHolder.h"
#include "quobel/ColorText.h"

#include <memory>
#include <string>

namespace vanto::quobel {

class QuobelPropertyHolder : public properties::PropertyHolder {
public:
    // On the common or the language manager (which must exist).
    QuobelPropertyHolder(const std::string& node_name, bool common);
    // On the manager of that id (which must exist).
    QuobelPropertyHolder(const std::string& node_name, const std::string& manager_id);
    // A literal id would otherwise choose the bool form.
    QuobelPropertyHolder(const std::string& node_name, const char* manager_id)
        : QuobelPropertyHolder(node_name, std::string(manager_id))
    {
    }
    // For a node linked from the owner's node.
    QuobelPropertyHolder(QuobelPropertyHolder* owner, properties::Properties* node, const std::string& manager_id);
    ~QuobelPropertyHolder() override = default;

    std::string text(const std::string& name, const std::string& default_text,
                     properties::UpdaterPtr updater = {}) override;

    std::string manager_id() const { return manager_id_; }

    // Fewer than two integers in the stored text give the default.
    math::Point2<int> get_point(const std::string& name, const math::Point2<int>& default_value,
                                properties::UpdaterPtr updater = {});
    math::Vector2<int> get_vector(const std::string& name, const math::Vector2<int>& default_value,
                                  properties::UpdaterPtr updater = {});
    math::Dimensions2<int> get_dimensions(const std::string& name, const math::Dimensions2<int>& default_value,
                                          properties::UpdaterPtr updater = {});
    // Fewer than three integers give opaque black.
    Kivo::Color get_color(const std::string& name, const Kivo::Color& default_value,
                          properties::UpdaterPtr updater = {});

    // A holder for the node that the property names, or empty.
    std::shared_ptr<QuobelPropertyHolder> linked_holder(const std::string& name, const std::string& default_text);
    // Properties this holder lacks are created as links to that node's.
    void set_base_node(const std::string& node_name, const std::string& manager_id);

private:
    std::string manager_id_;
};

} // namespace vanto::quobel
