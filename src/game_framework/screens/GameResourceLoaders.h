#pragma once

// The loaders over the game's resources.  Each keeps only a weak reference:
// a spot or control that outlives the resources finds nothing instead of
// keeping them alive.  A plain font pointer stays owned by the resources.

#include "game_framework/gui/ResourceLoaders.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "quobel/gui/TextSpotProp.h"

#include <memory>
#include <string>

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::gui {

class GameResourcesImageLoader : public BaseImageLoader {
public:
    explicit GameResourcesImageLoader(const std::shared_ptr<GameResources>& resources) : resources_(resources) {}
    std::shared_ptr<Kivo::Image> load(const std::string& name) override;

private:
    std::weak_ptr<GameResources> resources_;
};

class GameResourcesFontLoader : public BaseFontLoader {
public:
    explicit GameResourcesFontLoader(const std::shared_ptr<GameResources>& resources) : resources_(resources) {}
    std::shared_ptr<Kivo::Font> load(const std::string& name) override;

private:
    std::weak_ptr<GameResources> resources_;
};

class GameResourcesTextFontLoader : public quobel::TextSpotProp::FontLoader {
public:
    explicit GameResourcesTextFontLoader(const std::shared_ptr<GameResources>& resources) : resources_(resources) {}
    Kivo::Font* load(const std::string& name) override;

private:
    std::weak_ptr<GameResources> resources_;
};

class GameResourcesButtonFontLoader : public StringPushButtonProp::FontLoader {
public:
    explicit GameResourcesButtonFontLoader(const std::shared_ptr<GameResources>& resources) : resources_(resources) {}
    Kivo::Font* load(const std::string& name) override;

private:
    std::weak_ptr<GameResources> resources_;
};

std::shared_ptr<BaseImageLoader> make_image_loader(const std::shared_ptr<GameResources>& resources);
std::shared_ptr<BaseFontLoader> make_font_loader(const std::shared_ptr<GameResources>& resources);

} // namespace vanto::quobel_game::gui
