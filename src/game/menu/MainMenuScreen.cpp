/*
 * Drives the menu as a set of windows polled once a frame: a button's handler opens a window and
 * keeps it in a member, and on_calculate watches that window's result, takes the next step and
 * drops it. A window member that is not null means "open", and buttons_shown derives the buttons'
 * visibility from those members. create_menu builds the controls and ends by choosing the start
 * user, which may open the first window. new_game attaches a fresh game beneath the wizard, and
 * hand_over_to_game copies the wizard's choices into it; continue_game attaches a loaded game
 * instead. last_game_ feeds the welcome text, the hero's picture and the high scores, so a change
 * to it is followed by update_welcome.
 */
#include "game/menu/MainMenuScreen.h"

#include "game/base/AppIdentity.h"
#include "game/base/ExitSurveyOffer.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/session/StartUser.h"
#include "game/hero/HeroSceneObject.h"
#include "game/hud/LoadingProgressRenderable.h"
#include "game/interface/CharacterWizard.h"
#include "game/scene/Helpers.h"
#include "game/base/MenuIds.h"
#include "game/menu/NewOrContinueGameScreen.h"
#include "game/menu/CreditsScreen.h"
#include "game/menu/HighScoresScreen.h"
#include "game/menu/OptionsScreen.h"
#include "game/menu/ProfilesScreen.h"
#include "game/menu/UserChoice.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/session/ScreenMakers.h"
#include "game/subject/SubjectImage.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/User.h"
#include "game_framework/render/Animation3DRenderable.h"
#include "game_framework/render/ImageRenderable.h"
#include "game_framework/render/ImageUtils.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/GameApp.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "game_framework/screens/LayoutSize.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/ColorText.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/ValueUpdater.h"
#include "quobel/gui/A3dButton.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"
#include "vanto/log/Channels.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/UserName.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr const char* background_name = "main_menu/background";
const std::string main_menu_arrive_path = "root/common/arrive_controllers/main_menu";
const std::string cant_load_game_screen_name = "cant_load_game_screen";

// The menu buttons' animations come from the game resources.
class A3dLoader : public quobel::Animation3dLoader {
public:
    explicit A3dLoader(std::shared_ptr<GameResources> resources) : resources_(std::move(resources)) {}
    quobel::a3d::AnimationRef load(const std::string& name) override
    {
        // Without resources or with an empty name the button gets an empty animation reference, so
        // a layout that names no animation is not an error here.
        return resources_ && !name.empty() ? resources_->get_animation(name) : quobel::a3d::AnimationRef();
    }

private:
    std::shared_ptr<GameResources> resources_;
};

std::u16string main_menu_skin_text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    // With no skin installed the result is an empty text; make_box then sets no text parameter at
    // all.
    return skin ? skin->text(key) : std::u16string();
}

std::u16string main_menu_skin_format(const std::string& key, const quobel::Skin::Replacements& replacements)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text(key, replacements) : std::u16string();
}

// Top left corner that centres the control in the application's layout size: a 400x300 box in a
// 1024x768 layout lands at (312, 234). A control wider than the layout gets a negative x, so it
// overhangs both sides equally.
math::Point2<int> centred(const quobel::Control& control)
{
    const math::Dimensions2<int> layout = gui::application_layout_size();
    const math::Dimensions2<int> size = control.dimensions();
    return {(layout.width - size.width) / 2, (layout.height - size.height) / 2};
}

} // namespace

// --- Background -------------------------------------------------------------

MainMenuBackRenderable::MainMenuBackRenderable(std::shared_ptr<GameResources> resources, std::string name)
    : resources_(std::move(resources)), name_(std::move(name))
{
}

void MainMenuBackRenderable::prepare()
{
    // Makes repeated calls harmless: the renderable that stands is kept. When neither a picture
    // nor an animation was found, inner_ stays null and the next call looks again.
    if (inner_ || !resources_)
        return;
    if (std::shared_ptr<Kivo::Image> image = resources_->get_image(name_))
        inner_ = std::make_shared<ImageRenderable>(std::move(image), 0);
    // Looked up after the picture on purpose: when the resources hold both under the name, this
    // assignment replaces the picture's renderable.
    if (quobel::a3d::AnimationRef animation = resources_->get_animation(name_)) {
        auto played = std::make_shared<Animation3DRenderable>();
        played->set_animation(animation);
        played->set_time(0);
        inner_ = std::move(played);
    }
}

void MainMenuBackRenderable::release()
{
    // The renderable goes before the unload, so it no longer holds on to the resource that is
    // being unloaded. With inner_ null, on_update and on_draw do nothing until prepare is called
    // again.
    inner_.reset();
    if (resources_)
        resources_->unload(name_);
}

void MainMenuBackRenderable::on_update(float dt)
{
    if (inner_)
        inner_->update(dt);
}

void MainMenuBackRenderable::on_draw(Kivo::Graphics& graphics)
{
    if (inner_)
        inner_->draw(graphics);
}

// --- Decorations --------------------------------------------------------------

