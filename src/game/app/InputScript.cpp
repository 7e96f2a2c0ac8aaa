/*
 * Turns the text of an input script into a list of commands and plays them against the running
 * game, frame by frame. The parser checks the whole text first and gives up at the first bad line,
 * so a script with a fault never starts. The runner then takes the commands strictly in order,
 * plays input through the platform layer and asks the host about positions and expectations. A
 * failed expectation or snapshot is noted and the script goes on; a target that cannot be found or
 * a wait that runs out stops it, except for click-shown. The outcome is read from report() once
 * the run is over.
 */
#include "game/app/InputScript.h"

#include "platform/system/HostLog.h"
#include "platform/window/PlayedInput.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace vanto::quobel_game::vor_lane {

namespace {

using Kind = InputCommand::Kind;

// The whole word has to be a number. On "12x" the result is false although `value` has become 12,
// so callers must not use it after a failure. A minus sign is read, a plus sign is not.
bool read_number(std::string_view word, long& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return !word.empty() && result.ec == std::errc() && result.ptr == end;
}

bool read_seconds(const std::string& word, double& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    // from_chars also reads "inf" and "nan" as doubles; neither gets past these tests.
    return !word.empty() && result.ec == std::errc() && result.ptr == end && std::isfinite(value) && value > 0 &&
           value <= 3600;
}

bool read_key(const std::string& word, std::uint32_t& key)
{
    // The entry for f9 relies on the codes of the function keys following one another.
    static const struct {
        const char* word;
        std::uint32_t key;
    } names[] = {
        {"escape", platform::vk::Escape}, {"enter", platform::vk::Return}, {"space", platform::vk::Space},
        {"ctrl", platform::vk::Control},  {"shift", platform::vk::Shift},  {"tab", platform::vk::Tab},
        {"backspace", platform::vk::Back}, {"left", platform::vk::Left},   {"right", platform::vk::Right},
        {"up", platform::vk::Up},         {"down", platform::vk::Down},     {"f9", platform::vk::F1 + 8},
    };
    for (const auto& name : names) {
        if (word == name.word) {
            key = name.key;
            return true;
        }
    }
    // Comes before the number test, so "7" is the key with the digit 7 and not key code 7, which
    // has to be written "07". Letters are turned into capitals because the key code of a letter is
    // its capital's character code.
    if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) {
        key = static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(word[0])));
        return true;
    }
    long number = 0;
    if (!read_number(word, number) || number <= 0 || number > 0xFE)
        return false;
    key = static_cast<std::uint32_t>(number);
    return true;
}

// Expects exactly four words: frame, command, X and Y. The range keeps both casts to int free of
// overflow.
bool read_point(const std::vector<std::string>& words, InputCommand& c)
{
    long x = 0, y = 0;
    if (words.size() != 4 || !read_number(words[2], x) || !read_number(words[3], y) || x < -100000 || x > 100000 ||
        y < -100000 || y > 100000)
        return false;
    c.x = static_cast<int>(x);
    c.y = static_cast<int>(y);
    return true;
}

// The text after the first two words of the line, its surrounding blanks
// dropped.
std::string rest_of_line(const std::string& line)
{
    std::size_t at = 0;
    // Each pass skips blanks and then one word. In "10 type  hello" the position goes to 2, then
    // to 7, and the search after the loop finds the "h" at 9. A line that ends with its second
    // word leaves here with an empty text.
    for (int word = 0; word < 2; ++word) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos)
            return {};
    }
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos)
        return {};
    // The "\r" is listed for files with CRLF line ends, since getline takes off only the "\n".
    const std::size_t end = line.find_last_not_of(" \t\r");
    return line.substr(at, end + 1 - at);
}

std::string describe(const InputCommand& c)
{
    return "line " + std::to_string(c.line);
}

} // namespace

// Looks through the whole list, so the line counts wherever it stands in the script; the runner
// itself does nothing for it.
bool script_turns_tutorial_off(const std::vector<InputCommand>& commands)
{
    return std::any_of(commands.begin(), commands.end(),
                       [](const InputCommand& c) { return c.kind == InputCommand::Kind::TutorialOff; });
}

