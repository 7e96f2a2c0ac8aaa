#pragma once

// The new-character wizard over the main menu: a darkened backdrop, the
// faculty panel sliding in from the left and the look-and-name panel from
// the right with the Next and Colours buttons.  Colours swaps in the colour
// customizer for the hero's body; Next takes the name, sends both panels
// away and drops the difficulty panel from the top.  Casual or hardcore
// ends the wizard: the panel leaves and the backdrop fades out, and when
// the choice and the player's tutorial history disagree (hardcore without
// the tutorial played, casual with it played) a yes/no box asks whether
// to play the tutorial first.  The menu polls is_finished and reads the
// results.  Every slide runs on the wizard's one mover.

#include "game/interface/CharacterWizard.h"
#include "game/subject/PartColor.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <cstdint>
#include <vector>
#include <map>
#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class BasicSpot;
class EditBox;
class ImageCheckButton;
class PropertyControlHolder;
class PropertySpotHolder;
class QuobelPropertyHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::gui {
class MessageBoxControl;
}

namespace vanto::quobel_game::vor_lane {

class ColorCustomizerControl;
class MoveControlsController;
class SubjectImage;

class MakeCharacterScreenControl : public CharacterWizard {
public:
    // One button per faculty of the faculty table, one of them selected; a
    // tooltip describes the faculty under the cursor with its first
    // starting skill.  A new panel starts on a faculty drawn from the
    // framework's shared generator.
    class SelectFacultyControl : public quobel::Control {
    public:
        SelectFacultyControl(std::shared_ptr<GameResources> resources, quobel::Control& parent,
                             const std::string& path);
        ~SelectFacultyControl() override;

        // The name of an existing button; selecting the selected one
        // rebuilds its button twice.
        void select_faculty(const std::string& name);
        const std::string& selected_faculty() const { return selected_; }

        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;
        void on_draw(Kivo::Graphics& graphics) override;

        const std::map<std::string, std::shared_ptr<gui::ButtonWithSpots>>& buttons() const { return buttons_; }
        const std::string& hovered_faculty() const { return hovered_; }
        const std::shared_ptr<quobel::Tooltip>& faculty_tooltip() const { return tooltip_; }
        // How often a button was rebuilt since construction.
        int rebuilds() const { return rebuilds_; }
        // The tooltip's text for the faculty.
        std::u16string tooltip_text(const std::string& faculty) const;
        // The caption its button shows.
        std::u16string caption(const std::string& faculty) const;
        // The faculty whose button holds the point (screen coordinates).
        std::string faculty_at(const math::Point2<int>& point);

    private:
        void update_faculty_button(const std::string& name, gui::ButtonWithSpots& button);
        std::shared_ptr<quobel::Tooltip> create_tooltip(const std::string& faculty);
        bool is_faculty_button(const quobel::Control* control) const;
        void set_back(const std::string& name);

        quobel::Control& parent_;
        std::shared_ptr<GameResources> resources_;
        std::string path_;
        std::string selected_;
        std::shared_ptr<Kivo::Image> back_;
        math::Point2<int> back_position_{0, 0};
        std::map<std::string, std::shared_ptr<gui::ButtonWithSpots>> buttons_;
        std::string hovered_;
        std::shared_ptr<quobel::Tooltip> tooltip_;
        std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
        gui::SpotsPanel title_;
        int rebuilds_ = 0;
    };

    // The new hero as a layered picture, the boy and girl buttons, the
    // previous- and next-head buttons and the name box.  Both pictures keep
    // their own head and colours.
    class CharacterControl : public quobel::Control {
    public:
        CharacterControl(const std::string& look_set, std::shared_ptr<GameResources> resources,
                         const std::string& path);
        ~CharacterControl() override;

        // Cut to the box's maximum length (never inside a surrogate pair).
        void set_name(const std::u16string& name);
        std::u16string name_text() const;
        const std::string& look_set_name() const { return look_set_; }
        const std::shared_ptr<SubjectImage>& look_image() const { return current_; }

        void select_boy_set();
        void select_girl_set();
        void previous_head();
        void next_head();
        // The four buttons, shown or hidden together.
        void set_buttons_visible(bool visible);

        // Only presses reach the panel: a press outside the name box fills
        // an empty box with the default name and drops the keyboard focus;
        // a press inside the box while it still shows that filled-in
        // default empties it, so the name typed next replaces the default
        // instead of following it.
        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;
        void on_draw(Kivo::Graphics& graphics) override;

