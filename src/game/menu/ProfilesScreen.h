#pragma once

// The profiles screen: who is playing.  The main menu opens it on Log off
// and at start-up when the last user cannot be restored.  Every profile has
// a row, sorted by name, with its hero's head, name, faculty and days played;
// a profile whose user file or last game cannot be read keeps its row with
// its profile name alone, and a new game can start for it.  The player
// selects a row (a click, a double click within 0.25 s, the select button,
// or a click on empty screen space), deletes the selected profile after a
// yes/no question, or asks for a new one.  Selecting makes the profile the
// session's user and the remembered last user; for a new profile the screen
// only reports the wish and the main menu makes it.
//
// The background slides in from the left, the list and the three buttons
// from the right, and all go back the same way once a choice is made.

#include "game/base/ControlMovers.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/ScrollBar.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::gui {
class ButtonWithSpots;
class GameScreenSystem;
class MessageBoxControl;
} // namespace vanto::quobel_game::gui

namespace vanto::quobel_game::logic {
class User;
}

namespace vanto::quobel_game::vor_lane {

struct LastGameInfo;

class ProfilesScreenControl : public quobel::Control {
public:
    // The rows, scrolled in their panel at "root/gui/profiles/profiles".
    class ProfilesControl : public quobel::Control, public quobel::ScrollBarControl::ScrollCallback {
    public:
        // A second click on the selected row within this time is a double click.
        static constexpr float double_click_time = 0.25f;

        explicit ProfilesControl(gui::GameScreenSystem& system);
        ~ProfilesControl() override;

        // A click on a row: a second one on the selected row within the time
        // sets the double click; another row becomes the selected one.
        void select(const std::u16string& name);
        // Deletes the profile and its folder, then selects the row after it,
        // else the last row, else none.
        void delete_profile(const std::u16string& name);
        std::shared_ptr<logic::User> selected_user() const;
        std::shared_ptr<LastGameInfo> selected_game_info() const;
        const std::u16string& selected() const { return selected_; }
        const std::vector<std::u16string>& names() const { return names_; }
        bool double_clicked() const { return double_click_; }
        // Null for a name without a row.
        gui::ButtonWithSpots* row_button(const std::u16string& name) const;
        quobel::Control& rows() { return rows_; }
        quobel::Control& panel() { return panel_; }
        quobel::ScrollBarControl& scroll_bar() { return scroll_; }

        // The click timer runs on.
        void advance(float dt) { click_timer_ += dt; }

        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;
        void on_draw(Kivo::Graphics& graphics) override;

        math::Point2<int> scroll_position() override;
        math::Dimensions2<int> content_dimensions() override;
        math::Dimensions2<int> view_dimensions() override;
        void set_scroll_position(const math::Point2<int>& position) override;
        bool is_over_content(const math::Point2<int>& point) override;

    private:
        struct Row {
            std::shared_ptr<gui::ButtonWithSpots> button;
            std::shared_ptr<logic::User> user;
            std::shared_ptr<LastGameInfo> last_game;
        };
        void fill_row(const std::u16string& name, Row& row);
        void layout_rows();

        gui::GameScreenSystem& system_;
        std::shared_ptr<GameResources> resources_;
        std::shared_ptr<Kivo::Image> background_;
        int row_step_ = 50;
        math::Point2<int> first_row_{0, 0};
        quobel::PropertyControlHolder holder_;
        quobel::Control panel_;
        quobel::PropertyControlHolder panel_holder_;
        quobel::Control rows_;
        quobel::ScrollBarControl scroll_;
        quobel::PropertyControlHolder scroll_holder_;
        std::map<std::u16string, Row> rows_by_name_;
        std::vector<std::u16string> names_;
        std::u16string selected_;
        gui::SpotsPanel title_;
        float click_timer_ = 0;
        bool double_click_ = false;
    };

    explicit ProfilesScreenControl(gui::GameScreenSystem& system);
    ~ProfilesScreenControl() override;

    bool closing() const { return closing_; }
    bool closed() const { return closed_; }
    bool new_profile_wanted() const { return new_profile_wanted_; }
    ProfilesControl& list() const { return *list_; }
    gui::ButtonWithSpots& select_button() const { return *select_; }
    gui::ButtonWithSpots& delete_button() const { return *delete_; }
    gui::ButtonWithSpots& new_button() const { return *new_; }
    // The question before a delete; null while none is asked.
    const std::shared_ptr<gui::MessageBoxControl>& delete_box() const { return delete_box_; }
    MoveControlsController& movers() { return movers_; }

    void on_select();
    // Asks whether the selected profile is to go.
    void on_delete();
    void on_new();

    // The owner's frame: the parts slide, the question's answer and a double
    // click are taken, the buttons follow the selection.
    void advance(float dt);

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    void close();
    std::shared_ptr<gui::ButtonWithSpots> make_button(const std::string& name, const std::string& text_key,
                                                      void (ProfilesScreenControl::*action)());

    gui::GameScreenSystem& system_;
    std::shared_ptr<GameResources> resources_;
    bool closing_ = false;
    bool closed_ = false;
    bool new_profile_wanted_ = false;
    quobel::Control back_anchor_;
    gui::SpotsPanel back_panel_;
    math::Point2<int> hero_position_{0, 0};
    quobel::QuobelPropertyHolder holder_;
    std::shared_ptr<ProfilesControl> list_;
    std::shared_ptr<gui::ButtonWithSpots> select_;
    std::shared_ptr<gui::ButtonWithSpots> delete_;
    std::shared_ptr<gui::ButtonWithSpots> new_;
    std::shared_ptr<gui::MessageBoxControl> delete_box_;
    std::u16string deleting_;
    std::shared_ptr<Kivo::Image> hero_picture_;
    const LastGameInfo* pictured_ = nullptr;
    MoveControlsController movers_;
};

} // namespace vanto::quobel_game::vor_lane
