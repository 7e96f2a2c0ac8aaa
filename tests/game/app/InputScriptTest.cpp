// The scripted input of headless runs: what a script reads as, and the
// first bad line it is refused at.

#include "game/app/InputScript.h"

#include "platform/window/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using vanto::quobel_game::vor_lane::InputCommand;
using vanto::quobel_game::vor_lane::parse_input_script;
using Kind = InputCommand::Kind;

TEST(InputScript, ReadsEveryCommandWithItsFrameAndLine)
{
    std::string error;
    const auto commands = parse_input_script("# a comment\n"
                                             "\n"
                                             "2 expect sample\n"
                                             "3 move 512 -4   # trailing comment\n"
                                             "3 click 900 700\n"
                                             "9 key escape\n"
                                             "9 key a\n"
                                             "10 key 112\n"
                                             "11 expect tooltip\n"
                                             "12 expect hand",
                                             error);
    ASSERT_TRUE(commands) << error;
    ASSERT_EQ(commands->size(), 8u);
    const auto& c = *commands;
    EXPECT_EQ(c[0].kind, Kind::ExpectSample);
    EXPECT_EQ(c[0].frame, 2);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, Kind::Move);
    EXPECT_EQ(c[1].x, 512);
    EXPECT_EQ(c[1].y, -4);
    EXPECT_EQ(c[2].kind, Kind::Click);
    EXPECT_EQ(c[2].frame, 3);
    EXPECT_EQ(c[3].key, platform::vk::Escape);
    EXPECT_EQ(c[4].key, static_cast<std::uint32_t>('A')) << "letters are their upper-case keys";
    EXPECT_EQ(c[5].key, 112u);
    EXPECT_EQ(c[6].kind, Kind::ExpectTooltip);
    EXPECT_EQ(c[7].kind, Kind::ExpectHand);
}

TEST(InputScript, ReadsTheWindowCloseAndTheGameScreensExpectations)
{
    const struct {
        const char* line;
        Kind kind;
    } cases[] = {
        {"1 close", Kind::Close},
        {"1 expect normal", Kind::ExpectNormal},
        {"1 expect game", Kind::ExpectGame},
        {"1 expect dialog", Kind::ExpectDialog},
        {"1 expect nodialog", Kind::ExpectNoDialog},
        {"1 expect box", Kind::ExpectBox},
        {"1 expect nobox", Kind::ExpectNoBox},
        {"1 expect menu", Kind::ExpectMenu},
        {"1 expect continue", Kind::ExpectContinue},
        {"1 expect nocontinue", Kind::ExpectNoContinue},
        {"1 expect town", Kind::ExpectTown},
        {"1 expect gamemenu", Kind::ExpectGameMenu},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto commands = parse_input_script(c.line, error);
        ASSERT_TRUE(commands) << c.line << ": " << error;
        ASSERT_EQ(commands->size(), 1u) << c.line;
        EXPECT_EQ(commands->front().kind, c.kind) << c.line;
    }
}

// The run answers the expectations: each is asked at its frame, in order,
// and what failed names its line and frame; a script cut short by the end
// of the run does not pass either.
TEST(InputScript, AsksTheRunForEachExpectationAtItsFrame)
{
    std::string error;
    auto commands = parse_input_script("2 expect menu\n"
                                       "2 expect continue\n"
                                       "5 expect town\n"
                                       "9 expect gamemenu\n",
                                       error);
    ASSERT_TRUE(commands) << error;
    std::vector<std::pair<long, Kind>> asked;
    long frame = 0;
    vanto::quobel_game::vor_lane::InputScriptRunner runner(*commands, [&](Kind kind) {
        asked.emplace_back(frame, kind);
        return kind == Kind::ExpectContinue ? std::string("the main menu offers no Continue") : std::string();
    });
    for (frame = 1; frame <= 6; ++frame)
        runner.on_frame(frame);
    const std::vector<std::pair<long, Kind>> expected{
        {2, Kind::ExpectMenu}, {2, Kind::ExpectContinue}, {5, Kind::ExpectTown}};
    EXPECT_EQ(asked, expected);
    ASSERT_EQ(runner.failures().size(), 1u);
    EXPECT_EQ(runner.failures()[0], "line 2, frame 2: the main menu offers no Continue");
    EXPECT_EQ(runner.commands_run(), 3u);
    EXPECT_FALSE(runner.report()) << "a failed expectation and a command never run";

    auto passing = parse_input_script("1 expect town", error);
    ASSERT_TRUE(passing) << error;
    vanto::quobel_game::vor_lane::InputScriptRunner held(*passing, [](Kind) { return std::string(); });
    held.on_frame(3);
    EXPECT_TRUE(held.report());
}

TEST(InputScript, RefusesTheFirstBadLine)
{
    struct Case {
        const char* script;
        const char* error_start;
    };
    const Case cases[] = {
        {"move 1 2", "line 1: a frame"},
        {"0 move 1 2", "line 1: a frame"},
        {"-3 move 1 2", "line 1: a frame"},
        {"3x move 1 2", "line 1: a frame"},
        {"5 move 1 2\n4 move 1 2", "line 2: the frame goes down"},
        {"1 move 1", "line 1: move takes"},
        {"1 click 1 2 3", "line 1: click takes"},
        {"1 move 1 y", "line 1: move takes"},
        {"1 move 1 9999999", "line 1: move takes"},
        {"1 key", "line 1: key takes"},
        {"1 key 00", "line 1: key takes"},
        {"1 key 300", "line 1: key takes"},
        {"1 key ab", "line 1: key takes"},
        {"1 expect nothing", "line 1: unknown command"},
        {"\n\n1 jump 1 2", "line 3: unknown command"},
        {"7", "line 1: unknown command"},
        {"1 close now", "line 1: unknown command"},
        {"1 expect box open", "line 1: unknown command"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_input_script(c.script, error)) << c.script;
        EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << c.script << " gave: " << error;
    }
}

TEST(InputScript, AnEmptyScriptHasNoCommands)
{
    std::string error;
    const auto commands = parse_input_script("# nothing\n\n", error);
    ASSERT_TRUE(commands);
    EXPECT_TRUE(commands->empty());
}

TEST(InputScript, ReadsHeldKeysAndTheEditingExpectation)
{
    std::string error;
    const auto commands = parse_input_script("2 down ctrl\n2 key h\n3 up ctrl\n3 down shift\n4 up 72\n"
                                             "5 expect editing",
                                             error);
    ASSERT_TRUE(commands) << error;
    ASSERT_EQ(commands->size(), 6u);
    const auto& c = *commands;
    EXPECT_EQ(c[0].kind, Kind::KeyDown);
    EXPECT_EQ(c[0].key, platform::vk::Control);
    EXPECT_EQ(c[1].kind, Kind::Key);
    EXPECT_EQ(c[2].kind, Kind::KeyUp);
    EXPECT_EQ(c[2].key, platform::vk::Control);
    EXPECT_EQ(c[3].key, platform::vk::Shift);
    EXPECT_EQ(c[4].kind, Kind::KeyUp);
    EXPECT_EQ(c[4].key, 72u);
    EXPECT_EQ(c[5].kind, Kind::ExpectEditing);

    EXPECT_FALSE(parse_input_script("1 down", error));
    EXPECT_EQ(error, "line 1: down takes one key");
}
