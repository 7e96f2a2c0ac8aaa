// The main menu, the in-game menu and the options panel: who plays when the
// menu comes up, Continue shown only while a save exists, what each button
// does to the session, and the in-game menu's choices on a real game
// screen.

#include "game/menu/GameMenu.h"
#include "game/menu/MainMenuScreen.h"
#include "game/menu/OptionsPanel.h"
#include "game/menu/UserChoice.h"
#include "game/samples/SampleLoading.h"

#include "game/app/GameEvents.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/town/InterfaceControl.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/User.h"
#include "game_framework/screens/LayoutSize.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"

#include "game_framework/screens/ScreensTestSupport.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vanto::quobel_game::vor_lane;
namespace logic = vanto::quobel_game::logic;
namespace qg = vanto::quobel_game;

std::string& profiles_folder()
{
    static std::string folder;
    return folder;
}

class System : public screens_test::TestScreenSystem {
public:
    using screens_test::TestScreenSystem::TestScreenSystem;
    std::shared_ptr<logic::BaseGameSession> create_session() override
    {
        return std::make_shared<GameSession>(profiles_folder());
    }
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
    SceneFactory scene_factory() const override
    {
        return [](const std::string&) { return std::shared_ptr<Scene>(); };
    }
};

class TestMenu : public MainMenuScreen {
public:
    using MainMenuScreen::MainMenuScreen;
    using MainMenuScreen::create_progress_renderable;
    bool scene_less = false;

protected:
    std::shared_ptr<Game> create_game() override
    {
        if (scene_less)
            return std::make_shared<SceneLessGame>();
        return MainMenuScreen::create_game();
    }
    std::u16string hero_name() override { return u"Mira"; }
};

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

