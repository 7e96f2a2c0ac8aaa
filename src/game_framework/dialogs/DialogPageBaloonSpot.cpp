/*
 * Renders a balloon, a framed tooltip with text inside, into one off-screen picture and draws that
 * on the page. Setters and bound keys store their values and call drop_picture or place, and
 * build_picture runs when on_draw, inside or point_at finds no picture. The size is known only
 * after the layout, so build_picture itself calls place to work out the draw position. In design
 * mode design_text_ supplies the text and is moved to where the text is drawn.
 */
#include "game_framework/dialogs/DialogPageBaloonSpot.h"

#include "game_framework/dialogs/DialogPageBaloonSpotFontLoader.h"
#include "game_framework/dialogs/DialogPageImageSpot.h"
#include "game_framework/dialogs/DialogResources.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/TextSpot.h"
#include "quobel/gui/TextSpotProp.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/properties/ValueUpdater.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <exception>

namespace vanto::quobel_game::gui {

using properties::make_property_value_updater;

namespace {

// Widths from the description beyond any screen would ask for pictures
// larger than memory: such a balloon gets no picture.
constexpr int max_picture_side = 4096;

} // namespace

DialogPageBaloonSpot::DialogPageBaloonSpot(DialogResources* resources, quobel::Control* control,
                                           const std::string& node_name, const std::string& manager_id,
                                           bool design_mode)
    : resources_(resources), design_mode_(design_mode)
{
    // Two holders read the same node name from two managers: the layout keys from manager_id, the
    // font and colour from the language manager, so that these two can differ by language.
    holder_ = std::make_unique<quobel::PropertySpotHolder>(&placement_, control, node_name, manager_id);
    language_holder_ = std::make_unique<quobel::QuobelPropertyHolder>(node_name, quobel::lang_property_manager_id);
    quobel::PropertySpotHolder& h = *holder_;
    quobel::QuobelPropertyHolder& lang = *language_holder_;

    // Made before the keys are bound, because the font, colour and text callbacks below pass their
    // values on to it.
    if (design_mode_) {
        // The designer edits the balloon's text through a text spot of its
        // own; its node is scaffolding and never goes into the files.
        design_text_ = std::make_unique<quobel::TextSpotProp>(
            control, "for_remove/" + node_name + "/text_fake",
            std::make_shared<DialogPageBaloonSpotFontLoader>(resources_, this), std::string(),
            quobel::lang_property_manager_id, quobel::lang_property_manager_id);
        design_text_->set_text_changed_callback([this] { drop_picture(); });
        if (properties::Properties* node = design_text_->layout().properties())
            node->set_not_saved();
        if (properties::Properties* node = design_text_->props().properties())
            node->set_not_saved();
    }

    // Bound ahead of the font, whose callback needs common_resource_ to fetch it.
    bind_page_keys(h, die_on_page_value_, &common_resource_, true);
    lang.text("font", "", make_property_value_updater<const std::string&>([this](const std::string& v) {
                  font_ = resources_ ? resources_->font(v, common_resource_) : nullptr;
                  if (design_text_)
                      design_text_->spot()->set_font(font_.get());
                  drop_picture();
              }));
    lang.get_color("color", Kivo::Color(0, 0, 0),
                   make_property_value_updater<const Kivo::Color&>([this](const Kivo::Color& c) {
                       color_ = c;
                       if (design_text_)
                           design_text_->spot()->set_color(c);
                       drop_picture();
                   }));
    h.text("text_key", "",
           make_property_value_updater<const std::string&>([this](const std::string& v) { set_text(v); }));
    // The new value itself is ignored: place reads position and dimensions from placement_, which
    // the holder is bound to.
    h.get_dimensions("dimensions", {0, 0}, make_property_value_updater<const math::Dimensions2<int>&>(
                                               [this](const math::Dimensions2<int>&) { place(); }));
    h.get_point("position", {0, 0},
                make_property_value_updater<const math::Point2<int>&>([this](const math::Point2<int>&) { place(); }));
    h.text("tooltip_base", "", make_property_value_updater<const std::string&>([this](const std::string& v) {
               tooltip_base_ = v;
               drop_picture();
           }));
    h.get_int("min_width", 200, make_property_value_updater<int>([this](int v) {
                  // The cap is one above the limit, so an oversized width stays oversized: 1000000
                  // becomes 4097 and is still refused by build_picture, where 4096 could pass.
                  min_width_ = std::min(v, max_picture_side + 1);
                  drop_picture();
              }));
    h.get_int("max_width", 200, make_property_value_updater<int>([this](int v) {
                  max_width_ = std::min(v, max_picture_side + 1);
                  drop_picture();
              }));
    h.get_vector("pointer_offset", {0, 0}, make_property_value_updater<const math::Vector2<int>&>(
                                               [this](const math::Vector2<int>& v) {
                                                   pointer_offset_ = v;
                                                   // The offset only moves the balloon, so the picture
                                                   // is kept.
                                                   place();
                                               }));
    h.get_bool("flip_horizontal", false,
               make_property_value_updater<bool>([this](bool v) { set_flip_horizontal(v); }));
    h.get_bool("flip_vertical", false, make_property_value_updater<bool>([this](bool v) { set_flip_vertical(v); }));
}

DialogPageBaloonSpot::~DialogPageBaloonSpot()
{
    // Taking away its caret calls back into this balloon: it goes while the
    // rest is still here.
    design_text_.reset();
}

void DialogPageBaloonSpot::set_text(const std::string& text_key)
{
    text_key_ = text_key;
    // In design mode build_picture takes the text from design_text_, so the key has to reach it
    // too.
    if (design_text_)
        design_text_->set_text_key(text_key);
    drop_picture();
}

void DialogPageBaloonSpot::set_flip_horizontal(bool flip)
{
    flip_horizontal_ = flip;
    // A flip also moves the draw position; build_picture sees to that through place.
    drop_picture();
}

void DialogPageBaloonSpot::set_flip_vertical(bool flip)
{
    flip_vertical_ = flip;
    drop_picture();
}

// Puts the pointer's tip on the centre of the placement rectangle. A rectangle at (100, 200) of 40
// x 20 has its centre at (120, 210); with a pointer offset of (30, 110) the picture goes to (90,
// 100). Flipped horizontally, a picture 300 wide has its tip at 300 - 30 = 270 and goes to x =
// -150.
void DialogPageBaloonSpot::place()
{
    using Wide = long long;
    const math::Point2<int> p = placement_.position();
    const math::Dimensions2<int> d = placement_.dimensions();
    // The sums are done in long long, because positions near the int limits would overflow; only
    // the result is brought back to int.
    const Wide anchor_x = Wide{p.x} + d.width / 2;
    const Wide anchor_y = Wide{p.y} + d.height / 2;
    const Wide tip_x = flip_horizontal_ ? Wide{picture_size_.width} - pointer_offset_.x : Wide{pointer_offset_.x};
    const Wide tip_y = flip_vertical_ ? Wide{picture_size_.height} - pointer_offset_.y : Wide{pointer_offset_.y};
    set_position({saturate_int(anchor_x - tip_x), saturate_int(anchor_y - tip_y)});
}

void DialogPageBaloonSpot::build_picture()
{
    ScopeProfiler scope("DialogPageBaloonSpot::build_picture");
    // Emptied first, so that an early return below leaves no outdated picture behind.
    picture_.reset();
    if (tooltip_base_.empty())
        return;
    quobel::QuobelPropertyHolder base(tooltip_base_, quobel::common_property_manager_id);
    std::shared_ptr<quobel::Tooltip> tooltip;
    try {
        tooltip = std::make_shared<quobel::Tooltip>(base.name());
    } catch (const std::exception& error) {
        // A frame description the skin cannot read leaves the balloon
        // without a picture; the dialog goes on.
        vanto::warning_log().line() << "dialog balloon " << node_name() << ": the tooltip " << tooltip_base_
                                    << " cannot be made: " << error.what() << std::endl;
        return;
    }
    // The tooltip is laid out and drawn off screen: it never enters the
    // widget manager, so a tooltip shown there stays when this one goes.
    const std::string frame_name = base.text("frame_image", "");
    // set_background gets a bare pointer, so frame holds the image until the tooltip has been
    // drawn.
    const std::shared_ptr<Kivo::Image> frame = resources_ ? resources_->image(frame_name, common_resource_) : nullptr;
    tooltip->set_background(frame.get());
    if (flip_horizontal_)
        tooltip->mirror_horizontal();
    if (flip_vertical_)
        tooltip->mirror_vertical();

    auto text = std::make_shared<quobel::StaticText>();
    text->spot().set_rect_alignment_hor(1);
    text->spot().set_rect_alignment_ver(1);
    text->set_dimensions({max_width_, 0});
    text->set_font(font_.get());
    text->set_color(color_);
    std::u16string wide;
    // The designer's text goes before the key, so that an edit shows in the picture. With neither
    // a design text nor a skin, wide stays empty.
    if (design_text_) {
        wide = design_text_->spot()->text();
        if (text_params_)
            quobel::Skin::replace_placeholders(wide, *text_params_);
    } else if (quobel::Skin* skin = quobel::Skin::instance()) {
        wide = text_params_ ? skin->format_text(text_key_, *text_params_) : skin->text(text_key_);
    }
    text->set_text(wide);
    text->fit_to_text();
    // A text narrower than the minimum is widened with its height kept: 120 x 40 becomes 200 x 40
    // for a min_width_ of 200.
    if (text->dimensions().width < min_width_)
        text->set_dimensions({min_width_, text->dimensions().height});
    tooltip->set_content(text);

    // Stored ahead of the checks below, so point_at has a size even when no picture is made. A
    // flipped tip is measured from the far edge, so place has to run again with the new size.
    picture_size_ = tooltip->dimensions();
    place();
    if (picture_size_.width <= 0 || picture_size_.height <= 0)
        return;
    if (picture_size_.width > max_picture_side || picture_size_.height > max_picture_side) {
        vanto::warning_log().line() << "dialog balloon " << node_name() << ": a picture of " << picture_size_.width
                                    << " x " << picture_size_.height << " is not made" << std::endl;
        return;
    }
    auto picture = std::make_shared<Kivo::MemoryImage>();
    picture->Create(picture_size_.width, picture_size_.height);
    picture->Clear();
    Kivo::Graphics g(picture.get());
    tooltip->draw_to(g, 0, 0);
    // g still points to this image; the move hands on the same object and keeps it alive.
    picture_ = std::move(picture);
    if (design_text_) {
        // The layout editor frames the balloon's text where it is drawn.
        design_text_->layout().set_position(text->position() + position());
        design_text_->layout().set_dimensions(text->dimensions());
    }
}

// Centres the placement rectangle on the point, then chooses the flips by the room around it.
void DialogPageBaloonSpot::point_at(const math::Point2<int>& point)
{
    using Wide = long long;
    const math::Dimensions2<int> d = placement_.dimensions();
    placement_.set_position({saturate_int(Wide{point.x} - d.width / 2), saturate_int(Wide{point.y} - d.height / 2)});
    // ox and oy are the corner of the unflipped picture with its tip on the point.
    const Wide ox = Wide{placement_.position().x} + d.width / 2 - pointer_offset_.x;
    const Wide oy = Wide{placement_.position().y} + d.height / 2 - pointer_offset_.y;
    // The tests below need the picture's size, which comes from a build.
    if (!picture_)
        build_picture();
    const Wide w = picture_size_.width;
    const Wide h = picture_size_.height;
    const Wide app_width = Kivo::gApp ? Kivo::gApp->width : 0;
    const Wide app_height = Kivo::gApp ? Kivo::gApp->height : 0;
    // Take an application width of 800, a picture 300 wide and an offset of 30. A point at x = 700
    // gives ox = 670: 370 is left over on the left, but 970 passes the right edge, so the balloon
    // flips. At x = 200, ox = 170 is less than 300 and it does not flip. At x = 400 neither test
    // holds and the flip stays as it was.
    if (ox - w < 0)
        flip_horizontal_ = false;
    else if (ox + w > app_width)
        flip_horizontal_ = true;
    // The same vertically. As the first test wins, a balloon with room on neither side stays
    // unflipped.
    if (oy - h < 0)
        flip_vertical_ = false;
    else if (oy + h > app_height)
        flip_vertical_ = true;
    // The flips were set without their setters, so the picture has to be dropped here for them to
    // show.
    drop_picture();
}

bool DialogPageBaloonSpot::inside(const math::Point2<int>& point)
{
    if (!picture_)
        build_picture();
    if (!picture_)
        return false;
    // Transparent parts of the picture, such as those around the frame, are no hit. The spot's own
    // alpha plays no part here; DialogPage::spot_at checks it.
    return is_image_point_opaque(*picture_, saturating_difference(point, position()));
}

void DialogPageBaloonSpot::on_draw(Kivo::Graphics& g)
{
    ScopeProfiler scope("DialogPageBaloonSpot::on_draw");
    if (!picture_)
        build_picture();
    if (!picture_)
        return;
    // The alpha is applied while drawing and is not part of the picture, so a fade needs no new
    // build.
    quobel::draw_image_alpha(picture_.get(), &g, static_cast<float>(position().x),
                             static_cast<float>(position().y), alpha(), 0);
}

} // namespace vanto::quobel_game::gui
