#pragma once

// The game's main menu, the bottom screen of the whole run.  Over the
// menu base (which loads the game's resources behind a progress animation
// and plays the logos) it shows six animated buttons, Start, Log off, High
// scores, Options, Credits and Exit, each on its animated back, the
// welcome text with the last hero's name, the hero's picture and the
// version, on the animated menu background.  It runs the road from the menu
// into a game: choosing or making a profile, new game or continue, the
// question before a saved game is given up (whose hero and opponents then
// enter the high scores), the character wizard and the hand-over to the
// game screen.  Its windows are controls of the menu's content control,
// slid in and out by its movers; while one is there the buttons are hidden.
//
// When the menu is built the start user is chosen: the last user when he
// and his last game read, else the profiles screen; with no profile at all
// the default profile User_0 and a new game.  No profile is ever deleted
// on the way.

#include "game/base/ControlMovers.h"
#include "game_framework/render/BaseRenderable.h"
#include "game_framework/screens/BaseMainMenuScreen.h"
#include "game_framework/screens/SpotsPanel.h"
#include "game/subject/SubjectImage.h"
#include "quobel/RectanglePropertyHolder.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/animation/AnimationRender.h"
#include "vanto/math/Vector2.h"

#include "framework/graphics/Color.h"

#include <array>
#include <memory>
#include <string>

namespace Kivo {
class Font;
class Image;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel {
class Animation3dButtonProp;
}

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::gui {
class MessageBoxControl;
}

namespace vanto::quobel_game::logic {
struct BaseAction;
class PacketActionRegistrator;
} // namespace vanto::quobel_game::logic

namespace vanto::quobel_game::vor_lane {

class CreditsScreenControl;
class Game;
class GameSession;
class HighScoresScreenControl;
class HighScoresTable;
class CharacterWizard;
class MakeCharacterScreenControl;
class NewOrContinueGameScreen;
class OptionsControl;
class ProfilesScreenControl;
struct LastGameInfo;

// The menu's background: the animation of the name when the resources hold
// one, else the picture of the name, else nothing.
class MainMenuBackRenderable : public BaseRenderable {
public:
    MainMenuBackRenderable(std::shared_ptr<GameResources> resources, std::string name);
    // Builds what draws, unless it stands already.
    void prepare();
    // Drops what draws (a game takes over); prepare builds it again.
    void release();
    const std::shared_ptr<BaseRenderable>& inner() const { return inner_; }

protected:
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    std::shared_ptr<GameResources> resources_;
    std::string name_;
    std::shared_ptr<BaseRenderable> inner_;
};

// The hero and every opponent of a given-up game enter the table with the
// game's day count and mode.
void insert_game_high_scores(const LastGameInfo& last_game, HighScoresTable& table);

class MainMenuScreen : public gui::BaseMainMenuScreen {
public:
    // The snapshot of the screen laid over it after the logos, fading out
    // over one second; it swallows every event meanwhile.
    class MenuShowingControl : public quobel::Control {
    public:
        explicit MenuShowingControl(quobel::Control& root);
        ~MenuShowingControl() override;
        float alpha() const { return alpha_; }
        // Less opaque by dt, down to exactly 0.
        void advance(float dt);
        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;
        void on_draw(Kivo::Graphics& graphics) override;

    private:
        std::shared_ptr<Kivo::MemoryImage> picture_;
        float alpha_ = 1.0f;
    };

    // The last hero's picture at "root/gui/main_menu/subject_image", while
    // no game is attached.
    class SubjectImageDrawer : public quobel::Control {
    public:
        explicit SubjectImageDrawer(MainMenuScreen& menu);
        ~SubjectImageDrawer() override;
        math::Point2<int> picture_position() const { return position_; }
        void on_draw(Kivo::Graphics& graphics) override;

    private:
        MainMenuScreen& menu_;
        math::Point2<int> position_{0, 0};
        // Bound to the position: it goes before it.
        quobel::QuobelPropertyHolder holder_;
    };

    // The animated backs of the six buttons at each button's "back_offset",
    // and the welcome text while the Log off button shows.
    class ButtonsBackDrawer : public quobel::Control {
    public:
        // In the order start, exit, highscores, credits, options, logoff.
        static constexpr int back_count = 6;
        static const std::array<const char*, back_count>& names();