TEST(StartUser, ChoosesTheUserOrStartsANewGameForTheFirstProfile)
{
    enum Profiles { none, readable_last, no_last, last_not_listed, chosen_already };
    const struct {
        const char* name;
        Profiles profiles;
        StartChoice choice;
        std::u16string user; // empty: no user chosen
        std::set<std::u16string> names;
    } rows[] = {
        {"no profile at all", none, StartChoice::start_new_game, u"User_0", {u"User_0"}},
        {"the last user reads", readable_last, StartChoice::show_menu, u"Ann", {u"Ann", u"Bo"}},
        // The one profile stands in for a lost record of the last user.
        {"profiles but no last user", no_last, StartChoice::show_menu, u"Bo", {u"Bo"}},
        {"the last user is no longer listed", last_not_listed, StartChoice::show_menu, u"Bo", {u"Bo"}},
        {"a user is chosen already", chosen_already, StartChoice::show_menu, u"Cy", {u"Bo"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform_test::ScratchFolder folder;
        GameSession session(folder.path());
        logic::UserManager& users = session.user_manager();
        switch (row.profiles) {
        case none:
            break;
        case readable_last:
            make_profile(users, u"Bo", false);
            make_profile(users, u"Ann", true);
            break;
        case no_last:
            make_profile(users, u"Bo", false);
            break;
        case last_not_listed:
            make_profile(users, u"Bo", false);
            users.set_last_user(u"Gone");
            break;
        case chosen_already:
            make_profile(users, u"Bo", true);
            session.set_user(std::make_shared<logic::User>(u"Cy", "7"));
            break;
        }
        EXPECT_EQ(choose_start_user(session), row.choice);
        EXPECT_EQ(session.user() ? session.user()->name() : std::u16string(), row.user);
        EXPECT_EQ(names_of(users), row.names) << "no profile is made or deleted but the first one";
        if (row.profiles == none) {
            EXPECT_EQ(users.last_user_name(), u"User_0");
        }
        EXPECT_EQ(session.game(), nullptr);
        session.set_user(nullptr);
    }
}

struct Menus : screens_test::GameScreensFixture {
    platform_test::ScratchFolder profiles;
    std::vector<std::string> trace;
    std::unique_ptr<TestMenu> menu;

    bool make_system_at_once() const override { return false; }

    void SetUp() override
    {
        GameScreensFixture::SetUp();
        profiles_folder() = profiles.path();
        app.reset();
        app = std::make_unique<TestApp>();
        // The layouts stay the test's own, in memory.
        vanto::quobel::PropertyManagers::set_instance(&managers);
        app->create_screen_system();
        dispatcher().add_handler(load_game_id, [this](const logic::BaseAction&) { trace.push_back("load_game"); });
    }
    void TearDown() override
    {
        if (session().game())
            session().detach_game();
        frame();
        sys().pop_all_screens();
        frame();
        menu.reset();
        GameScreensFixture::TearDown();
    }

    GameSession& session() { return static_cast<GameSession&>(*sys().session()); }
    logic::UserManager& users() { return session().user_manager(); }
    void frame() { sys().calculate(); }
    // The menu on the stack and built (the session has no resources to
    // load).
    TestMenu& open_menu()
    {
        menu = std::make_unique<TestMenu>(sys());
        sys().push_screen(*menu);
        frame();
        EXPECT_TRUE(menu->menu_built());
        return *menu;
    }
    void save_a_game(const logic::User& user)
    {
        ASSERT_TRUE(session().save_game(std::make_shared<Game>(), user).saved());
        ASSERT_TRUE(GameSession::has_saved_game(user));
    }
    void click(qg::gui::StringPushButtonProp* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->click_callback());
        button->click_callback()();
    }
    std::shared_ptr<HeroSceneObject> hero_of_attached_game()
    {
        auto game = std::dynamic_pointer_cast<Game>(session().game());
        if (!game || !game->pending_scene)
            return nullptr;
        return game->pending_scene->hero();
    }
};

TEST_F(Menus, TheFirstStartMakesUser0AndPushesANewGameAtOnce)
{
    open_menu();
    ASSERT_NE(session().user(), nullptr);
    EXPECT_EQ(session().user()->name(), u"User_0");
    const std::shared_ptr<HeroSceneObject> hero = hero_of_attached_game();
    ASSERT_NE(hero, nullptr) << "a new game with its main scene is attached";
    EXPECT_EQ(hero->name, u"Mira");
    EXPECT_EQ(hero->look_set, "boy_set");
    EXPECT_TRUE(sys().game_screen_shown()) << "its screen is pushed, not kept waiting";
    frame();
    EXPECT_EQ(sys().top_screen(), sys().game_screen().get());
}

// The menu's own load (after the logos) shows the bar the town loads
// behind, not a second look of its own.
TEST_F(Menus, TheMenusLoadShowsTheTownsLoadingBar)
{
    const vanto::math::Dimensions2<int> size = qg::gui::application_layout_size();
    const auto picture = [&](qg::BaseProgressRenderable& bar) {
        Kivo::MemoryImage image;
        image.Create(size.width, size.height);
        image.Clear();
        {
            Kivo::Graphics g(&image);
            bar.set_progress(0.5f);
            bar.draw(g);
        }
        const std::uint32_t* bits = image.GetBits();
        return std::vector<std::uint32_t>(bits, bits + static_cast<std::size_t>(size.width) * size.height);
    };
    TestMenu screen(sys());
    const std::shared_ptr<qg::BaseProgressRenderable> menu_bar = screen.create_progress_renderable();
    ASSERT_NE(menu_bar, nullptr);
    LoadingBarRenderable town_bar(size.width, size.height);
    const std::vector<std::uint32_t> seen = picture(*menu_bar);
    EXPECT_EQ(seen, picture(town_bar));
    const vanto::math::Point2<int> at = town_bar.bar_position();
    const std::uint32_t filled = seen.at(static_cast<std::size_t>(at.y + 10) * size.width + at.x + 10);
    EXPECT_NE(filled & 0xFFFFFFu, 0xFFFFFFu) << "not the plain white bar";
}

TEST_F(Menus, ContinueIsShownOnlyWhileTheUserHasASavedGame)
{
    const std::shared_ptr<logic::User> ann = make_profile(users(), u"Ann", true);
    save_a_game(*ann);
    open_menu();
    ASSERT_NE(session().user(), nullptr);
    EXPECT_EQ(session().user()->name(), u"Ann");
    EXPECT_EQ(session().game(), nullptr) << "with a profile the menu waits for the player";
    EXPECT_TRUE(menu->new_game_button()->visible());
    EXPECT_TRUE(menu->exit_button()->visible());
    EXPECT_TRUE(menu->continue_button()->visible());

    GameSession::delete_saved_game(*session().user());
    frame();
    EXPECT_FALSE(menu->continue_button()->visible());
    click(menu->continue_button());
    EXPECT_TRUE(trace.empty()) << "no load is asked without a save";

    save_a_game(*session().user());
    frame();
    EXPECT_TRUE(menu->continue_button()->visible());

    session().set_user(nullptr);
    frame();
    EXPECT_FALSE(menu->continue_button()->visible()) << "no user, no save";
}

TEST_F(Menus, ContinueAsksTheSessionToLoadTheSavedGame)
{
    const std::shared_ptr<logic::User> ann = make_profile(users(), u"Ann", true);
    save_a_game(*ann);
    open_menu();
    click(menu->continue_button());
    EXPECT_EQ(trace, (std::vector<std::string>{"load_game"}));
    frame(); // the session's update carries the load out
    ASSERT_NE(session().game(), nullptr);
    EXPECT_TRUE(sys().game_screen_shown());
}

TEST_F(Menus, NewGameStartsAGameAndLeavesTheSaveUntilItIsSavedOver)
{
    const std::shared_ptr<logic::User> ann = make_profile(users(), u"Ann", true);
    save_a_game(*ann);
    open_menu();
    click(menu->new_game_button());
    const std::shared_ptr<HeroSceneObject> hero = hero_of_attached_game();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->name, u"Mira");
    EXPECT_EQ(hero->look_set, "boy_set");
    EXPECT_TRUE(sys().game_screen_shown());
    EXPECT_TRUE(GameSession::has_saved_game(*session().user()));
    EXPECT_EQ(names_of(users()), (std::set<std::u16string>{u"Ann"}));
}

