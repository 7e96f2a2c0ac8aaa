// The main menu and its windows: who plays when the menu comes up, Start
// with and without a saved game, new-or-continue and the question before a
// saved game is given up into the high scores, the wizard's hand-over, the
// profiles screen (rows, double clicks, deleting after a question), and the
// pause menu's choices on a real game screen.

#include "game/app/TownScreenMakers.h"
#include "game/base/ControlMovers.h"
#include "game/make_character/MakeCharacterScreenControl.h"
#include "game/app/GameScreenWithMenus.h"
#include "game/menu/GameMenu.h"
#include "game/menu/HighScoresScreen.h"
#include "game/menu/MainMenuScreen.h"
#include "game/menu/OptionsScreen.h"
#include "game/menu/NewOrContinueGameScreen.h"
#include "game/menu/ProfilesScreen.h"
#include "game/menu/UserChoice.h"
#include "game/base/Options.h"
#include "game/session/StartUser.h"
#include "game/session/SavedGames.h"
#include "game/windows/TaskWinnerScreenControl.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "platform/files/FileSystem.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/A3dButton.h"
#include "game/samples/SampleLoading.h"

#include "game/base/GameEvents.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "game/session/GameSession.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/hud/InterfaceControl.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/User.h"
#include "game_framework/screens/LayoutSize.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include "game_framework/screens/ScreensTestSupport.h"
#include "game/session/SessionTestSupport.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vanto::quobel_game::vor_lane;
namespace logic = vanto::quobel_game::logic;
namespace qg = vanto::quobel_game;

// Shared between the session factory below and the Menus fixture: SetUp stores the scratch folder
// here before the screen system is made, and create_session hands it to the new GameSession.
std::string& test_profiles_folder()
{
    static std::string folder;
    return folder;
}

class System : public screens_test::TestScreenSystem {
public:
    using screens_test::TestScreenSystem::TestScreenSystem;
    std::shared_ptr<logic::BaseGameSession> create_session() override
    {
        return std::make_shared<GameSession>(test_profiles_folder());
    }
    // The in-game tests need the pause menu and the options, so the system makes the game screen
    // that carries them.
    std::shared_ptr<qg::gui::BaseGameScreen> create_game_screen() override
    {
        return std::make_shared<GameScreenWithMenus>(*this);
    }
};

class TestApp : public screens_test::TestGameApp {
public:
    qg::gui::GameScreenSystem* make_game_screen_system() override { return new System(*this); }
};

// A game whose main scene cannot be made.
class SceneLessGame : public Game {
public:
    // The factory itself is valid and returns an empty scene pointer, so the failure comes at the
    // moment the main scene is asked for.
    SceneFactory scene_factory() const override
    {
        return [](const std::string&) { return std::shared_ptr<Scene>(); };
    }
};

class TestMenu : public MainMenuScreen {
public:
    using MainMenuScreen::MainMenuScreen;
    // Read anew whenever the menu creates a game, so a test can open the menu normally and set the
    // flag just before it asks for a new game.
    bool scene_less = false;

protected:
    std::shared_ptr<Game> create_game() override
    {
        if (scene_less)
            return std::make_shared<SceneLessGame>();
        return MainMenuScreen::create_game();
    }
};

// The profile is saved at once because the tests and the screens read it back by name with
// load_user. Whether it becomes the last user decides which way the menu starts.
std::shared_ptr<logic::User> make_profile(logic::UserManager& users, const std::u16string& name, bool last)
{
    std::shared_ptr<logic::User> user = users.create_user(name);
    users.save_user(*user);
    if (last)
        users.set_last_user(name);
    return user;
}

std::set<std::u16string> names_of(logic::UserManager& users)
{
    return {users.names().begin(), users.names().end()};
}

// A saved game whose summary names a hero (the game of a fresh main scene).
void save_game_of(GameSession& session, const logic::User& user, const std::u16string& hero)
{
    auto game = std::make_shared<Game>();
    ASSERT_TRUE(game->start_main_scene());
    // Starting the main scene leaves it pending. No frames run here to take it over, so it is made
    // current by hand before its hero is named and the game saved. A failed ASSERT in this helper
    // ends the helper alone; the calling test goes on.
    game->current_scene = game->pending_scene;
    ASSERT_NE(game->current_scene->hero(), nullptr);
    game->current_scene->hero()->name = hero;
    ASSERT_TRUE(session.save_game(game, user).saved());
    ASSERT_TRUE(GameSession::has_saved_game(user));
}

// The saves lie in the profiles folder of the run, whatever folder the user
// list reads: each test takes its own away.
void forget_saves(logic::UserManager& users)
{
    (void)users;
    // Saves are found by the user's key, so a nameless User with the key is enough to delete them.
    // Keys "0" to "15" are covered; a test that makes more profiles than that must raise the
    // bound.
    for (int key = 0; key < 16; ++key)
        GameSession::delete_saved_game(logic::User(u"", std::to_string(key)));
}

