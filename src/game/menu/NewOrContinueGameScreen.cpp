/*
 * Shows a window with three buttons and records which one was clicked, leaving the action to
 * whoever reads the result. The constructor builds the buttons, then takes size and background
 * from the layout, and adds the title last. Size and background are each read once and also given
 * an updater, so a later change of the property reaches the same setter. A background that loads
 * overrides the size from the layout, both on the screen and in the layout itself.
 */
#include "game/menu/NewOrContinueGameScreen.h"

#include "game/base/GamePaths.h"
#include "game/base/MenuIds.h"
#include "game/menu/MenuButtons.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/ValueText.h"
#include "vanto/properties/ValueUpdater.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"

namespace vanto::quobel_game::vor_lane {

namespace {
constexpr math::Dimensions2<int> default_size{640, 480};
} // namespace

NewOrContinueGameScreen::NewOrContinueGameScreen(const std::shared_ptr<GameResources>& resources)
    : resources_(resources), holder_(new_or_continue_game_layout_root, quobel::common_property_manager_id)
{
    const std::string& path = new_or_continue_game_layout_root;
    // These buttons use the overload without a list of backs, so a "back_image" at their paths is
    // not looked up here.
    new_ = make_menu_button(*this, path + "/new", menu_button_style_path(), u"New game", resources);
    continue_ = make_menu_button(*this, path + "/continue", menu_button_style_path(), u"Continue", resources);
    cancel_ = make_menu_button(*this, path + "/cancel", menu_button_style_path(), u"Cancel", resources);
    using properties::make_property_value_updater;
    // The value returned is applied at once; the updater handles changes that come later.
    set_dimensions(holder_.get_dimensions("dimensions", default_size,
                                          make_property_value_updater<const math::Dimensions2<int>&>(
                                              [this](const math::Dimensions2<int>& size) { set_dimensions(size); })));
    // This follows the size on purpose: with 640 x 480 in the layout and a 500 x 300 picture, the
    // window ends up 500 x 300. In the reverse order the layout's size would win. The call relies
    // on resources_ and holder_, which the initialiser list has already set.
    set_background(holder_.text("background", "",
                                make_property_value_updater<const std::string&>(
                                    [this](const std::string& name) { set_background(name); })));
    new_->set_on_click([this] { set_result(new_game); });
    continue_->set_on_click([this] { set_result(continue_game); });
    cancel_->set_on_click([this] { set_result(cancel); });

    // Without resources there is no font loader for the title, so the window goes without one.
    if (resources) {
        auto title = std::make_shared<gui::SpotsPanelTextSpot>(path + "/title/text",
                                                               quobel::common_property_manager_id,
                                                               gui::make_font_loader(resources));
        // With no skin the title's text is not set here, but the spot is still styled, loaded and
        // added.
        if (quobel::Skin* skin = quobel::Skin::instance())
            title->set_text(skin->text("root/screens/titles/@new_or_continue_game"));
        title->set_style(title_text_style_path());
        title->load();
        title_.add_spot(title);
    }
}

NewOrContinueGameScreen::~NewOrContinueGameScreen() = default;

void NewOrContinueGameScreen::set_background(const std::string& name)
{
    // An empty name, missing resources or a picture that is not found clears the old background
    // and leaves the current size alone.
    background_ = name.empty() || !resources_ ? nullptr : resources_->get_image(name);
    if (!background_)
        return;
    // The picture's size goes into the layout, which resizes the screen.
    const math::Dimensions2<int> size{background_->GetWidth(), background_->GetHeight()};
    if (holder_.properties()) {
        // The result of this call is dropped; the value is then written to the property itself, so
        // that an entry with another size takes the picture's size too.
        holder_.text("dimensions", properties::format_dimensions2(size));
        if (properties::Property* dimensions = holder_.properties()->find("dimensions"))
            dimensions->set_value(properties::format_dimensions2(size));
    }
    // Sets the size directly as well, which covers a holder without properties.
    set_dimensions(size);
}

quobel::AcceptResult NewOrContinueGameScreen::accepts(const quobel::events::Event& event)
{
    (void)event;
    return quobel::AcceptResult(true);
}

quobel::HandleResult NewOrContinueGameScreen::handle(const quobel::events::Event& event)
{
    (void)event;
    return quobel::HandleResult(true);
}

void NewOrContinueGameScreen::on_draw(Kivo::Graphics& graphics)
{
    // The picture goes first, at the window's origin, so that the title lies over it.
    if (background_)
        graphics.DrawImage(background_.get(), 0, 0);
    title_.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
