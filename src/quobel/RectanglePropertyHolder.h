#pragma once

// Holders that bind a rectangle (the "position" and "dimensions" properties
// of a node) of a control or spot to the layout files.  Each registers with
// the visual holders manager when one is installed, so the layout editor
// can pick and move it.

#include "quobel/QuobelPropertyHolder.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <string>

namespace vanto::quobel {

class RectanglePropertyHolderBase : public QuobelPropertyHolder {
public:
    RectanglePropertyHolderBase(const std::string& node_name, bool common);
    RectanglePropertyHolderBase(const std::string& node_name, const std::string& manager_id);
    RectanglePropertyHolderBase(const std::string& node_name, const char* manager_id)
        : RectanglePropertyHolderBase(node_name, std::string(manager_id))
    {
    }
    // Unregisters from the visual holders manager.
    ~RectanglePropertyHolderBase() override;

    virtual math::Point2<int> position() = 0;
    virtual math::Dimensions2<int> dimensions() = 0;
    virtual void set_position(const math::Point2<int>& position) = 0;
    virtual void set_dimensions(const math::Dimensions2<int>& dimensions) = 0;
    // The screen position of the top-left corner.
    virtual math::Point2<int> origin() = 0;
    // Whether the layout editor may pick the holder now.
    virtual bool editable() = 0;
};

class RectanglePropertyHolder : public RectanglePropertyHolderBase {
public:
    // Missing properties are created with position (0, 0) and size 50 x 50;
    // a given width or height of 0 or less becomes 50.
    RectanglePropertyHolder(const std::string& node_name, bool common);
    RectanglePropertyHolder(const std::string& node_name, const std::string& manager_id);
    RectanglePropertyHolder(const std::string& node_name, const char* manager_id)
        : RectanglePropertyHolder(node_name, std::string(manager_id))
    {
    }
    RectanglePropertyHolder(const std::string& node_name, bool common, const math::Point2<int>& position,
                            const math::Dimensions2<int>& dimensions);
    RectanglePropertyHolder(const std::string& node_name, const std::string& manager_id,
                            const math::Point2<int>& position, const math::Dimensions2<int>& dimensions);

    // The node's current values ((0, 0) while the holder is unbound).
    math::Point2<int> position() override;
    math::Dimensions2<int> dimensions() override;
    // Stored as "x; y" and "width; height"; bound updaters follow.
    void set_position(const math::Point2<int>& position) override;
    void set_dimensions(const math::Dimensions2<int>& dimensions) override;
    math::Point2<int> origin() override { return position(); }
    bool editable() override { return true; }

private:
    void create_defaults(const math::Point2<int>& position, const math::Dimensions2<int>& dimensions);
};

} // namespace vanto::quobel