void write_bytes(const std::string& file, const std::string& bytes)
{
    // Truncating replaces the whole former content, so no tail of a longer file survives. The
    // stream closes when the function returns, so the caller can read the file right away.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TEST(StartUser, TheMenuStartsWithTheLastUserOnlyWhenHeAndHisLastGameRead)
{
    enum Profiles { none, readable_last, no_last, last_without_game, last_unreadable };
    const struct {
        const char* name;
        Profiles profiles;
        StartChoice choice;
        std::u16string user; // empty: no user chosen
        std::set<std::u16string> names;
    } rows[] = {
        {"no profile at all", none, StartChoice::start_new_game, u"User_0", {u"User_0"}},
        {"the last user and his game read", readable_last, StartChoice::show_menu, u"Ann", {u"Ann", u"Bo"}},
        {"profiles but no last user", no_last, StartChoice::show_profiles, u"", {u"Ann", u"Bo"}},
        {"the last user has no last game", last_without_game, StartChoice::show_profiles, u"", {u"Ann", u"Bo"}},
        {"the last user's last game cannot be read", last_unreadable, StartChoice::show_profiles, u"", {u"Ann", u"Bo"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform_test::ScratchFolder folder;
        GameSession session(folder.path());
        logic::UserManager& users = session.user_manager();
        if (row.profiles != none) {
            make_profile(users, u"Bo", false);
            // Ann becomes the last user in every row with profiles except no_last. Bo is there as
            // well, to show that a failed start leaves the other profile alone.
            make_profile(users, u"Ann", row.profiles != no_last);
        }
        // Keys repeat from one scratch folder to the next, so a save left by an earlier row would
        // belong to this row's Ann too and spoil the case without a last game.
        forget_saves(users);
        if (row.profiles != none) {
            const std::shared_ptr<logic::User> ann = users.load_user(u"Ann");
            if (row.profiles == readable_last || row.profiles == last_unreadable)
                save_game_of(session, *ann, u"Mira");
            // A proper save is written first and then its summary alone is overwritten. The game
            // file is still there, so this row differs from the one without a save just in the
            // summary's not being readable.
            if (row.profiles == last_unreadable)
                write_bytes(saved_game_files(*ann).info, "not a record");
        }
        std::shared_ptr<LastGameInfo> last_game;
        EXPECT_EQ(choose_start_user(session, last_game), row.choice);
        EXPECT_EQ(session.user() ? session.user()->name() : std::u16string(), row.user);
        EXPECT_EQ(names_of(users), row.names) << "no profile is deleted";
        // The last game is handed back through the second argument, and in these rows it is set
        // exactly when the menu is shown. The other four choices must leave it empty.
        EXPECT_EQ(last_game != nullptr, row.choice == StartChoice::show_menu);
        if (last_game) {
            EXPECT_EQ(last_game->hero_name, u"Mira");
        }
        forget_saves(users);
        session.set_user(nullptr);
    }
}

// "debug/@fast_start" skips the menu for a player already chosen: a new
// game at once, with his last game still read (and its files kept until the
// new game saves over them); without a chosen player it changes nothing.
TEST(StartUser, FastStartGoesStraightToANewGameForThePlayerAlreadyChosen)
{
    // Sets the option for the life of the object, so it is switched off again even when an ASSERT
    // leaves the test early. Writing the config is followed by fill_defaults so that
    // fast_start_value takes the new setting over; the ASSERT after it proves that it did.
    struct FastStart {
        FastStart() { set(true); }
        ~FastStart() { set(false); }
        static void set(bool on)
        {
            vanto::quobel::ConfigStore& application = vanto::quobel::ConfigStore::application();
            application.set_config_bool("debug/@fast_start", on);
            application.fill_defaults();
        }
    } fast_start;
    ASSERT_TRUE(fast_start_value.value());
    // Ann is the last user and her game reads in both passes. With her already chosen the menu is
    // skipped; otherwise the option is ignored and the normal choice, the menu, comes out.
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "a player chosen before" : "no player chosen");
        platform_test::ScratchFolder folder;
        GameSession session(folder.path());
        logic::UserManager& users = session.user_manager();
        make_profile(users, u"Ann", true);
        forget_saves(users);
        save_game_of(session, *users.load_user(u"Ann"), u"Mira");
        if (chosen)
            session.set_user(users.load_user(u"Ann"));
        std::shared_ptr<LastGameInfo> last_game;
        EXPECT_EQ(choose_start_user(session, last_game), chosen ? StartChoice::fast_start : StartChoice::show_menu);
        ASSERT_NE(last_game, nullptr);
        EXPECT_EQ(last_game->hero_name, u"Mira");
        EXPECT_TRUE(GameSession::has_saved_game(*users.load_user(u"Ann")));
        forget_saves(users);
        session.set_user(nullptr);
    }
}

TEST(StartUser, TheDefaultProfileTakesTheFirstFreeNumber)
{
    // The lowest free number is taken, not the highest plus one: with User_1 alone present the new
    // profile is User_0.
    const struct {
        std::vector<std::u16string> existing;
        std::u16string made;
    } rows[] = {
        {{}, u"User_0"},
        {{u"User_0", u"User_1"}, u"User_2"},
        {{u"User_1"}, u"User_0"},
    };
    for (const auto& row : rows) {
        platform_test::ScratchFolder folder;
        GameSession session(folder.path());
        for (const std::u16string& name : row.existing)
            make_profile(session.user_manager(), name, false);
        const std::shared_ptr<logic::User> made = create_default_user(session.user_manager(), session);
        EXPECT_EQ(made->name(), row.made);
        // The new profile is also recorded as the last user, so the next start would find it.
        EXPECT_EQ(session.user_manager().last_user_name(), row.made);
        session.set_user(nullptr);
    }
}

TEST(HighScores, AGivenUpGameEntersTheTableWithItsHeroAndEveryOpponent)
{
    LastGameInfo game;
    game.hero_name = u"Mira";
    game.day = 12;
    game.score = 900000;
    game.difficulty = 1;
    game.opponents = {{u"Rival one", 800000, nullptr}, {u"Rival two", 700000, nullptr}};
    HighScoresTable table;
    // Three entries go into five empty rows, and the table must still have five afterwards: the
    // new ones push empty rows out at the end.
    table.records.resize(5); // five empty rows, worse than every given-up player
    insert_game_high_scores(game, table);
    std::vector<std::u16string> names;
    for (const HighScoresRecord& record : table.records) {
        // The rfind with position 0 is a starts-with test, so both rivals match and the empty rows
        // are skipped. The names are collected in table order, which is by score: 900000, 800000,
        // 700000.
        if (record.name == u"Mira" || record.name.rfind(u"Rival", 0) == 0) {
            names.push_back(record.name);
            EXPECT_EQ(record.days, 12) << "the game's day count";
            EXPECT_EQ(record.mode, 1) << "the game's mode";
        }
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Mira", u"Rival one", u"Rival two"}));
    EXPECT_EQ(table.records.size(), 5u) << "the table keeps its length";
}

// The login name the process sees while it lives: "USER" set, "LOGNAME"
// gone; both put back as they were.
class LoginNameScope {
public:
    // The initialisers save both variables before the body changes them. Were the saving moved
    // into the body after setenv, the destructor would put "Ode" back as if it had been there from
    // the start.
    explicit LoginNameScope(const char* name) : user_(saved("USER")), logname_(saved("LOGNAME"))
    {
        setenv("USER", name, 1);
        unsetenv("LOGNAME");
    }
    ~LoginNameScope()
    {
        restore("USER", user_);
        restore("LOGNAME", logname_);
    }
    // A copy would put the variables back a second time, possibly after somebody else has set
    // them.
    LoginNameScope(const LoginNameScope&) = delete;
    LoginNameScope& operator=(const LoginNameScope&) = delete;

private:
    static std::optional<std::string> saved(const char* variable)
    {
        // The value is copied into a string at once, because the pointer from getenv may no longer
        // hold after a later setenv or unsetenv.
        const char* value = std::getenv(variable);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* variable, const std::optional<std::string>& value)
    {
        // An empty optional means that the variable did not exist, which is kept apart from one
        // set to an empty text: the first is removed again, the second is set.
        if (value)
            setenv(variable, value->c_str(), 1);
        else
            unsetenv(variable);
    }
    std::optional<std::string> user_;
    std::optional<std::string> logname_;
};

struct Menus : screens_test::GameScreensFixture {
    // The player logged in as "Ode".
    LoginNameScope login{"Ode"};
    // The saves and the high scores go below a user-data folder of the
    // test's own: what one test writes is not the next one's start.
    platform_test::ScratchFolder user_data;
    // Optional so that the scope can begin in SetUp ahead of the base fixture and end in TearDown
    // after it, instead of following the members' lifetimes.
    std::optional<session_test::UserDataScope> user_data_scope;
    platform_test::ScratchFolder profiles;
    platform_test::ScratchFolder nobody;
    // forget_saves wants a user manager, and in SetUp it runs before the session with the real one
    // exists. This one stands on an empty folder of its own.
    logic::UserManager users_of_nobody{nobody.path()};
    std::unique_ptr<TestMenu> menu;

    bool make_system_at_once() const override { return false; }

    void SetUp() override
    {
        // The user-data folder is in place before the base fixture starts, so whatever that sets
        // up already finds the test's own folder.
        user_data_scope.emplace(user_data.path());
        GameScreensFixture::SetUp();
        test_profiles_folder() = profiles.path();
        forget_saves(users_of_nobody);
        // Destroying the old application first keeps two of them from being alive together. The
        // new one's system reads the profiles folder stored above.
        app.reset();
        app = std::make_unique<TestApp>();
        // The layouts stay the test's own, in memory.
        vanto::quobel::PropertyManagers::set_instance(&managers);
        app->create_screen_system();
    }
    void TearDown() override
    {
        // The order counts: the game is detached and a frame lets the system act on it, then the
        // screens come off the stack. The menu was pushed by reference, so it may be destroyed
        // only after that. The saves are deleted while the session still exists, which the base
        // TearDown ends.
        if (session().game())
            session().detach_game();
        frame();
        sys().pop_all_screens();
        frame();
        menu.reset();
        forget_saves(users());
        GameScreensFixture::TearDown();
        user_data_scope.reset();
    }

    // The cast is valid because this fixture's System::create_session makes a GameSession.
    GameSession& session() { return static_cast<GameSession&>(*sys().session()); }
    logic::UserManager& users() { return session().user_manager(); }
    void frame() { sys().calculate(); }
    // Frames until the condition holds (windows slide), at most ten seconds.
    template <class Condition>
    bool frames_until(Condition condition)
    {
        // The condition is asked once more after the loop, so a condition met by the very last
        // frame still counts. It is called many times and must not change anything itself.
        for (int i = 0; i < 1000 && !condition(); ++i)
            frame();
        return condition();
    }
    // The menu on the stack and built (the session has no resources to
    // load).
    TestMenu& open_menu()
    {
        menu = std::make_unique<TestMenu>(sys());
        sys().push_screen(*menu);
        frame();
        EXPECT_TRUE(menu->menu_built());
        // With this speed a slide is over almost at once, though it still takes frames, which is
        // why the tests wait with frames_until. Screens with movers of their own, such as the
        // profiles screen, need the same call.
        menu->movers().set_speeds(1e9f, 0.0f);
        return *menu;
    }
    template <class Button>
    void click(Button* button)
    {
        // Runs the button's callback directly, without an event, so neither its place nor its
        // enabled state plays a part. A null button or an empty callback fails here instead of
        // crashing; the calling test then goes on, as the ASSERT leaves this helper alone.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->click_callback());
        button->click_callback()();
    }
    // Next as the wizard's panels stand, then the mode; true once the wizard
    // handed the game over.  The fixture's frames update no widgets, so the
    // wizard is stepped beside them.
    bool finish_wizard(int mode = 0)
    {
        using Wizard = MakeCharacterScreenControl;
        if (!menu->wizard())
            return false;
        // The reference dangles as soon as the menu drops the wizard. It may be used only after
        // menu->wizard() has been found non-null, which step_until and the checks between the
        // steps take care of.
        Wizard& wizard = *menu->wizard();
        // Each condition is asked only while the wizard is there.
        const auto step_until = [&](auto condition) {
            // Up to 400 steps of 0.1 s, that is 40 s of wizard time. The loop also stops when the
            // wizard goes, and then the result is false whatever the condition would have said.
            for (int i = 0; i < 400 && menu->wizard() && !condition(); ++i) {
                menu->wizard()->on_update(0.1f);
                frame();
            }
            return menu->wizard() && condition();
        };
        if (!step_until([&] { return wizard.mover().is_shown(Wizard::next_button_name); }))
            return ADD_FAILURE() << "the wizard's buttons never arrived", false;
        // The press on Next, outside the name box, fills an empty box.
        vanto::quobel::Input input;
        input.set_position({1000, 10});
        wizard.character_panel().handle(vanto::quobel::SelectPressEvent(input));
        wizard.next();
        if (!step_until([&] { return wizard.mover().is_shown(Wizard::select_difficult_level_control); }))
            return ADD_FAILURE() << "the difficulty panel never arrived", false;
        wizard.difficulty_panel()->choose_mode(mode);
        // The result is not used: the next line asks for itself whether the wizard is still there
        // and has opened its question. The answer "no" declines the tutorial.
        step_until([&] { return wizard.confirm_box() != nullptr; });
        if (menu->wizard() && wizard.confirm_box())
            wizard.confirm_box()->on_button("no");
        // This condition never holds, so the loop runs until the wizard has gone or the 400 steps
        // are used up. Success is then read from the menu, since step_until returns false in both
        // cases.
        step_until([] { return false; });
        return menu->wizard() == nullptr;
    }
    std::shared_ptr<Game> attached() { return std::dynamic_pointer_cast<Game>(session().game()); }
    std::shared_ptr<HeroSceneObject> hero_of_attached_game()
    {
        const std::shared_ptr<Game> game = attached();
        if (!game)
            return nullptr;
        // A new game's scene stays pending until it is taken over, so right after the wizard there
        // may be no current scene yet. The running scene is preferred when there is one.
        const std::shared_ptr<Scene> scene = game->current_scene ? game->current_scene : game->pending_scene;
        return scene ? scene->hero() : nullptr;
    }
    // The null check is needed because without a game screen and with an empty stack both sides of
    // the comparison would be null and equal.
    bool game_shown() { return sys().top_screen() == sys().game_screen().get() && sys().game_screen() != nullptr; }
};

TEST_F(Menus, TheFirstStartMakesUser0AndTheWizardHandsANewGameOver)
{
    open_menu();
    ASSERT_NE(session().user(), nullptr);
    EXPECT_EQ(session().user()->name(), u"User_0");
    ASSERT_NE(menu->wizard(), nullptr) << "the wizard opens over the menu";
    EXPECT_EQ(menu->wizard()->character_panel().name_text(), u"Ode") << "the wizard offers the login name";
    EXPECT_FALSE(game_shown()) << "the game waits for the wizard";
    ASSERT_NE(hero_of_attached_game(), nullptr) << "a new game with its main scene is attached";
    menu->wizard()->character_panel().select_boy_set();
    // The wizard is gone once finish_wizard succeeds, so its faculty is copied beforehand to be
    // compared with the hero's.
    const std::string faculty = menu->wizard()->faculty_name();
    ASSERT_TRUE(finish_wizard(1));
    const std::shared_ptr<HeroSceneObject> hero = hero_of_attached_game();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->name, u"Ode");
    EXPECT_EQ(hero->look_set, "boy_set");
    EXPECT_EQ(hero->faculty, faculty);
    EXPECT_EQ(attached()->difficulty, 1u) << "hardcore";
    EXPECT_FALSE(attached()->tutorial) << "\"no\" to the tutorial question";
    // The hand-over attaches the game; the game screen comes to the top in the frame after it.
    frame();
    EXPECT_TRUE(game_shown());
}

TEST_F(Menus, AStepClockRunOffersNoLoginNameAndTheWizardGivesItsDefault)
{
    // Set before the menu opens, because the wizard comes up with the first frame of a fresh start
    // and fills its name box then.
    app->lockstep = true; // a run that presents the same frames on every machine
    open_menu();
    ASSERT_NE(menu->wizard(), nullptr);
    EXPECT_EQ(menu->wizard()->character_panel().name_text(), u"");
    ASSERT_TRUE(finish_wizard());
    const std::shared_ptr<HeroSceneObject> hero = hero_of_attached_game();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->name, u"Unonimous") << "the wizard's default for an empty box";
    app->lockstep = false;
}

