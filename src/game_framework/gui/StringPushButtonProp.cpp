/*
 * Builds a text button from two property sources: a shared style supplies fonts, colours, selected
 * scale and sound, while the button's own node supplies the label key and the area. Changes of the
 * normal font, label or area lead to center_in_area, which places the button again. Font names are
 * stored apart from the fonts, so they can be read before a font loader exists and resolved once
 * set_font_loader is called.
 */
#include "game_framework/gui/StringPushButtonProp.h"

#include "quobel/ColorText.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "vanto/properties/ValueUpdater.h"

namespace vanto::quobel_game::gui {

// The area is declared before its holder, so it already exists when the holder is bound to it. The
// style link is looked up in the language manager, not in the one named by manager_id.
StringPushButtonProp::StringPushButtonProp(quobel::Control* parent, const std::string& path,
                                           const std::string& default_style_path, const std::string& manager_id)
    : StringPushButton(parent), area_holder_(&area_, path, manager_id),
      style_source_(path, quobel::lang_property_manager_id)
{
    using properties::make_property_value_updater;
    // The area sits beside the button under the same parent, not inside it; center_in_area derives
    // the button's position from the area's and so needs both in one coordinate system.
    if (parent)
        parent->add_child(&area_);

    // Without a style holder none of the style setters is bound, and the button keeps the base
    // class's look.
    if (const std::shared_ptr<quobel::QuobelPropertyHolder> style =
            style_source_.linked_holder("button_style", default_style_path)) {
        const auto text_setter = [this](void (StringPushButtonProp::*setter)(const std::string&)) {
            return make_property_value_updater<const std::string&>(
                [this, setter](const std::string& name) { (this->*setter)(name); });
        };
        // No loader is set yet, so these calls can store the names but find no fonts.
        style->text("normal_font", "", text_setter(&StringPushButtonProp::set_normal_font));
        style->text("active_font", "", text_setter(&StringPushButtonProp::set_active_font));
        style->text("disabled_font", "", text_setter(&StringPushButtonProp::set_disabled_font));
        const Kivo::Color white(255, 255, 255, 255);
        style->get_color("normal_color", white,
                         make_property_value_updater<Kivo::Color>([this](Kivo::Color c) { set_normal_color(c); }));
        style->get_color("active_color", white,
                         make_property_value_updater<Kivo::Color>([this](Kivo::Color c) { set_active_color(c); }));
        style->get_color("disabled_color", white, make_property_value_updater<Kivo::Color>([this](Kivo::Color c) {
                             set_disabled_color(c);
                         }));
        style->get_float("on_select_scale", 0.95f,
                         make_property_value_updater<float>([this](float scale) { set_select_scale(scale); }));
        style->text("sound", "",
                    make_property_value_updater<const std::string&>([this](const std::string& s) { set_sound(s); }));
    }

    area_holder_.text("text_key", "", make_property_value_updater<const std::string&>(
                                          [this](const std::string& key) { set_text_key(key); }));
    // The new values are ignored here: center_in_area reads them back from the area, which the
    // holder is bound to.
    const auto recentre = [this] { center_in_area(); };
    area_holder_.get_point("position", {0, 0}, make_property_value_updater<math::Point2<int>>(
                                                   [recentre](math::Point2<int>) { recentre(); }));
    area_holder_.get_dimensions("dimensions", {50, 50},
                                make_property_value_updater<math::Dimensions2<int>>(
                                    [recentre](math::Dimensions2<int>) { recentre(); }));
}

StringPushButtonProp::~StringPushButtonProp() = default;

Kivo::Font* StringPushButtonProp::find_font(const std::string& name) const
{
    return font_loader_ ? font_loader_->load(name) : nullptr;
}

void StringPushButtonProp::set_font_loader(std::shared_ptr<FontLoader> loader)
{
    // Stored first, because the setters below look their fonts up through it.
    font_loader_ = std::move(loader);
    // Copies: the setters store the names they are given.
    const std::string normal_name = normal_font_name_;
    const std::string active_name = active_font_name_;
    const std::string disabled_name = disabled_font_name_;
    set_normal_font(normal_name);
    set_active_font(active_name);
    set_disabled_font(disabled_name);
}

void StringPushButtonProp::set_normal_font(const std::string& name)
{
    // Kept even when no font is found, so that a later loader can try the name again.
    normal_font_name_ = name;
    set_font(find_font(name));
    center_in_area();
}

void StringPushButtonProp::set_active_font(const std::string& name)
{
    active_font_name_ = name;
    // The qualifier is needed: this class's function of the same name hides the base one, which
    // takes the font itself.
    StringPushButton::set_active_font(find_font(name));
}

void StringPushButtonProp::set_disabled_font(const std::string& name)
{
    disabled_font_name_ = name;
    StringPushButton::set_disabled_font(find_font(name));
}

void StringPushButtonProp::set_text_key(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    // Without a skin the label becomes empty.
    set_label(skin ? skin->text(key) : std::u16string());
    center_in_area();
}

void StringPushButtonProp::center_in_area()
{
    const math::Dimensions2<int> own = dimensions();
    const math::Dimensions2<int> room = area_.dimensions();
    // For an area at (100, 200) of 50 x 50 and a button of 30 x 20 the offset is (10, 15), placing
    // it at (110, 215). A button larger than the area gets a negative offset and sticks out on
    // both sides: width 80 gives -15.
    const math::Point2<int> offset((room.width - own.width) / 2, (room.height - own.height) / 2);
    set_position(area_.position() + offset);
}

} // namespace vanto::quobel_game::gui