// A piece of a refused line as the error quotes it: its first hundred
// characters, and "..." for the rest.
static std::string quoted_script_piece(std::string_view text)
{
    constexpr std::size_t most = 100;
    return text.size() <= most ? std::string(text) : std::string(text.substr(0, most)) + "...";
}

// On a fault `error` gets the line number and the reason, and the commands read so far are
// dropped; on success `error` is left as it was. The text is copied, so the caller may let go of
// it afterwards.
std::optional<std::vector<InputCommand>> parse_input_script(std::string_view text, std::string& error,
                                                            const std::vector<std::string_view>& expectations)
{
    std::vector<InputCommand> commands;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    // Follows absolute frames only, as the frame of a relative command is not known before the
    // run. The sequence 100, +50, 120 is therefore accepted, and its last command runs on the same
    // frame as the second.
    long last_absolute = 0;
    const auto known = [&](const std::string& name) {
        return std::find(expectations.begin(), expectations.end(), name) != expectations.end();
    };
    while (std::getline(lines, line)) {
        // Counts blank and comment lines too, so that messages give the line as an editor shows
        // it.
        ++number;
        // Cut before anything else looks at the line, so neither a typed text nor a name can
        // contain "#".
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
        // This command has no frame in front, so it has to be handled before the first word is
        // read as one.
        if (words[0] == "tutorial") {
            if (words.size() != 2 || words[1] != "off")
                return fail("tutorial takes only the word off");
            c.kind = Kind::TutorialOff;
            c.relative = true;
            commands.push_back(c);
            continue;
        }
        // A lone "+" goes to the other branch and is refused there as no frame number.
        if (words[0].size() > 1 && words[0][0] == '+') {
            c.relative = true;
            // The sign is cut off because from_chars does not take a plus; a word such as "+-3" is
            // then refused by the test for negative frames.
            if (!read_number(std::string_view(words[0]).substr(1), c.frame) || c.frame < 0 || c.frame > 100000000)
                return fail("a frame count from +0 up comes after the \"+\"");
        } else {
            if (!read_number(words[0], c.frame) || c.frame < 1 || c.frame > 100000000)
                return fail("a frame number from 1 up (or +N) comes first");
            // An equal frame is fine: several commands may share one.
            if (c.frame < last_absolute)
                return fail("the frame goes down");
            last_absolute = c.frame;
        }
        const std::string verb = words.size() > 1 ? words[1] : std::string();
        if (verb == "move" || verb == "press" || verb == "drag" || verb == "release") {
            if (!read_point(words, c))
                return fail(verb + " takes the two numbers X Y");
            c.kind = verb == "move" ? Kind::Move : verb == "press" ? Kind::Press : verb == "drag" ? Kind::Drag
                                                                                                  : Kind::Release;
        } else if ((verb == "click" || verb == "right-click") && words.size() == 3) {
            // The number of words decides: "40 click 12" means a node called "12", while "40 click
            // 12 30" is a point.
            c.kind = verb == "click" ? Kind::ClickNode : Kind::RightClickNode;
            c.text = words[2];
        } else if (verb == "click" || verb == "right-click") {
            if (!read_point(words, c))
                return fail(verb + " takes the two numbers X Y or a layout node");
            c.kind = verb == "click" ? Kind::Click : Kind::RightClick;
        } else if (verb == "click-shown") {
            if (words.size() != 3)
                return fail("click-shown takes one layout node");
            c.kind = Kind::ClickShownNode;
            c.text = words[2];
        } else if (verb == "hover" || verb == "click-object" || verb == "snapshot") {
            if (words.size() != 3)
                return fail(verb + (verb == "snapshot" ? " takes one file name"
                                    : verb == "hover"  ? " takes one layout node"
                                                       : " takes one object name"));
            c.kind = verb == "hover" ? Kind::HoverNode : verb == "snapshot" ? Kind::Snapshot : Kind::ClickObject;
            c.text = words[2];
        } else if (verb == "click-item" || verb == "hover-item") {
            if (words.size() != 3)
                return fail(verb + " takes one item name");
            c.kind = verb == "click-item" ? Kind::ClickItem : Kind::HoverItem;
            c.text = words[2];
        } else if (verb == "wheel") {
            long steps = 0;
            if (words.size() != 3 || !read_number(words[2], steps) || steps == 0 || steps < -100 || steps > 100)
                return fail("wheel takes a number of steps from -100 to 100, not 0");
            c.kind = Kind::Wheel;
            c.steps = static_cast<int>(steps);
        } else if (verb == "type") {
            c.kind = Kind::Type;
            // Taken from the line and not from `words`, so that the blanks inside the text stay as
            // written.
            c.text = rest_of_line(line);
            if (c.text.empty())
                return fail("type takes the text to type");
        } else if (verb == "key" || verb == "down" || verb == "up") {
            if (words.size() != 3 || !read_key(words[2], c.key))
                return fail(verb + " takes one key");
            c.kind = verb == "key" ? Kind::Key : verb == "down" ? Kind::KeyDown : Kind::KeyUp;
        } else if (verb == "close" && words.size() == 2) {
            // With words after it, "close" ends up in the branch for unknown commands.
            c.kind = Kind::Close;
        } else if (verb == "expect" || verb == "wait") {
            const bool wait = verb == "wait";
            // An expectation about something named takes the name next.  A
            // word that is also a plain expectation ("building" and
            // "building ratusha") is the plain one when the word after it
            // is all there is and it reads as a wait's seconds, or when
            // nothing follows it.
            const bool has_named = words.size() >= 3 && known(named_expectation(words[2]));
            const bool has_plain = words.size() >= 3 && known(words[2]);
            double plain_seconds = 0.0;
            // With both forms known, "wait building 5" is the plain one with five seconds, while
            // "expect building 5" asks about something named "5", as expect takes no seconds.
            bool named = words.size() >= 4 && has_named;
            if (named && has_plain && wait && words.size() == 4 && read_seconds(words[3], plain_seconds))
                named = false;
            if (named) {
                // Joining the two words gives both forms the same shape for the tests below: "10
                // wait building ratusha 5" has five words before and four after, with the seconds
                // at index 3 again.
                words[2] += " " + words[3];
                words.erase(words.begin() + 3);
            } else if (has_named && !has_plain) {
                return fail("\"" + quoted_script_piece(words[2]) + "\" takes the name of what it is about");
            }
            if (words.size() < 3 || words.size() > (wait ? 4u : 3u))
                return fail(wait ? "wait takes what to wait for and, maybe, the seconds it may take"
                                 : "expect takes what to expect");
            // For a named expectation only its kind was looked up; whether the name itself means
            // anything shows when the host checks it.
            if (!named && !known(words[2]))
                return fail("no expectation \"" + quoted_script_piece(words[2]) + "\" in this run");
            // Without a fourth word the seconds keep the default of InputCommand.
            if (wait && words.size() == 4 && !read_seconds(words[3], c.seconds))
                return fail("the seconds of a wait are a number above 0, up to 3600");
            c.kind = wait ? Kind::Wait : Kind::Expect;
            c.text = words[2];
        } else {
            // Both searches find something, since a line without words was skipped earlier. The
            // quoted piece includes the frame number.
            const std::size_t start = line.find_first_not_of(" \t");
            const std::size_t end = line.find_last_not_of(" \t\r");
            return fail("unknown command \"" + quoted_script_piece(std::string_view(line).substr(start, end + 1 - start)) + "\"");
        }
        commands.push_back(std::move(c));
    }
    return commands;
}

