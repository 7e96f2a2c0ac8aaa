/*
 * Adds up what a rest gives from one list of owned furniture, gathered afresh on each call.
 */
#include "game/hero/RelaxGains.h"

#include "game/catalogues/FurnituresSceneObject.h"
#include "game/scene/Scene.h"

#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

std::vector<const FurnitureDataProp*> owned_furniture(const Scene& scene)
{
    std::vector<const FurnitureDataProp*> owned;
    // Without a furnitures object the list stays empty: the morale gain is then the relax value,
    // the magic gain 0.
    if (scene.furnitures())
        scene.furnitures()->owned_items(owned);
    return owned;
}

} // namespace

float relax_morale_gain(const Scene& scene, float relax_value)
{
    float gain = relax_value;
    for (const FurnitureDataProp* item : owned_furniture(scene))
        gain += item->morale;
    return gain;
}

float relax_magic_gain(const Scene& scene)
{
    float gain = 0.0f;
    // Magic of 3 and -2 gives 3 here; for morale the same pair adds 1.
    for (const FurnitureDataProp* item : owned_furniture(scene))
        if (item->magic > 0.0f)
            gain += item->magic;
    return gain;
}

} // namespace vanto::quobel_game::vor_lane
