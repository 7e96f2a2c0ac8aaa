#pragma once

// Scripted input for headless runs of the game (tests and screenshots): one
// command a line, each run right after the presented frame of its number.
//
//   FRAME move X Y        the pointer moves to (X, Y) in the window
//   FRAME click X Y       the pointer moves there and the left button clicks
//   FRAME key K           a key press: a virtual key number, one letter or
//                         digit, or escape, enter, space
//   FRAME down K          the key goes down and stays held (ctrl, shift too)
//   FRAME up K            the held key is released
//   FRAME close           the window is asked to close
//   FRAME expect sample   the run fails unless the sample screen is shown
//   FRAME expect tooltip  the run fails unless a tooltip is shown
//   FRAME expect hand     the run fails unless the hand cursor is chosen
//   FRAME expect normal   the run fails unless the normal cursor is chosen
//   FRAME expect editing  the run fails unless the layout editor is editing
//   FRAME expect game     the run fails unless the sample game's screen is shown
//   FRAME expect dialog   the run fails unless the game screen shows the dialog
//   FRAME expect nodialog the run fails unless the game screen shows no dialog
//   FRAME expect box      the run fails unless the quit box is open
//   FRAME expect nobox    the run fails unless the game screen shows no quit box
//   FRAME expect menu     the run fails unless the main menu is shown
//   FRAME expect continue the run fails unless the main menu offers Continue
//   FRAME expect nocontinue  the run fails if the main menu offers Continue
//   FRAME expect town     the run fails unless the town is loaded, shown and running
//   FRAME expect gamemenu the run fails unless the in-game menu is open
//
// What "game", "dialog" and "box" look at depends on the run: the sample
// game's screen in the sample runs, the town's game screen in the game.
//
// "#" starts a comment.  Frames must not go down from one command to the next.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vanto::quobel_game::vor_lane {

struct InputCommand {
    enum class Kind {
        Move,
        Click,
        Key,
        KeyDown,
        KeyUp,
        Close,
        ExpectSample,
        ExpectTooltip,
        ExpectHand,
        ExpectNormal,
        ExpectEditing,
        ExpectGame,
        ExpectDialog,
        ExpectNoDialog,
        ExpectBox,
        ExpectNoBox,
        ExpectMenu,
        ExpectContinue,
        ExpectNoContinue,
        ExpectTown,
        ExpectGameMenu
    };
    long frame = 0;
    Kind kind = Kind::Move;
    int x = 0;
    int y = 0;
    std::uint32_t key = 0;
    int line = 0;
};

// The commands, or nothing with `error` naming the first bad line.
std::optional<std::vector<InputCommand>> parse_input_script(std::string_view text, std::string& error);

// Answers an expectation of the script for the running game: empty when it
// holds, else what is wrong ("the quit box is not open").
using ExpectationCheck = std::function<std::string(InputCommand::Kind)>;

// Plays the commands into the headless backend as frames are presented.
class InputScriptRunner {
public:
    InputScriptRunner(std::vector<InputCommand> commands, ExpectationCheck check);

    // Runs every command due at this frame.
    void on_frame(long frame);

    std::size_t commands_run() const { return next_; }
    std::size_t command_count() const { return commands_.size(); }
    // The failed expectations, one line each; empty while all held.
    const std::vector<std::string>& failures() const { return failures_; }
    // Logs the failed expectations and, when not all held or not every
    // command ran, a summary; true when the script ran through and held.
    bool report() const;

private:
    void run(const InputCommand& command);

    std::vector<InputCommand> commands_;
    ExpectationCheck check_;
    std::size_t next_ = 0;
    std::vector<std::string> failures_;
};

} // namespace vanto::quobel_game::vor_lane
