#pragma once

// A confirmation or notice built from the property files: a back panel of
// spots and a row of named buttons, each drawn from its own spots.  The
// owner supplies texts and images for named spots, loads the layout, sizes
// and places the box, then polls it until a button was pressed; the
// pressed button's name is the result.  While open the box takes every
// cursor event its buttons leave (unless it is input-transparent).

#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"

#include <map>
#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel_game {
class BaseFontLoader;
class BaseImageLoader;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::gui {

class ButtonWithSpots;

class MessageBoxControl : public quobel::Control {
public:
    MessageBoxControl();
    ~MessageBoxControl() override;

    // Before load_layout: the panel's text or image spot with that item
    // name shows this instead of its own.
    void set_text_param(const std::string& spot, const std::u16string& text) { texts_[spot] = text; }
    // The text set for that spot; empty when none was.
    std::u16string text_param(const std::string& spot) const
    {
        const auto found = texts_.find(spot);
        return found == texts_.end() ? std::u16string() : found->second;
    }
    void set_spot_image(const std::string& spot, std::shared_ptr<Kivo::Image> image) { images_[spot] = std::move(image); }

    // Builds the back panel from "<path>/back_panel" and one button per
    // name of the ";"-separated list from "<path>/buttons/<name>".  Once;
    // later calls do nothing.  A list without names makes a box that counts
    // as closed at once, with an empty result, so it never traps the input.
    void load_layout(const std::string& path, const std::string& manager_id, const std::string& buttons,
                     std::shared_ptr<BaseImageLoader> image_loader, std::shared_ptr<BaseFontLoader> font_loader,
                     bool input_transparent);

    // What the panel and the buttons cover: the size the caller gives the
    // box.  It stands in for the control's own size, which stays what the
    // caller last set (Control::dimensions).
    math::Dimensions2<int> dimensions();
    math::Dimensions2<int> box_dimensions() { return dimensions(); }
    bool is_closed() const { return closed_; }
    const std::string& result() const { return result_; }
    // The click of every button.
    void on_button(const std::string& name);

    SpotsPanel& panel() { return panel_; }
    const std::map<std::string, std::shared_ptr<ButtonWithSpots>>& buttons() const { return buttons_; }

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    void build_panel(const std::string& value);
    void build_button_spots(const std::weak_ptr<ButtonWithSpots>& button, const std::string& value);

    std::shared_ptr<BaseImageLoader> image_loader_;
    std::shared_ptr<BaseFontLoader> font_loader_;
    bool input_transparent_ = false;
    bool loaded_ = false;
    SpotsPanel panel_;
    std::shared_ptr<quobel::QuobelPropertyHolder> panel_holder_;
    std::map<std::string, std::shared_ptr<ButtonWithSpots>> buttons_;
    bool closed_ = false;
    std::string result_;
    std::map<std::string, std::u16string> texts_;
    std::map<std::string, std::shared_ptr<Kivo::Image>> images_;
};

} // namespace vanto::quobel_game::gui