TEST_F(Menus, StartWithoutASavedGameGoesStraightToTheWizard)
{
    // A last user without a last game sends the menu to the profiles screen first, so Ann has to
    // be chosen there before Start can be pressed.
    make_profile(users(), u"Ann", true);
    open_menu();
    ASSERT_NE(menu->profiles(), nullptr) << "Ann has no last game: she is chosen on the profiles screen";
    menu->profiles()->movers().set_speeds(1e9f, 0.0f);
    menu->profiles()->list().select(u"Ann");
    menu->profiles()->on_select();
    ASSERT_TRUE(frames_until([&] { return menu->profiles() == nullptr; }));
    EXPECT_EQ(session().user()->name(), u"Ann");
    EXPECT_TRUE(menu->buttons_shown());
    EXPECT_FALSE(menu->logoff_button()->visible()) << "no last game, no welcome";
    click(menu->start_button());
    EXPECT_EQ(menu->new_or_continue(), nullptr);
    EXPECT_NE(menu->wizard(), nullptr);
    ASSERT_TRUE(finish_wizard());
    EXPECT_NE(hero_of_attached_game(), nullptr);
    // The new game was made for the existing profile; no User_0 was added on the way.
    EXPECT_EQ(names_of(users()), (std::set<std::u16string>{u"Ann"}));
}

