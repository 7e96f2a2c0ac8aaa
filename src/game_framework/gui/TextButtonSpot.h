#pragma once

// The text part of a button with spots: one marked-up text shown in a
// font, colour, scale and anchor of its own for each button state, aligned
// to the anchor by "h_align" and "v_align", wrapped at "max_width" and hit
// on its rectangle.  The text comes from a text key of the language texts
// or from the caller.  Layout keys are read at the spot's path in the
// manager the caller names; fonts and colours in the language manager, so
// that they can differ per language:
//
//   layout:   text_key "", normal_position ... disabled_position 0; 0,
//             normal_scale ... disabled_scale 1, h_align "left",
//             v_align "top", lines_h_align "left", line_offset 0,
//             max_width 1024, deep_level 0, input_enabled true
//   language: normal_font ... disabled_font "",
//             normal_color ... disabled_color 255; 255; 255; 255
//
// Text at a scale other than 1 is rendered once into an off-screen image
// per state, kept until that state's font, colour or scale, or the text,
// line alignment, line offset or wrapping width changes.

#include "game_framework/gui/ButtonWithSpots.h"
#include "quobel/gui/TextMarkup.h"

#include "framework/graphics/Color.h"

#include <array>
#include <memory>
#include <string>

namespace Kivo {
class Font;
class Image;
} // namespace Kivo

namespace vanto::quobel_game {
class BaseFontLoader;
}

namespace vanto::quobel_game::gui {

// Finds the fonts of #font tags through a font loader; none when the loader
// is empty.  The fonts stay owned by the store the loader takes them from.
class TextMarkup_FontLoader : public quobel::TextMarkup::FontLoader {
public:
    explicit TextMarkup_FontLoader(std::shared_ptr<BaseFontLoader> loader);
    Kivo::Font* load(const std::string& name) override;

private:
    std::shared_ptr<BaseFontLoader> loader_;
};

class TextButtonSpot : public ButtonWithSpots::BaseSpot {
public:
    using State = ButtonWithSpots::State;

    TextButtonSpot(const std::u16string& text, const std::string& path, const std::string& manager_id,
                   std::shared_ptr<BaseFontLoader> font_loader, bool text_given);
    ~TextButtonSpot() override;

    // The language text at the key, for every state.
    void set_text_key(const std::string& key);
    // The loader's font of that name; none without a loader.
    void set_font(const std::string& name, State state);
    void set_color(const Kivo::Color& color, State state);
    void set_scale(float scale, State state);
    void set_position(const math::Point2<int>& anchor, State state);
    void set_h_align(const std::string& align);
    void set_v_align(const std::string& align);
    // "center", "right", any other text left.
    void set_lines_h_align(const std::string& align);
    void set_line_offset(int offset);
    void set_max_width(int width);
    void set_input_enabled(bool enabled) { input_enabled_ = enabled; }

    quobel::TextMarkup& markup(State state);
    math::Point2<int> anchor(State state) const;
    float scale(State state) const;
    bool input_enabled() const { return input_enabled_; }
    // The off-screen rendering of the state's scaled text; empty until drawn.
    const std::shared_ptr<Kivo::Image>& cached_image(State state) const;

    void update(float dt, State state) override;
    void draw(Kivo::Graphics& graphics, State state) override;
    // The placed top-left corner of the state's text.
    math::Point2<int> position(State state) override;
    // The laid-out size times the scale, rounded.
    math::Dimensions2<int> dimensions(State state) override;
    bool inside(const math::Point2<int>& point, State state) override;

private:
    void read_properties(bool text_given);
    void update_text_position(State state);
    void place_all();
    void release_all();

    std::array<quobel::TextMarkup, 4> markups_;
    std::string h_align_ = "left";
    std::string v_align_ = "top";
    std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
    std::unique_ptr<quobel::QuobelPropertyHolder> language_holder_;
    std::shared_ptr<BaseFontLoader> font_loader_;
    bool input_enabled_ = true;
    std::array<math::Point2<int>, 4> positions_{};
    std::array<float, 4> scales_{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<std::shared_ptr<Kivo::Image>, 4> cached_;
    // The state fonts, kept alive while the markups draw with them.
    std::array<std::shared_ptr<Kivo::Font>, 4> fonts_;
};

std::shared_ptr<TextButtonSpot> make_text_button_spot(const std::string& path, const std::string& manager_id,
                                                      std::shared_ptr<BaseFontLoader> font_loader);
std::shared_ptr<TextButtonSpot> make_text_button_spot_with_text(const std::u16string& text,
                                                                const std::string& path,
                                                                const std::string& manager_id,
                                                                std::shared_ptr<BaseFontLoader> font_loader);

} // namespace vanto::quobel_game::gui