        quobel::EditBox& name_box() const { return *name_box_; }
        gui::ButtonWithSpots& boy_button() { return boy_; }
        gui::ButtonWithSpots& girl_button() { return girl_; }
        gui::ButtonWithSpots& previous_head_button() { return previous_head_; }
        gui::ButtonWithSpots& next_head_button() { return next_head_; }
        const std::shared_ptr<SubjectImage>& boy_image() const { return boy_image_; }
        const std::shared_ptr<SubjectImage>& girl_image() const { return girl_image_; }
        // Presses the panel has handled (tests: moves and releases never come).
        int presses() const { return presses_; }

    private:
        void make_button(gui::ButtonWithSpots& button, const std::string& node, void (CharacterControl::*click)());
        // The head's colours go to the body too.
        void match_body_to_head();
        void set_back(const std::string& name);

        std::shared_ptr<GameResources> resources_;
        std::string path_;
        std::shared_ptr<SubjectImage> boy_image_;
        std::shared_ptr<SubjectImage> girl_image_;
        std::shared_ptr<SubjectImage> current_;
        std::string look_set_;
        math::Point2<int> subject_centre_{0, 0};
        std::shared_ptr<Kivo::Image> back_;
        math::Point2<int> back_position_{0, 0};
        gui::ButtonWithSpots previous_head_;
        gui::ButtonWithSpots next_head_;
        gui::ButtonWithSpots boy_;
        gui::ButtonWithSpots girl_;
        std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
        std::unique_ptr<quobel::EditBox> name_box_;
        std::shared_ptr<quobel::BasicSpot> name_box_spot_;
        std::shared_ptr<quobel::PropertySpotHolder> name_box_layout_;
        std::shared_ptr<quobel::QuobelPropertyHolder> name_box_common_;
        std::shared_ptr<quobel::QuobelPropertyHolder> name_box_lang_;
        int max_chars_ = 12;
        gui::SpotsPanel title_;
        int presses_ = 0;
        bool default_filled_ = false;
    };

    // Casual and hardcore; one click chooses.  A hidden tutorial check box
    // follows the mode (ticked for casual).  While nothing is chosen the
    // panel tells which mode's button the cursor is on.
    class SelectDifficultLevel : public quobel::Control {
    public:
        SelectDifficultLevel(std::shared_ptr<GameResources> resources, const std::string& path);
        ~SelectDifficultLevel() override;

        void choose_mode(int mode);
        bool is_chosen() const { return chosen_; }
        int mode() const { return mode_; }
        bool tutorial_checked() const;
        std::string hovered_mode() const { return hovered_; }

        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;
        void on_draw(Kivo::Graphics& graphics) override;

        gui::ButtonWithSpots& casual_button() { return casual_; }
        gui::ButtonWithSpots& hardcore_button() { return hardcore_; }
        quobel::ImageCheckButton& tutorial_box() const { return *tutorial_box_; }

    private:
        void make_button(gui::ButtonWithSpots& button, const std::string& node, const std::string& text_key,
                         int mode);

        std::shared_ptr<GameResources> resources_;
        std::string path_;
        bool chosen_ = false;
        std::string hovered_;
        std::shared_ptr<quobel::ImageCheckButton> tutorial_box_;
        std::shared_ptr<quobel::PropertyControlHolder> tutorial_box_holder_;
        std::shared_ptr<Kivo::Image> check_images_[5];
        gui::SpotsPanel background_;
        gui::SpotsPanel title_;
        gui::ButtonWithSpots casual_;
        gui::ButtonWithSpots hardcore_;
        int mode_ = 0;
    };

    // Where the wizard stands, from what it shows.
    enum class State { choosing, colouring, difficulty, leaving, prompting, finished };

    MakeCharacterScreenControl(std::shared_ptr<GameResources> resources, const std::u16string& default_name,
                               const std::string& look_set, bool tutorial_played);
    ~MakeCharacterScreenControl() override;
    MakeCharacterScreenControl(const MakeCharacterScreenControl&) = delete;
    MakeCharacterScreenControl& operator=(const MakeCharacterScreenControl&) = delete;

    void colorize();
    void colorize_complete();
    void next();
    void set_color_default();