// Stands in for hosts without a layout. An override that finds nothing has to fill in `why` as
// well, because the runner puts it into the failure message.
std::optional<InputScriptHost::Point> InputScriptHost::node_centre(const std::string&, std::string& why)
{
    why = "this run has no layout nodes";
    return std::nullopt;
}

std::optional<InputScriptHost::Point> InputScriptHost::object_point(const std::string&, std::string& why)
{
    why = "this run has no map";
    return std::nullopt;
}

std::optional<InputScriptHost::Point> InputScriptHost::item_centre(const std::string&, std::string& why)
{
    why = "this run has no building screens";
    return std::nullopt;
}

bool InputScriptHost::snapshot(const std::string&)
{
    // A host that does not override this makes each snapshot command count as a failure.
    return false;
}

InputScriptRunner::InputScriptRunner(std::vector<InputCommand> commands, InputScriptHost& host,
                                     std::string failure_snapshot)
    : commands_(std::move(commands)), host_(host), failure_snapshot_(std::move(failure_snapshot))
{
}

// Runs every command that is due, so one frame may play several. A command whose frame was skipped
// is not lost, as it runs on the next frame that comes.
void InputScriptRunner::on_frame(long frame)
{
    while (!stopped_ && next_ < commands_.size()) {
        const InputCommand& c = commands_[next_];
        // A relative frame counts from the frame on which the previous command finished: after a
        // wait that is met on frame 240, "+5" is due on 245.
        const long due = c.relative ? last_frame_ + c.frame : c.frame;
        // False from run() means that a wait is still open or that the script has stopped. Leaving
        // next_ in place makes an open wait come up again on the next frame and lets report() name
        // the line.
        if (frame < due || !run(c, frame))
            return;
        ++next_;
        last_frame_ = frame;
    }
}