TEST_F(Menus, ANewGameWithoutAMainSceneAttachesNothingAndTheButtonsStay)
{
    // With a profile present the menu does not start a new game by itself when it opens. Without
    // one it would attach a game before scene_less is set, and the null check below would fail.
    make_profile(users(), u"Ann", true);
    open_menu();
    menu->scene_less = true;
    menu->new_game({}, {});
    EXPECT_EQ(session().game(), nullptr);
    EXPECT_EQ(menu->wizard(), nullptr);
    frame();
    EXPECT_EQ(sys().top_screen(), menu.get());
}

// Design mode: a button's back follows a later edit of its offset, and the
// version label and the last hero's picture a later edit of their places.
TEST_F(Menus, TheButtonBacksAndTheVersionFollowLaterEditsOfTheirPlaces)
{
    open_menu();
    // Changes a property that must already exist in the node itself. If the screen stopped reading
    // the value through the layout, find_own would return null and the test would fail here. The
    // manager is a parameter because the version's place lies in the language layouts, the other
    // two in the common ones.
    const auto edit = [&](const char* manager, const std::string& node, const char* key, const char* value) {
        vanto::properties::Properties* n = managers.find(manager)->find(node);
        vanto::properties::Property* p = n ? n->find_own(key) : nullptr;
        ASSERT_NE(p, nullptr) << node << " reads " << key << " through the layout";
        p->set_value(value);
    };
    ASSERT_NE(menu->button_backs(), nullptr);
    edit(vanto::quobel::common_property_manager_id, main_menu_layout_root + "/start", "back_offset", "-7; 12");
    EXPECT_EQ(menu->button_backs()->offset(0), (vanto::math::Vector2<int>{-7, 12}));
    ASSERT_NE(menu->version_label(), nullptr);
    edit(vanto::quobel::lang_property_manager_id, main_menu_layout_root + "/version", "position", "40; 700");
    EXPECT_EQ(menu->version_label()->position(), (vanto::math::Point2<int>{40, 700}));
    ASSERT_NE(menu->hero_drawer(), nullptr);
    edit(vanto::quobel::common_property_manager_id, main_menu_layout_root + "/subject_image", "position", "33; 44");
    EXPECT_EQ(menu->hero_drawer()->picture_position(), (vanto::math::Point2<int>{33, 44}));
}

TEST_F(Menus, ExitTakesTheMenuOffAndLetsTheApplicationClose)
{
    // A readable last user keeps the menu waiting with its buttons, so Exit can be pressed without
    // a wizard or the profiles screen in front.
    const std::shared_ptr<logic::User> ann = make_profile(users(), u"Ann", true);
    save_game_of(session(), *ann, u"Mira");
    open_menu();
    EXPECT_FALSE(app->can_close());
    click(menu->exit_button());
    // The click alone does not clear the stack; the screen is taken off in the next frame, and
    // then the application may close.
    frame();
    EXPECT_EQ(sys().stack_size(), 0u);
    EXPECT_TRUE(app->can_close());
}

struct SavedGame : Menus {
    std::shared_ptr<logic::User> ann;
    void SetUp() override
    {
        Menus::SetUp();
        // Profile and save are written before the menu opens, because the menu reads the last user
        // and his summary as it is built. The checks at the end make sure that it did.
        ann = make_profile(users(), u"Ann", true);
        save_game_of(session(), *ann, u"Mira");
        open_menu();
        ASSERT_NE(session().user(), nullptr);
        ASSERT_NE(menu->last_game(), nullptr);
    }
    void start()
    {
        click(menu->start_button());
        ASSERT_NE(menu->new_or_continue(), nullptr);
        // The buttons of the main menu are gone once the window has arrived. Later steps in the
        // tests start from this settled state.
        ASSERT_TRUE(frames_until([&] { return menu->movers().is_shown(new_or_continue_game_screen_name); }));
        EXPECT_FALSE(menu->buttons_shown());
    }
    std::size_t rows_named(const std::u16string& name)
    {
        std::size_t count = 0;
        for (const HighScoresRecord& record : session().high_scores().records)
            count += record.name == name ? 1 : 0;
        return count;
    }
};

// A flag the profile gained in play lives in memory until the profile is
// saved; logging off must not leave it behind for the profiles screen,
// which reads every profile again from its file.
TEST_F(SavedGame, LoggingOffKeepsWhatTheProfileGainedInPlay)
{
    session().user()->set_flag(tutorial_played_flag());
    click(menu->logoff_button());
    ASSERT_EQ(session().user(), nullptr);
    const std::shared_ptr<logic::User> reread = users().load_user(u"Ann");
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(reread->has_flag(tutorial_played_flag()));
}