MainMenuScreen::MenuShowingControl::MenuShowingControl(quobel::Control& root)
{
    set_dimensions(root.dimensions());
    // The picture is taken in the constructor, before reveal_menu adds this control to the root,
    // so the cover does not appear in its own snapshot.
    picture_ = create_control_image(root);
}

MainMenuScreen::MenuShowingControl::~MenuShowingControl() = default;

quobel::AcceptResult MainMenuScreen::MenuShowingControl::accepts(const quobel::events::Event& event)
{
    (void)event;
    // Only over the menu itself: a game screen above it takes its own input.
    return quobel::AcceptResult(on_top_screen());
}

quobel::HandleResult MainMenuScreen::MenuShowingControl::handle(const quobel::events::Event& event)
{
    (void)event;
    return quobel::HandleResult(true);
}

void MainMenuScreen::MenuShowingControl::advance(float dt)
{
    // The fade counts in seconds from 1: with frames of 0.4 it goes 0.6, 0.2 and then 0. The clamp
    // matters because on_calculate removes the cover by testing alpha for equality with 0; a
    // negative value would never match.
    alpha_ -= dt;
    if (alpha_ < 0)
        alpha_ = 0;
}

void MainMenuScreen::MenuShowingControl::on_draw(Kivo::Graphics& graphics)
{
    quobel::draw_image_alpha(picture_.get(), &graphics, 0.0f, 0.0f, alpha_, 0);
}

MainMenuScreen::SubjectImageDrawer::SubjectImageDrawer(MainMenuScreen& menu)
    : menu_(menu), holder_(main_menu_layout_root + "/subject_image", quobel::common_property_manager_id)
{
    // Takes the position stored now and hands over an updater bound to position_, so a later
    // change of the property moves the picture without another read.
    position_ = holder_.get_point("position", {0, 0}, properties::make_value_updater(position_));
    set_dimensions(menu.menu_control().dimensions());
}

MainMenuScreen::SubjectImageDrawer::~SubjectImageDrawer() = default;

void MainMenuScreen::SubjectImageDrawer::on_draw(Kivo::Graphics& graphics)
{
    // new_game attaches its game while the wizard is still open, so the last hero's picture
    // disappears from that moment and not only when the game screen comes up.
    if (menu_.game_screen_system().session()->game())
        return;
    if (Kivo::Image* picture = menu_.last_hero_picture())
        graphics.DrawImage(picture, position_.x, position_.y);
}

const std::array<const char*, MainMenuScreen::ButtonsBackDrawer::back_count>&
MainMenuScreen::ButtonsBackDrawer::names()
{
    // Each name serves three times: as the ending of the back's animation, as the button's layout
    // node and as the key for MainMenuScreen::button. "logoff" must stay last, because on_draw
    // treats index back_count - 1 as the log off back.
    static const std::array<const char*, back_count> list{"start",   "exit",    "highscores",
                                                          "credits", "options", "logoff"};
    return list;
}

MainMenuScreen::ButtonsBackDrawer::ButtonsBackDrawer(MainMenuScreen& menu) : menu_(menu)
{
    set_dimensions(menu.menu_control().dimensions());
}

MainMenuScreen::ButtonsBackDrawer::~ButtonsBackDrawer() = default;

void MainMenuScreen::ButtonsBackDrawer::load()
{
    const std::shared_ptr<GameResources> resources = menu_.resources();
    for (int i = 0; i < back_count; ++i) {
        Back& back = backs_[static_cast<std::size_t>(i)];
        const std::string name = names()[static_cast<std::size_t>(i)];
        // For "start" this asks for "main_menu/buttons_back_start". Without resources the back
        // keeps an empty animation and draw_back passes over it.
        back.render.set_animation(resources ? resources->get_animation("main_menu/buttons_back_" + name)
                                            : quobel::a3d::AnimationRef());
        back.layout = std::make_unique<quobel::QuobelPropertyHolder>(main_menu_layout_root + "/" + name,
                                                                     quobel::common_property_manager_id);
        // The updater is bound to the offset inside backs_, a fixed array that lives as long as
        // the drawer; moving the backs into a container that reallocates would leave it pointing
        // at old memory.
        back.offset = back.layout->get_vector("back_offset", {0, 0}, properties::make_value_updater(back.offset));
    }
}

void MainMenuScreen::ButtonsBackDrawer::update_backs(float dt)
{
    for (Back& back : backs_)
        back.render.update(dt);
}

void MainMenuScreen::ButtonsBackDrawer::draw_back(Kivo::Graphics& graphics, int index)
{
    Back& back = backs_[static_cast<std::size_t>(index)];
    const quobel::Animation3dButtonProp* button = menu_.button(names()[static_cast<std::size_t>(index)]);
    if (button == nullptr || !back.render.has_animation())
        return;
    // Read on each draw, so the back follows its button when the layout moves it. A button at
    // (100, 200) with an offset of (-10, 5) puts the back at (90, 205).
    const math::Point2<int> at = button->position();
    back.render.set_position(static_cast<float>(at.x + back.offset.x), static_cast<float>(at.y + back.offset.y));
    back.render.draw(graphics);
}

