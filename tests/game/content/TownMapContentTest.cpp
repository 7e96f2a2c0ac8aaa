// The sample town's map as its level lays it out: the hero standing at a
// building's door is drawn over the icon the building puts on that way
// point (the icon lies one level deeper than its building, the hero at his
// way point's level), so he never vanishes under it.

#include "game/samples/PackedSampleScreens.h"

#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TownMapContent : sample_fixture::PackedSampleScreens {};

int level_of(const vanto::properties::Properties& node)
{
    const vanto::properties::Property* level = node.find("deep_level");
    return level ? std::stoi(level->value()) : 0;
}

} // namespace

TEST_F(TownMapContent, EveryDoorsWayPointLiesOverTheIconOfItsBuildings)
{
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    ASSERT_NE(town, nullptr);
    const std::string objects = "root/scenes/main/objects/";
    const std::string points = "root/scenes/main/subject_points/";
    int doors = 0;
    for (const auto& [path, node] : town->nodes()) {
        if (path.rfind(objects, 0) != 0 || path.find('/', objects.size()) != std::string::npos)
            continue;
        const vanto::properties::Property* screen = node->find("screen_name");
        const vanto::properties::Property* point = node->find("subject_point");
        if (screen == nullptr || point == nullptr)
            continue;
        const vanto::properties::Properties* door = town->find(points + point->value());
        ASSERT_NE(door, nullptr) << path << ": its way point " << point->value() << " is missing";
        ++doors;
        EXPECT_GT(level_of(*door), level_of(*node) + 1)
            << path << " at level " << level_of(*node) << " puts its icon over the hero standing at "
            << point->value() << " (level " << level_of(*door) << ")";
    }
    EXPECT_GT(doors, 0) << "no building of the level was read";
}