TEST_F(SavedGame, TheMenuWelcomesTheHeroAndStartOffersToContinue)
{
    EXPECT_EQ(session().game(), nullptr) << "with a readable last user the menu waits";
    EXPECT_TRUE(menu->logoff_button()->visible());
    EXPECT_TRUE(menu->offers_continue());
    start();
    click(&menu->new_or_continue()->continue_button());
    // The click only records the choice. This frame loads the game and removes the window, and the
    // next one brings the game screen to the top.
    frame();
    EXPECT_EQ(menu->new_or_continue(), nullptr);
    ASSERT_NE(session().game(), nullptr);
    frame();
    EXPECT_TRUE(game_shown());
}

// The hall of fame opens on the player's own row shown whole: it lies
// first, in the view's last line (which the view cuts) and far below.
TEST_F(SavedGame, TheHallOfFameShowsTheOwnRowWhole)
{
    const auto layout = [](const std::string& node, const std::string& key, const std::string& value) {
        vanto::quobel::QuobelPropertyHolder holder(node, vanto::quobel::common_property_manager_id);
        holder.text(key, value);
        holder.properties()->find(key)->set_value(value);
    };
    layout("root/gui/highscores", "next_line_y_offset", "48");
    layout("root/gui/highscores/panel", "dimensions", "540; 420");
    // A row at least 40 high, whatever its pictures and fonts.
    layout("root/gui/highscores/spot_skin/name", "position", "60; 40");
    const int view = 420;
    // Place 8 starts at 8 * 48 = 384, and with at least 40 of height it ends at 424 or lower, past
    // the view's 420, so the view must scroll a little. Place 0 needs no scrolling and 17 needs a
    // lot.
    for (const int place : {0, 8, 17}) {
        SCOPED_TRACE(place);
        // Above the hero's new game (no points yet) the rows with points,
        // below it those that took longer for none.
        std::vector<HighScoresRecord>& rows = session().high_scores().records;
        // The table is filled anew in each pass, so the rows of the former place do not shift this
        // one's ranking.
        rows.assign(HighScoresTable::default_rows, HighScoresRecord{});
        for (int i = 0; i < HighScoresTable::default_rows; ++i) {
            rows[static_cast<std::size_t>(i)].points = i < place ? 100 : 0;
            rows[static_cast<std::size_t>(i)].days = 99;
        }
        HighScoresScreenControl hall(session());
        auto& records = hall.records();
        ASSERT_EQ(records.current_row, place);
        // Scrolling moves the rows up, to a negative y, so the negated position is the first
        // visible line. The row is whole when both its edges lie between top and top + 420.
        const int top = -records.position().y;
        const int row_top = records.current_origin.y;
        const int row_bottom = row_top + records.rows[static_cast<std::size_t>(place)]->extent().y;
        EXPECT_GE(row_bottom, row_top + 40) << "the row holds its name";
        EXPECT_GE(row_top, top);
        EXPECT_LE(row_bottom, top + view);
        if (row_bottom <= view) {
            EXPECT_EQ(top, 0) << "a row in the first view scrolls nothing";
        }
    }
}

TEST_F(SavedGame, CancelSlidesTheWindowOutAndTheButtonsComeBack)
{
    start();
    click(&menu->new_or_continue()->cancel_button());
    // The window is removed after it has slid out, so its pointer becoming null marks the end of
    // the slide.
    ASSERT_TRUE(frames_until([&] { return menu->new_or_continue() == nullptr; }));
    EXPECT_TRUE(menu->buttons_shown());
    EXPECT_EQ(session().game(), nullptr);
}

// Design mode: the window follows a later edit of its size.
TEST_F(SavedGame, TheWindowFollowsAnEditOfItsSize)
{
    start();
    // The node is looked up after the window has opened, because reading the size through the
    // layout is what the find_own check below wants to see.
    vanto::properties::Properties* node =
        managers.find(vanto::quobel::common_property_manager_id)->find(new_or_continue_game_layout_root);
    ASSERT_NE(node, nullptr);
    vanto::properties::Property* size = node->find_own("dimensions");
    ASSERT_NE(size, nullptr) << "the window reads its size through the layout";
    size->set_value("300; 200");
    EXPECT_EQ(menu->new_or_continue()->dimensions(), (vanto::math::Dimensions2<int>{300, 200}));
}

TEST_F(SavedGame, NewThenNoChangesNothingAndTheButtonsComeBackOnceBothWindowsAreOut)
{
    start();
    click(&menu->new_or_continue()->new_button());
    frame();
    ASSERT_NE(menu->confirm_box(), nullptr);
    // The two may not overlap: if the question is already shown after this frame, the window
    // before it has to be hidden. A question still on its way passes as well.
    EXPECT_FALSE(menu->movers().is_shown(confirm_new_game_screen_name) &&
                 !menu->movers().is_hidden(new_or_continue_game_screen_name))
        << "the question waits for the window to go";
    ASSERT_TRUE(frames_until([&] { return menu->movers().is_shown(confirm_new_game_screen_name); }));
    menu->confirm_box()->on_button("no");
    frame();
    EXPECT_FALSE(menu->buttons_shown()) << "the question slides out first";
    // The buttons return only when the question has left too. Until then a click on Start would
    // open a second window over the first.
    ASSERT_TRUE(frames_until([&] { return menu->buttons_shown(); }));
    EXPECT_EQ(rows_named(u"Mira"), 0u);
    EXPECT_EQ(session().game(), nullptr);
    EXPECT_TRUE(GameSession::has_saved_game(*ann));
}

TEST_F(SavedGame, NewThenYesGivesTheGameUpIntoTheHighScoresAndTheWizardHasTheHerosName)
{
    start();
    click(&menu->new_or_continue()->new_button());
    ASSERT_TRUE(frames_until([&] { return menu->confirm_box() && menu->confirm_box()->is_closed() == false &&
                                          menu->movers().is_shown(confirm_new_game_screen_name); }));
    // The table is replaced after the question has arrived and before it is answered, so these
    // three weak rows are what the given-up game competes with. With no points and 1000 days they
    // lose to it, and the hero is sure of a row.
    session().high_scores().records.assign(3, HighScoresRecord{});
    for (HighScoresRecord& row : session().high_scores().records)
        row.days = 1000; // rows every finished game beats
    menu->confirm_box()->on_button("yes");
    frame();
    EXPECT_EQ(rows_named(u"Mira"), 1u) << "the hero entered the table";
    EXPECT_FALSE(GameSession::has_saved_game(*ann)) << "the game given up is no longer offered to continue";
    ASSERT_NE(menu->wizard(), nullptr);
    EXPECT_EQ(menu->wizard()->character_panel().name_text(), u"Mira") << "the wizard begins with the last hero's name";
    ASSERT_TRUE(finish_wizard());
    const std::shared_ptr<HeroSceneObject> hero = hero_of_attached_game();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->name, u"Mira");
    frame();
    EXPECT_TRUE(game_shown());
}