void MainMenuScreen::ButtonsBackDrawer::on_draw(Kivo::Graphics& graphics)
{
    const quobel::Animation3dButtonProp* logoff = menu_.logoff_button();
    // The welcome text and the log off back hang on that one button's visibility, which
    // on_calculate and update_welcome tie to there being a user and a last game.
    if (logoff != nullptr && logoff->visible()) {
        menu_.welcome_panel().draw(graphics);
        draw_back(graphics, back_count - 1);
    }
    // The other five are drawn without asking whether their buttons show: on_calculate hides this
    // whole control together with them.
    for (int i = 0; i < back_count - 1; ++i)
        draw_back(graphics, i);
}

MainMenuScreen::ProductVersion::ProductVersion(const std::shared_ptr<GameResources>& resources,
                                               const std::string& path, const std::string& version)
    : holder_(path, quobel::lang_property_manager_id), look_(path, quobel::lang_property_manager_id),
      resources_(resources)
{
    using properties::make_property_value_updater;
    // The text has to stand before set_font runs below, since the font measures it. The version is
    // widened character by character, which is right for plain ASCII only.
    text_ = main_menu_skin_format("root/app/@version", {{u"%version%", std::u16string(version.begin(), version.end())}});
    colour_ = look_.get_color("font_color", Kivo::Color(0, 0, 0, 255), properties::make_value_updater(colour_));
    // The position, the font and the size follow later edits; a font gives
    // the label the size of its text, written into the holder.
    set_position(holder_.get_point("position", holder_.position(),
                                   make_property_value_updater<const math::Point2<int>&>(
                                       [this](const math::Point2<int>& at) { set_position(at); })));
    // Called for the updater alone. The size it returns is ignored because set_font, called next,
    // sets the control's size in both of its branches.
    holder_.get_dimensions("dimensions", holder_.dimensions(),
                           make_property_value_updater<const math::Dimensions2<int>&>(
                               [this](const math::Dimensions2<int>& size) { set_dimensions(size); }));
    // Comes last in the constructor: it needs text_ to measure and the holder's dimensions as the
    // fallback size.
    set_font(look_.text("font", "", make_property_value_updater<const std::string&>(
                                        [this](const std::string& name) { set_font(name); })));
}

void MainMenuScreen::ProductVersion::set_font(const std::string& name)
{
    // The resources are held weakly, so the label does not keep them alive. If they are gone, or
    // the name is empty, there is no font: the control takes the holder's size and on_draw paints
    // nothing.
    const std::shared_ptr<GameResources> resources = resources_.lock();
    font_ = name.empty() || !resources ? nullptr : resources->get_font(name);
    if (font_) {
        const math::Dimensions2<int> size{font_->StringWidth(text_), font_->GetHeight()};
        // Written back only when the measured size differs, so an unchanged size leaves the holder
        // untouched.
        if (holder_.dimensions() != size)
            holder_.set_dimensions(size);
        set_dimensions(size);
    } else {
        set_dimensions(holder_.dimensions());
    }
}

MainMenuScreen::ProductVersion::~ProductVersion() = default;

void MainMenuScreen::ProductVersion::on_draw(Kivo::Graphics& graphics)
{
    if (!font_)
        return;
    const math::Dimensions2<int> layout = gui::application_layout_size();
    graphics.SetFont(font_.get());
    graphics.SetColor(colour_);
    graphics.ClipRect(0, 0, layout.width, layout.height);
    // The vertical coordinate is the text's baseline, so the font's ascent puts the top of the
    // letters at the top of the control.
    graphics.DrawString(text_, 0, font_->GetAscent());
}

// --- The menu -----------------------------------------------------------------

void insert_game_high_scores(const LastGameInfo& last_game, HighScoresTable& table)
{
    HighScoresRecord hero;
    hero.portrait = last_game.head_image;
    hero.name = last_game.hero_name;
    hero.days = last_game.day;
    hero.points = last_game.score;
    hero.mode = last_game.difficulty;
    table.insert(hero);
    for (const LastGameOpponent& opponent : last_game.opponents) {
        HighScoresRecord record;
        record.portrait = opponent.head_image;
        record.name = opponent.name;
        // An opponent brings only a portrait, a name and a score of his own; days and mode are
        // taken from the game. A game with three opponents therefore makes four inserts, the
        // hero's first.
        record.days = last_game.day;
        record.points = opponent.score;
        record.mode = last_game.difficulty;
        table.insert(record);
    }
}

MainMenuScreen::MainMenuScreen(gui::GameScreenSystem& system)
    : gui::BaseMainMenuScreen(system), movers_(main_menu_arrive_path, quobel::common_property_manager_id)
{
    // The handler captures this, so the registration must not outlive the screen; the destructor
    // ends it before anything else.
    registrator_ = std::make_unique<logic::PacketActionRegistrator>(system.session()->dispatcher());
    registrator_->add_handler(exit_from_game_menu_id,
                              [this](const logic::BaseAction& action) { on_exit_from_game_menu(action); });
}

