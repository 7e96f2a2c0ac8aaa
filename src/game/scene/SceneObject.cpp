/*
 * Delays the set-up of scene objects until the scene's media has loaded. Activation raises a
 * waiting flag, each update polls the scene while the flag is up, and the first poll that finds
 * loading complete lowers it and calls on_resources_loaded. Leaving the active state lowers the
 * flag too, so a later activation starts the wait again.
 */
#include "game/scene/SceneObject.h"

#include "framework/graphics/IntConvert.h"

#include "game/scene/SceneResources.h"
#include "game/town/TownScene.h"
#include "game_framework/logic/BaseScene.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/util/CodePages.h"

#include <cmath>
#include <limits>

namespace vanto::quobel_game::vor_lane {

void SceneObject::write(vanto::io::OStream& stream) const
{
    stream.write_u32(0);
}

void SceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_u32(version);
}

void SceneObject::on_update(float dt)
{
    (void)dt;
    check_resources_loaded();
}

void SceneObject::activate()
{
    waiting_for_resources_ = true;
}

void SceneObject::deactivate()
{
    waiting_for_resources_ = false;
}

void SceneObject::check_resources_loaded()
{
    if (!waiting_for_resources_ || scene() == nullptr)
        return;
    // A town scene answers for its resource group itself.
    if (const TownScene* town = town_scene_of(*this)) {
        if (!town->scene_resources_loaded())
            return;
        // Lowered before the callback, so a nested call of check_resources_loaded returns at once
        // instead of building twice.
        waiting_for_resources_ = false;
        on_resources_loaded();
        return;
    }
    std::shared_ptr<SceneResourcesObject> resources;
    for (std::size_t i = 0; i < scene()->object_count() && !resources; ++i)
        resources = std::dynamic_pointer_cast<SceneResourcesObject>(scene()->object_at(i));
    // Without a resources object or its group the object stays waiting, and the next update asks
    // again.
    if (!resources || !resources->loader())
        return;
    const auto& loader = *resources->loader();
    // An empty group passes immediately, as 0 equals 0.
    if (loader.loaded_count() != loader.resource_count())
        return;
    waiting_for_resources_ = false;
    on_resources_loaded();
}

int round_to_int(float value)
{
    return Kivo::RoundToInt(static_cast<double>(value));
}

std::u16string widen(const std::string& text)
{
    // The converter takes a signed 32-bit length, which a longer text would overflow.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return {};
    std::u16string out;
    if (vanto::multibyte_to_wide(text.data(), static_cast<std::int32_t>(text.size()), out) < 0)
        return {};
    return out;
}

} // namespace vanto::quobel_game::vor_lane
