/*
 * Lays out and draws texts, images and filled rectangles whose look is bound to properties. Each
 * spot binds updaters that write straight into its members or its markup, and works out its
 * position again on each call, so a changed property shows at the next draw without a rebuild.
 * Image and colour spots bind in their constructors, while a text spot waits for load so that its
 * setters can first switch off single bindings. The panel passes its origin along when drawing,
 * but measures without it. The factories return spots that are already bound.
 */
#include "game_framework/screens/SpotsPanel.h"

#include "game_framework/gui/ResourceLoaders.h"
#include "game_framework/gui/TextButtonSpot.h"

#include "framework/display/Image.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>
#include <climits>

namespace vanto::quobel_game::gui {

using properties::make_property_value_updater;

namespace {

// Registers the words aligned_position tells apart as choices for the node; does nothing when
// there is no registry.
void register_align_choices(const std::string& node, bool lines_too)
{
    properties::PropertyValueSelecters* selecters = properties::property_value_selecters();
    if (selecters == nullptr)
        return;
    const auto choices = [](const char* text) { return properties::make_selecter_from_text(text, false, false, false); };
    selecters->add(node, "h_align", choices("left; center; right"));
    // Asked for by text spots only, since an image has no lines to align.
    if (lines_too)
        selecters->add(node, "lines_h_align", choices("left; center; right"));
    selecters->add(node, "v_align", choices("top; center; bottom"));
}

} // namespace

// --- Panel -------------------------------------------------------------------

void SpotsPanel::add_spot(SpotRef spot)
{
    if (spot != nullptr)
        spots_.push_back(std::move(spot));
}

void SpotsPanel::update(float dt)
{
    ScopeProfiler scope("SpotsPanel::update");
    for (const SpotRef& spot : spots_)
        spot->update(dt);
}

void SpotsPanel::draw(Kivo::Graphics& g)
{
    ScopeProfiler scope("SpotsPanel::draw");
    // Later spots cover earlier ones. The origin is handed over at each draw, so set_origin moves
    // the whole panel at once: with origin (200, 100), a spot at (10, 20) lands at (210, 120).
    for (const SpotRef& spot : spots_)
        spot->draw(g, origin_);
}

math::Point2<int> SpotsPanel::top_left()
{
    // The first spot always replaces this start value. Neither this corner nor the one from extent
    // includes origin_.
    math::Point2<int> corner{INT_MAX, INT_MAX};
    for (const SpotRef& spot : spots_) {
        const math::Point2<int> p = spot->position();
        corner.x = std::min(corner.x, p.x);
        corner.y = std::min(corner.y, p.y);
    }
    return corner;
}

math::Point2<int> SpotsPanel::extent()
{
    // The low start value lets spots that lie wholly at negative coordinates count correctly. A
    // caller has to expect it back from an empty panel, as MessageBoxControl::dimensions does by
    // taking the maximum with 0.
    math::Point2<int> corner{INT_MIN, INT_MIN};
    for (const SpotRef& spot : spots_) {
        const math::Point2<int> p = spot->position();
        const math::Dimensions2<int> d = spot->dimensions();
        corner.x = std::max(corner.x, p.x + d.width);
        corner.y = std::max(corner.y, p.y + d.height);
    }
    return corner;
}

math::Point2<int> aligned_position(math::Point2<int> point, const std::string& h_align, const std::string& v_align,
                                   const math::Dimensions2<int>& size)
{
    // The point is the anchor and the result the top-left corner. For the point (100, 50) and a 41
    // x 20 block, "right" gives x = 59 and "center" gives x = 80, as 41 / 2 is cut to 20; "bottom"
    // gives y = 30 and "center" y = 40.
    if (h_align == "right")
        point.x -= size.width;
    else if (h_align == "center")
        point.x -= size.width / 2;
    if (v_align == "bottom")
        point.y -= size.height;
    else if (v_align == "center")
        point.y -= size.height / 2;
    return point;
}

// --- Text spot ---------------------------------------------------------------

SpotsPanelTextSpot::SpotsPanelTextSpot(const std::string& path, const std::string& manager_id,
                                       std::shared_ptr<BaseFontLoader> font_loader)
    : holder_(path, manager_id), font_loader_(std::move(font_loader))
{
}

SpotsPanelTextSpot::~SpotsPanelTextSpot() = default;

void SpotsPanelTextSpot::set_text(const std::u16string& text)
{
    // load reads this flag once. A text set after load still reaches the markup, but "text_key" is
    // bound by then and its next value replaces the text.
    text_set_ = true;
    markup_.set_text(text);
}

void SpotsPanelTextSpot::set_color(const Kivo::Color& color)
{
    color_set_ = true;
    markup_.set_color(color);
}

void SpotsPanelTextSpot::load()
{
    // The updaters here capture this, so the spot has to stay at its address; BaseSpot forbids
    // copying. Without a skin the key gives an empty text.
    if (!text_set_)
        holder_.text("text_key", "", make_property_value_updater<const std::string&>([this](const std::string& key) {
                         quobel::Skin* skin = quobel::Skin::instance();
                         markup_.set_text(skin ? skin->text(key) : std::u16string());
                     }));
    markup_.set_font_loader(std::make_shared<TextMarkup_FontLoader>(font_loader_));

    // Font and colour come from the language property manager, while position and alignment stay
    // with the manager the spot was made with. An empty style_ means the same node name, looked up
    // in the language manager. set_style has no effect after this point.
    style_holder_ = std::make_shared<quobel::QuobelPropertyHolder>(style_.empty() ? holder_.name() : style_,
                                                                   quobel::lang_property_manager_id);
    if (!color_set_)
        style_holder_->get_color("color", Kivo::Color(255, 255, 255, 255),
                                 make_property_value_updater<Kivo::Color>([this](Kivo::Color c) { markup_.set_color(c); }));
    // Bound whether or not a colour was set: only the colour has a setter that overrides the
    // style.
    style_holder_->text("font", "", make_property_value_updater<const std::string&>([this](const std::string& name) {
                            std::shared_ptr<Kivo::Font> font = font_loader_ ? font_loader_->load(name) : nullptr;
                            markup_.set_font(font.get());
                        }));

    holder_.get_point("position", {0, 0},
                      make_property_value_updater<math::Point2<int>>([this](math::Point2<int> p) { position_ = p; }));
    holder_.text("h_align", "left",
                 make_property_value_updater<const std::string&>([this](const std::string& v) { h_align_ = v; }));
    holder_.text("v_align", "top",
                 make_property_value_updater<const std::string&>([this](const std::string& v) { v_align_ = v; }));
    // Separate from "h_align", which shifts the whole block about its position; this one goes to
    // the markup. "center" becomes 1, "right" 2, and any other word 0, the same as "left".
    holder_.text("lines_h_align", "left", make_property_value_updater<const std::string&>([this](const std::string& v) {
                     markup_.set_align(v == "center" ? 1 : v == "right" ? 2 : 0);
                 }));
    holder_.get_int("line_offset", 0, make_property_value_updater<int>([this](int v) { markup_.set_line_spacing(v); }));
    holder_.get_int("max_width", 1024, make_property_value_updater<int>([this](int v) { markup_.set_width(v); }));
    register_align_choices(holder_.name(), true);
}

math::Point2<int> SpotsPanelTextSpot::position()
{
    // The offset moves the anchor before alignment. The size is measured anew on each call, so a
    // right-aligned text keeps its right edge when its width changes.
    return aligned_position(position_ + offset_, h_align_, v_align_, dimensions());
}

math::Dimensions2<int> SpotsPanelTextSpot::dimensions()
{
    ScopeProfiler scope("SpotsPanelTextSpot::dimensions");
    return markup_.dimensions();
}

void SpotsPanelTextSpot::draw(Kivo::Graphics& g, const math::Point2<int>& origin)
{
    ScopeProfiler scope("SpotsPanelTextSpot::draw");
    // The markup keeps a position of its own, so it is set before each draw to follow the origin,
    // the offset and the alignment.
    markup_.set_position(origin + position());
    markup_.draw(g);
}

// --- Image spot --------------------------------------------------------------

SpotsPanelImageSpot::SpotsPanelImageSpot(std::shared_ptr<Kivo::Image> image, const std::string& path,
                                         const std::string& manager_id,
                                         std::shared_ptr<BaseImageLoader> image_loader, bool image_given)
    : holder_(path, manager_id), image_loader_(std::move(image_loader))
{
    // The flag decides, not the pointer: a null image passed with image_given leaves "image"
    // unbound and the spot empty.
    if (image_given)
        image_ = std::move(image);
    else
        holder_.text("image", "", make_property_value_updater<const std::string&>([this](const std::string& name) {
                         // Without a loader the spot has no image; it then measures 0 x 0 and
                         // draws nothing.
                         image_ = image_loader_ ? image_loader_->load(name) : nullptr;
                     }));
    holder_.get_point("position", {0, 0},
                      make_property_value_updater<math::Point2<int>>([this](math::Point2<int> p) { position_ = p; }));
    holder_.text("h_align", "left",
                 make_property_value_updater<const std::string&>([this](const std::string& v) { h_align_ = v; }));
    holder_.text("v_align", "top",
                 make_property_value_updater<const std::string&>([this](const std::string& v) { v_align_ = v; }));
    register_align_choices(holder_.name(), false);
}

SpotsPanelImageSpot::~SpotsPanelImageSpot() = default;

math::Point2<int> SpotsPanelImageSpot::position()
{
    // With no image the size is zero, so the alignment shifts nothing and the anchor itself is
    // returned.
    return aligned_position(position_ + offset_, h_align_, v_align_, dimensions());
}

math::Dimensions2<int> SpotsPanelImageSpot::dimensions()
{
    ScopeProfiler scope("SpotsPanelImageSpot::dimensions");
    if (image_ == nullptr)
        return {0, 0};
    return {image_->GetWidth(), image_->GetHeight()};
}

void SpotsPanelImageSpot::draw(Kivo::Graphics& g, const math::Point2<int>& origin)
{
    ScopeProfiler scope("SpotsPanelImageSpot::draw");
    if (image_ == nullptr)
        return;
    const math::Point2<int> at = origin + position();
    quobel::draw_image(image_.get(), &g, static_cast<float>(at.x), static_cast<float>(at.y));
}

// --- Colour spot -------------------------------------------------------------

SpotsPanelColorSpot::SpotsPanelColorSpot(const std::string& path, const std::string& manager_id)
    : holder_(path, manager_id)
{
    // A colour spot has no alignment: its position plus the offset is the top-left corner. The
    // defaults give a white 50 x 50 rectangle.
    holder_.get_point("position", {0, 0},
                      make_property_value_updater<math::Point2<int>>([this](math::Point2<int> p) { position_ = p; }));
    holder_.get_dimensions("dimensions", {50, 50}, make_property_value_updater<math::Dimensions2<int>>(
                                                       [this](math::Dimensions2<int> d) { dimensions_ = d; }));
    holder_.get_color("color", Kivo::Color(255, 255, 255, 255),
                      make_property_value_updater<Kivo::Color>([this](Kivo::Color c) { color_ = c; }));
}

SpotsPanelColorSpot::~SpotsPanelColorSpot() = default;

void SpotsPanelColorSpot::draw(Kivo::Graphics& g, const math::Point2<int>& origin)
{
    ScopeProfiler scope("SpotsPanelColorSpot::draw");
    // FillRect paints with the colour held by g, so the previous one is kept and put back;
    // otherwise whatever is drawn next would start with this spot's colour.
    const Kivo::Color saved = g.GetColor();
    g.SetColor(color_);
    const math::Point2<int> at = origin + position();
    g.FillRect(at.x, at.y, dimensions_.width, dimensions_.height);
    g.SetColor(saved);
}

// --- Factories ---------------------------------------------------------------

std::shared_ptr<SpotsPanelTextSpot> make_text_spot(const std::string& path, const std::string& manager_id,
                                                   std::shared_ptr<BaseFontLoader> font_loader)
{
    auto spot = std::make_shared<SpotsPanelTextSpot>(path, manager_id, std::move(font_loader));
    spot->load();
    return spot;
}

std::shared_ptr<SpotsPanelTextSpot> make_text_spot_with_text(const std::u16string& text, const std::string& path,
                                                             const std::string& manager_id,
                                                             std::shared_ptr<BaseFontLoader> font_loader)
{
    auto spot = std::make_shared<SpotsPanelTextSpot>(path, manager_id, std::move(font_loader));
    // Has to come before load, which binds "text_key" unless a text was set. An empty text counts
    // as set too.
    spot->set_text(text);
    spot->load();
    return spot;
}

std::shared_ptr<SpotsPanelColorSpot> make_color_spot(const std::string& path, const std::string& manager_id)
{
    return std::make_shared<SpotsPanelColorSpot>(path, manager_id);
}

std::shared_ptr<SpotsPanelImageSpot> make_image_spot(const std::string& path, const std::string& manager_id,
                                                     std::shared_ptr<BaseImageLoader> image_loader)
{
    // The false makes the constructor bind "image"; the null pointer is not used.
    return std::make_shared<SpotsPanelImageSpot>(nullptr, path, manager_id, std::move(image_loader), false);
}

std::shared_ptr<SpotsPanelImageSpot> make_image_spot_with_image(std::shared_ptr<Kivo::Image> image,
                                                                const std::string& path,
                                                                const std::string& manager_id,
                                                                std::shared_ptr<BaseImageLoader> image_loader)
{
    return std::make_shared<SpotsPanelImageSpot>(std::move(image), path, manager_id, std::move(image_loader), true);
}

} // namespace vanto::quobel_game::gui