MainMenuScreen::~MainMenuScreen()
{
    registrator_.reset();
    // The windows joined their parent through raw pointers, so each one still open is detached
    // before the members let go of it. A new window member has to be added here as well as to
    // buttons_shown.
    for (const std::shared_ptr<quobel::Control>& control :
         std::initializer_list<std::shared_ptr<quobel::Control>>{new_or_continue_, profiles_, wizard_, options_screen_,
                                                                 high_scores_screen_, credits_screen_, confirm_,
                                                                 load_failure_, showing_})
        if (control)
            control->detach();
}

GameSession& MainMenuScreen::session() const
{
    // An unchecked cast: this screen may only run in a screen system whose session is a
    // GameSession.
    return static_cast<GameSession&>(*game_screen_system().session());
}

std::shared_ptr<GameResources> MainMenuScreen::resources() const { return session().resources(); }

quobel::Animation3dButtonProp* MainMenuScreen::button(const std::string& name) const
{
    if (name == "start")
        return start_.get();
    if (name == "logoff")
        return logoff_.get();
    if (name == "highscores")
        return highscores_.get();
    if (name == "options")
        return options_.get();
    if (name == "credits")
        return credits_.get();
    if (name == "exit")
        return exit_.get();
    // An unknown name gives null, as does a known one before create_menu has made the buttons;
    // draw_back relies on this to skip the back.
    return nullptr;
}

void MainMenuScreen::on_exit_from_game_menu(const logic::BaseAction& action)
{
    if (action.id != exit_from_game_menu_id)
        return;
    // Only remembers the return. The last game is read again in on_focus_gained, when the menu is
    // the active screen once more.
    returned_from_game_ = true;
    session().music_player().set_state(MusicPlayer::menu2);
    // release_menu_resources dropped the background when the game took over, so it is built again
    // here. The pointer is null when no background renderable is alive.
    if (MainMenuBackRenderable* back = background())
        back->prepare();
}

void MainMenuScreen::on_focus_gained()
{
    gui::BaseMainMenuScreen::on_focus_gained();
    if (!returned_from_game_)
        return;
    // Cleared before the reload, so a later gain of focus that does not follow a game leaves
    // last_game_ alone.
    returned_from_game_ = false;
    last_game_ = GameSession::load_last_game_info(resources(), session().user());
    update_welcome();
}

void MainMenuScreen::reveal_menu()
{
    revealed_ = true;
    // The cover hangs on the screen's root control rather than on the menu's content control, and
    // on_calculate fades and removes it.
    showing_ = std::make_shared<MenuShowingControl>(control());
    control().add_child(showing_.get());
}

// The first menu keeps the silence the start-up leaves: the in-game playlist
// is shuffled to avoid the tune heard before it, and the towns' random days
// follow that draw.  Back from a game the menu plays its tune.
int MainMenuScreen::music_state() const { return session().music_player().state(); }

void MainMenuScreen::on_background_shown()
{
    // Both heroes' pictures are loaded while the menu stands, so the
    // wizard opens on pictures already in memory.
    const auto loader = std::make_shared<gui::GameResourcesImageLoader>(resources());
    girl_hero_.create("girl_set", "hero", character_gui_path("hero"), loader);
    boy_hero_.create("boy_set", "hero", character_gui_path("hero"), loader);
    session().music_player().set_state(MusicPlayer::menu2);
}

std::shared_ptr<BaseProgressRenderable> MainMenuScreen::create_progress_renderable()
{
    return create_loading_progress_renderable();
}

std::shared_ptr<BaseRenderable> MainMenuScreen::create_background_renderable()
{
    auto back = std::make_shared<MainMenuBackRenderable>(resources(), background_name);
    back->prepare();
    // Kept weakly: the returned pointer is the owning one, so background() can be null and its
    // callers have to test it.
    background_ = back;
    return back;
}

std::shared_ptr<Game> MainMenuScreen::create_game() { return std::make_shared<Game>(); }

void MainMenuScreen::install_cursors()
{
    gui::GameScreenSystem& system = game_screen_system();
    system.app().EnableCustomCursors(option_custom_cursor());
    system.app().SetCursorDrawer(gui::normal_cursor_id, system.make_cursor_drawer("normal"));
    // One hand drawer is registered for two neighbouring cursor ids, so both show the same
    // picture.
    std::shared_ptr<Kivo::BaseCursorDrawer> hand = system.make_cursor_drawer("hand");
    system.app().SetCursorDrawer(gui::hand_cursor_id, hand);
    system.app().SetCursorDrawer(gui::hand_cursor_id + 1, hand);
}

