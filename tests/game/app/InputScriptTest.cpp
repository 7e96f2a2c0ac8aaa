// The scripted input of headless runs: what a script reads as, the first
// bad line it is refused at, when each command runs against the frames and
// the game time, how waits hold the lines after them, and what ends a run.

#include "game/app/CommandLine.h"
#include "game/app/InputScript.h"
#include "game/app/ScriptExpectations.h"
#include "game/samples/RunSamples.h"
#include "game/scene/Scene.h"
#include "game/tasks/TasksSceneObject.h"

#include "platform/ScratchFolder.h"
#include "platform/window/VirtualKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vl = vanto::quobel_game::vor_lane;
using vl::InputCommand;
using vl::parse_input_script;
using Kind = InputCommand::Kind;

namespace {

// The expectations this file's small scripts may name; the parser refuses any other. The views
// point at literals, so they stay valid for the whole run.
const std::vector<std::string_view> input_script_names{"menu", "town", "dialog", "gamemenu", "continue"};

std::optional<std::vector<InputCommand>> parse(const std::string& text, std::string& error)
{
    return parse_input_script(text, error, input_script_names);
}

// A run as the script sees it: expectations answered from a map (a name
// missing there holds), nodes and objects placed by name, the game time
// set by the test, snapshots recorded.
class FakeHost : public vl::InputScriptHost {
public:
    // An empty answer means the expectation holds; any other text is the reason the runner puts
    // into its failure.
    std::string check(const std::string& expectation) override
    {
        // Noted before the answer is looked up, so a wait that asks again on each frame leaves one
        // entry per frame.
        asked.emplace_back(frame, expectation);
        const auto found = failing.find(expectation);
        return found == failing.end() ? std::string() : found->second;
    }
    long long game_ms() const override { return ms; }
    // Fills `why` only when the node is missing; the runner quotes that text after the line and
    // frame of the failure.
    std::optional<Point> node_centre(const std::string& node, std::string& why) override
    {
        const auto found = nodes.find(node);
        if (found == nodes.end()) {
            why = "no control is bound to the layout node " + node;
            return std::nullopt;
        }
        return found->second;
    }
    bool snapshot(const std::string& path) override
    {
        snapshots.push_back(path);
        return true;
    }

    // Set by present for stamping `asked`; the runner gets its frame number separately through
    // on_frame.
    long frame = 0;
    long long ms = 0;
    // Maps an expectation to the text it fails with. A test can erase an entry between two calls
    // of present to let a waiting script go on.
    std::map<std::string, std::string> failing;
    std::map<std::string, Point> nodes;
    std::vector<std::pair<long, std::string>> asked;
    std::vector<std::string> snapshots;
};

// Presents frames from..to, the game time 10 ms an update and `updates`
// updates a frame.
void present(vl::InputScriptRunner& runner, FakeHost& host, long from, long to, int updates = 1)
{
    // Ends early once the runner stops, so a test may ask for far more frames than the script
    // needs.
    for (long frame = from; frame <= to && !runner.stopped(); ++frame) {
        // The host's frame and time are set before on_frame, because the runner asks the host
        // during that call.
        host.frame = frame;
        // Frame 12 at 10 updates a frame stands at 1200 ms, and at one update a frame at 120 ms.
        host.ms = frame * 10LL * updates;
        runner.on_frame(frame);
    }
}

} // namespace

