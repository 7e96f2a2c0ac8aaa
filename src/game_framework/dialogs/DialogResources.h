#pragma once

// What every dialog needs from the game and does not implement itself:
// where its pictures, a3d animations and fonts come from, who runs the
// scene actions of a page that has just ended, how a page's scene-action
// list is read and how a named sound is played.  The queue record, the
// control, its pages and their spots share one DialogResources; spots hold
// it without owning it.

#include "game_framework/NamedProperties.h"
#include "vanto/io/Object.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace Kivo {
class Font;
class Image;
} // namespace Kivo

namespace vanto::quobel::a3d {
class Animation;
}

namespace vanto::quobel_game::gui {

// The common flag asks the game-wide resources (true) or those of the
// current scene (false).  Every lookup answers empty for an unknown name.
class DialogResources : public vanto::io::Object {
public:
    ~DialogResources() override = default;
    virtual std::shared_ptr<Kivo::Image> image(const std::string& name, bool common) = 0;
    virtual std::shared_ptr<quobel::a3d::Animation> animation(const std::string& name, bool common) = 0;
    virtual std::shared_ptr<Kivo::Font> font(const std::string& name, bool common) = 0;
};

// Runs the scene actions of a page that has just ended.
class DialogPageActionDispatcher : public vanto::io::Object {
public:
    ~DialogPageActionDispatcher() override = default;
    virtual void dispatch(const std::list<NamedProperties>& actions) = 0;
};

using SceneActions = std::list<NamedProperties>;

// (action list text, node name, manager id, output): appends one record per
// scene action named in the list, each read below the node.
using DialogActionReader =
    std::function<void(const std::string&, const std::string&, const std::string&, SceneActions&)>;

// (sound name) -> play id; quobel::invalid_play_id when nothing plays.
using DialogSoundPlayer = std::function<int(const std::string&)>;

} // namespace vanto::quobel_game::gui