void MainMenuScreen::create_menu(quobel::Control& menu_control)
{
    const std::shared_ptr<GameResources> resources = this->resources();
    session().high_scores().load(resources);
    install_cursors();

    hero_drawer_ = std::make_shared<SubjectImageDrawer>(*this);
    menu_control.add_child(hero_drawer_.get());
    button_backs_ = std::make_shared<ButtonsBackDrawer>(*this);
    menu_control.add_child(button_backs_.get());

    auto loader = std::make_shared<A3dLoader>(resources);
    // Builds one button from its name, which is also its layout node: "start" reads
    // main_menu_layout_root + "/start". The helper captures by reference because it is used only
    // inside this call.
    const auto make = [&](const char* name, void (MainMenuScreen::*action)()) {
        auto made = std::make_unique<quobel::Animation3dButtonProp>(&menu_control, main_menu_layout_root + "/" + name,
                                                                    loader, quobel::common_property_manager_id);
        made->set_sound(default_button_sound_path());
        // this and the member pointer are captured by value, as the click comes long after
        // create_menu and its locals are gone.
        made->set_on_click([this, action] { (this->*action)(); });
        return made;
    };
    start_ = make("start", &MainMenuScreen::on_start);
    logoff_ = make("logoff", &MainMenuScreen::on_logoff);
    highscores_ = make("highscores", &MainMenuScreen::on_highscores);
    options_ = make("options", &MainMenuScreen::on_options);
    credits_ = make("credits", &MainMenuScreen::on_credits);
    exit_ = make("exit", &MainMenuScreen::on_exit);
    button_backs_->load();

    version_ = std::make_unique<ProductVersion>(resources, main_menu_layout_root + "/version", app_version());
    menu_control.add_child(version_.get());

    // Placed at the end because its outcome may open the profiles or the wizard over the menu, and
    // on_logoff refreshes the log off button, which must exist by then.
    choose_start_user();
    update_welcome();
}

void MainMenuScreen::choose_start_user()
{
    // The qualified name picks the free function; unqualified, the name would find this member and
    // its different parameter list.
    switch (vor_lane::choose_start_user(session(), last_game_)) {
    case StartChoice::show_menu:
        break;
    case StartChoice::show_profiles:
        // The same road as a press of the button: the current user, if there is one, is saved and
        // cleared before the profiles open.
        on_logoff();
        break;
    case StartChoice::start_new_game:
    case StartChoice::fast_start:
        new_game({}, {});
        break;
    }
}

void MainMenuScreen::update_welcome()
{
    // Before the menu is built there is no button to show or hide, and on_focus_gained may come
    // here at any time.
    if (!logoff_)
        return;
    if (!session().user() || !last_game_) {
        // The old spots may stay in welcome_: the drawer and welcome_text both look at the
        // button's visibility first, so a stale text is neither drawn nor reported.
        logoff_->hide();
        return;
    }
    // Called after every change of the last game, so the old spot is removed first; otherwise the
    // welcome lines would pile up on each other.
    welcome_.clear();
    const std::u16string text =
        main_menu_skin_format("root/screens/main_menu/@welcome", {{u"%name%", last_game_->hero_name}});
    if (resources())
        welcome_.add_spot(gui::make_text_spot_with_text(text, main_menu_layout_root + "/welcome",
                                                        quobel::common_property_manager_id,
                                                        gui::make_font_loader(resources())));
    logoff_->set_visible(true);
}

std::u16string MainMenuScreen::welcome_text() const
{
    if (!logoff_ || !logoff_->visible())
        return {};
    // The panel holds spots of a general type, so the first one that really is a text spot
    // supplies the answer; a panel without one gives an empty text.
    for (const gui::SpotsPanel::SpotRef& spot : welcome_.spots())
        if (auto* text = dynamic_cast<gui::SpotsPanelTextSpot*>(spot.get()))
            return text->markup().text();
    return {};
}

Kivo::Image* MainMenuScreen::last_hero_picture()
{
    if (pictured_game_ != last_game_.get()) {
        // Noted before the picture is tried, so a record without a usable image is also
        // remembered: later draws return null at once instead of trying again each frame. With no
        // last game both pointers are null and so is the result.
        pictured_game_ = last_game_.get();
        hero_picture_.reset();
        if (last_game_ && last_game_->hero_image && last_game_->hero_image->created())
            hero_picture_ = last_game_->hero_image->create_image();
    }
    return hero_picture_.get();
}

bool MainMenuScreen::offers_continue() const
{
    const std::shared_ptr<logic::User> user = session().user();
    return user != nullptr && GameSession::has_saved_game(*user);
}

bool MainMenuScreen::buttons_shown() const
{
    // The fading cover is deliberately not a condition here: the buttons already show beneath it.
    // Any member added to this list hides all six buttons while it is set.
    return menu_built() && !new_or_continue_ && !profiles_ && !wizard_ && !options_screen_ &&
           !high_scores_screen_ && !credits_screen_ && !confirm_ && !load_failure_;
}

void MainMenuScreen::slide_in(quobel::Control& control, const std::string& name)
{
    const math::Point2<int> at = centred(control);
    // A y of minus the height puts the control's lower edge on the top edge of the screen: a 300
    // high box waits at y = -300, just out of sight.
    const math::Point2<int> hidden{at.x, -control.dimensions().height};
    movers_.add_control(name, &control, at, hidden);
    // The control starts at the hidden place before the move begins, so it is not drawn for a
    // frame at its old position.
    control.set_position(hidden);
    movers_.show(name);
}

