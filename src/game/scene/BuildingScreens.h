#pragma once

// The screens a building opens when the hero enters it: the main building
// screen around the content control of the building's kind, made by the
// "building_screen" maker that the start registers.

#include <memory>
#include <string>

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

class BuildingScreensFactory {
public:
    virtual ~BuildingScreensFactory() = default;
    // The screen's root control; empty for a kind the factory does not know.
    virtual std::shared_ptr<quobel::Control> create_screen(const std::string& kind, const std::string& building_name,
                                                           Scene& scene, bool flag) = 0;
};

// The maker's name and what it is given.
constexpr const char* building_screen_maker = "building_screen";
struct BuildingScreenValues {
    std::string kind;
    std::string building_name;
    bool flag = false;
};

// The game's screens: "jobs", "skill_courses", "spells", "foods", "pets",
// "furnitures", "goods", "vehicles", "performances",
// "character_modifications", "clothing", "super_market", "news_paper",
// "duel" and "home", compared exactly.  The shop button's text is the
// language text "root/building_screens/shop_buttons/@" + the kind ("stadion"
// for "duel"); the home has no shop button and ignores the flag.
class VNBuildingScreensFactory : public BuildingScreensFactory {
public:
    std::shared_ptr<quobel::Control> create_screen(const std::string& kind, const std::string& building_name,
                                                   Scene& scene, bool flag) override;
};

} // namespace vanto::quobel_game::vor_lane