        explicit ButtonsBackDrawer(MainMenuScreen& menu);
        ~ButtonsBackDrawer() override;
        // Once all six buttons exist.
        void load();
        void update_backs(float dt);
        bool has_back(int index) const { return backs_[static_cast<std::size_t>(index)].render.has_animation(); }
        math::Vector2<int> offset(int index) const { return backs_[static_cast<std::size_t>(index)].offset; }
        void on_draw(Kivo::Graphics& graphics) override;

    private:
        struct Back {
            math::Vector2<int> offset{0, 0};
            // The button's layout node, whose "back_offset" the offset follows.
            std::unique_ptr<quobel::QuobelPropertyHolder> layout;
            quobel::a3d::AnimationRender render;
        };
        void draw_back(Kivo::Graphics& graphics, int index);

        MainMenuScreen& menu_;
        std::array<Back, back_count> backs_;
    };

    // The version text "root/app/@version" at "root/gui/main_menu/version"
    // of the language layout, sized to its text.
    class ProductVersion : public quobel::Control {
    public:
        ProductVersion(const std::shared_ptr<GameResources>& resources, const std::string& path,
                       const std::string& version);
        ~ProductVersion() override;
        const std::u16string& text() const { return text_; }
        void on_draw(Kivo::Graphics& graphics) override;

    private:
        void set_font(const std::string& name);

        quobel::RectanglePropertyHolder holder_;
        quobel::QuobelPropertyHolder look_;
        std::weak_ptr<GameResources> resources_;
        std::shared_ptr<Kivo::Font> font_;
        std::u16string text_;
        Kivo::Color colour_{0, 0, 0, 255};
    };

    explicit MainMenuScreen(gui::GameScreenSystem& system);
    ~MainMenuScreen() override;

    // The buttons' actions.
    void on_start();
    void on_logoff();
    void on_highscores();
    void on_options();
    void on_credits();
    void on_exit();
    // A new game with the wizard; the given name and look go to the wizard
    // (an empty name offers the login name, and without one the wizard's
    // own default).
    void new_game(const std::u16string& name, const std::string& look_set);
    // The login name, except in step-clock runs and demos (empty there).
    std::u16string default_hero_name() const;
    // The current user's saved game; one that does not load is told in a
    // box, after which a new game starts (the unreadable files stay until
    // the new game is saved over them).
    void continue_game();

    // What the tests and the scripts look at; null before the menu is built.
    quobel::Animation3dButtonProp* start_button() const { return start_.get(); }
    quobel::Animation3dButtonProp* logoff_button() const { return logoff_.get(); }
    quobel::Animation3dButtonProp* highscores_button() const { return highscores_.get(); }
    quobel::Animation3dButtonProp* options_button() const { return options_.get(); }
    quobel::Animation3dButtonProp* credits_button() const { return credits_.get(); }
    quobel::Animation3dButtonProp* exit_button() const { return exit_.get(); }
    quobel::Animation3dButtonProp* button(const std::string& name) const;
    // The welcome text shown (empty while it is hidden).
    std::u16string welcome_text() const;
    const std::shared_ptr<LastGameInfo>& last_game() const { return last_game_; }
    const std::shared_ptr<MenuShowingControl>& showing_control() const { return showing_; }
    const std::shared_ptr<NewOrContinueGameScreen>& new_or_continue() const { return new_or_continue_; }
    const std::shared_ptr<ProfilesScreenControl>& profiles() const { return profiles_; }
    // The wizard while it is open, as the class its maker made where that
    // class is known (empty when it is not).
    template <class Wizard = MakeCharacterScreenControl>
    std::shared_ptr<Wizard> wizard() const
    {
        return std::dynamic_pointer_cast<Wizard>(wizard_);
    }
    // The girl's and the boy's pictures, made once the menu is shown.
    const SubjectImage& girl_hero() const { return girl_hero_; }
    const SubjectImage& boy_hero() const { return boy_hero_; }
    const std::shared_ptr<gui::MessageBoxControl>& confirm_box() const { return confirm_; }
    const std::shared_ptr<gui::MessageBoxControl>& load_failure_box() const { return load_failure_; }
    const std::shared_ptr<OptionsControl>& options_screen() const { return options_screen_; }
    const std::shared_ptr<HighScoresScreenControl>& high_scores_screen() const { return high_scores_screen_; }
    const std::shared_ptr<CreditsScreenControl>& credits_screen() const { return credits_screen_; }
    const std::shared_ptr<ButtonsBackDrawer>& button_backs() const { return button_backs_; }
    const std::shared_ptr<SubjectImageDrawer>& hero_drawer() const { return hero_drawer_; }
    ProductVersion* version_label() const { return version_.get(); }
    MainMenuBackRenderable* background() const { return background_.lock().get(); }
    MoveControlsController& movers() { return movers_; }
    // The hero picture of the last game, made once per record.
    Kivo::Image* last_hero_picture();
    gui::SpotsPanel& welcome_panel() { return welcome_; }
    // No window of the menu is open: the buttons show.
    bool buttons_shown() const;
    // The state of the session's music (MusicPlayer::State).
    int music_state() const;
    // The current user has a game that Start offers to continue.
    bool offers_continue() const;
    bool revealed() const { return revealed_; }