void InputScriptRunner::stop(const InputCommand& c, long frame, const std::string& why)
{
    failures_.push_back(describe(c) + ", frame " + std::to_string(frame) + ": " + why);
    // Set before the picture is tried, so the script ends even if none can be written; that second
    // trouble is only logged and not counted as a failure.
    stopped_ = true;
    if (!failure_snapshot_.empty()) {
        if (host_.snapshot(failure_snapshot_))
            platform::LogHostMessage("Input script: the frame at the failure is in " + failure_snapshot_);
        else
            platform::LogHostMessage("Input script: could not write the frame at the failure to " + failure_snapshot_);
    }
}

bool InputScriptRunner::report() const
{
    for (const std::string& failure : failures_)
        platform::LogHostMessage("Input script: " + failure);
    // No failure is not enough: a run that ended before its last command does not pass either. An
    // empty script passes.
    if (failures_.empty() && next_ == commands_.size())
        return true;
    std::string summary = "Input script: " + std::to_string(next_) + " of " + std::to_string(commands_.size()) +
                          " commands run, " + std::to_string(failures_.size()) + " failed";
    if (next_ < commands_.size()) {
        const InputCommand& c = commands_[next_];
        summary += "; the run ended at line " + std::to_string(c.line);
        // After a stop the failure logged above already tells what was waited for.
        if (c.kind == Kind::Wait && !stopped_)
            summary += ", still waiting for " + c.text;
    }
    platform::LogHostMessage(summary);
    return false;
}