TEST_F(SavedGame, ASavedGameThatDoesNotLoadIsToldInABoxAndItsFilesStay)
{
    const SavedGameFiles files = saved_game_files(*ann);
    // Only the game file is damaged. The summary still reads, so the menu goes on offering to
    // continue and the failure comes first when the game itself is loaded.
    write_bytes(files.game, "vanto::io::Stream" + std::string(40, '\x7f'));
    // The file is read back here to be compared at the end: neither the failed load nor the new
    // game that follows may touch it before a save.
    const std::string damaged = [&] {
        std::ifstream in(files.game, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    start();
    click(&menu->new_or_continue()->continue_button());
    // Capturing starts between the click and the frame, because it is the frame that tries to
    // load. The capture ends with GetCapturedStderr just below.
    testing::internal::CaptureStderr();
    frame();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\nCan't load game, start new\n\n"), std::string::npos)
        << "told to the debugger output";
    ASSERT_NE(menu->load_failure_box(), nullptr);
    EXPECT_EQ(session().game(), nullptr);
    EXPECT_TRUE(platform::FileExists(files.game));
    EXPECT_TRUE(platform::FileExists(files.info));
    menu->load_failure_box()->on_button("ok");
    frame();
    EXPECT_EQ(menu->load_failure_box(), nullptr);
    EXPECT_NE(hero_of_attached_game(), nullptr) << "a new game follows the box";
    std::ifstream in(files.game, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged) << "kept until the new game's save";
}

struct Profiles : Menus {
    void SetUp() override
    {
        Menus::SetUp();
        // Created out of alphabetical order, so that the sorted list in the tests cannot come from
        // the order of creation. Each profile gets a hero named after it, which tells its row's
        // summary from the others.
        for (const char16_t* name : {u"Cy", u"Ann", u"Bo"}) {
            const std::shared_ptr<logic::User> user = make_profile(users(), name, false);
            save_game_of(session(), *user, std::u16string(u"Hero of ") + name);
        }
        // Bo lies in the middle of the sorted list, so he has a next row and a previous one when
        // the deleting test starts with him.
        users().set_last_user(u"Bo");
        open_menu();
        // With a readable last user the menu comes up with its buttons, and logging off is the way
        // to the profiles screen. That screen has movers of its own, hence the second set_speeds.
        click(menu->logoff_button());
        ASSERT_NE(menu->profiles(), nullptr);
        menu->profiles()->movers().set_speeds(1e9f, 0.0f);
        list().scroll_bar(); // built
    }
    ProfilesScreenControl& screen() { return *menu->profiles(); }
    ProfilesScreenControl::ProfilesControl& list() { return menu->profiles()->list(); }
    void advance(float seconds) { list().advance(seconds); }
};

// In design mode each of the three buttons' layouts takes the extent of
// the button's back, which its caption, standing out of it, does not widen.
TEST_F(Menus, DesignModeStoresTheProfileButtonsBackExtentAsTheirLayoutSize)
{
    // The saved game makes the menu start with Ann chosen, so that logging off can open the
    // profiles screen.
    const std::shared_ptr<logic::User> ann = make_profile(users(), u"Ann", true);
    save_game_of(session(), *ann, u"Mira");
    vanto::properties::PropertyManager& common = *managers.find(vanto::quobel::common_property_manager_id);
    // The nodes may not exist before the screen reads them, so missing ones are created, and a
    // property is either changed or added.
    const auto set = [&common](const std::string& node, const char* key, const char* value) {
        vanto::properties::Properties* n = common.find(node);
        if (!n)
            n = common.create_node(node);
        if (vanto::properties::Property* p = n->find_own(key))
            p->set_value(value);
        else
            n->add_property(std::make_shared<vanto::properties::Property>(key, value));
    };
    const char* const buttons[] = {"/select", "/delete", "/new"};
    for (const char* name : buttons) {
        const std::string node = std::string("root/gui/profiles") + name;
        set(node, "dimensions", "10; 10");
        // The back is put at 120; 30 in all four button states and the caption farther out at 300;
        // 40. The stored size must come out as the back's 120; 30: 10; 10 would mean that nothing
        // was written, 300; 40 that the caption was counted.
        for (const char* key : {"normal_position", "active_position", "selected_position", "disabled_position"}) {
            set(node + "/back", key, "120; 30");
            set(node + "/text", key, "300; 40");
        }
    }
    // Switches the mode on for this test body and off again before TearDown. The sync after the
    // write makes design_mode_value take over the changed setting, so both steps belong together.
    struct DesignMode {
        explicit DesignMode(bool on)
        {
            vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", on);
            design_mode_value.sync();
        }
        ~DesignMode()
        {
            vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", false);
            design_mode_value.sync();
        }
    } const design(true);
    open_menu();
    click(menu->logoff_button());
    ASSERT_NE(menu->profiles(), nullptr);
    for (const char* name : buttons) {
        SCOPED_TRACE(name);
        vanto::properties::Property* size = common.find(std::string("root/gui/profiles") + name)->find_own("dimensions");
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->value(), "120; 30");
    }
}

TEST_F(Profiles, RowsAreSortedByNameWithTheLastUsersSelected)
{
    EXPECT_EQ(session().user(), nullptr) << "logged off";
    EXPECT_FALSE(menu->buttons_shown());
    EXPECT_EQ(list().names(), (std::vector<std::u16string>{u"Ann", u"Bo", u"Cy"}));
    // The last user is preselected when the list opens, wherever he stands in the order; the
    // pressed state of the row buttons has to agree with it.
    EXPECT_EQ(list().selected(), u"Bo");
    EXPECT_TRUE(list().row_button(u"Bo")->mode());
    EXPECT_FALSE(list().row_button(u"Ann")->mode());
    ASSERT_NE(list().selected_game_info(), nullptr);
    EXPECT_EQ(list().selected_game_info()->hero_name, u"Hero of Bo");
    screen().on_select();
    // The choice takes effect when the screen has slid out and is gone. Then the user is logged in
    // again and recorded as the last one.
    ASSERT_TRUE(frames_until([&] { return menu->profiles() == nullptr; }));
    ASSERT_NE(session().user(), nullptr);
    EXPECT_EQ(session().user()->name(), u"Bo");
    EXPECT_EQ(users().last_user_name(), u"Bo");
    EXPECT_EQ(menu->welcome_text().empty(), true) << "no skin in this test, but the logoff shows";
    EXPECT_TRUE(menu->logoff_button()->visible());
}

TEST_F(Profiles, ASecondClickOnTheSelectedRowWithinAQuarterSecondIsADoubleClick)
{
    const struct {
        const char* name;
        float gap;
        bool double_click;
    } rows[] = {{"0.2 s apart", 0.2f, true}, {"0.3 s apart", 0.3f, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A list of its own for each row starts with a fresh clock and with Bo preselected, so the
        // earlier click times do not reach into this case.
        ProfilesScreenControl::ProfilesControl fresh(sys());
        advance(1.0f); // the screen's own list is not the one clicked
        // One second passes first because opening the list counts like a first click on the
        // preselected row, as the end of the test shows.
        fresh.advance(1.0f);
        fresh.select(u"Ann");
        EXPECT_FALSE(fresh.double_clicked()) << "another row is only selected";
        // The gap is measured from the first click on the same row: 0.2 s lies within the quarter
        // second, 0.3 s outside it.
        fresh.advance(row.gap);
        fresh.select(u"Ann");
        EXPECT_EQ(fresh.double_clicked(), row.double_click);
    }
    // Right after opening, a click on the preselected row counts too.
    ProfilesScreenControl::ProfilesControl opened(sys());
    opened.advance(0.1f);
    opened.select(u"Bo");
    EXPECT_TRUE(opened.double_clicked());
}

TEST_F(Profiles, ADoubleClickChoosesTheRowAndClosesTheScreen)
{
    // No time passes between the two calls, so the gap is zero and the second one is a double
    // click. The screen acts on it in the following frame.
    list().select(u"Cy");
    list().select(u"Cy");
    frame();
    EXPECT_TRUE(screen().closing());
    ASSERT_TRUE(frames_until([&] { return menu->profiles() == nullptr; }));
    EXPECT_EQ(session().user()->name(), u"Cy");
}

// The question's text, from a language document of the test's own.
struct ProfileTexts {
    platform_test::ScratchFolder folder;
    explicit ProfileTexts(const char* question)
    {
        using vanto::quobel::Skin;
        write_bytes(folder / "en.xml", std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                                   "<root><messages confirm_delete_profile=\"") +
                                           question + "\"/></root>\n");
        // The old skins are dropped before the path changes and new ones are made after it, so
        // that the texts are read from this document and not taken from a skin that already
        // exists.
        Skin::destroy_instances();
        Skin::set_language_document_path(folder / "en.xml");
        Skin::create_instance(nullptr);
        Skin::create_common_instance(nullptr);
    }
    // The body runs before the folder member is destroyed, so the path no longer names the
    // document by the time its folder goes.
    ~ProfileTexts() { vanto::quobel::Skin::set_language_document_path(""); }
};

TEST_F(Profiles, DeleteAsksFirstThenSelectsTheNextRowTheLastOrNone)
{
    // Taken while Bo still exists: after the deletion his key could no longer be looked up by
    // name.
    const std::string bo_folder = users().user_folder(users().load_user(u"Bo")->key());
    // The texts must be in place before the question is asked. In it %name% gives way to the
    // hero's name, which is how the row itself is labelled, not to the profile's name.
    const ProfileTexts texts("Delete %name%?");
    screen().on_delete();
    ASSERT_NE(screen().delete_box(), nullptr) << "a question comes first";
    EXPECT_EQ(screen().delete_box()->text_param("text"), u"Delete Hero of Bo?") << "named as its row names it";
    EXPECT_EQ(list().names().size(), 3u);
    screen().delete_box()->on_button("no");
    frame();
    EXPECT_EQ(screen().delete_box(), nullptr);
    EXPECT_EQ(list().names().size(), 3u) << "no keeps the profile";

    const struct {
        std::u16string deleted;
        std::u16string selected_after;
    } steps[] = {{u"Bo", u"Cy"}, {u"Cy", u"Ann"}, {u"Ann", u""}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.deleted.begin(), step.deleted.end()));
        ASSERT_EQ(list().selected(), step.deleted);
        screen().on_delete();
        ASSERT_NE(screen().delete_box(), nullptr);
        screen().delete_box()->on_button("yes");
        frame();
        EXPECT_FALSE(users().has_user(step.deleted));
        EXPECT_EQ(list().selected(), step.selected_after);
    }
    EXPECT_FALSE(platform::IsFolder(bo_folder)) << "the folder went with the profile";
    // With no row selected there is nothing to choose or delete, so both buttons are off; New
    // still works and leads to a new game.
    EXPECT_FALSE(screen().select_button().enabled());
    EXPECT_FALSE(screen().delete_button().enabled());
    click(&screen().new_button());
    ASSERT_TRUE(frames_until([&] { return menu->profiles() == nullptr; }));
    EXPECT_EQ(session().user()->name(), u"User_0") << "new asks the menu for the next default profile";
    EXPECT_NE(hero_of_attached_game(), nullptr);
}

