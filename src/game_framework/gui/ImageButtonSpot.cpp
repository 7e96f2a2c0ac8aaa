/*
 * Keeps an image, anchor and scale for each button state and works out size, position, drawing and
 * hits from them on request. The constructor binds the properties at one path to the setters,
 * which store values in arrays indexed by slot(). Nothing derived is cached, so a changed image,
 * scale or alignment takes effect at the next call. The order goes to the base spot, which tells
 * the owning button to sort again.
 */
#include "game_framework/gui/ImageButtonSpot.h"

#include "game_framework/gui/ResourceLoaders.h"

#include "framework/display/Image.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/ValueUpdater.h"

#include <cmath>

namespace vanto::quobel_game::gui {

namespace {

// The order of the names in these three tables must match the numeric values of State, because
// read_properties casts the index to a state.
constexpr const char* image_keys[] = {"normal_image", "active_image", "selected_image", "disabled_image"};
constexpr const char* position_keys[] = {"normal_position", "active_position", "selected_position",
                                         "disabled_position"};
constexpr const char* scale_keys[] = {"normal_scale", "active_scale", "selected_scale", "disabled_scale"};

// The mask keeps the index within the four-entry arrays whatever the value; 5, for instance, would
// land on 1.
std::size_t slot(ButtonWithSpots::State state) { return static_cast<std::size_t>(state) & 3u; }

} // namespace

// An anchor of (100, 40) with size 31 x 20 gives (85, 30) for "center" on both axes, as 31 / 2 is
// cut to 15, and (69, 20) for "right" and "bottom". Other texts, "left" and "top" among them,
// leave that axis at the anchor.
math::Point2<int> align_to_anchor(math::Point2<int> anchor, const math::Dimensions2<int>& size,
                                  const std::string& h_align, const std::string& v_align)
{
    if (h_align == "right")
        anchor.x -= size.width;
    else if (h_align == "center")
        anchor.x -= size.width / 2;
    if (v_align == "bottom")
        anchor.y -= size.height;
    else if (v_align == "center")
        anchor.y -= size.height / 2;
    return anchor;
}

math::Dimensions2<int> scale_dimensions(const math::Dimensions2<int>& size, float scale)
{
    if (scale == 1.0f)
        return size;
    // A size of 25 x 10 at scale 0.5 becomes 13 x 5, since lround takes 12.5 up to 13.
    return {static_cast<int>(std::lround(static_cast<double>(size.width) * scale)),
            static_cast<int>(std::lround(static_cast<double>(size.height) * scale))};
}

ImageButtonSpot::ImageButtonSpot(ImagePtr normal, ImagePtr active, ImagePtr selected, ImagePtr disabled,
                                 const std::string& path, const std::string& manager_id,
                                 std::shared_ptr<BaseImageLoader> image_loader, bool images_given)
    : holder_(std::make_unique<quobel::QuobelPropertyHolder>(path, manager_id)),
      image_loader_(std::move(image_loader))
{
    ScopeProfiler scope("ImageButtonSpot::ctor");
    if (images_given)
        images_ = {std::move(normal), std::move(active), std::move(selected), std::move(disabled)};
    // Called from the body, once the members are built, because the setters write into them and
    // set_image needs the loader.
    read_properties(images_given);
}

ImageButtonSpot::~ImageButtonSpot() = default;

// The updaters capture this, so the spot must stay at its address; the base class forbids copying.
void ImageButtonSpot::read_properties(bool images_given)
{
    using properties::make_property_value_updater;
    quobel::QuobelPropertyHolder& h = *holder_;
    // With given images the image keys are not bound, so a property change cannot replace those
    // images.
    if (!images_given) {
        for (int s = 0; s < 4; ++s) {
            const auto state = static_cast<State>(s);
            h.text(image_keys[s], "",
                   make_property_value_updater<const std::string&>(
                       [this, state](const std::string& name) { set_image(name, state); }));
        }
    }
    for (int s = 0; s < 4; ++s) {
        const auto state = static_cast<State>(s);
        h.get_point(position_keys[s], {0, 0},
                    make_property_value_updater<math::Point2<int>>(
                        [this, state](math::Point2<int> p) { set_position(p, state); }));
    }
    for (int s = 0; s < 4; ++s) {
        const auto state = static_cast<State>(s);
        h.get_float(scale_keys[s], 1.0f,
                    make_property_value_updater<float>([this, state](float v) { set_scale(v, state); }));
    }
    h.text("h_align", "left",
           make_property_value_updater<const std::string&>([this](const std::string& v) { set_h_align(v); }));
    h.text("v_align", "top",
           make_property_value_updater<const std::string&>([this](const std::string& v) { set_v_align(v); }));
    h.get_bool("input_enabled", true,
               make_property_value_updater<bool>([this](bool v) { set_input_enabled(v); }));
    // During construction the spot has no owner yet, so the order is just stored; a later change
    // also flags the button for sorting.
    h.get_int("deep_level", 0, make_property_value_updater<int>([this](int v) { set_order(v); }));

    // Offers the values that align_to_anchor tells apart; keep these lists in step with its
    // comparisons. Without a selecter registry this step is skipped.
    if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters()) {
        const auto choices = [](const char* text) {
            return properties::make_selecter_from_text(text, false, false, false);
        };
        selecters->add(h.name(), "h_align", choices("left; center; right"));
        selecters->add(h.name(), "v_align", choices("top; center; bottom"));
    }
}