void MainMenuScreen::slide_down(quobel::Control& control, const std::string& name)
{
    // Must be read before the control is moved away below: the layout's position is the target,
    // unlike slide_in, which computes a centred one.
    const math::Point2<int> at = control.position();
    const math::Point2<int> hidden{at.x, -control.dimensions().height};
    movers_.add_control(name, &control, at, hidden);
    control.set_position(hidden);
    movers_.show(name);
}

void MainMenuScreen::drop(std::shared_ptr<quobel::Control> control)
{
    // Takes the pointer by value, so the control stays alive during the detach. The caller's
    // member is not changed; each caller resets its own afterwards.
    if (control)
        control->detach();
}

std::shared_ptr<gui::MessageBoxControl> MainMenuScreen::make_box(const std::string& kind, const std::string& buttons,
                                                                 const std::u16string& text)
{
    auto box = std::make_shared<gui::MessageBoxControl>();
    // Set before the layout is loaded. With an empty text, as the confirm_new_game box passes, the
    // parameter is left unset.
    if (!text.empty())
        box->set_text_param("text", text);
    box->load_layout("root/gui/message_box/" + kind, quobel::common_property_manager_id, buttons,
                     make_town_box_image_loader(nullptr), make_town_box_font_loader(nullptr), false);
    // slide_in centres by the control's dimensions, so the box must take its real size before a
    // caller slides it in. This function neither places nor shows it.
    box->set_dimensions(box->box_dimensions());
    menu_control().add_child(box.get());
    return box;
}

void MainMenuScreen::on_start()
{
    // A press of Start with no user first makes the default one, so that the new game has a
    // profile to belong to.
    if (!session().user())
        create_default_user(session().user_manager(), session());
    if (offers_continue()) {
        new_or_continue_ = std::make_shared<NewOrContinueGameScreen>(resources());
        menu_control().add_child(new_or_continue_.get());
        slide_in(*new_or_continue_, new_or_continue_game_screen_name);
        return;
    }
    new_game({}, {});
}

void MainMenuScreen::on_logoff()
{
    // What the profile gained while it played (the tutorial's flag, for
    // one) is kept before the profiles screen reads the profiles again from
    // their files.
    if (const std::shared_ptr<logic::User> user = session().user())
        session().user_manager().save_user(*user);
    // Comes after the save, which needs the user. With user and last game both cleared,
    // update_welcome hides the log off button.
    session().set_user(nullptr);
    last_game_.reset();
    update_welcome();
    // Not registered with the movers: on_calculate calls its advance each frame and drops it once
    // it reports closed.
    profiles_ = std::make_shared<ProfilesScreenControl>(game_screen_system());
    menu_control().add_child(profiles_.get());
}

void MainMenuScreen::on_highscores()
{
    // An open table stays as it is; a second one would replace the pointer while the first is
    // still attached to the menu.
    if (high_scores_screen_)
        return;
    high_scores_screen_ = std::make_shared<HighScoresScreenControl>(session());
    menu_control().add_child(high_scores_screen_.get());
    slide_down(*high_scores_screen_, highscores_screen_name);
}

void MainMenuScreen::on_options()
{
    if (options_screen_)
        return;
    options_screen_ = make_options_screen(game_screen_system());
    menu_control().add_child(options_screen_.get());
    slide_down(*options_screen_, options_screen_name);
}

void MainMenuScreen::on_credits()
{
    if (credits_screen_)
        return;
    credits_screen_ = make_credits_screen(resources());
    menu_control().add_child(credits_screen_.get());
    // The credits have a tune of their own; on_calculate sets the menu's tune again when the
    // credits have finished.
    session().music_player().set_state(MusicPlayer::credits);
}

void MainMenuScreen::on_exit()
{
    game_screen_system().pop_screen();
    offer_exit_survey();
}

std::u16string MainMenuScreen::default_hero_name() const
{
    // A step-clock run or a demo presents the same frames on every machine:
    // it leaves the box to the wizard's own default.
    if (game_screen_system().app().InLockstep())
        return {};
    return platform::LoginUserName();
}

void MainMenuScreen::new_game(const std::u16string& given_name, const std::string& look_set)
{
    // Without a name of its own the new hero is offered the name the player
    // logged in with (none known: the wizard's default).
    const std::u16string name = given_name.empty() ? default_hero_name() : given_name;
    std::shared_ptr<Game> game = create_game();
    // Nothing of the session has been touched yet, so a game whose main scene does not start
    // leaves the menu as it was. The wizard test below ends the call in the same way.
    if (!game || !game->start_main_scene())
        return;
    const std::shared_ptr<logic::User> user = session().user();
    // A missing user counts as one who has not played the tutorial.
    const bool tutorial_played = user != nullptr && user->has_flag(tutorial_played_flag());
    // The maker returns a general screen pointer, and the cast accepts only a CharacterWizard;
    // with anything else wizard_ is null and no game is attached.
    wizard_ = std::dynamic_pointer_cast<CharacterWizard>(make_screen(
        CharacterWizard::maker_name, nullptr, CharacterWizardValues{resources(), name, look_set, tutorial_played}));
    if (!wizard_)
        return;
    wizard_->set_dimensions(menu_control().dimensions());
    menu_control().add_child(wizard_.get());
    // The session gets the game before the intro action is dispatched, so handlers of that action
    // find it there. The wizard's choices are not in it yet: hand_over_to_game writes them later.
    session().attach_game(game, false);
    session().dispatcher().dispatch(logic::BaseAction(start_game_intro_id));
}

