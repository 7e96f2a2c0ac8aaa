// The tutorial's marker over the building to go to, drawn from the packed
// content where the common properties place it (the building's position and
// its "offset" below "root/common/tutorial/target_tooltip/"): over the
// hero's home it leaves the home's icon, which stands on the middle of the
// home's top edge, in sight through the whole of both animations.

#include "LoadedTownLevel.h"

#include "game/scene/Scene.h"
#include "game/town/SceneObjectRenderable.h"
#include "game_framework/render/Animation3DRenderable.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tutorial_marker_content {

using namespace vanto::quobel_game;
using namespace vanto::quobel_game::vor_lane;

bool read_pair(const vanto::properties::Properties* node, const char* key, int& a, int& b)
{
    const vanto::properties::Property* value = node ? node->find(key) : nullptr;
    return value != nullptr && std::sscanf(value->value().c_str(), "%d; %d", &a, &b) == 2;
}

// Which pixels of the window the animation covers at any of the times.
std::vector<bool> covered(const vanto::quobel::a3d::AnimationRef& animation, vanto::math::Point2<int> at,
                          std::initializer_list<float> times)
{
    std::vector<bool> mask(1024 * 768, false);
    for (const float t : times) {
        Animation3DRenderable drawn;
        drawn.set_animation(animation);
        drawn.set_position(at);
        drawn.set_time(t);
        Kivo::MemoryImage window;
        window.Create(1024, 768);
        window.Clear();
        {
            Kivo::Graphics g(&window);
            drawn.draw(g);
        }
        const std::uint32_t* bits = window.GetBits();
        for (std::size_t i = 0; i < mask.size(); ++i)
            if ((bits[i] >> 24) != 0)
                mask[i] = true;
    }
    return mask;
}

struct TutorialMarkerContent : game_content_test::LoadedTownLevel {};

TEST_F(TutorialMarkerContent, TheMarkerOverTheHomeLeavesTheHomesIconInSight)
{
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_TRUE(town && common);
    const vanto::properties::Properties* params = town->find("root/scenes/main/params");
    ASSERT_TRUE(params && params->find("hero_home"));
    const std::string home = params->find("hero_home")->value();
    int x = 0, y = 0;
    ASSERT_TRUE(read_pair(town->find("root/scenes/main/objects/" + home), "position", x, y)) << home;
    std::shared_ptr<SceneObjectRenderableInterface> picture;
    if (std::shared_ptr<Kivo::Image> image = scene->scene_image(home))
        picture = std::make_shared<ImageSceneObjectRenderable>(std::move(image));
    else if (vanto::quobel::a3d::AnimationRef animation = scene->scene_animation(home))
        picture = std::make_shared<A3dBuildingRenderable>(animation);
    ASSERT_TRUE(picture) << home << " has no picture";
    int dx = 0, dy = 0;
    ASSERT_TRUE(read_pair(common->find("root/common/tutorial/target_tooltip/" + home), "offset", dx, dy)) << home;

    const vanto::quobel::a3d::AnimationRef marker = scene->scene_animation("gui/common/tutorial_building_target");
    const vanto::quobel::a3d::AnimationRef icon = scene->scene_animation("icons/home");
    ASSERT_TRUE(marker && icon);
    // The marker bobs once a second, the icon breathes once in two.
    const std::vector<bool> arrow = covered(marker, {x + dx, y + dy}, {0.0f, 0.25f, 0.5f, 0.75f});
    const std::vector<bool> sign =
        covered(icon, {x + picture->dimensions().width / 2, y}, {0.0f, 0.5f, 1.0f, 1.5f});
    int shared = 0, arrow_pixels = 0, sign_pixels = 0;
    for (std::size_t i = 0; i < arrow.size(); ++i) {
        arrow_pixels += arrow[i];
        sign_pixels += sign[i];
        shared += arrow[i] && sign[i];
    }
    EXPECT_GT(arrow_pixels, 0) << "the marker drew nothing";
    EXPECT_GT(sign_pixels, 0) << "the home's icon drew nothing";
    EXPECT_EQ(shared, 0) << "the marker over " << home << " covers its icon";
}

} // namespace tutorial_marker_content