void ImageButtonSpot::set_image(const std::string& name, State state)
{
    // Without a loader the state's image is cleared, not kept.
    images_[slot(state)] = image_loader_ ? image_loader_->load(name) : ImagePtr();
}

void ImageButtonSpot::set_position(const math::Point2<int>& position, State state)
{
    positions_[slot(state)] = position;
}

void ImageButtonSpot::set_scale(float scale, State state) { scales_[slot(state)] = scale; }

const ImageButtonSpot::ImagePtr& ImageButtonSpot::image(State state) const { return images_[slot(state)]; }

math::Point2<int> ImageButtonSpot::anchor(State state) const { return positions_[slot(state)]; }

float ImageButtonSpot::scale(State state) const { return scales_[slot(state)]; }

// Nothing advances with time, and the state arrives anew with each call.
void ImageButtonSpot::update(float, State) {}

math::Dimensions2<int> ImageButtonSpot::dimensions(State state)
{
    ScopeProfiler scope("ImageButtonSpot::dimensions");
    const ImagePtr& img = images_[slot(state)];
    if (!img)
        return {0, 0};
    return scale_dimensions({img->GetWidth(), img->GetHeight()}, scales_[slot(state)]);
}

math::Point2<int> ImageButtonSpot::position(State state)
{
    ScopeProfiler scope("ImageButtonSpot::position");
    // Aligns the scaled size, not the image's own: a 40 x 20 image at scale 0.5 counts as 20 x 10,
    // so centred on (100, 50) it starts at (90, 45).
    return align_to_anchor(positions_[slot(state)], dimensions(state), h_align_, v_align_);
}

void ImageButtonSpot::draw(Kivo::Graphics& graphics, State state)
{
    ScopeProfiler scope("ImageButtonSpot::draw");
    Kivo::Image* img = images_[slot(state)].get();
    const float factor = scales_[slot(state)];
    // Written as a negated comparison so that NaN is rejected along with zero and negative scales.
    if (!img || !(factor > 0.0f))
        return;
    const math::Point2<int> at = position(state);
    // At scale 1 the image is drawn directly, without going through the scaling call.
    if (factor == 1.0f)
        quobel::draw_image(img, &graphics, static_cast<float>(at.x), static_cast<float>(at.y));
    else
        quobel::draw_image_scaled_alpha(img, &graphics, static_cast<float>(at.x), static_cast<float>(at.y), 1.0f,
                                        factor, 0);
}

bool ImageButtonSpot::inside(const math::Point2<int>& point, State state)
{
    ScopeProfiler scope("ImageButtonSpot::inside");
    // Disabling input affects hits alone; draw does not look at this flag.
    if (!input_enabled_)
        return false;
    Kivo::Image* img = images_[slot(state)].get();
    if (!img)
        return false;
    // The point and the position are both relative to the button, so their difference is an image
    // pixel: (95, 48) against (90, 45) gives (5, 3).
    const math::Point2<int> local = point - position(state);
    // Keeps the pixel read below within the image.
    if (local.x < 0 || local.y < 0 || local.x >= img->GetWidth() || local.y >= img->GetHeight())
        return false;
    // A faint pixel counts as a hit too; just alpha 0 lets the point through.
    return img->get_pixel(local.x, local.y).alpha != 0;
}

std::shared_ptr<ImageButtonSpot> make_image_button_spot(const std::string& path, const std::string& manager_id,
                                                        std::shared_ptr<BaseImageLoader> image_loader)
{
    // The false flag makes the constructor ignore the null images and bind the image keys instead.
    return std::make_shared<ImageButtonSpot>(nullptr, nullptr, nullptr, nullptr, path, manager_id,
                                             std::move(image_loader), false);
}

std::shared_ptr<ImageButtonSpot> make_image_button_spot_with_images(
    ImageButtonSpot::ImagePtr normal, ImageButtonSpot::ImagePtr active, ImageButtonSpot::ImagePtr selected,
    ImageButtonSpot::ImagePtr disabled, const std::string& path, const std::string& manager_id,
    std::shared_ptr<BaseImageLoader> image_loader)
{
    // The true flag leaves the image keys unread; the loader still serves later calls of
    // set_image.
    return std::make_shared<ImageButtonSpot>(std::move(normal), std::move(active), std::move(selected),
                                             std::move(disabled), path, manager_id, std::move(image_loader), true);
}

} // namespace vanto::quobel_game::gui
