/*
 * Lays out the pause menu from layout properties and turns a click on one of its three buttons
 * into a single recorded choice. Each button's callback goes through choose(), which closes the
 * control with that button's code; acting on it is left to whoever reads the choice. Events go to
 * the base class first, and this class then reports them as handled whatever the base returned.
 */
#include "game/menu/GameMenu.h"

#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/hud/LoadingProgressRenderable.h"
#include "game/base/MenuIds.h"
#include "game/menu/MenuButtons.h"
#include "game/menu/IntroScreen.h"
#include "game/menu/OptionsScreen.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

namespace {

// Text and style are set before load(), so that it works from the final values. Without a skin no
// text is set at all.
std::shared_ptr<gui::SpotsPanelTextSpot> make_text(const std::string& path, const std::string& text_key,
                                                   const std::shared_ptr<GameResources>& resources,
                                                   bool title)
{
    auto spot = std::make_shared<gui::SpotsPanelTextSpot>(path, quobel::common_property_manager_id,
                                                          gui::make_font_loader(resources));
    if (quobel::Skin* skin = quobel::Skin::instance())
        spot->set_text(skin->text(text_key));
    if (title)
        spot->set_style(title_text_style_path());
    spot->load();
    return spot;
}

} // namespace

GameMenuScreenControl::GameMenuScreenControl(const std::shared_ptr<GameResources>& resources)
    : holder_(this, game_menu_layout_root, quobel::common_property_manager_id)
{
    // This may stay null, so both the design-mode sizing and on_draw test it.
    background_ = resources ? resources->get_image("game_menu/background") : nullptr;
    // In design mode the picture's size goes into the layout, which the
    // menu follows.
    if (background_ && design_mode_value.value())
        holder_.set_dimensions({background_->GetWidth(), background_->GetHeight()});
    const std::string& path = game_menu_layout_root;
    continue_ = make_menu_button(*this, path + "/continue", menu_button_style_path(), u"Continue", resources);
    options_ = make_menu_button(*this, path + "/options", menu_button_style_path(), u"Options", resources);
    save_and_exit_ =
        make_menu_button(*this, path + "/save_and_exit", menu_button_style_path(), u"Save and exit", resources);
    // The callbacks capture `this`, which holds because the menu owns the buttons and they are
    // destroyed along with it.
    continue_->set_on_click([this] { choose(continue_game); });
    options_->set_on_click([this] { choose(open_options); });
    save_and_exit_->set_on_click([this] { choose(save_and_exit); });
    // Without resources both panels stay empty, and the menu shows its buttons with no title or
    // caption.
    if (resources) {
        title_.add_spot(make_text(path + "/title/text", "root/screens/titles/@game_menu", resources, true));
        caption_.add_spot(make_text(path + "/pause", "root/screens/game_menu/@pause", resources, false));
    }
}

// Defaulted here because the unique_ptr members need the complete button type, which the header
// only declares.
GameMenuScreenControl::~GameMenuScreenControl() = default;

// Clicking Options and then Continue before the menu is removed leaves open_options as the result,
// because the second call finds the menu closed.
void GameMenuScreenControl::choose(int choice)
{
    if (!closed())
        close(choice);
}

quobel::AcceptResult GameMenuScreenControl::accepts(const quobel::events::Event& event)
{
    (void)event;
    return quobel::AcceptResult(true);
}

quobel::HandleResult GameMenuScreenControl::handle(const quobel::events::Event& event)
{
    GameMenuControl::handle(event);
    return quobel::HandleResult(true);
}

void GameMenuScreenControl::on_draw(Kivo::Graphics& graphics)
{
    if (background_)
        graphics.DrawImage(background_.get(), 0, 0);
    title_.draw(graphics);
    caption_.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
