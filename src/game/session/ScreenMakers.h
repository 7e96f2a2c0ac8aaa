#pragma once

// The screens the rules open.  A rule never includes a screen: it asks the
// table for one by name, and the start registers the function that makes
// each, as a video bootstrap table lists its drivers.  What a screen needs
// besides the scene travels in a record of the rule's own (the values),
// which the maker reads back as that record's type.

#include <any>
#include <functional>
#include <memory>
#include <string>

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

// Makes the screen for the scene (null where the rule has none) from the
// rule's values; may make none.
using ScreenMaker = std::function<std::shared_ptr<quobel::Control>(Scene* scene, const std::any& values)>;

// Registers the named screen's maker in place of one registered before.
void register_screen_maker(const std::string& name, ScreenMaker maker);
// The named screen; empty when no maker has that name or it made none.
std::shared_ptr<quobel::Control> make_screen(const std::string& name, Scene* scene, const std::any& values = {});

// A screen that tells the rule which opened it that the player is done
// with it, so the rule can let it go.
class ClosingScreen {
public:
    virtual ~ClosingScreen() = default;
    virtual bool closed() const = 0;
};

// Whether the screen, made by a maker, has closed; false for none and for a
// screen that does not tell.
bool screen_closed(const quobel::Control* screen);

} // namespace vanto::quobel_game::vor_lane
