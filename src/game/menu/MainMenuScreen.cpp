#include "game/menu/MainMenuScreen.h"

#include "game/app/GameEvents.h"
#include "game/app/StartUser.h"
#include "game/app/VorlaneApp.h"
#include "game/menu/MenuButtons.h"
#include "game/menu/UserChoice.h"
#include "game/samples/SampleLoading.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/User.h"
#include "game_framework/render/ImageRenderable.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/GameApp.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "game_framework/screens/LayoutSize.h"
#include "platform/system/UserName.h"

namespace vanto::quobel_game::vor_lane {

namespace {
constexpr const char* menu_path = "root/gui/main_menu";
} // namespace

MainMenuScreen::MainMenuScreen(gui::GameScreenSystem& system) : gui::BaseMainMenuScreen(system) {}

MainMenuScreen::~MainMenuScreen() = default;

GameSession& MainMenuScreen::session() const
{
    return static_cast<GameSession&>(*game_screen_system().session());
}

void MainMenuScreen::create_menu(quobel::Control& menu_control)
{
    const std::shared_ptr<GameResources> resources = session().resources();
    session().high_scores().load(resources);
    install_cursors();
    const std::string path = menu_path;
    const std::string style = path + "/button_style";
    new_game_ = make_menu_button(menu_control, backs_, path + "/new_game", style, u"New game", resources);
    continue_ = make_menu_button(menu_control, backs_, path + "/continue", style, u"Continue", resources);
    exit_ = make_menu_button(menu_control, backs_, path + "/exit", style, u"Exit", resources);
    new_game_->set_on_click([this] { on_new_game(); });
    continue_->set_on_click([this] { on_continue(); });
    exit_->set_on_click([this] { on_exit(); });

    if (choose_start_user(session()) == StartChoice::start_new_game)
        new_game();
    update_continue();
}

void MainMenuScreen::reveal_menu() { revealed_ = true; }

std::shared_ptr<BaseRenderable> MainMenuScreen::create_background_renderable()
{
    if (const std::shared_ptr<GameResources> resources = session().resources())
        if (std::shared_ptr<Kivo::Image> picture = resources->get_image("menu/background"))
            return std::make_shared<ImageRenderable>(std::move(picture));
    return gui::BaseMainMenuScreen::create_background_renderable();
}

std::shared_ptr<BaseProgressRenderable> MainMenuScreen::create_progress_renderable()
{
    const math::Dimensions2<int> size = gui::application_layout_size();
    return std::make_shared<LoadingBarRenderable>(size.width, size.height);
}

void MainMenuScreen::install_cursors()
{
    gui::GameScreenSystem& system = game_screen_system();
    system.app().SetCursorDrawer(gui::normal_cursor_id, system.make_cursor_drawer("normal"));
    std::shared_ptr<Kivo::BaseCursorDrawer> hand = system.make_cursor_drawer("hand");
    system.app().SetCursorDrawer(gui::hand_cursor_id, hand);
    system.app().SetCursorDrawer(gui::hand_cursor_id + 1, hand);
}

void MainMenuScreen::on_calculate()
{
    gui::BaseMainMenuScreen::on_calculate();
    update_continue();
}

void MainMenuScreen::update_continue()
{
    if (!continue_)
        return;
    const std::shared_ptr<logic::User> user = session().user();
    continue_->set_visible(user != nullptr && GameSession::has_saved_game(*user));
}

void MainMenuScreen::on_new_game()
{
    if (game_screen_system().session()->game())
        return;
    if (!session().user())
        create_default_user(session().user_manager(), session());
    new_game();
}

void MainMenuScreen::new_game() { start_new_game(session(), create_game(), hero_name()); }

void MainMenuScreen::on_continue()
{
    const std::shared_ptr<logic::User> user = session().user();
    if (!user || !GameSession::has_saved_game(*user) || session().game())
        return;
    session().dispatcher().dispatch(logic::BaseAction(load_game_id));
}

// Leaving the menu ends the run, unless the exit survey shows first.
void MainMenuScreen::on_exit()
{
    game_screen_system().pop_screen();
    if (auto* app = dynamic_cast<VorlaneApp*>(&game_screen_system().app()))
        app->show_exit_survey();
}

std::shared_ptr<Game> MainMenuScreen::create_game() { return std::make_shared<Game>(); }

std::u16string MainMenuScreen::hero_name() { return platform::LoginUserName(); }

} // namespace vanto::quobel_game::vor_lane