TEST(InputScript, ReadsEveryCommand)
{
    // Each row gives a script line and every field the parser must fill. Fields a command does not
    // use keep their defaults: zeros, an empty text and 30 seconds, even for commands that never
    // wait.
    const struct Case {
        const char* line;
        Kind kind;
        long frame;
        bool relative;
        int x, y;
        // A letter gives its upper-case code, so "a" is 'A'; a number such as 112 is the code
        // itself; words like "escape" map to the platform's constants. In "3 up down" the first
        // word is the command and the second the arrow key.
        std::uint32_t key;
        int steps;
        double seconds;
        // What follows the command word: a node, a file, an object, an expectation or typed text.
        // Typed text loses the blanks at its ends but keeps the double ones inside.
        const char* text;
    } cases[] = {
        {"3 move 512 -4   # trailing comment", Kind::Move, 3, false, 512, -4, 0, 0, 30, ""},
        {"3 click 900 700", Kind::Click, 3, false, 900, 700, 0, 0, 30, ""},
        {"3 right-click 12 34", Kind::RightClick, 3, false, 12, 34, 0, 0, 30, ""},
        {"+1 right-click root/gui/book/spell", Kind::RightClickNode, 1, true, 0, 0, 0, 0, 30,
         "root/gui/book/spell"},
        {"+2 press 10 20", Kind::Press, 2, true, 10, 20, 0, 0, 30, ""},
        {"+0 drag 15 25", Kind::Drag, 0, true, 15, 25, 0, 0, 30, ""},
        {"+1 release 30 40", Kind::Release, 1, true, 30, 40, 0, 0, 30, ""},
        {"4 wheel -3", Kind::Wheel, 4, false, 0, 0, 0, -3, 30, ""},
        {"4 type  Hello, my  town  ", Kind::Type, 4, false, 0, 0, 0, 0, 30, "Hello, my  town"},
        {"9 key escape", Kind::Key, 9, false, 0, 0, platform::vk::Escape, 0, 30, ""},
        {"9 key a", Kind::Key, 9, false, 0, 0, 'A', 0, 30, ""},
        {"9 key tab", Kind::Key, 9, false, 0, 0, platform::vk::Tab, 0, 30, ""},
        {"9 key backspace", Kind::Key, 9, false, 0, 0, platform::vk::Back, 0, 30, ""},
        {"10 key 112", Kind::Key, 10, false, 0, 0, 112, 0, 30, ""},
        {"2 down ctrl", Kind::KeyDown, 2, false, 0, 0, platform::vk::Control, 0, 30, ""},
        {"3 up shift", Kind::KeyUp, 3, false, 0, 0, platform::vk::Shift, 0, 30, ""},
        {"3 up down", Kind::KeyUp, 3, false, 0, 0, platform::vk::Down, 0, 30, ""},
        {"+1 click root/gui/game_menu/continue", Kind::ClickNode, 1, true, 0, 0, 0, 0, 30,
         "root/gui/game_menu/continue"},
        {"+2 click-shown root/gui/box/ok", Kind::ClickShownNode, 2, true, 0, 0, 0, 0, 30, "root/gui/box/ok"},
        {"+1 hover root/gui/interface/menu", Kind::HoverNode, 1, true, 0, 0, 0, 0, 30, "root/gui/interface/menu"},
        {"+1 click-object fountain", Kind::ClickObject, 1, true, 0, 0, 0, 0, 30, "fountain"},
        {"+1 snapshot out/town.png", Kind::Snapshot, 1, true, 0, 0, 0, 0, 30, "out/town.png"},
        {"1 close", Kind::Close, 1, false, 0, 0, 0, 0, 30, ""},
        {"1 expect town", Kind::Expect, 1, false, 0, 0, 0, 0, 30, "town"},
        {"1 wait town", Kind::Wait, 1, false, 0, 0, 0, 0, 30, "town"},
        {"+5 wait dialog 2.5", Kind::Wait, 5, true, 0, 0, 0, 0, 2.5, "dialog"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto commands = parse(std::string("# a comment\n\n") + c.line, error);
        ASSERT_TRUE(commands) << c.line << ": " << error;
        ASSERT_EQ(commands->size(), 1u) << c.line;
        const InputCommand& got = commands->front();
        EXPECT_EQ(got.kind, c.kind) << c.line;
        EXPECT_EQ(got.frame, c.frame) << c.line;
        EXPECT_EQ(got.relative, c.relative) << c.line;
        EXPECT_EQ(got.x, c.x) << c.line;
        EXPECT_EQ(got.y, c.y) << c.line;
        EXPECT_EQ(got.key, c.key) << c.line;
        EXPECT_EQ(got.steps, c.steps) << c.line;
        EXPECT_EQ(got.seconds, c.seconds) << c.line;
        EXPECT_EQ(got.text, c.text) << c.line;
        EXPECT_EQ(got.line, 3) << c.line;
    }
}

// Every expectation of the game's table and of the sample runs' reads as
// an expect and as a wait of its run, and the game's answer each one.
TEST(InputScript, EveryExpectationOfEachRunReads)
{
    // Each name is parsed against its own table, since the two kinds of run answer different
    // expectations.
    for (const auto* table : {&vl::game_expectation_names(), &vl::sample_expectation_names()}) {
        // An empty table would let the loop below pass without checking anything.
        ASSERT_FALSE(table->empty());
        for (std::string_view name : *table) {
            std::string error;
            // The name is tried in both forms; the trailing 3 must be read as the wait's seconds
            // and not as part of the name.
            const std::string script = "1 expect " + std::string(name) + "\n+1 wait " + std::string(name) + " 3";
            const auto commands = parse_input_script(script, error, *table);
            ASSERT_TRUE(commands) << name << ": " << error;
            EXPECT_EQ(commands->at(0).text, name);
            EXPECT_EQ(commands->at(1).kind, Kind::Wait);
        }
    }
    std::string error;
    // "box" is missing from the game's table, so a script written for the sample run is refused
    // while it is read, not when its line comes up.
    EXPECT_FALSE(parse_input_script("1 expect box", error, vl::game_expectation_names()))
        << "the game has no quit box of the sample game";
    EXPECT_EQ(error, "line 1: no expectation \"box\" in this run");
}

// With nothing of the game there (before the menu, after the game), each of
// the game's expectations answers: the "no..." ones hold, the others fail
// with their own text; a name outside the table says so.
TEST(InputScript, TheGamesExpectationsOnAnEmptyRun)
{
    // Left at its defaults, so each answer has to cope with having no menu, game or scene to look
    // at.
    const vl::ScriptView nothing;
    // An empty failure text means the expectation holds. A name given after the word, such as
    // "ratusha", comes back quoted in the failure, while "screen" or "day" alone counts as no
    // expectation at this level.
    const struct {
        const char* name;
        const char* failure;
    } cases[] = {
        {"menu", "the main menu is not shown"},
        {"continue", "the main menu offers no Continue"},
        {"nocontinue", ""},
        {"game", "the game screen is not shown"},
        {"town", "the town is not loaded, shown and running"},
        {"gamemenu", "the in-game menu is not open"},
        {"nogamemenu", ""},
        {"dialog", "the town shows no dialog"},
        {"nodialog", ""},
        {"tooltip", "no tooltip is shown"},
        {"notooltip", ""},
        {"hand", "the hand cursor is not chosen"},
        {"normal", ""},
        {"screen ratusha", "no screen is open at the building \"ratusha\""},
        {"locked stadion", "no locked building is named \"stadion\""},
        {"noscreen", ""},
        {"day 1", "the town's day is not \"1\""},
        {"set set_1", "the task set in progress is not \"set_1\""},
        {"rivals 1", "fewer rivals walk the map than \"1\""},
        {"taskicon ratusha", "the current-task icon is not over \"ratusha\""},
        {"screen", "no expectation \"screen\" in this run"},
        {"day", "no expectation \"day\" in this run"},
        {"box", "no expectation \"box\" in this run"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vl::check_game_expectation(c.name, nothing), c.failure) << c.name;
}

// Each script must be refused with exactly this text, which names the line and what the command
// wants.
TEST(InputScript, RefusesTheFirstBadLine)
{
    struct Case {
        const char* script;
        const char* error;
    };
    // An absolute frame is compared with the last absolute one, so a "+10" between 5 and 4 does
    // not hide the step down. Numbers must be whole words and in range: "3x", "5s", key 300 and
    // "nan" are all refused. An unknown command is quoted with its inner blanks kept and its
    // trailing ones cut.
    const Case cases[] = {
        {"move 1 2", "line 1: a frame number from 1 up (or +N) comes first"},
        {"0 move 1 2", "line 1: a frame number from 1 up (or +N) comes first"},
        {"-3 move 1 2", "line 1: a frame number from 1 up (or +N) comes first"},
        {"3x move 1 2", "line 1: a frame number from 1 up (or +N) comes first"},
        {"+ move 1 2", "line 1: a frame number from 1 up (or +N) comes first"},
        {"+-1 move 1 2", "line 1: a frame count from +0 up comes after the \"+\""},
        {"+2x move 1 2", "line 1: a frame count from +0 up comes after the \"+\""},
        {"5 move 1 2\n4 move 1 2", "line 2: the frame goes down"},
        {"5 move 1 2\n+10 move 1 2\n4 move 1 2", "line 3: the frame goes down"},
        {"1 move 1", "line 1: move takes the two numbers X Y"},
        {"1 press 1", "line 1: press takes the two numbers X Y"},
        {"1 drag 1 2 3", "line 1: drag takes the two numbers X Y"},
        {"1 release x 2", "line 1: release takes the two numbers X Y"},
        {"1 click 1 2 3", "line 1: click takes the two numbers X Y or a layout node"},
        {"1 click", "line 1: click takes the two numbers X Y or a layout node"},
        {"1 right-click", "line 1: right-click takes the two numbers X Y or a layout node"},
        {"1 right-click 1 2 3", "line 1: right-click takes the two numbers X Y or a layout node"},
        {"1 move 1 y", "line 1: move takes the two numbers X Y"},
        {"1 move 1 9999999", "line 1: move takes the two numbers X Y"},
        {"1 hover", "line 1: hover takes one layout node"},
        {"1 hover a b", "line 1: hover takes one layout node"},
        {"1 click-object", "line 1: click-object takes one object name"},
        {"1 snapshot", "line 1: snapshot takes one file name"},
        {"1 wheel 0", "line 1: wheel takes a number of steps from -100 to 100, not 0"},
        {"1 wheel 101", "line 1: wheel takes a number of steps from -100 to 100, not 0"},
        {"1 wheel", "line 1: wheel takes a number of steps from -100 to 100, not 0"},
        {"1 type", "line 1: type takes the text to type"},
        {"1 type   # only a comment", "line 1: type takes the text to type"},
        {"1 key", "line 1: key takes one key"},
        {"1 key 00", "line 1: key takes one key"},
        {"1 key 300", "line 1: key takes one key"},
        {"1 key ab", "line 1: key takes one key"},
        {"1 down", "line 1: down takes one key"},
        {"1 expect", "line 1: expect takes what to expect"},
        {"1 expect town now", "line 1: expect takes what to expect"},
        {"1 expect nothing", "line 1: no expectation \"nothing\" in this run"},
        {"1 wait", "line 1: wait takes what to wait for and, maybe, the seconds it may take"},
        {"1 wait town 5 6", "line 1: wait takes what to wait for and, maybe, the seconds it may take"},
        {"1 wait nothing 5", "line 1: no expectation \"nothing\" in this run"},
        {"1 wait town 0", "line 1: the seconds of a wait are a number above 0, up to 3600"},
        {"1 wait town -2", "line 1: the seconds of a wait are a number above 0, up to 3600"},
        {"1 wait town 5s", "line 1: the seconds of a wait are a number above 0, up to 3600"},
        {"1 wait town 4000", "line 1: the seconds of a wait are a number above 0, up to 3600"},
        {"1 wait town nan", "line 1: the seconds of a wait are a number above 0, up to 3600"},
        {"\n\n1   jump 1 2  ", "line 3: unknown command \"1   jump 1 2\""},
        {"7", "line 1: unknown command \"7\""},
        {"1 close now", "line 1: unknown command \"1 close now\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.script, error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

// An unknown command quotes the line from its frame number on. "1 jump " takes 7 of the hundred
// characters, so 93 of the x follow before the dots. An expectation quotes its name alone, so all
// hundred are x.
TEST(InputScript, ARefusedLineIsQuotedToItsFirstHundredCharacters)
{
    const std::string long_word(5000, 'x');
    const std::string first_hundred(100, 'x');
    const std::pair<std::string, std::string> cases[] = {
        {"1 jump " + long_word, "line 1: unknown command \"1 jump " + std::string(93, 'x') + "...\""},
        {"1 expect " + long_word, "line 1: no expectation \"" + first_hundred + "...\" in this run"},
        {"1 wait " + long_word, "line 1: no expectation \"" + first_hundred + "...\" in this run"},
    };
    for (const auto& [script, expected] : cases) {
        // Fresh for each script, so the text compared below cannot be left over from the script
        // before.
        std::string error;
        EXPECT_FALSE(parse(script, error));
        EXPECT_EQ(error, expected);
    }
}

// Builds a file of exactly max_input_script_bytes and tries it with and without one more byte,
// which shows that the limit itself is still allowed.
TEST(InputScript, AScriptPastTheLimitIsRefusedBeforeItIsRead)
{
    platform_test::ScratchFolder scratch;
    const std::string path = scratch / "long.txt";
    // Well-formed lines (a command, then comments), only too many of them.
    const std::string comment = "#" + std::string(1022, '-') + "\n";
    // The one real command stands first, so reading the accepted file must give a single command
    // however many comment lines follow.
    std::string text = "+1 move 1 2\n";
    // Each comment line is 1024 bytes with its "#" and line break, so the loop leaves a gap of
    // fewer than 1024 bytes.
    while (text.size() + comment.size() <= vl::max_input_script_bytes)
        text += comment;
    // Fills the gap with "#" signs, which read as one more comment, so the size is exact and the
    // text still well formed.
    text.append(vl::max_input_script_bytes - text.size(), '#');
    // The added line break is harmless to the parser, so only the size can be the reason for the
    // refusal.
    ASSERT_TRUE(platform_test::WriteFileBytes(path, text + "\n"));
    EXPECT_FALSE(vl::read_input_script(path, input_script_names));
    ASSERT_TRUE(platform_test::WriteFileBytes(path, text));
    const auto commands = vl::read_input_script(path, input_script_names);
    ASSERT_TRUE(commands);
    EXPECT_EQ(commands->size(), 1u);
}

TEST(InputScript, AnEmptyScriptHasNoCommands)
{
    std::string error;
    const auto commands = parse("# nothing\n\n", error);
    // An empty list is a success; a refusal would give no list at all.
    ASSERT_TRUE(commands);
    EXPECT_TRUE(commands->empty());
}

// Absolute frames run after their frame; "+N" counts from the frame the
// command before it ran at, which a wait may have moved on.
TEST(InputScript, RunsEachCommandAfterItsFrame)
{
    std::string error;
    // The commands run at frames 2, 2 and 5; the wait starts at 6 and holds at 10; "+2" then
    // counts from 10 and gives 12. The last line asks for frame 4, which is past by then, so it
    // runs at 12 too.
    auto commands = parse("2 expect menu\n"
                          "+0 expect continue\n"
                          "+3 expect town\n"
                          "+1 wait dialog\n"
                          "+2 expect gamemenu\n"
                          "4 expect menu\n", // already past: runs at once after the wait
                          error);
    ASSERT_TRUE(commands) << error;
    FakeHost host;
    host.failing["continue"] = "the main menu offers no Continue";
    host.failing["dialog"] = "the town shows no dialog";
    vl::InputScriptRunner runner(*commands, host);
    // The dialog is missing through frame 9, so the wait asks four times in vain. Once the entry
    // is erased, the same runner takes up the wait at frame 10.
    present(runner, host, 1, 9);
    host.failing.erase("dialog");
    present(runner, host, 10, 14);
    const std::vector<std::pair<long, std::string>> expected{
        {2, "menu"},   {2, "continue"}, {5, "town"},    {6, "dialog"}, {7, "dialog"},
        {8, "dialog"}, {9, "dialog"},   {10, "dialog"}, {12, "gamemenu"}, {12, "menu"}};
    EXPECT_EQ(host.asked, expected);
    ASSERT_EQ(runner.failures().size(), 1u);
    EXPECT_EQ(runner.failures()[0], "line 2, frame 2: the main menu offers no Continue");
    // The failed expectation and the wait that came true both count as run.
    EXPECT_EQ(runner.commands_run(), 6u);
    EXPECT_FALSE(runner.stopped()) << "a failed expectation lets the script go on";
    // The script reached its end, but one failure is enough for a false report.
    EXPECT_FALSE(runner.report());
    EXPECT_TRUE(host.snapshots.empty());
}

// A wait fails after its seconds of game time, however many frames that
// is: the run stops there, the frame goes beside the output, and the
// failure names the line; the lines after it never run.
TEST(InputScript, AWaitThatRunsOutEndsTheRun)
{
    // A wait ends at the first frame whose time is its start plus its seconds. The first starts at
    // frame 1, 10 ms, and ends at 30010 ms, frame 3001. The second starts at frame 2, 200 ms, and
    // ends at 1200 ms, frame 12. The third starts at frame 2, 20 ms, and ends at 520 ms, frame 52.
    const struct {
        const char* script;
        int updates_a_frame;
        long stops_at;
        const char* failure;
    } cases[] = {
        {"1 wait town", 1, 3001, "line 1, frame 3001: waited 30 s of game time in vain: the town is not shown"},
        {"+2 wait town 1", 10, 12, "line 1, frame 12: waited 1 s of game time in vain: the town is not shown"},
        {"1 expect menu\n+1 wait town 0.5", 1, 52,
         "line 2, frame 52: waited 0.5 s of game time in vain: the town is not shown"},
    };
    for (const auto& c : cases) {
        std::string error;
        // Every script gets one more line, which must never run once the wait has failed.
        auto commands = parse(std::string(c.script) + "\n+1 expect menu\n", error);
        ASSERT_TRUE(commands) << error;
        FakeHost host;
        host.failing["town"] = "the town is not shown";
        // The third argument is where the runner has the host save the picture of a failure;
        // without it no snapshot is taken.
        vl::InputScriptRunner runner(*commands, host, "out/script.failed.png");
        present(runner, host, 1, 5000, c.updates_a_frame);
        EXPECT_TRUE(runner.stopped()) << c.script;
        // The last question asked is the wait's own, so the line after it was not reached.
        EXPECT_EQ(host.asked.back().first, c.stops_at) << c.script;
        ASSERT_EQ(runner.failures().size(), 1u) << c.script;
        EXPECT_EQ(runner.failures()[0], c.failure);
        EXPECT_EQ(host.snapshots, std::vector<std::string>{"out/script.failed.png"}) << c.script;
        EXPECT_FALSE(runner.report());
        // A stopped runner must ignore later frames, even one far past the next line's.
        runner.on_frame(6000);
        // Neither the wait that ran out nor the added line counts: two commands give 0 run, three
        // give 1.
        EXPECT_EQ(runner.commands_run(), commands->size() - 2) << "nothing runs after the failure";
    }
}

// A click or hover on a node the run does not show stops the run with the
// run's reason; a known one aims at its centre and the script goes on.
TEST(InputScript, AnUnknownOrHiddenNodeEndsTheRun)
{
    // The hover runs at frame 1, the click on the known node at 2, and the missing node stops the
    // run at 3, so the expectation meant for frame 4 is never asked.
    std::string error;
    auto commands = parse("1 hover root/menu/continue\n"
                          "+1 click root/menu/continue\n"
                          "+1 click root/menu/missing\n"
                          "+1 expect menu\n",
                          error);
    ASSERT_TRUE(commands) << error;
    FakeHost host;
    host.nodes["root/menu/continue"] = {100, 200};
    vl::InputScriptRunner runner(*commands, host);
    present(runner, host, 1, 10);
    EXPECT_TRUE(runner.stopped());
    // The hover and the first click; the command that stopped the run is not counted.
    EXPECT_EQ(runner.commands_run(), 2u);
    ASSERT_EQ(runner.failures().size(), 1u);
    EXPECT_EQ(runner.failures()[0], "line 3, frame 3: no control is bound to the layout node root/menu/missing");
    EXPECT_TRUE(host.asked.empty());
    EXPECT_TRUE(host.snapshots.empty()) << "no snapshot asked for";

    // A host without nodes or a map says so.
    struct Bare : vl::InputScriptHost {
        // Only these two functions are overridden, so nodes, objects and snapshots fall to the
        // interface's own answers.
        std::string check(const std::string&) override { return {}; }
        long long game_ms() const override { return 0; }
    } bare;
    for (const char* line : {"1 click root/a", "1 right-click root/a", "1 click-object fountain"}) {
        auto one = parse(line, error);
        ASSERT_TRUE(one) << error;
        // A runner for each line, because one that has stopped runs nothing more.
        vl::InputScriptRunner bare_runner(*one, bare);
        bare_runner.on_frame(1);
        EXPECT_TRUE(bare_runner.stopped()) << line;
    }
}

// Unlike a plain click, click-shown passes over a node that is not there and lets the script go
// on.
TEST(InputScript, AClickOnAShownNodeClicksOnlyWhatIsThere)
{
    std::string error;
    auto commands = parse("1 click-shown root/box/missing\n"
                          "+1 click-shown root/box/ok\n"
                          "+1 expect menu\n",
                          error);
    ASSERT_TRUE(commands) << error;
    FakeHost host;
    host.nodes["root/box/ok"] = {100, 200};
    vl::InputScriptRunner runner(*commands, host);
    present(runner, host, 1, 10);
    EXPECT_FALSE(runner.stopped()) << "a box that is not there is no failure";
    // The click that found no node counts as run as well, so all three are there.
    EXPECT_EQ(runner.commands_run(), 3u);
    EXPECT_TRUE(runner.failures().empty());
}

// The wait holds at once at frame 1, the snapshot comes at 2 and the last expectation at 3.
TEST(InputScript, APassingScriptReportsSo)
{
    std::string error;
    auto commands = parse("1 wait town\n+1 snapshot a.png\n+1 expect menu", error);
    ASSERT_TRUE(commands) << error;
    FakeHost host;
    vl::InputScriptRunner runner(*commands, host);
    present(runner, host, 1, 2);
    // No failure so far, but a report is true only when every command has run.
    EXPECT_FALSE(runner.report()) << "one command not run yet";
    present(runner, host, 3, 3);
    EXPECT_TRUE(runner.report());
    EXPECT_EQ(host.snapshots, std::vector<std::string>{"a.png"});
}

// The frame of a failure goes beside the run's output, named after the
// script.
TEST(InputScript, TheFailureSnapshotGoesBesideTheOutput)
{
    // The folder comes from the screenshot if one is asked for, else from the frame hashes, else
    // from the script itself. The name is the script's without its extension; ".script" has none
    // to lose and is kept whole. Without a script there is no path.
    const struct {
        const char* input;
        const char* screenshot;
        const char* hashes;
        const char* expected;
    } cases[] = {
        {"", "shot.png", "", ""},
        {"tests/town.txt", "", "", "tests/town.failed.png"},
        {"tests/town.txt", "out/shot.png", "h/f.txt", "out/town.failed.png"},
        {"town", "", "h/f.txt", "h/town.failed.png"},
        {"a.b/.script", "shot.png", "", ".script.failed.png"},
    };
    for (const auto& c : cases) {
        vl::CommandLineOptions options;
        options.input = c.input;
        options.screenshot = c.screenshot;
        options.frameHashes = c.hashes;
        EXPECT_EQ(vl::failure_snapshot_path(options), c.expected) << c.input;
    }
}

// Steps are multiples of 10 from 10 to 100: 15 falls between two, while 0 and 110 lie outside.
TEST(InputScript, TheStepClockTakesWholeStepsUpToTheDrawCap)
{
    // A refused value leaves the step at 0, and the reason is in the options' error.
    const struct {
        const char* value;
        long step;
        bool refused;
    } cases[] = {
        {"10", 10, false}, {"100", 100, false}, {"50", 50, false}, {"0", 0, true},   {"110", 0, true},
        {"15", 0, true},   {"-10", 0, true},    {"ten", 0, true},  {"20ms", 0, true},
    };
    for (const auto& c : cases) {
        // The 6 passed below is the number of entries here and must change with them. The parser
        // takes char**, hence the casts from literals.
        const char* argv[] = {"vorlane", "--headless", "--step-clock", c.value, "--frame-hashes", "h.txt"};
        const vl::CommandLineOptions options = vl::parse_command_line(6, const_cast<char**>(argv));
        EXPECT_EQ(options.stepClock, c.step) << c.value;
        EXPECT_EQ(!options.error.empty(), c.refused) << c.value << ": " << options.error;
        // The option after a refused value is still read, so one bad value does not make the
        // parser lose its place.
        EXPECT_EQ(options.frameHashes, "h.txt");
        EXPECT_EQ(vl::framework_command_line(6, const_cast<char**>(argv)).find("step"), std::string::npos)
            << "the framework never sees the run's own options";
    }
}

// --frame-png takes an update from 0 and a file; a bad update or a missing
// file is refused, and the framework sees neither value.
TEST(InputScript, TheFramePngOptionTakesAnUpdateAndAFile)
{
    // An update of -1 stands for none given. With a bad number the file is still stored beside the
    // error; with a single value after the option neither is taken, so the file stays empty.
    const struct {
        std::vector<const char*> args;
        long update;
        const char* file;
        bool refused;
    } cases[] = {
        {{"--frame-png", "120", "f.png"}, 120, "f.png", false},
        {{"--frame-png", "0", "f.png"}, 0, "f.png", false},
        {{"--frame-png", "-1", "f.png"}, -1, "f.png", true},
        {{"--frame-png", "12x", "f.png"}, -1, "f.png", true},
        {{"--frame-png", "f.png"}, -1, "", true},
        {{"--frame-png"}, -1, "", true},
        {{"--frame-hashes", "h.txt"}, -1, "", false},
    };
    for (const auto& c : cases) {
        // "-record" belongs to the framework and "--headless" does not, so the list shows that
        // filtering out the picture's values leaves the framework's option in place.
        std::vector<const char*> argv = {"vorlane", "-record", "--headless"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const int argc = static_cast<int>(argv.size());
        const vl::CommandLineOptions options = vl::parse_command_line(argc, const_cast<char**>(argv.data()));
        // Labels a failure with the value after the option, or with the option itself when it
        // stands alone.
        const std::string name = c.args.size() > 1 ? c.args[1] : c.args[0];
        EXPECT_EQ(options.framePngUpdate, c.update) << name;
        EXPECT_EQ(options.framePng, c.file) << name;
        EXPECT_EQ(!options.error.empty(), c.refused) << name << ": " << options.error;
        const std::string framework = vl::framework_command_line(argc, const_cast<char**>(argv.data()));
        EXPECT_EQ(framework.find("f.png"), std::string::npos) << framework;
        EXPECT_NE(framework.find("-record"), std::string::npos) << framework;
    }
}
// The run's own options: an unknown one, or one whose value is missing or
// not a number, is refused before anything runs; the backend's options and
// the framework's one-dash options pass; --help asks for the option list.
TEST(InputScript, TheRunsOwnOptionsRefuseWhatTheyDoNotKnow)
{
    // With two faults in one line the first is told: "--unknown" is named, not the missing value
    // of "--frames". Case matters, so "--3D" is unknown while "--3d" passes.
    const struct {
        std::vector<const char*> args;
        const char* refused;  // the start of the refusal, "" when none
    } cases[] = {
        {{"--headless", "--no-logos", "--frames", "30", "--3d"}, ""},
        {{"--backend", "headless", "--backend=sdl", "-record", "-demofile=x.dmo"}, ""},
        {{"--help"}, ""},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--no-logos", "--3D"}, "unknown option --3D"},
        {{"--frames"}, "--frames takes a value"},
        {{"--frames", "thirty"}, "--frames takes a number of frames, not \"thirty\""},
        {{"--input"}, "--input takes a value"},
        {{"--backend"}, "--backend takes a value"},
        {{"--unknown", "--frames"}, "unknown option --unknown"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"vorlane"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const vl::CommandLineOptions options =
            vl::parse_command_line(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
        const std::string name = c.args.back();
        if (*c.refused == '\0') {
            EXPECT_EQ(options.error, "") << name;
        } else {
            // rfind from position 0 finds the text only at the very start, so this checks how the
            // refusal begins; the next line checks that it also points to the help.
            EXPECT_EQ(options.error.rfind(c.refused, 0), 0u) << name << ": " << options.error;
            EXPECT_NE(options.error.find("vorlane --help"), std::string::npos) << options.error;
        }
    }
    const char* help[] = {"vorlane", "--no-logos", "--help"};
    EXPECT_TRUE(vl::parse_command_line(3, const_cast<char**>(help)).help);
    const std::string text = vl::command_line_help();
    for (const char* option : {"--frames N", "--screenshot FILE", "--no-logos", "--headless", "--3d", "--input FILE",
                               "--step-clock MS", "--frame-hashes FILE", "--frame-png UPDATE FILE", "--sample-game",
                               "--sample-screens", "-record", "-play", "-demofile=PATH", "-recnum=N", "-playnum=N",
                               "-screensaver", "-changedir=PATH", "-crash"}) {
        // Looks for the option at the start of an indented line, so a mention inside another
        // option's description does not count.
        const std::size_t at = text.find(std::string("\n  ") + option);
        ASSERT_NE(at, std::string::npos) << option;
        // The 3 skips the line break and the two blanks. The character after the option must end
        // it, so a longer option with the same beginning cannot stand in for it.
        const char after = text[at + 3 + std::string_view(option).size()];
        EXPECT_TRUE(after == ' ' || after == '\n') << option;
    }
}

// An expectation about a building takes the building's name after its word,
// in an expect and in a wait with its seconds; without the name the line is
// refused.
TEST(InputScript, ANamedExpectationTakesTheNameAfterItsWord)
{
    // The name becomes part of the command's text, and a number after it in a wait is the seconds:
    // "locked stadion 4" gives "locked stadion" and 4.
    std::string error;
    const auto commands = parse_input_script("1 expect screen ratusha\n+1 wait locked stadion 4\n+1 wait noscreen 2",
                                             error, vl::game_expectation_names());
    ASSERT_TRUE(commands) << error;
    EXPECT_EQ(commands->at(0).text, "screen ratusha");
    EXPECT_EQ(commands->at(1).text, "locked stadion");
    EXPECT_EQ(commands->at(1).seconds, 4);
    EXPECT_EQ(commands->at(2).text, "noscreen");
    // The word is known but lacks its name, so the refusal asks for the name and does not call the
    // expectation unknown.
    EXPECT_FALSE(parse_input_script("1 expect screen", error, vl::game_expectation_names()));
    EXPECT_EQ(error, "line 1: \"screen\" takes the name of what it is about");
    // "noscreen" has no named form, so a second word is one too many.
    EXPECT_FALSE(parse_input_script("1 expect noscreen dom", error, vl::game_expectation_names()));
    EXPECT_EQ(error, "line 1: expect takes what to expect");
}

// "building" is both a plain expectation (some building screen is open) and
// a named one (that building's): alone, or with only a wait's seconds after
// it, it is the plain one.
TEST(InputScript, AWordOfBothFormsIsPlainWithoutAName)
{
    // In "wait building 60" the number is taken as seconds and not as a building called 60; in
    // "wait building ratusha 5" the name comes first and the 5 is the seconds.
    std::string error;
    const auto commands = parse_input_script(
        "1 wait building 60\n+1 expect building ratusha\n+1 wait building ratusha 5\n+1 expect building",
        error, vl::game_expectation_names());
    ASSERT_TRUE(commands) << error;
    EXPECT_EQ(commands->at(0).text, "building");
    EXPECT_EQ(commands->at(0).seconds, 60);
    EXPECT_EQ(commands->at(1).text, "building ratusha");
    EXPECT_EQ(commands->at(2).text, "building ratusha");
    EXPECT_EQ(commands->at(2).seconds, 5);
    EXPECT_EQ(commands->at(3).text, "building");
}

// The day counts from 1 on a new game's first day; the set is the one in
// progress.  A day that is no whole number, or a set with no task set in the
// town, never holds.
TEST(InputScript, TheDayAndTheTaskSetOfTheTown)
{
    // The view only borrows a raw pointer, so this shared pointer has to outlive the checks.
    auto scene = std::make_shared<vl::Scene>("main");
    vl::ScriptView view;
    view.scene = scene.get();
    // Reads the view anew on each call, so the later changes to the scene and its tasks show
    // without building another view.
    const auto check = [&](const char* name) { return vl::check_game_expectation(name, view); };
    EXPECT_EQ(check("set set_1"), "the task set in progress is not \"set_1\"") << "no task set";

    auto tasks = std::make_shared<vl::TasksSceneObject>();
    scene->add_object(tasks);
    tasks->activate_task_set("set_1");
    // The scene counts its days from 0 and the expectation from 1, so day 1 here is "day 2" in a
    // script.
    scene->set_day(1);
    // The number must fill the whole word and fit, so "2x" and 99999999999 do not hold. A set is
    // matched by its full name: "set" does not match "set_1".
    const struct {
        const char* name;
        bool holds;
    } cases[] = {
        {"day 2", true}, {"day 1", false}, {"day 3", false},   {"day 2x", false},  {"day -2", false},
        {"day x", false}, {"day 99999999999", false}, {"set set_1", true}, {"set set_2", false}, {"set set", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check(c.name).empty(), c.holds) << c.name;

    // The first day of a new game: 0 in the scene, "day 1" in the script.
    scene->set_day(0);
    EXPECT_EQ(check("day 1"), "");
    // Activating another set replaces the one in progress, so the first name stops holding as the
    // second begins to.
    tasks->activate_task_set("set_2");
    EXPECT_EQ(check("set set_1"), "the task set in progress is not \"set_1\"");
    EXPECT_EQ(check("set set_2"), "");
}
