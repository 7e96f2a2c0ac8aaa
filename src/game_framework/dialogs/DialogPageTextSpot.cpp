/*
 * Draws a language text once into an off-screen picture and reuses it. Font, colour, text and size
 * updates empty the cache, and the next draw or hit test rebuilds it through render. Moving or
 * fading the spot keeps the cache, since position and alpha are applied only when the picture is
 * drawn.
 */
#include "game_framework/dialogs/DialogPageTextSpot.h"

#include "game_framework/dialogs/DialogPageImageSpot.h"
#include "game_framework/dialogs/DialogResources.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/properties/ValueUpdater.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

namespace vanto::quobel_game::gui {

using properties::make_property_value_updater;

namespace {

// Sizes from the description beyond any screen would ask for pictures
// larger than memory: such a text gets no picture.
constexpr int max_picture_side = 4096;

} // namespace

DialogPageTextSpot::DialogPageTextSpot(DialogResources* resources, quobel::Control* control,
                                       const std::string& node_name, const std::string& manager_id)
    : resources_(resources)
{
    holder_ = std::make_unique<quobel::PropertySpotHolder>(&text_, control, node_name, manager_id);
    // Two holders serve the same node: the first binds the text's placement, the second reads the
    // remaining keys. The first must exist by now, because its name is used here.
    props_ = std::make_unique<quobel::QuobelPropertyHolder>(holder_->name(), manager_id);
    quobel::QuobelPropertyHolder& p = *props_;

    // Bound ahead of the font, whose lookup reads common_resource_.
    bind_page_keys(p, die_on_page_value_, &common_resource_, true);
    p.text("font", "", make_property_value_updater<const std::string&>([this](const std::string& v) {
               // The text receives only a raw pointer, so font_ keeps the font alive for it.
               font_ = resources_ ? resources_->font(v, common_resource_) : nullptr;
               text_.set_font(font_.get());
               cache_.reset();
           }));
    p.get_color("color", Kivo::Color(0, 0, 0),
                make_property_value_updater<const Kivo::Color&>([this](const Kivo::Color& c) {
                    text_.set_color(c);
                    cache_.reset();
                }));
    p.text("text_key", "", make_property_value_updater<const std::string&>([this](const std::string& v) {
               quobel::Skin* skin = quobel::Skin::instance();
               // Without a skin there is nothing to look the key up in, and the text becomes
               // empty.
               text_.set_text(skin ? skin->text(v) : std::u16string());
               cache_.reset();
           }));
    // The holder has sized the text already; the picture follows.
    p.get_dimensions("dimensions", {0, 0}, make_property_value_updater<const math::Dimensions2<int>&>(
                                               [this](const math::Dimensions2<int>&) { cache_.reset(); }));
    p.get_point("position", {0, 0}, make_property_value_updater<const math::Point2<int>&>(
                                        [this](const math::Point2<int>& v) { set_position(v); }));
    text_.set_rect_alignment_hor(1);
    text_.set_rect_alignment_ver(1);
}

DialogPageTextSpot::~DialogPageTextSpot() = default;

void DialogPageTextSpot::render()
{
    ScopeProfiler scope("DialogPageTextSpot::render");
    // Emptied first, so that each early return below leaves no outdated picture behind.
    cache_.reset();
    const math::Dimensions2<int> size = text_.dimensions();
    if (size.width <= 0 || size.height <= 0)
        return;
    // A side of exactly 4096 is still accepted; 4097 is refused.
    if (size.width > max_picture_side || size.height > max_picture_side) {
        vanto::warning_log().line() << "dialog text " << node_name() << ": a picture of " << size.width << " x "
                                    << size.height << " is not made" << std::endl;
        return;
    }
    auto picture = std::make_shared<Kivo::MemoryImage>();
    picture->Create(size.width, size.height);
    picture->Clear();
    {
        // The inner block ends the graphics object's life before the finished picture is stored.
        Kivo::Graphics g(picture.get());
        const math::Point2<int> own = text_.position();
        // The picture has its own origin. A text placed at (300, 200) would fall outside a 100 by
        // 40 picture, so it is moved to (0, 0) for the drawing and put back afterwards.
        text_.set_position({0, 0});
        text_.draw(&g);
        text_.set_position(own);
    }
    cache_ = std::move(picture);
}

bool DialogPageTextSpot::inside(const math::Point2<int>& point)
{
    if (!cache_)
        render();
    if (!cache_)
        return false;
    // Tests the drawn pixels rather than the text's rectangle, so a point on a fully transparent
    // gap between letters is not a hit.
    return is_image_point_opaque(*cache_, saturating_difference(point, position()));
}

void DialogPageTextSpot::on_draw(Kivo::Graphics& g)
{
    ScopeProfiler scope("DialogPageTextSpot::on_draw");
    // A text for which no picture can be made is tried again at each draw, and nothing is drawn
    // meanwhile.
    if (!cache_)
        render();
    if (!cache_)
        return;
    quobel::draw_image_alpha(cache_.get(), &g, static_cast<float>(position().x), static_cast<float>(position().y),
                             alpha(), 0);
}

} // namespace vanto::quobel_game::gui