TEST_F(Menus, NewGameWithoutARecordOfTheLastUserPlaysAsTheOneProfileAndMakesNoOther)
{
    make_profile(users(), u"Bo", false);
    open_menu();
    ASSERT_NE(session().user(), nullptr);
    EXPECT_EQ(session().user()->name(), u"Bo");
    click(menu->new_game_button());
    EXPECT_EQ(session().user()->name(), u"Bo");
    EXPECT_NE(hero_of_attached_game(), nullptr);
    EXPECT_EQ(names_of(users()), (std::set<std::u16string>{u"Bo"}));
}

TEST_F(Menus, ANewGameWithoutAMainSceneAttachesNothing)
{
    make_profile(users(), u"Ann", true);
    open_menu();
    menu->scene_less = true;
    click(menu->new_game_button());
    EXPECT_EQ(session().game(), nullptr);
    EXPECT_FALSE(start_new_game(session(), std::make_shared<SceneLessGame>(), u"Mira"));
    EXPECT_FALSE(start_new_game(session(), nullptr, u"Mira"));
    EXPECT_EQ(session().game(), nullptr);
    frame();
    EXPECT_EQ(sys().top_screen(), menu.get());
}

TEST_F(Menus, ExitTakesTheMenuOffAndLetsTheApplicationClose)
{
    make_profile(users(), u"Ann", true);
    open_menu();
    EXPECT_FALSE(app->can_close());
    click(menu->exit_button());
    frame();
    EXPECT_EQ(sys().stack_size(), 0u);
    EXPECT_TRUE(app->can_close());
}

TEST_F(Menus, TheInGameMenuButtonsCloseItWithTheirChoice)
{
    const struct {
        const char* name;
        qg::gui::StringPushButtonProp& (GameMenu::*button)() const;
        int choice;
    } rows[] = {
        {"continue", &GameMenu::continue_button, GameMenuControl::continue_game},
        {"options", &GameMenu::options_button, GameMenuControl::open_options},
        {"save and exit", &GameMenu::save_and_exit_button, GameMenuControl::save_and_exit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GameMenu game_menu({800, 600}, nullptr);
        EXPECT_EQ(game_menu.position(), (vanto::math::Point2<int>(240, 180))) << "centred";
        EXPECT_FALSE(game_menu.closed());
        click(&(game_menu.*row.button)());
        EXPECT_TRUE(game_menu.closed());
        EXPECT_EQ(game_menu.choice(), row.choice);
        // A second click before the menu has gone changes nothing.
        click(&game_menu.save_and_exit_button());
        click(&game_menu.continue_button());
        EXPECT_EQ(game_menu.choice(), row.choice);
    }
    OptionsPanel options({800, 600}, nullptr);
    EXPECT_FALSE(options.closed());
    EXPECT_FALSE(options.close_button().label().empty());
    click(&options.close_button());
    EXPECT_TRUE(options.closed());
}

struct InGame : Menus {
    std::shared_ptr<logic::User> ann;

    void SetUp() override
    {
        Menus::SetUp();
        ann = make_profile(users(), u"Ann", true);
        open_menu();
        click(menu->new_game_button());
        frame();
        ASSERT_EQ(sys().top_screen(), sys().game_screen().get());
    }
    GameScreen& screen() { return static_cast<GameScreen&>(*sys().game_screen()); }
    // Frames until the condition holds (the panels slide), at most ten
    // seconds of them.
    template <class Condition>
    void frames_until(Condition condition)
    {
        for (int i = 0; i < 1000 && !condition(); ++i)
            frame();
        EXPECT_TRUE(condition());
    }
    // The menu slid in; its slides and those of the options take a frame.
    void open_game_menu()
    {
        screen().arrive().set_speeds(1e9f, 0.0f);
        dispatcher().dispatch(logic::BaseAction(want_game_menu_id));
        ASSERT_NE(dynamic_cast<GameMenu*>(screen().game_menu().get()), nullptr);
        frames_until([this] { return screen().arrive().is_shown(game_menu_control_key); });
    }
    GameMenu& game_menu() { return static_cast<GameMenu&>(*screen().game_menu()); }
};

TEST_F(InGame, TheHudMenuButtonOpensTheInGameMenu)
{
    auto game = std::dynamic_pointer_cast<Game>(session().game());
    ASSERT_NE(game, nullptr);
    const std::shared_ptr<Scene> scene = game->current_scene ? game->current_scene : game->pending_scene;
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->interface_object(), nullptr);
    const std::shared_ptr<InterfaceControl> hud = scene->interface_object()->control();
    ASSERT_NE(hud, nullptr) << "the HUD is built once the scene's resources are in";
    auto* button = dynamic_cast<qg::gui::StringPushButtonProp*>(hud->menu_and_buttons().text_button("/menu"));
    ASSERT_NE(button, nullptr) << "laid out";
    EXPECT_EQ(button->label(), u"Menu") << "labelled even without a layout";
    EXPECT_EQ(screen().game_menu(), nullptr);
    click(button);
    ASSERT_NE(dynamic_cast<GameMenu*>(screen().game_menu().get()), nullptr);
    EXPECT_FALSE(game_menu().closed());
}