    // Finished, faded out, and neither the difficulty panel nor the box left.
    bool is_finished() const override;
    const std::u16string& player_name() const override { return player_name_; }
    const std::string& look_set_name() const override;
    const std::shared_ptr<SubjectImage>& look_image() const override;
    const std::string& faculty_name() const override;
    // 0 casual, 1 hardcore.
    int game_mode() const override { return game_mode_; }
    bool tutorial_enabled() const override { return tutorial_enabled_; }
    bool tutorial_played() const { return tutorial_played_; }
    State state() const;

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

    float fade() const { return fade_; }
    SelectFacultyControl& faculty_panel() const { return *faculty_panel_; }
    CharacterControl& character_panel() const { return *character_panel_; }
    const std::shared_ptr<SelectDifficultLevel>& difficulty_panel() const { return difficulty_panel_; }
    const std::shared_ptr<gui::MessageBoxControl>& confirm_box() const { return confirm_box_; }
    ColorCustomizerControl& customizer() const { return *customizer_; }
    MoveControlsController& mover() const { return *mover_; }
    gui::ButtonWithSpots& colorize_button() const { return *colorize_button_; }
    gui::ButtonWithSpots& colorize_complete_button() const { return *colorize_complete_button_; }
    gui::ButtonWithSpots& next_button() const { return *next_button_; }
    gui::ButtonWithSpots& set_default_button() { return set_default_button_; }
    const std::shared_ptr<quobel::Tooltip>& mode_tooltip() const { return mode_tooltip_; }
    const PartColors& live_body_colors() const { return live_colors_; }

    static constexpr const char* layout_path = "root/gui/make_character";
    static constexpr const char* edited_part = "body";
    static constexpr const char* faculties_control = "faculties_control";
    static constexpr const char* character_control = "character_control";
    static constexpr const char* next_button_name = "next_button";
    static constexpr const char* colorize_button_name = "colorize_button";
    static constexpr const char* color_customizer_control = "color_customizer_control";
    static constexpr const char* colorize_complete_button_name = "colorize_complete_button";
    static constexpr const char* select_difficult_level_control = "select_difficult_level_control";
    static constexpr const char* confirm_dialog = "confirm_hardcore_no_tutorial_dialog";

private:
    void make_button(std::shared_ptr<gui::ButtonWithSpots>& button, const std::string& node,
                     const std::string& text_key, void (MakeCharacterScreenControl::*click)());
    void make_button_in_place(gui::ButtonWithSpots& button, const std::string& node, const std::string& text_key,
                              void (MakeCharacterScreenControl::*click)());
    void register_slide(const std::string& name, quobel::Control& control, math::Point2<int> hidden);
    void show_prompt();
    void set_mode_tooltip(const std::string& mode);

    std::shared_ptr<GameResources> resources_;
    bool tutorial_played_ = false;
    std::u16string player_name_;
    int game_mode_ = 0;
    bool tutorial_enabled_ = true;
    float fade_ = 0.0f;
    bool finished_ = false;
    std::shared_ptr<SelectFacultyControl> faculty_panel_;
    std::shared_ptr<quobel::PropertyControlHolder> faculty_panel_holder_;
    std::shared_ptr<CharacterControl> character_panel_;
    std::shared_ptr<quobel::PropertyControlHolder> character_panel_holder_;
    std::shared_ptr<SelectDifficultLevel> difficulty_panel_;
    std::shared_ptr<quobel::PropertyControlHolder> difficulty_panel_holder_;
    std::shared_ptr<gui::MessageBoxControl> confirm_box_;
    PartColors live_colors_;
    PartColors start_colors_;
    // The colour slot of each list the customizer offers, in its order.
    std::vector<std::uint32_t> offered_slots_;
    std::shared_ptr<ColorCustomizerControl> customizer_;
    std::shared_ptr<quobel::PropertyControlHolder> customizer_holder_;
    gui::ButtonWithSpots set_default_button_;
    std::shared_ptr<gui::ButtonWithSpots> colorize_complete_button_;
    std::shared_ptr<gui::ButtonWithSpots> colorize_button_;
    std::shared_ptr<gui::ButtonWithSpots> next_button_;
    std::shared_ptr<quobel::Tooltip> mode_tooltip_;
    std::string hovered_mode_;
    std::unique_ptr<MoveControlsController> mover_;
};

} // namespace vanto::quobel_game::vor_lane
