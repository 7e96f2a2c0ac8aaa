// Arbitrary bytes as an input script of a headless run: the reader must stay
// in bounds and either refuse the text naming a line that is there, or give
// commands in line order whose absolute frames never go down; the commands
// then run against a run that answers nothing (nothing holds, no node, no
// map) without fault.
#include "game/app/InputScript.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace vl = vanto::quobel_game::vor_lane;

struct Nothing : vl::InputScriptHost {
    std::string check(const std::string&) override { return "nothing holds"; }
    long long game_ms() const override { return ms; }
    long long ms = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const std::vector<std::string_view> names{"town", "menu", "dialog"};
    std::string error;
    const auto commands = vl::parse_input_script(text, error, names);
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (!commands) {
        if (error.rfind("line ", 0) != 0)
            std::abort();
        const long line = std::strtol(error.c_str() + 5, nullptr, 10);
        if (line < 1 || line > lines)
            std::abort();
        return 0;
    }
    int last_line = 0;
    long last_absolute = 0;
    for (const vl::InputCommand& c : *commands) {
        if (c.line <= last_line || c.line > lines || c.frame < 0)
            std::abort();
        last_line = c.line;
        if (!c.relative) {
            if (c.frame < last_absolute || c.frame < 1)
                std::abort();
            last_absolute = c.frame;
        }
        if ((c.kind == vl::InputCommand::Kind::Expect || c.kind == vl::InputCommand::Kind::Wait) &&
            std::find(names.begin(), names.end(), c.text) == names.end())
            std::abort();
    }
    Nothing host;
    vl::InputScriptRunner runner(*commands, host);
    for (long frame = 1; frame <= 64 && !runner.stopped(); ++frame) {
        host.ms = frame * 1000;
        runner.on_frame(frame);
    }
    if (runner.commands_run() > commands->size())
        std::abort();
    return 0;
}
