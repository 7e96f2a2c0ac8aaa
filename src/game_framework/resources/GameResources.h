#pragma once

// The game's own resources: three groups (fonts, interface graphics and
// animations, sounds) walked from the base data folder with the language
// folder laid over it, stepped by the main menu's loading thread, and
// fetched by name by the screens.

#include "game_framework/resources/ResourcesLoader.h"

#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game {

class GameResources {
public:
    // "data", "data_" + the language id, "fonts", "gui" and "sounds" in the game.
    GameResources(std::string base_folder, std::string language_folder, std::string fonts_folder,
                  std::string gui_folder, std::string sounds_folder);
    // The same over other loaders (tests).
    GameResources(std::string base_folder, std::string language_folder, std::string fonts_folder,
                  std::string gui_folder, std::string sounds_folder, std::shared_ptr<ResourceKindLoaders> loaders);
    virtual ~GameResources();
    GameResources(const GameResources&) = delete;
    GameResources& operator=(const GameResources&) = delete;

    // Walks every group that is not ready yet; loads nothing.
    void load();
    // One entry of fonts; when fonts has none left, of gui in the same call;
    // when gui has none either, of sounds.  True while some group has
    // entries left.
    bool load_step();
    // Steps fonts to its end, then gui, then sounds.
    void load_all();

    std::uint32_t resource_count() const;
    std::uint32_t loaded_count() const;

    std::shared_ptr<Kivo::Image> get_image(const std::string& name) { return gui_.get_image(name); }
    std::shared_ptr<quobel::a3d::Animation> get_animation(const std::string& name)
    {
        return gui_.get_animation(name);
    }
    std::shared_ptr<Kivo::Font> get_font(const std::string& name) { return fonts_.get_font(name); }
    int get_sound_id(const std::string& name) { return sounds_.get_sound_id(name); }
    int get_music_id(const std::string& name) { return sounds_.get_music_id(name); }
    void unload(const std::string& name) { gui_.unload(name); }
    void load_now(const std::string& name) { gui_.load(name); }
    // The gui list, then the fonts list, then the sounds list.
    void get_list(std::vector<ResourceInfo>& out) const;

    ResourcesLoader& fonts() { return fonts_; }
    ResourcesLoader& gui() { return gui_; }
    ResourcesLoader& sounds() { return sounds_; }

private:
    std::string base_folder_;
    std::string language_folder_;
    std::string fonts_folder_;
    std::string gui_folder_;
    std::string sounds_folder_;
    // Destroyed in the order sounds, gui, fonts.
    ResourcesLoader fonts_;
    ResourcesLoader gui_;
    ResourcesLoader sounds_;
};

} // namespace vanto::quobel_game