TEST_F(InGame, OptionsOpenFromTheMenuAndCloseWithTheirButton)
{
    open_game_menu();
    click(&game_menu().options_button());
    frame();
    frame();
    auto* options = dynamic_cast<OptionsPanel*>(screen().options_control().get());
    ASSERT_NE(options, nullptr);
    frame(); // the options screen's push; the options slide in
    EXPECT_EQ(sys().top_screen(), screen().options_screen().get());
    click(&options->close_button());
    frame(); // the slide out starts
    frame(); // it arrives: released
    EXPECT_EQ(screen().options_control(), nullptr);
    frame(); // the options screen's pop
    EXPECT_EQ(sys().top_screen(), sys().game_screen().get());
}

TEST_F(InGame, SaveAndExitSavesTheGameAndTheMenuOffersContinue)
{
    GameSession::delete_saved_game(*ann);
    open_game_menu();
    click(&game_menu().save_and_exit_button());
    frame();
    EXPECT_TRUE(GameSession::has_saved_game(*ann));
    EXPECT_EQ(session().game(), nullptr);
    frame();
    frame();
    EXPECT_EQ(sys().top_screen(), menu.get());
    EXPECT_TRUE(menu->continue_button()->visible());
}

TEST_F(InGame, ContinueClosesTheMenuAndTheGameGoesOn)
{
    open_game_menu();
    click(&game_menu().continue_button());
    frame();
    frame();
    EXPECT_EQ(screen().game_menu(), nullptr);
    EXPECT_NE(session().game(), nullptr);
    EXPECT_EQ(sys().top_screen(), sys().game_screen().get());
}

// A select press outside the in-game menu counts as Continue; one inside it
// is the buttons' own, and other cursor events are not the menu's.
TEST_F(InGame, ASelectPressOutsideTheMenuCountsAsContinue)
{
    namespace qb = vanto::quobel;
    open_game_menu();
    GameMenu& menu = game_menu();
    qb::Input input;
    const auto press_at = [&](int x, int y) {
        input.set_position({x, y});
        qb::SelectPressEvent press(input);
        EXPECT_TRUE(menu.accepts(press).value());
        return menu.handle(press).value();
    };
    ASSERT_TRUE(menu.inside({512, 384})) << "the menu is centred";
    EXPECT_FALSE(press_at(512, 384));
    EXPECT_FALSE(menu.closed()) << "a press inside the menu";
    qb::SelectReleaseEvent release(input);
    input.set_position({5, 5});
    EXPECT_FALSE(menu.accepts(release).value());
    qb::ContextPressEvent context(input);
    EXPECT_FALSE(menu.accepts(context).value());

    EXPECT_TRUE(press_at(5, 5));
    EXPECT_TRUE(menu.closed());
    EXPECT_EQ(menu.choice(), GameMenuControl::continue_game);
    EXPECT_FALSE(press_at(1000, 700)) << "a closed menu takes no more presses";
    frame();
    frame();
    EXPECT_EQ(screen().game_menu(), nullptr);
    EXPECT_NE(session().game(), nullptr);
    EXPECT_EQ(sys().top_screen(), sys().game_screen().get());
}

} // namespace
