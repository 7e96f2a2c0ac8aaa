/*
 * Shows a named picture at the spot's draw position, fetching it late. A change of name only
 * empties the held picture; the next draw or hit test then asks the resources for it through
 * load_image. Both paths do nothing more when no picture is found, and both use the same draw
 * position, so hits match what is on screen.
 */
#include "game_framework/dialogs/DialogPageImageSpot.h"

#include "vanto/util/ImageTests.h"

#include "game_framework/dialogs/DialogResources.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"

namespace vanto::quobel_game::gui {

using properties::make_property_value_updater;

bool is_image_point_opaque(Kivo::Image& image, const math::Point2<int>& point)
{
    return vanto::is_image_point_opaque(image, point);
}

DialogPageImageSpot::DialogPageImageSpot(DialogResources* resources, quobel::Control* control,
                                         const std::string& node_name, const std::string& manager_id)
    : resources_(resources)
{
    holder_ = std::make_unique<quobel::PropertySpotHolder>(&placement_, control, node_name, manager_id);
    quobel::PropertySpotHolder& h = *holder_;
    // Bound before the image name; lookups go to the balloon-independent default of false unless
    // the node says otherwise.
    bind_page_keys(h, die_on_page_value_, &common_resource_, false);
    h.text("image", "", make_property_value_updater<const std::string&>([this](const std::string& v) {
               image_name_ = v;
               // Also discards a picture handed in through set_image, so the new name takes effect
               // at the next draw.
               image_.reset();
           }));
    h.get_point("position", {0, 0}, make_property_value_updater<const math::Point2<int>&>(
                                        [this](const math::Point2<int>& p) { set_position(p); }));
}

DialogPageImageSpot::~DialogPageImageSpot() = default;

void DialogPageImageSpot::load_image()
{
    std::shared_ptr<Kivo::Image> found = resources_ ? resources_->image(image_name_, common_resource_) : nullptr;
    // The size is set through the holder, not on the placement directly. A failed lookup leaves
    // the size as it was and image_ empty, so the next draw or hit test asks again.
    if (found)
        holder_->set_dimensions({found->GetWidth(), found->GetHeight()});
    image_ = std::move(found);
}

bool DialogPageImageSpot::inside(const math::Point2<int>& point)
{
    if (!image_)
        load_image();
    if (!image_)
        return false;
    // The test wants image coordinates: a point at 110 with the spot at 100 tests pixel column 10.
    return is_image_point_opaque(*image_, saturating_difference(point, position()));
}

void DialogPageImageSpot::on_draw(Kivo::Graphics& g)
{
    ScopeProfiler scope("DialogPageImageSpot::on_draw");
    if (!image_)
        load_image();
    if (!image_)
        return;
    quobel::draw_image_alpha(image_.get(), &g, static_cast<float>(position().x), static_cast<float>(position().y),
                             alpha(), 0);
}

} // namespace vanto::quobel_game::gui