TEST_F(Profiles, AProfileWhoseFilesCannotBeReadKeepsARowAndCanStartANewGame)
{
    const std::string folder = users().user_folder(users().load_user(u"Ann")->key());
    write_bytes(folder + "/user.dat", "broken");
    // Ann is loaded again after her own file was broken, so load_user has to return a user for it
    // all the same; the result is dereferenced here.
    write_bytes(saved_game_files(*users().load_user(u"Ann")).info, "broken");
    // A new list reads the files as they are now; the screen's own list was built before they were
    // damaged.
    ProfilesScreenControl::ProfilesControl fresh(sys());
    EXPECT_EQ(fresh.names(), (std::vector<std::u16string>{u"Ann", u"Bo", u"Cy"})) << "nothing is deleted";
    fresh.select(u"Ann");
    EXPECT_EQ(fresh.selected_game_info(), nullptr) << "a row with the profile's name alone";
    ASSERT_NE(fresh.selected_user(), nullptr);
    EXPECT_TRUE(names_of(users()).count(u"Ann"));
    EXPECT_TRUE(platform::IsFolder(folder));
}

TEST_F(Profiles, MoreRowsThanThePanelHoldsScroll)
{
    list().panel().set_dimensions({400, 100});
    // Six profiles now exist, but the screen's list was built with three, so a new one is made to
    // pick up the rest.
    for (const char16_t* name : {u"Dan", u"Eve", u"Fay"})
        make_profile(users(), name, false);
    ProfilesScreenControl::ProfilesControl fresh(sys());
    fresh.panel().set_dimensions({400, 100});
    // No profile has this name, so nothing is removed. The call is made for its side effect,
    // laying out the rows for the panel size just set.
    fresh.delete_profile(u"nobody"); // lays the rows out again
    const int needed = fresh.rows().dimensions().height;
    EXPECT_GT(needed, 100) << "as high as the rows need";
    fresh.set_scroll_position({0, -60});
    EXPECT_EQ(fresh.rows().position(), (vanto::math::Point2<int>(0, -60)));
    EXPECT_EQ(fresh.view_dimensions().height, 100);
}

struct InGame : Menus {
    std::shared_ptr<logic::User> ann;

    void SetUp() override
    {
        Menus::SetUp();
        open_menu(); // the first start: User_0 and a new game
        ASSERT_TRUE(finish_wizard());
        frame();
        ASSERT_TRUE(game_shown());
        // Despite the field's name this is User_0, the default profile made on the first start,
        // since no other profile was created.
        ann = session().user();
    }
    GameScreen& screen() { return static_cast<GameScreen&>(*sys().game_screen()); }
    // The menu slid in.
    void open_game_menu()
    {
        // The speed is set before the action is dispatched, so that the menu's first slide already
        // uses it.
        screen().arrive().set_speeds(1e9f, 0.0f);
        dispatcher().dispatch(logic::BaseAction(want_game_menu_id));
        // A dynamic_cast of a null pointer gives null, so this one check covers both a menu that
        // did not open and one of another type.
        ASSERT_NE(dynamic_cast<GameMenuScreenControl*>(screen().game_menu().get()), nullptr);
        ASSERT_TRUE(frames_until([this] { return screen().arrive().is_shown(game_menu_control_key); }));
    }
    GameMenuScreenControl& game_menu() { return static_cast<GameMenuScreenControl&>(*screen().game_menu()); }
};

