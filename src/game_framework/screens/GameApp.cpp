/*
 * Ties the life of one owned screen system to the application. The close test and the focus events
 * read the same pointer, so both also work before a system exists.
 */
#include "game_framework/screens/GameApp.h"

#include "game_framework/Identifiers.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/GameScreenSystem.h"

namespace vanto::quobel_game::gui {

App::App() = default;

// The system keeps a reference to this application, so it goes first, while the application's base
// part is still alive.
App::~App() { screen_system_.reset(); }

GameScreenSystem* App::make_game_screen_system() { return new GameScreenSystem(*this); }

quobel::ScreenSystem* App::create_screen_system()
{
    // The old system is destroyed before its successor is made, so the two never overlap.
    screen_system_.reset();
    screen_system_.reset(make_game_screen_system());
    screen_system_->init();
    return screen_system_.get();
}

bool App::can_close() { return screen_system_ == nullptr || screen_system_->stack_size() == 0; }

void App::on_got_focus()
{
    if (screen_system_ != nullptr && screen_system_->session() != nullptr)
        screen_system_->session()->dispatcher().dispatch(logic::BaseAction(app_got_focus_id));
}

void App::on_lost_focus()
{
    if (screen_system_ != nullptr && screen_system_->session() != nullptr)
        screen_system_->session()->dispatcher().dispatch(logic::BaseAction(app_lost_focus_id));
}

} // namespace vanto::quobel_game::gui