void MainMenuScreen::continue_game()
{
    const std::shared_ptr<logic::User> user = session().user();
    if (!user)
        return;
    std::string reason;
    if (std::shared_ptr<logic::BaseGame> game = vor_lane::load_game(*user, &reason)) {
        drop(showing_);
        showing_.reset();
        // Here true is passed, where new_game passes false and hand_over_to_game later pushes the
        // game screen itself.
        session().attach_game(std::move(game), true);
        release_menu_resources();
        return;
    }
    // Reached only when the load gave no game. The debug output gets the short message, the error
    // log also the file's name and the reason that load_game filled in.
    platform::WriteDebugOutput("\nCan't load game, start new\n\n");
    vanto::error_log().line() << "\nCan't load game, start new\n\n"
                              << "the saved game '" << saved_game_files(*user).game
                              << "' was not loaded: " << reason << std::endl;
    // No new game is started here. The player first closes this box, and on_calculate then calls
    // new_game.
    load_failure_ = make_box("cant_load_game", "ok", main_menu_skin_text("root/messages/@cant_load_game"));
    slide_in(*load_failure_, cant_load_game_screen_name);
}

void MainMenuScreen::release_menu_resources()
{
    // The renderable itself stays and draws nothing; on_exit_from_game_menu prepares it again when
    // the player returns.
    if (MainMenuBackRenderable* back = background())
        back->release();
    if (const std::shared_ptr<GameResources> resources = this->resources()) {
        resources->unload("credits/credits");
        resources->unload("credits/credits_image");
    }
}

void MainMenuScreen::hand_over_to_game()
{
    // wizard_ must be set on entry, as on_calculate makes sure. If the session's game is not of
    // this class, its settings are skipped but the screens still change hands.
    auto game = std::dynamic_pointer_cast<Game>(session().game());
    if (game) {
        // Early on the game may have no current scene but only a pending one, so the hero is
        // looked for there as well. With neither, or with no hero, only the difficulty and the
        // tutorial flag are set.
        const std::shared_ptr<Scene> scene = game->current_scene ? game->current_scene : game->pending_scene;
        game->difficulty = static_cast<std::uint32_t>(wizard_->game_mode());
        // Scripted runs that test something else start without the tutorial.
        game->tutorial = wizard_->tutorial_enabled() && tutorial_in_new_games_on();
        if (const std::shared_ptr<HeroSceneObject> hero = scene ? scene->hero() : nullptr) {
            hero->set_appearance(wizard_->look_image(), wizard_->look_set_name());
            if (!wizard_->faculty_name().empty()) {
                hero->faculty = wizard_->faculty_name();
                // A hero still waiting for his initialisation only gets the faculty's name stored;
                // for one already initialised the faculty has to be applied now.
                if (!hero->needs_init)
                    hero->apply_faculty();
            }
            hero->name = wizard_->player_name();
        }
    }
    drop(showing_);
    showing_.reset();
    game_screen_system().push_pending_game_screen();
    // Dropped only after all its values were read above and the game screen was pushed.
    drop(wizard_);
    wizard_.reset();
    release_menu_resources();
}

