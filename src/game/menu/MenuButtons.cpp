/*
 * Builds menu buttons from paths of the common layout and, where the layout names one, a picture
 * under the button. The overload of make_menu_button that takes a list of backs creates the
 * picture first, then calls the plain overload for the button and links the two. From then on the
 * picture's drawing follows the button's visibility. The remaining functions load and draw such
 * pictures for panels and work out a panel's size and place.
 */
#include "game/menu/MenuButtons.h"

#include "framework/graphics/Graphics.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"

namespace vanto::quobel_game::vor_lane {

// Without resources the layout is not read at all. The empty default makes a layout that names no
// picture look the same as one with an empty name, and both give null.
std::shared_ptr<Kivo::Image> load_back_image(const std::string& path,
                                             const std::shared_ptr<GameResources>& resources)
{
    if (!resources)
        return nullptr;
    quobel::QuobelPropertyHolder layout(path, quobel::common_property_manager_id);
    const std::string name = layout.text("back_image", "");
    return name.empty() ? nullptr : resources->get_image(name);
}

void draw_back_image(Kivo::Graphics& graphics, Kivo::Image* image, math::Dimensions2<int> size)
{
    // A size with a zero or negative side draws nothing, so no empty or inverted box reaches the
    // graphics.
    if (image && size.width > 0 && size.height > 0)
        graphics.DrawImageBox(Kivo::Rect(0, 0, size.width, size.height), image);
}

MenuButtonBack::MenuButtonBack(quobel::Control& parent, const std::string& path, std::shared_ptr<Kivo::Image> image)
    : image_(std::move(image)), area_holder_(this, path, quobel::common_property_manager_id)
{
    // The parent is handed a plain pointer; in make_menu_button the owner is the caller's list of
    // backs.
    parent.add_child(this);
}

void MenuButtonBack::on_draw(Kivo::Graphics& graphics)
{
    // While no button is set, the picture counts as shown as long as it has an image.
    if (shown())
        draw_back_image(graphics, image_.get(), dimensions());
}

std::unique_ptr<gui::StringPushButtonProp> make_menu_button(quobel::Control& parent, const std::string& path,
                                                            const std::string& style_path,
                                                            const std::u16string& fallback_label,
                                                            const std::shared_ptr<GameResources>& resources)
{
    auto button =
        std::make_unique<gui::StringPushButtonProp>(&parent, path, style_path, quobel::common_property_manager_id);
    if (resources)
        button->set_font_loader(std::make_shared<gui::GameResourcesButtonFontLoader>(resources));
    // A label found at this point is kept and the button is not recentred; centring goes with the
    // fallback label only.
    if (button->label().empty()) {
        button->set_label(fallback_label);
        button->center_in_area();
    }
    return button;
}

std::unique_ptr<gui::StringPushButtonProp> make_menu_button(quobel::Control& parent, MenuButtonBacks& backs,
                                                            const std::string& path,
                                                            const std::string& style_path,
                                                            const std::u16string& fallback_label,
                                                            const std::shared_ptr<GameResources>& resources)
{
    MenuButtonBack* back = nullptr;
    if (std::shared_ptr<Kivo::Image> image = load_back_image(path, resources)) {
        backs.push_back(std::make_unique<MenuButtonBack>(parent, path, std::move(image)));
        // This pointer stays good when the list grows later: a vector moves its unique_ptrs, not
        // the objects they own.
        back = backs.back().get();
    }
    std::unique_ptr<gui::StringPushButtonProp> button =
        make_menu_button(parent, path, style_path, fallback_label, resources);
    // The link can be made only now, because the button did not exist when the picture was
    // created.
    if (back)
        back->set_button(button.get());
    return button;
}

math::Dimensions2<int> panel_dimensions(const std::string& path, math::Dimensions2<int> fallback)
{
    quobel::QuobelPropertyHolder layout(path, quobel::common_property_manager_id);
    return layout.get_dimensions("dimensions", fallback);
}

void centre_panel(quobel::Control& panel, math::Dimensions2<int> screen, math::Dimensions2<int> size)
{
    panel.set_dimensions(size);
    // A 320 x 160 panel on an 800 x 600 screen lands at (240, 220). A panel larger than the screen
    // gets a negative position and sticks out on both sides.
    panel.set_position({(screen.width - size.width) / 2, (screen.height - size.height) / 2});
}

} // namespace vanto::quobel_game::vor_lane
