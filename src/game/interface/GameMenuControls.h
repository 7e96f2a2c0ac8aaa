#pragma once

// What the game screen asks of its in-game menu and its options panel:
// each records only that the player is done (and the menu his choice); the
// game screen carries the choice out.

#include "quobel/gui/Control.h"

namespace vanto::quobel_game::vor_lane {

// The in-game menu: closed once the player chose.  A select press outside
// the menu counts as Continue.
class GameMenuControl : public quobel::Control {
public:
    enum Choice { no_choice = 0, continue_game = 1, open_options = 2, save_and_exit = 3 };

    bool closed() const { return closed_; }
    int choice() const { return choice_; }
    void close(int choice)
    {
        choice_ = choice;
        closed_ = true;
    }

    // Every select press, wherever it lands.
    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;

private:
    bool closed_ = false;
    int choice_ = no_choice;
};

// The options panel: closed once the player is done.
class OptionsControl : public quobel::Control {
public:
    bool closed() const { return closed_; }
    void close() { closed_ = true; }

private:
    bool closed_ = false;
};

} // namespace vanto::quobel_game::vor_lane
