/*
 * Picks the concrete classes behind the menu's background, intro loader and progress display, so
 * callers see only base types. Each call makes a new object.
 */
#include "game_framework/screens/MenuBackground.h"

#include "game_framework/screens/DefaultLoadProgressRenderable.h"
#include "game_framework/screens/MainIntroLoader.h"
#include "game_framework/screens/MenuIntroBackgoundControl.h"

namespace vanto::quobel_game::gui {

std::shared_ptr<MenuBackground> make_menu_background() { return std::make_shared<MenuIntroBackgoundControl>(); }

std::shared_ptr<MainIntroLoader> make_intro_file_loader(const std::string& path)
{
    // The loader comes back idle; the caller has to start it.
    return std::make_shared<MainIntroSimpleLoader>(path);
}

std::shared_ptr<BaseProgressRenderable> make_default_progress_renderable()
{
    return std::make_shared<DefaultLoadProgressRenderable>();
}

} // namespace vanto::quobel_game::gui
