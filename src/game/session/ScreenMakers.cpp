/*
 * Links rules and screens through one table of functions keyed by name, so a screen can be made
 * only after its maker has been registered.
 */
#include "game/session/ScreenMakers.h"

#include "quobel/gui/Control.h"

#include <map>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

// The table is built on the first call, so a registration made while other static objects are
// being constructed still finds it ready.
std::map<std::string, ScreenMaker>& makers()
{
    static std::map<std::string, ScreenMaker> table;
    return table;
}

} // namespace

void register_screen_maker(const std::string& name, ScreenMaker maker)
{
    makers()[name] = std::move(maker);
}

std::shared_ptr<quobel::Control> make_screen(const std::string& name, Scene* scene, const std::any& values)
{
    const auto found = makers().find(name);
    // An empty function can be registered too, and calling it would throw, so it counts as no
    // maker.
    if (found == makers().end() || !found->second)
        return nullptr;
    return found->second(scene, values);
}

bool screen_closed(const quobel::Control* screen)
{
    const auto* closing = dynamic_cast<const ClosingScreen*>(screen);
    return closing != nullptr && closing->closed();
}

} // namespace vanto::quobel_game::vor_lane