TEST_F(InGame, ThePauseMenusButtonsCloseItWithTheirChoice)
{
    const struct {
        const char* name;
        // A pointer to the accessor lets the table name a button before the menu it belongs to
        // exists; the loop applies it to the new menu.
        qg::gui::StringPushButtonProp& (GameMenuScreenControl::*button)() const;
        int choice;
    } rows[] = {
        {"continue", &GameMenuScreenControl::continue_button, GameMenuControl::continue_game},
        {"options", &GameMenuScreenControl::options_button, GameMenuControl::open_options},
        {"save and exit", &GameMenuScreenControl::save_and_exit_button, GameMenuControl::save_and_exit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The first choice sticks, so each row needs a menu of its own. The second click on
        // Continue shows that a closed menu keeps its choice.
        GameMenuScreenControl pause(nullptr);
        EXPECT_FALSE(pause.closed());
        click(&(pause.*row.button)());
        EXPECT_TRUE(pause.closed());
        EXPECT_EQ(pause.choice(), row.choice);
        click(&pause.continue_button());
        EXPECT_EQ(pause.choice(), row.choice) << "only the first choice counts";
    }
}

TEST_F(InGame, APressOutsideThePauseMenuContinuesAndOneInsideOffTheButtonsDoesNothing)
{
    namespace qb = vanto::quobel;
    open_game_menu();
    GameMenuScreenControl& pause = game_menu();
    // A fixed size makes the two points below certain: 5; 5 from the corner lies inside 300 by
    // 200, and 400; 300 lies outside in both directions.
    pause.set_dimensions({300, 200});
    qb::Input input;
    // The position is stored in the input before the event is built on it. The event must be
    // accepted wherever it lands; the returned value tells whether it was also taken.
    const auto press_at = [&](int x, int y) {
        input.set_position({x, y});
        qb::SelectPressEvent press(input);
        EXPECT_TRUE(pause.accepts(press).value());
        return pause.handle(press).value();
    };
    const vanto::math::Point2<int> at = pause.absolute_position();
    EXPECT_TRUE(press_at(at.x + 5, at.y + 5)) << "taken, so nothing behind it is clicked";
    EXPECT_FALSE(pause.closed()) << "a press inside off the buttons";
    qb::SelectReleaseEvent release(input);
    EXPECT_TRUE(pause.accepts(release).value()) << "every event while it is open";

    EXPECT_TRUE(press_at(at.x + 400, at.y + 300));
    EXPECT_TRUE(pause.closed());
    EXPECT_EQ(pause.choice(), GameMenuControl::continue_game);
    // Choosing to continue closes the menu first, and the screen drops it some frames later. The
    // game stays attached throughout.
    ASSERT_TRUE(frames_until([&] { return screen().game_menu() == nullptr; }));
    EXPECT_NE(session().game(), nullptr);
    EXPECT_TRUE(game_shown());
}

TEST_F(InGame, SaveAndExitSavesAndTheMenuWelcomesTheHero)
{
    // A save from earlier would make the later check meaningless. With it gone, a saved game can
    // come only from the button.
    GameSession::delete_saved_game(*ann);
    EXPECT_FALSE(menu->logoff_button()->visible() && menu->last_game() != nullptr);
    open_game_menu();
    click(&game_menu().save_and_exit_button());
    frame();
    EXPECT_TRUE(GameSession::has_saved_game(*ann));
    EXPECT_EQ(session().game(), nullptr);
    // The game is detached in the first frame, but the main menu has to wait until the game screen
    // has left the stack.
    ASSERT_TRUE(frames_until([&] { return sys().top_screen() == menu.get(); }));
    frame();
    ASSERT_NE(menu->last_game(), nullptr) << "read again on the return";
    EXPECT_EQ(menu->last_game()->hero_name, u"Ode");
    EXPECT_TRUE(menu->buttons_shown());
    EXPECT_TRUE(menu->logoff_button()->visible());
    EXPECT_TRUE(menu->offers_continue());
}

TEST_F(InGame, OptionsOpenFromThePauseMenuAndCloseWithTheirButton)
{
    open_game_menu();
    click(&game_menu().options_button());
    // The pause menu has to close before the options appear, so this takes some frames; they then
    // lie on a screen of their own above the game.
    ASSERT_TRUE(frames_until([&] { return screen().options_control() != nullptr; }));
    auto* options = dynamic_cast<OptionsScreenControl*>(screen().options_control().get());
    ASSERT_NE(options, nullptr);
    frame();
    EXPECT_EQ(sys().top_screen(), screen().options_screen().get());
    options->cancel_button().click_callback()();
    ASSERT_TRUE(frames_until([&] { return screen().options_control() == nullptr; }));
    frame();
    EXPECT_EQ(sys().top_screen(), sys().game_screen().get());
}

// The winner with the place of the running game's record set by the test.
class PlacedWinner : public TaskWinnerScreenControl {
public:
    PlacedWinner(Scene* scene, int place) : TaskWinnerScreenControl(scene), place_(place) {}

protected:
    // Replaces the place the winner screen would find for the running game's record, so the test
    // needs no table in which the game really ranks there.
    int record_place() override { return place_; }

private:
    int place_;
};

TEST_F(InGame, TheTaskWinnersMovedRecordSlidesInTheHallOfFameUntilItsBackButton)
{
    // Puts the real window makers in, so that the winner screen opens the true hall of fame. The
    // maker for it is taken out again in the last line, because it would otherwise stay for later
    // tests.
    install_town_screen_makers();
    const std::shared_ptr<Game> game = attached();
    ASSERT_NE(game, nullptr);
    Scene* scene = game->current_scene ? game->current_scene.get() : game->pending_scene.get();
    ASSERT_NE(scene, nullptr);
    // The record stood at place 4 before and the winner reports 2, so the two differ and the
    // record counts as moved.
    hero_of_attached_game()->last_high_score_place = 4;
    PlacedWinner winner(scene, 2);
    winner.open_high_scores();
    auto* hall = dynamic_cast<HighScoresScreenControl*>(winner.high_score_table().control.get());
    ASSERT_NE(hall, nullptr) << "the real hall of fame";
    EXPECT_EQ(hall->parent(), &winner);
    // closed is a stored callable, so it is first checked for being set and then called. It must
    // turn true from the back button alone.
    ASSERT_TRUE(winner.high_score_table().closed);
    EXPECT_FALSE(winner.high_score_table().closed());
    hall->back_button().click_callback()();
    EXPECT_TRUE(winner.high_score_table().closed()) << "its back button closes it";
    TaskWinnerScreenControl::set_high_score_table_maker({});
}

} // namespace