void MainMenuScreen::on_calculate()
{
    gui::BaseMainMenuScreen::on_calculate();
    const float dt = game_screen_system().frame_time();

    if (showing_)
        showing_->advance(dt);
    // Tested right after the fade step, so the cover goes in the same frame in which its alpha
    // reaches 0.
    if (showing_ && showing_->alpha() == 0) {
        drop(showing_);
        showing_.reset();
    }

    if (new_or_continue_ && new_or_continue_->result() != NewOrContinueGameScreen::no_choice) {
        const int result = new_or_continue_->result();
        if (result == NewOrContinueGameScreen::new_game) {
            // The answer is still set in the following frames while the window slides out, so the
            // box is made in the first of them only.
            if (!confirm_) {
                movers_.hide(new_or_continue_game_screen_name);
                confirm_ = make_box("confirm_new_game", "yes; no", {});
                slide_in(*confirm_, confirm_new_game_screen_name);
                // Ties the two movements together: the box is registered by slide_in just above,
                // and both names must be known to the movers by now.
                movers_.add_show_blocker(confirm_new_game_screen_name, new_or_continue_game_screen_name);
            }
        } else if (result == NewOrContinueGameScreen::continue_game) {
            // This window goes at once without sliding out, and before continue_game, which either
            // leaves the menu or puts up the failure box.
            drop(new_or_continue_);
            new_or_continue_.reset();
            continue_game();
        } else if (!movers_.is_hiding(new_or_continue_game_screen_name) &&
                   !movers_.is_hidden(new_or_continue_game_screen_name)) {
            // Any other answer just closes the window. The test above lets hide run once: in later
            // frames the window is already hiding or hidden.
            movers_.hide(new_or_continue_game_screen_name);
        }
        // The pointer is tested again because the continue branch above may have reset it in this
        // same pass.
        if (new_or_continue_ && movers_.is_hidden(new_or_continue_game_screen_name)) {
            drop(new_or_continue_);
            new_or_continue_.reset();
        }
    }

    if (confirm_ && confirm_->is_closed()) {
        // "yes" acts at once and drops the box where it stands. Any other answer takes several
        // frames: first hide, then waiting, then the drop once the box is hidden.
        if (confirm_->result() == "yes") {
            drop(confirm_);
            confirm_.reset();
            std::u16string name;
            std::string look;
            // Hero name and look are copied out before the record is reset. Without a record both
            // stay empty, and new_game falls back to the default hero name.
            if (last_game_) {
                name = last_game_->hero_name;
                look = last_game_->image_set;
                insert_game_high_scores(*last_game_, session().high_scores());
                last_game_.reset();
                // The game given up is over: left on disk it would be offered
                // to continue (and given up into the table again) whenever
                // the new game ends before its first save.
                if (const std::shared_ptr<logic::User> user = session().user())
                    GameSession::delete_saved_game(*user);
            }
            // Runs with last_game_ gone, so the welcome and the log off button vanish before the
            // wizard opens.
            update_welcome();
            new_game(name, look);
        } else if (movers_.is_hidden(confirm_new_game_screen_name)) {
            drop(confirm_);
            confirm_.reset();
        } else if (!movers_.is_hiding(confirm_new_game_screen_name)) {
            movers_.hide(confirm_new_game_screen_name);
        }
    }

    if (load_failure_ && load_failure_->is_closed()) {
        // The failure box leaves without sliding out, and dropping it first means it no longer
        // counts as an open window when the wizard appears.
        drop(load_failure_);
        load_failure_.reset();
        new_game({}, {});
    }

    if (wizard_ && wizard_->is_finished())
        hand_over_to_game();

    if (profiles_)
        profiles_->advance(dt);
    if (profiles_ && profiles_->closed()) {
        // Read before the control is dropped, since the answer lives in it.
        const bool wants_new = profiles_->new_profile_wanted();
        drop(profiles_);
        profiles_.reset();
        if (wants_new) {
            create_default_user(session().user_manager(), session());
            new_game({}, {});
        } else {
            // The profiles screen may have changed the session's user, so the last game is read
            // afresh for whoever is current now.
            last_game_ = GameSession::load_last_game_info(resources(), session().user());
            update_welcome();
        }
    }

    if (credits_screen_ && credits_screen_->finished) {
        drop(credits_screen_);
        credits_screen_.reset();
        session().music_player().set_state(MusicPlayer::menu2);
    }

    if (options_screen_ && options_screen_->closed()) {
        // Closing spreads over frames: the first pass finds the screen neither hidden nor hiding
        // and starts the slide, the next ones wait, and the pass that finds it hidden drops it.
        if (movers_.is_hidden(options_screen_name)) {
            drop(options_screen_);
            options_screen_.reset();
        } else if (!movers_.is_hiding(options_screen_name)) {
            movers_.hide(options_screen_name);
        }
    }

    if (high_scores_screen_ && high_scores_screen_->back_pressed) {
        // The same steps as for the options screen. The table has to stay attached until it is out
        // of sight, or the slide would have nothing to show.
        if (movers_.is_hidden(highscores_screen_name)) {
            drop(high_scores_screen_);
            high_scores_screen_.reset();
        } else if (!movers_.is_hiding(highscores_screen_name)) {
            movers_.hide(highscores_screen_name);
        }
    }

    // Runs after the windows were looked at, so a slide started in this frame already moves in it,
    // while the hidden and hiding states tested above are those of the last update.
    movers_.update(dt);

    // create_menu makes all the buttons and their backs in one call, so this one test stands for
    // the others used below.
    if (!start_)
        return;
    // Asked after the windows were handled, so the buttons come back in the very frame in which
    // the last window is dropped.
    const bool visible = buttons_shown();
    button_backs_->update_backs(dt);
    button_backs_->set_visible(visible);
    for (quobel::Animation3dButtonProp* each : {start_.get(), exit_.get(), highscores_.get(), options_.get(),
                                                credits_.get()}) {
        // The animations keep running while the buttons are hidden, so they do not stand still
        // behind an open window.
        each->advance(dt);
        each->set_visible(visible);
    }
    logoff_->advance(dt);
    // Kept out of the loop because it needs more than a free menu: a user and a last game. This
    // sets the visibility anew each frame, over whatever update_welcome chose.
    logoff_->set_visible(visible && session().user() != nullptr && last_game_ != nullptr);
}

} // namespace vanto::quobel_game::vor_lane
