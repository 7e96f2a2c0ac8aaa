// A new game's character wizard played as a player who leaves it as it
// stands would; shared by the start-up harness and the benchmarks that run
// inside the sample game.
#pragma once

#include "game/app/RunGame.h"
#include "game/make_character/MakeCharacterScreenControl.h"
#include "game/menu/MainMenuScreen.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/gui/Events.h"

namespace wizard_play {

// Called once a frame: once the wizard's panels have arrived and take
// input, a press beside the name box and Next; then casual; a tutorial
// question is answered yes.
inline void play_wizard(const vanto::quobel_game::vor_lane::GameRunView& view)
{
    using Wizard = vanto::quobel_game::vor_lane::MakeCharacterScreenControl;
    Wizard* wizard = view.menu != nullptr ? view.menu->wizard().get() : nullptr;
    if (wizard == nullptr || view.menu->showing_control() != nullptr)
        return;
    if (wizard->state() == Wizard::State::choosing && wizard->mover().is_shown(Wizard::next_button_name)) {
        vanto::quobel::Input input;
        input.set_position({1000, 10});
        wizard->character_panel().handle(vanto::quobel::SelectPressEvent(input));
        wizard->next();
    } else if (wizard->difficulty_panel() && !wizard->difficulty_panel()->is_chosen() &&
               wizard->mover().is_shown(Wizard::select_difficult_level_control)) {
        wizard->difficulty_panel()->choose_mode(0);
    } else if (wizard->confirm_box() && !wizard->confirm_box()->is_closed() &&
               wizard->mover().is_shown(Wizard::confirm_dialog)) {
        wizard->confirm_box()->on_button("yes");
    }
}

} // namespace wizard_play
