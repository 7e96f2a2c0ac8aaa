/*
 * Looks up images and fonts by name in the game's resources. Each load locks its weak reference
 * for the length of the call, so the resources cannot vanish during the lookup, and answers null
 * once they are gone. The two make functions hide the concrete loaders behind their base types.
 */
#include "game_framework/screens/GameResourceLoaders.h"

#include "game_framework/resources/GameResources.h"

#include "framework/display/Image.h"
#include "framework/graphics/Font.h"

namespace vanto::quobel_game::gui {

std::shared_ptr<Kivo::Image> GameResourcesImageLoader::load(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_.lock();
    return resources ? resources->get_image(name) : nullptr;
}

std::shared_ptr<Kivo::Font> GameResourcesFontLoader::load(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_.lock();
    return resources ? resources->get_font(name) : nullptr;
}

Kivo::Font* GameResourcesTextFontLoader::load(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_.lock();
    // The temporary shared pointer ends with this statement, so the caller holds no share in the
    // font.
    return resources ? resources->get_font(name).get() : nullptr;
}

Kivo::Font* GameResourcesButtonFontLoader::load(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_.lock();
    return resources ? resources->get_font(name).get() : nullptr;
}

std::shared_ptr<BaseImageLoader> make_image_loader(const std::shared_ptr<GameResources>& resources)
{
    return std::make_shared<GameResourcesImageLoader>(resources);
}

std::shared_ptr<BaseFontLoader> make_font_loader(const std::shared_ptr<GameResources>& resources)
{
    return std::make_shared<GameResourcesFontLoader>(resources);
}

} // namespace vanto::quobel_game::gui
