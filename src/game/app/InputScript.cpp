#include "game/app/InputScript.h"

#include "platform/headless/HeadlessControl.h"
#include "platform/system/HostLog.h"
#include "platform/window/VirtualKeys.h"

#include <cctype>
#include <charconv>
#include <sstream>

namespace vanto::quobel_game::vor_lane {

namespace {

bool read_number(const std::string& word, long& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return !word.empty() && result.ec == std::errc() && result.ptr == end;
}

bool read_key(const std::string& word, std::uint32_t& key)
{
    if (word == "escape")
        key = platform::vk::Escape;
    else if (word == "enter")
        key = platform::vk::Return;
    else if (word == "space")
        key = platform::vk::Space;
    else if (word == "ctrl")
        key = platform::vk::Control;
    else if (word == "shift")
        key = platform::vk::Shift;
    else if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0])))
        key = static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(word[0])));
    else {
        long number = 0;
        if (!read_number(word, number) || number <= 0 || number > 0xFE)
            return false;
        key = static_cast<std::uint32_t>(number);
    }
    return true;
}

bool expectation(const std::string& word, InputCommand::Kind& kind)
{
    using Kind = InputCommand::Kind;
    static const struct {
        const char* word;
        Kind kind;
    } table[] = {
        {"sample", Kind::ExpectSample}, {"tooltip", Kind::ExpectTooltip},   {"hand", Kind::ExpectHand},
        {"normal", Kind::ExpectNormal}, {"editing", Kind::ExpectEditing},   {"game", Kind::ExpectGame},
        {"dialog", Kind::ExpectDialog}, {"nodialog", Kind::ExpectNoDialog}, {"box", Kind::ExpectBox},
        {"nobox", Kind::ExpectNoBox},   {"menu", Kind::ExpectMenu},         {"continue", Kind::ExpectContinue},
        {"nocontinue", Kind::ExpectNoContinue}, {"town", Kind::ExpectTown},  {"gamemenu", Kind::ExpectGameMenu},
    };
    for (const auto& entry : table) {
        if (word == entry.word) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<std::vector<InputCommand>> parse_input_script(std::string_view text, std::string& error)
{
    std::vector<InputCommand> commands;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const std::size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        InputCommand c;
        c.line = number;
        if (!read_number(words[0], c.frame) || c.frame < 1)
            return fail("a frame number from 1 up comes first");
        if (!commands.empty() && c.frame < commands.back().frame)
            return fail("the frame goes down");
        const std::string& verb = words.size() > 1 ? words[1] : std::string();
        if (verb == "move" || verb == "click") {
            long x = 0, y = 0;
            if (words.size() != 4 || !read_number(words[2], x) || !read_number(words[3], y) || x < -100000 ||
                x > 100000 || y < -100000 || y > 100000)
                return fail(verb + " takes the two numbers X Y");
            c.kind = verb == "move" ? InputCommand::Kind::Move : InputCommand::Kind::Click;
            c.x = static_cast<int>(x);
            c.y = static_cast<int>(y);
        } else if (verb == "key" || verb == "down" || verb == "up") {
            if (words.size() != 3 || !read_key(words[2], c.key))
                return fail(verb + " takes one key");
            c.kind = verb == "key" ? InputCommand::Kind::Key
                     : verb == "down" ? InputCommand::Kind::KeyDown
                                      : InputCommand::Kind::KeyUp;
        } else if (verb == "close" && words.size() == 2) {
            c.kind = InputCommand::Kind::Close;
        } else if (verb == "expect" && words.size() == 3 && expectation(words[2], c.kind)) {
        } else {
            return fail("unknown command \"" + line + "\"");
        }
        commands.push_back(c);
    }
    return commands;
}

InputScriptRunner::InputScriptRunner(std::vector<InputCommand> commands, ExpectationCheck check)
    : commands_(std::move(commands)), check_(std::move(check))
{
}

void InputScriptRunner::on_frame(long frame)
{
    while (next_ < commands_.size() && commands_[next_].frame <= frame)
        run(commands_[next_++]);
}

bool InputScriptRunner::report() const
{
    for (const std::string& failure : failures_)
        platform::LogHostMessage("Input script: " + failure);
    if (failures_.empty() && next_ == commands_.size())
        return true;
    platform::LogHostMessage("Input script: " + std::to_string(next_) + " of " + std::to_string(commands_.size()) +
                             " commands run, " + std::to_string(failures_.size()) + " failed");
    return false;
}

void InputScriptRunner::run(const InputCommand& c)
{
    namespace hl = platform::headless;
    const platform::Point at{c.x, c.y};
    switch (c.kind) {
    case InputCommand::Kind::Move:
        hl::InjectMouseMove(at);
        break;
    case InputCommand::Kind::Click:
        hl::InjectMouseMove(at);
        hl::InjectClick(platform::MouseButton::Left, at);
        break;
    case InputCommand::Kind::Key:
        hl::InjectKeyPress(c.key);
        break;
    case InputCommand::Kind::KeyDown:
        hl::InjectKey(c.key, true);
        break;
    case InputCommand::Kind::KeyUp:
        hl::InjectKey(c.key, false);
        break;
    case InputCommand::Kind::Close:
        hl::InjectClose();
        break;
    default: {
        const std::string failure = check_ ? check_(c.kind) : std::string("nothing answers expectations here");
        if (!failure.empty())
            failures_.push_back("line " + std::to_string(c.line) + ", frame " + std::to_string(c.frame) + ": " +
                                failure);
        break;
    }
    }
}

} // namespace vanto::quobel_game::vor_lane
