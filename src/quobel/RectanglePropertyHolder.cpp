/*
 * Keeps a rectangle as two text properties of a node: position and size are parsed from the store
 * when asked for and written back as text when set. Constructing a holder registers it with the
 * installed layout manager and then passes its defaults to the store. Destroying it takes it out
 * of the manager again, which would otherwise keep a pointer to a dead holder.
 */
#include "quobel/RectanglePropertyHolder.h"

#include "quobel/PropertyNames.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/ValueText.h"

namespace vanto::quobel {

namespace {

math::Dimensions2<int> at_least_one(math::Dimensions2<int> d)
{
    // Each side is replaced on its own, and by 50, not 1: {0, 30} becomes {50, 30}.
    if (d.width <= 0)
        d.width = 50;
    if (d.height <= 0)
        d.height = 50;
    return d;
}

void register_holder(RectanglePropertyHolderBase* holder)
{
    // A holder made while no manager is installed is not registered, and nothing here does it
    // later.
    if (QuobelVisualHoldersManager* manager = QuobelVisualHoldersManager::instance())
        manager->add_holder(holder);
}

} // namespace

RectanglePropertyHolderBase::RectanglePropertyHolderBase(const std::string& node_name, bool common)
    : QuobelPropertyHolder(node_name, common)
{
    // The derived part does not exist yet, so the manager may only store the pointer at this
    // point, as add_holder does, and must not ask for the rectangle.
    register_holder(this);
}

RectanglePropertyHolderBase::RectanglePropertyHolderBase(const std::string& node_name, const std::string& manager_id)
    : QuobelPropertyHolder(node_name, manager_id)
{
    register_holder(this);
}

RectanglePropertyHolderBase::~RectanglePropertyHolderBase()
{
    // Also right for a holder that was not registered: remove_holder ignores an unknown one.
    if (QuobelVisualHoldersManager* manager = QuobelVisualHoldersManager::instance())
        manager->remove_holder(this);
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& node_name, bool common)
    : RectanglePropertyHolderBase(node_name, common)
{
    create_defaults({0, 0}, {50, 50});
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& node_name, const std::string& manager_id)
    : RectanglePropertyHolderBase(node_name, manager_id)
{
    create_defaults({0, 0}, {50, 50});
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& node_name, bool common,
                                                 const math::Point2<int>& position,
                                                 const math::Dimensions2<int>& dimensions)
    : RectanglePropertyHolderBase(node_name, common)
{
    create_defaults(position, dimensions);
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& node_name, const std::string& manager_id,
                                                 const math::Point2<int>& position,
                                                 const math::Dimensions2<int>& dimensions)
    : RectanglePropertyHolderBase(node_name, manager_id)
{
    create_defaults(position, dimensions);
}

void RectanglePropertyHolder::create_defaults(const math::Point2<int>& position,
                                              const math::Dimensions2<int>& dimensions)
{
    // The results are dropped; the calls count for what they do with the defaults. Only the size
    // is corrected, a negative position goes through.
    get_point(position_property, position);
    get_dimensions(dimensions_property, at_least_one(dimensions));
}

math::Point2<int> RectanglePropertyHolder::position()
{
    // (0, 0) is the answer when the node or the property is missing.
    math::Point2<int> value(0, 0);
    const properties::Property* p = properties() ? properties()->find(position_property) : nullptr;
    if (p)
        properties::ValueText<math::Point2<int>>::parse(p->value(), value);
    return value;
}

math::Dimensions2<int> RectanglePropertyHolder::dimensions()
{
    math::Dimensions2<int> value(0, 0);
    const properties::Property* p = properties() ? properties()->find(dimensions_property) : nullptr;
    if (p)
        properties::ValueText<math::Dimensions2<int>>::parse(p->value(), value);
    return value;
}

void RectanglePropertyHolder::set_position(const math::Point2<int>& position)
{
    // The find comes after text, so it also sees a property that text may have added; set_value
    // then replaces a value that was there before.
    text(position_property, properties::pair_text(position.x, position.y));
    if (properties::Property* p = properties() ? properties()->find(position_property) : nullptr)
        p->set_value(properties::pair_text(position.x, position.y));
}

void RectanglePropertyHolder::set_dimensions(const math::Dimensions2<int>& dimensions)
{
    // at_least_one is not applied here: the size goes in as given.
    text(dimensions_property, properties::pair_text(dimensions.width, dimensions.height));
    if (properties::Property* p = properties() ? properties()->find(dimensions_property) : nullptr)
        p->set_value(properties::pair_text(dimensions.width, dimensions.height));
}

} // namespace vanto::quobel
