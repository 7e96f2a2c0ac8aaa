#pragma once

// The body-modification parlour ("morf"): the player picks one of three
// colour slots of the hero's body (skin, hair, eyes), sets its colour in
// the colour customizer while a large picture of the hero shows the
// result, and then pays the slot's price or cancels.  The colour is written
// into the hero's picture while it is edited and put back on cancel and
// when the building closes during an edit.

#include "game/interface/BuildingContentControls.h"
#include "game/subject/PartColor.h"
#include "game/subject/SubjectImageControl.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertyControlHolder;
class QuobelPropertyHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class ColorCustomizerControl;
class HeroSceneObject;
class SubjectImage;

class CharacterModificationsButtonsControl : public BuildingContentControl {
public:
    // The body's colour slots.
    static constexpr int skin_slot = 0;
    static constexpr int hair_slot = 1;
    static constexpr int eye_slot = 2;

    explicit CharacterModificationsButtonsControl(Scene* scene);
    ~CharacterModificationsButtonsControl() override;

    void on_change_skin();
    void on_change_hair();
    void on_change_eye();
    void on_pay();
    void on_cancel_edit();

    // The preview follows the customizer's colour.
    void on_update(float dt) override;
    // The building closes: an open edit puts the colours back.
    void on_close() override { end_edit(); }

    float change_skin_price() const { return prices_[skin_slot]; }
    float change_hair_price() const { return prices_[hair_slot]; }
    float change_eye_price() const { return prices_[eye_slot]; }
    int edited_slot() const { return edited_slot_; }
    std::uint32_t edit_price() const { return edit_price_; }
    const PartColor& edited_color() const { return edited_color_; }
    const PartColors& saved_colors() const { return saved_colors_; }
    // The change button of slot 0, 1 or 2.
    gui::ButtonWithSpots& change_button(int slot) { return change_buttons_[static_cast<std::size_t>(slot)]; }
    gui::ButtonWithSpots& pay_button() { return pay_button_; }
    gui::ButtonWithSpots& cancel_edit_button() { return cancel_edit_; }
    SubjectImageControl& picture() { return *picture_; }
    ColorCustomizerControl& customizer() { return *customizer_; }
    SubjectImage* hero_image() const;
    const std::string& layout_path() const { return path_; }

private:
    void on_change(int slot);
    void start_edit();
    void build_pay_button();
    void end_edit();
    // Turns the edit's preview off: with `restore` the picture's look from
    // before the edit is back, otherwise what it shows stays.
    void end_preview(bool restore);
    HeroSceneObject* hero() const;
    void build_button(gui::ButtonWithSpots& button, const std::string& name, const std::string& text_key,
                      const std::u16string* price);

    std::string path_;
    std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
    std::array<float, 3> prices_{10.0f, 10.0f, 10.0f};
    std::array<gui::ButtonWithSpots, 3> change_buttons_;
    gui::ButtonWithSpots pay_button_;
    gui::ButtonWithSpots cancel_edit_;
    int edited_slot_ = -1;
    std::uint32_t edit_price_ = 0;
    std::shared_ptr<SubjectImageControl> picture_;
    std::shared_ptr<quobel::PropertyControlHolder> picture_holder_;
    // The picture's "subject_center_pos" and "background".
    std::unique_ptr<quobel::QuobelPropertyHolder> picture_props_;
    PartColor edited_color_{0.0f, 0.0f, 0.0f};
    PartColors saved_colors_;
    // The head's colours as the edit found them: the face takes its skin
    // from the head's first colour, which follows the body's skin.
    PartColors saved_head_colors_;
    // The edit turned the picture's preview on: a game saved while it is
    // open keeps the look from before it, and paying or ending the edit
    // turns it off again.
    bool owns_preview_ = false;
    std::shared_ptr<ColorCustomizerControl> customizer_;
    std::shared_ptr<quobel::PropertyControlHolder> customizer_holder_;
};

} // namespace vanto::quobel_game::vor_lane
