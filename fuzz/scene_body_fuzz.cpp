// Arbitrary bytes read as the saved body of the town scene, with every saved
// class of the game registered: its objects, typed slots, depth list,
// buildings, delayed actions, character table, blocked points and marks.
// Read once under the default exception mask and once with no mask; a body
// that reads whole must write again.  Nothing may read out of bounds, free
// twice or leak.
#include "game/duel/DuelSpells.h"
#include "game/hero/HeroClasses.h"
#include "game/scene/Scene.h"
#include "game/tasks/TaskClasses.h"
#include "game/town/TownFactories.h"
#include "game/tutorial/TutorialSceneObject.h"

#include "vanto/io/MemoryStream.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace {

using vanto::quobel_game::vor_lane::Scene;

bool classes_linked()
{
    using namespace vanto::quobel_game::vor_lane;
    return town_factories_linked() && hero_classes_linked() && task_classes_linked() && tutorial_classes_linked() &&
           duel_classes_linked();
}

bool read_body(const std::string& bytes, std::uint32_t mask, Scene& scene)
{
    try {
        vanto::io::IMemoryStream is(bytes, false, mask);
        scene.read(is);
        return is.good();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool linked = classes_linked();
    (void)linked;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (std::uint32_t mask : {vanto::io::Stream::default_exceptions, 0u}) {
        auto scene = std::make_shared<Scene>("main");
        if (!read_body(bytes, mask, *scene) || mask == 0)
            continue;
        try {
            vanto::io::OMemoryStream os(false);
            scene->write(os);
        } catch (const std::exception&) {
            __builtin_trap(); // what was read must be writable
        }
    }
    return 0;
}
