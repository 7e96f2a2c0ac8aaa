#pragma once

// Scripted input for headless runs of the game (tests, screenshots, bug
// reports): one command a line, each run right after a presented frame.
// A line begins with the frame it runs after, absolute ("40") or counted
// from the frame the previous command ran at ("+3"; "+0" runs it at once).
//
//   AT move X Y         the pointer moves to (X, Y) in the window
//   AT click X Y        the pointer moves there and the left button clicks
//   AT right-click X Y  the pointer moves there and the right button clicks
//   AT press X Y        the pointer moves there and the left button goes down
//   AT drag X Y         the pointer moves there with the button held
//   AT release X Y      the pointer moves there and the left button comes up
//   AT wheel N          the wheel turns N steps (negative: towards the player)
//   AT type TEXT        the rest of the line arrives as typed characters
//   AT key K            a key press: a virtual key number, one letter or
//                       digit, or escape, enter, space, tab, backspace,
//                       left, right, up, down
//   AT down K           the key goes down and stays held (ctrl, shift too)
//   AT up K             the held key is released
//   AT click NODE       a click on the centre of the visible control bound
//                       to the layout node (its full name)
//   AT right-click NODE a right click there
//   AT click-shown NODE the same, when that control is shown; nothing
//                       otherwise (for a box that only some days bring)
//   AT hover NODE       the pointer moves to that centre
//   AT click-object N   a click on the map object named N, on its picture
//   AT click-item N     a click on the centre of the open building screen's
//                       button of the item named N (a plate, a show)
//   AT hover-item N     the pointer moves to that centre
//   AT snapshot FILE    the presented frame is written there as a PNG
//   AT close            the window is asked to close
//   AT expect WHAT      the run fails unless WHAT holds now
//   AT expect WHAT NAME an expectation about something named (a building,
//                       the day counted from 1, the task set in progress)
//   AT wait WHAT [S]    the lines after it wait until WHAT holds; the run
//                       fails when it has not after S seconds of game time
//                       (30 when not given)
//   tutorial off        (no frame) the games this run starts begin without
//                       the tutorial, for scripts that test something else
//
// WHAT names one of the run's expectations (the game's table in
// ScriptExpectations.cpp, the sample runs' beside them); a script naming
// another is refused before the run.  An expectation that fails is
// reported at the end and the script goes on; a wait that runs out, or a
// node or object that is unknown or hidden, ends the run at once.  Either
// way the run ends with status 1, with log lines naming the script's line,
// and the frame at the failure is written beside the run's output.
//
// "#" starts a comment (so a typed text cannot hold one).  Absolute frames
// must not go down from one to the next.

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vanto::quobel_game::vor_lane {

struct InputCommand {
    enum class Kind {
        Move,
        Click,
        RightClick,
        Press,
        Drag,
        Release,
        Wheel,
        Type,
        Key,
        KeyDown,
        KeyUp,
        ClickNode,
        RightClickNode,
        ClickShownNode,
        HoverNode,
        ClickObject,
        ClickItem,
        HoverItem,
        Snapshot,
        Close,
        Expect,
        Wait,
        TutorialOff,
    };
    // The frame it runs after; with `relative`, frames after the frame the
    // previous command ran at.
    long frame = 0;
    bool relative = false;
    Kind kind = Kind::Move;
    int x = 0;
    int y = 0;
    std::uint32_t key = 0;
    int steps = 0;        // wheel
    double seconds = 30;  // wait
    // The expectation, node, object, typed text or file; "GROUP SPELL" to
    // learn.
    std::string text;
    int line = 0;
};

// One expectation a script can name: its word, what is wrong when it does
// not hold, and the test on what the run shows.  Each run keeps a table of
// them; a new one is a new row.
template <class View>
struct Expectation {
    std::string_view name;
    std::string_view failure;
    bool (*holds)(const View& view);
    // Set instead of `holds` for an expectation about something named: the
    // script gives the name after the word ("screen ratusha"), and the
    // failure is followed by it.
    bool (*holds_named)(const View& view, std::string_view name) = nullptr;
};

// The word of an expectation that takes a name, as its table lists it.
inline std::string named_expectation(std::string_view name) { return std::string(name) + " NAME"; }

// The names of a table, for the reader.
template <class View, std::size_t N>
std::vector<std::string_view> expectation_names(const Expectation<View> (&table)[N])
{
    std::vector<std::string_view> names;
    // Node-based, so that the views of earlier tables stay valid.
    static std::list<std::string> named;
    for (const auto& row : table) {
        if (row.holds_named == nullptr) {
            names.push_back(row.name);
            continue;
        }
        named.push_back(named_expectation(row.name));
        names.push_back(named.back());
    }
    return names;
}

// Empty when the named row holds for the view, else its failure.
template <class View, std::size_t N>
std::string check_expectation(const Expectation<View> (&table)[N], std::string_view name, const View& view)
{
    const std::size_t space = name.find(' ');
    const std::string_view word = name.substr(0, space);
    const std::string_view object = space == std::string_view::npos ? std::string_view() : name.substr(space + 1);
    for (const auto& row : table) {
        if (row.name != word || (row.holds_named != nullptr) != (space != std::string_view::npos))
            continue;
        if (row.holds_named != nullptr)
            return row.holds_named(view, object) ? std::string()
                                                 : std::string(row.failure) + " \"" + std::string(object) + "\"";
        return row.holds(view) ? std::string() : std::string(row.failure);
    }
    return "no expectation \"" + std::string(name) + "\" in this run";
}

// The commands, or nothing with `error` naming the first bad line.
// `expectations` are the names "expect" and "wait" may use.
std::optional<std::vector<InputCommand>> parse_input_script(std::string_view text, std::string& error,
                                                            const std::vector<std::string_view>& expectations);

// The script has a "tutorial off" line.
bool script_turns_tutorial_off(const std::vector<InputCommand>& commands);

// What a script reaches of the running game.
class InputScriptHost {
public:
    struct Point {
        int x = 0;
        int y = 0;
    };

    virtual ~InputScriptHost() = default;
    // Empty when the expectation holds, else what is wrong.
    virtual std::string check(const std::string& expectation) = 0;
    // The game time, in milliseconds.
    virtual long long game_ms() const = 0;
    // The centre of the visible control bound to the node, or nothing with
    // the reason in `why`.
    virtual std::optional<Point> node_centre(const std::string& node, std::string& why);
    // A point on the picture of the named map object, or nothing with why.
    virtual std::optional<Point> object_point(const std::string& name, std::string& why);
    // The centre of the open building screen's button of the named item, or
    // nothing with why.
    virtual std::optional<Point> item_centre(const std::string& name, std::string& why);
    // Writes the presented frame as a PNG; false when it could not.
    virtual bool snapshot(const std::string& path);
};

// Plays the commands into the headless backend as frames are presented.
class InputScriptRunner {
public:
    // A failure that ends the run writes the frame to `failure_snapshot`
    // unless it is empty.
    InputScriptRunner(std::vector<InputCommand> commands, InputScriptHost& host, std::string failure_snapshot = {});

    // Runs every command due after this frame.
    void on_frame(long frame);

    std::size_t commands_run() const { return next_; }
    std::size_t command_count() const { return commands_.size(); }
    // The failures, one line each; empty while all held.
    const std::vector<std::string>& failures() const { return failures_; }
    // A failure that ends the run has happened: nothing more runs.
    bool stopped() const { return stopped_; }
    // Logs the failures and, when not all held or not every command ran, a
    // summary naming the line it stopped at; true when the script ran
    // through and held.
    bool report() const;

private:
    // False when the command holds the script (a wait) or ended it.
    bool run(const InputCommand& command, long frame);
    void stop(const InputCommand& command, long frame, const std::string& why);

    std::vector<InputCommand> commands_;
    InputScriptHost& host_;
    std::string failure_snapshot_;
    std::size_t next_ = 0;
    long last_frame_ = 0;
    // The game time the current wait began at, while one waits.
    std::optional<long long> wait_start_;
    std::vector<std::string> failures_;
    bool stopped_ = false;
};

} // namespace vanto::quobel_game::vor_lane