    void on_focus_gained() override;
    void on_calculate() override;

protected:
    void create_menu(quobel::Control& menu_control) override;
    void reveal_menu() override;
    void on_background_shown() override;
    std::shared_ptr<BaseRenderable> create_background_renderable() override;
    std::shared_ptr<BaseProgressRenderable> create_progress_renderable() override;
    // The game a new game plays.
    virtual std::shared_ptr<Game> create_game();

private:
    GameSession& session() const;
    std::shared_ptr<GameResources> resources() const;
    void on_exit_from_game_menu(const logic::BaseAction& action);
    void install_cursors();
    void choose_start_user();
    void update_welcome();
    void release_menu_resources();
    void hand_over_to_game();
    std::shared_ptr<gui::MessageBoxControl> make_box(const std::string& kind, const std::string& buttons,
                                                     const std::u16string& text);
    // Centred in the layout size, registered under the name and shown from
    // above the screen.
    void slide_in(quobel::Control& control, const std::string& name);
    // Registered under the name at its layout position, shown from above
    // the screen.
    void slide_down(quobel::Control& control, const std::string& name);
    void drop(std::shared_ptr<quobel::Control> control);

    std::weak_ptr<MainMenuBackRenderable> background_;
    std::shared_ptr<MenuShowingControl> showing_;
    std::unique_ptr<quobel::Animation3dButtonProp> logoff_;
    std::unique_ptr<quobel::Animation3dButtonProp> start_;
    std::unique_ptr<quobel::Animation3dButtonProp> highscores_;
    std::unique_ptr<quobel::Animation3dButtonProp> options_;
    std::unique_ptr<quobel::Animation3dButtonProp> credits_;
    std::unique_ptr<quobel::Animation3dButtonProp> exit_;
    gui::SpotsPanel welcome_;
    std::unique_ptr<ProductVersion> version_;
    bool returned_from_game_ = false;
    std::shared_ptr<NewOrContinueGameScreen> new_or_continue_;
    std::shared_ptr<ProfilesScreenControl> profiles_;
    std::shared_ptr<CharacterWizard> wizard_;
    // Never drawn: they keep the heroes' pictures loaded.
    SubjectImage girl_hero_;
    SubjectImage boy_hero_;
    std::shared_ptr<OptionsControl> options_screen_;
    std::shared_ptr<HighScoresScreenControl> high_scores_screen_;
    std::shared_ptr<CreditsScreenControl> credits_screen_;
    std::shared_ptr<gui::MessageBoxControl> confirm_;
    std::shared_ptr<gui::MessageBoxControl> load_failure_;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
    std::shared_ptr<LastGameInfo> last_game_;
    const LastGameInfo* pictured_game_ = nullptr;
    std::shared_ptr<Kivo::Image> hero_picture_;
    std::shared_ptr<SubjectImageDrawer> hero_drawer_;
    std::shared_ptr<ButtonsBackDrawer> button_backs_;
    MoveControlsController movers_;
    bool revealed_ = false;
};

} // namespace vanto::quobel_game::vor_lane
