#pragma once

// The game's own buttons on the welcome sample screen: two buttons made of
// spots (the menu button's picture under a text, and on the about button
// the language's flag) and a text push button in the shared menu style.
// Their places, pictures, texts and fonts come from the property files
// under root/screens/welcome ("spot_about", "spot_controls" and "credits")
// and the style root/gui/button_styles/menu; the spot buttons play the
// default button sound.
//
// Pictures and fonts are found by the names the game's resources give
// them: a picture by its path under the gui folder without extension
// ("buttons/menu_normal", "flag"), the language's gui folder over the
// common one; a font by its descriptor's name under the fonts folder
// ("dejavusans12").  Until the game's resources serve them, the loaders
// here list those folders with the resource walkers and read the files
// through the language skin.

#include "game_framework/gui/ResourceLoaders.h"
#include "game_framework/gui/StringPushButtonProp.h"

#include <map>
#include <memory>
#include <string>

namespace Kivo {
class Font;
class Image;
} // namespace Kivo

namespace vanto::quobel {
class WelcomeScreen;
}

namespace vanto::quobel_game::gui {
class ButtonWithSpots;
}

namespace vanto::quobel_game::vor_lane {

// The pattern every button made of spots plays unless it is given another.
inline constexpr const char* default_button_sound_pattern = "data/sounds/default_button_%state%";
// The style the menu's text push buttons share.
inline constexpr const char* menu_button_style = "root/gui/button_styles/menu";

// Pictures by resource name, through the language skin's image cache.
// The names are those the game's resources give: the gui folder is walked
// at the first request, the language's folder laid over "data/gui" (its
// list file included).  None for an empty or unknown name, a picture that
// does not load, or without a skin.
class SkinImageLoader final : public BaseImageLoader {
public:
    std::shared_ptr<Kivo::Image> load(const std::string& name) override;

private:
    std::map<std::string, std::string> paths_; // name -> path
    bool listed_ = false;
};

// Image fonts by resource name, the names of the walked fonts folder
// ("data/fonts" under the language's), loaded through the language skin
// at the first request and kept by the loader, which owns every font it
// gave.  None for an empty or unknown name (a failure is not tried again).
class SkinFontLoader final : public BaseFontLoader {
public:
    std::shared_ptr<Kivo::Font> load(const std::string& name) override;

private:
    std::map<std::string, std::string> paths_;
    bool listed_ = false;
    std::map<std::string, std::shared_ptr<Kivo::Font>> fonts_;
};

// The same fonts for text push buttons, which hold plain pointers: they
// stay alive as long as the font loader does.
class PushButtonFontLoader final : public gui::StringPushButtonProp::FontLoader {
public:
    explicit PushButtonFontLoader(std::shared_ptr<BaseFontLoader> fonts) : fonts_(std::move(fonts)) {}
    Kivo::Font* load(const std::string& name) override;

private:
    std::shared_ptr<BaseFontLoader> fonts_;
};

class SampleGameContent {
public:
    // Adds the buttons onto the screen's root control.  The about button
    // and the credits button open the about box, the controls button the
    // controls screen.  When no default button sound is set yet, the
    // game's pattern becomes the default first.  The screen must outlive
    // the content.
    explicit SampleGameContent(quobel::WelcomeScreen& welcome);
    // The same with the pictures and fonts from other loaders (the game's
    // resources once the game steps them); an empty loader is replaced by
    // the skin's.
    SampleGameContent(quobel::WelcomeScreen& welcome, std::shared_ptr<BaseImageLoader> images,
                      std::shared_ptr<BaseFontLoader> fonts,
                      std::shared_ptr<gui::StringPushButtonProp::FontLoader> button_fonts);
    ~SampleGameContent();
    SampleGameContent(const SampleGameContent&) = delete;
    SampleGameContent& operator=(const SampleGameContent&) = delete;

    gui::ButtonWithSpots& about_button() const;
    gui::ButtonWithSpots& controls_button() const;
    gui::StringPushButtonProp& credits_button() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace vanto::quobel_game::vor_lane