// Returns true when the command is finished and the next one may run, even if it added a failure;
// false keeps the runner at this command.
bool InputScriptRunner::run(const InputCommand& c, long frame)
{
    const platform::Point at{c.x, c.y};
    // The target is looked up when the command runs, so the script follows wherever the node,
    // object or item is at that moment. If it is not found, the script stops with the host's
    // reason.
    auto aim = [&](bool click) {
        std::string why;
        const std::optional<InputScriptHost::Point> point =
            c.kind == Kind::ClickObject                              ? host_.object_point(c.text, why)
            : c.kind == Kind::ClickItem || c.kind == Kind::HoverItem ? host_.item_centre(c.text, why)
                                                                     : host_.node_centre(c.text, why);
        if (!point) {
            stop(c, frame, why);
            return false;
        }
        const platform::Point target{point->x, point->y};
        // The pointer goes to the target before the button, as with a real mouse; a hover ends
        // after this step.
        platform::PlayMouseMove(target);
        if (click)
            platform::PlayClick(c.kind == Kind::RightClickNode ? platform::MouseButton::Right
                                                               : platform::MouseButton::Left,
                                target);
        return true;
    };
    switch (c.kind) {
    case Kind::Move:
        platform::PlayMouseMove(at);
        break;
    case Kind::Click:
    case Kind::RightClick:
        platform::PlayMouseMove(at);
        platform::PlayClick(c.kind == Kind::Click ? platform::MouseButton::Left : platform::MouseButton::Right, at);
        break;
    case Kind::Press:
        // The button stays down after this command until a release comes.
        platform::PlayMouseMove(at);
        platform::PlayMouseButton(platform::MouseButton::Left, true, at);
        break;
    // Plays the same as a move; it is a drag only because an earlier press left the button down.
    case Kind::Drag:
        platform::PlayMouseMove(at);
        break;
    case Kind::Release:
        platform::PlayMouseMove(at);
        platform::PlayMouseButton(platform::MouseButton::Left, false, at);
        break;
    case Kind::Wheel:
        platform::PlayWheel(c.steps);
        break;
    case Kind::Type:
        platform::PlayText(c.text);
        break;
    case Kind::Key:
        platform::PlayKeyPress(c.key);
        break;
    case Kind::KeyDown:
        platform::PlayKey(c.key, true);
        break;
    case Kind::KeyUp:
        platform::PlayKey(c.key, false);
        break;
    case Kind::ClickNode:
    case Kind::RightClickNode:
    case Kind::ClickObject:
    case Kind::ClickItem:
        return aim(true);
    // Unlike a plain click, a node that is not there is only logged and the script goes on, which
    // suits something that may or may not be on screen.
    case Kind::ClickShownNode: {
        std::string why;
        if (const std::optional<InputScriptHost::Point> point = host_.node_centre(c.text, why)) {
            const platform::Point target{point->x, point->y};
            platform::PlayMouseMove(target);
            platform::PlayClick(platform::MouseButton::Left, target);
        } else {
            platform::LogHostMessage("Input script: line " + std::to_string(c.line) + ", frame " +
                                     std::to_string(frame) + ": nothing clicked, " + why);
        }
        break;
    }
    case Kind::HoverNode:
    case Kind::HoverItem:
        return aim(false);
    case Kind::Snapshot:
        // A picture that cannot be written fails the run in the end but does not hold up the
        // commands after it.
        if (host_.snapshot(c.text))
            platform::LogHostMessage("Input script: frame " + std::to_string(frame) + " written to " + c.text);
        else
            failures_.push_back(describe(c) + ", frame " + std::to_string(frame) + ": could not write " + c.text);
        break;
    case Kind::Close:
        platform::PlayClose();
        break;
    case Kind::TutorialOff:
        // Read before the run starts.
        break;
    case Kind::Expect:
        // Checked once, on this frame; an empty answer from the host means that it holds. Going on
        // after a failure lets one run collect several.
        if (const std::string failure = host_.check(c.text); !failure.empty())
            failures_.push_back(describe(c) + ", frame " + std::to_string(frame) + ": " + failure);
        break;
    case Kind::Wait: {
        const std::string failure = host_.check(c.text);
        // Asked before the time is looked at, so a wait that is met on its last frame still
        // passes. The reset gives the next wait a start of its own.
        if (failure.empty()) {
            wait_start_.reset();
            break;
        }
        const long long now = host_.game_ms();
        // The time starts at the first check that fails, not at the start of the script, and is
        // kept over the following frames.
        if (!wait_start_)
            wait_start_ = now;
        // Measured in the host's game time: a wait of 2.5 seconds that began at 10000 ms runs out
        // on the first frame at 12500 ms or later.
        if (static_cast<double>(now - *wait_start_) >= c.seconds * 1000.0) {
            wait_start_.reset();
            std::ostringstream waited;
            waited << "waited " << c.seconds << " s of game time in vain: " << failure;
            stop(c, frame, waited.str());
        }
        // Reached both while waiting and after the time ran out; in the second case stopped_ keeps
        // on_frame from trying the command again.
        return false;
    }
    }
    return true;
}

} // namespace vanto::quobel_game::vor_lane
