#pragma once

// What the hero's home holds besides the building on the map: the home
// functions opened so far ("enable_home_function"), the numbered upgrade
// levels with their priced items and what is bought of the current one, the
// layered pictures of the room and the kitchen, and the room parts the
// repair panel offers.  Only the current level's items are read; a level
// without items ends the upgrades.

#include "game/base/NameSet.h"
#include "game/scene/SceneObject.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/NamedProperties.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel_game::logic {
class PacketActionRegistrator;
}

namespace vanto::quobel_game::vor_lane {

class HomeUpgradeSceneObject : public SceneObject {
public:
    static constexpr std::uint32_t version = 1;

    struct UpgradeItemDataProp {
        std::string name;
        // The undiscounted price ("price", 1000 by default).
        float price = 1000.0f;
        std::shared_ptr<quobel::QuobelPropertyHolder> holder;
    };

    HomeUpgradeSceneObject();
    // A copy keeps the saved state, not the bindings or the pictures' data.
    HomeUpgradeSceneObject(const HomeUpgradeSceneObject& other);
    ~HomeUpgradeSceneObject() override;

    void write(vanto::io::OStream& stream) const override;
    // Versions 0 and 1; version 0 has no home functions.  A level below 0
    // reads as 0.
    void read(vanto::io::IStream& stream) override;

    void activate() override;
    void deactivate() override;
    // Makes both pictures; the first time in a game also chooses their
    // default part sets.
    void on_resources_loaded() override;

    bool is_function_enabled(const std::string& name) const { return enabled_functions_.count(name) != 0; }
    // The current level's item of that name; null when it has none.
    const UpgradeItemDataProp* find_upgrade(const std::string& name) const;
    bool is_upgraded(const std::string& name) const { return upgraded_items_.count(name) != 0; }
    // Records the current level's item as bought (the caller has taken the
    // money); true when that completed the level, which loads the next.
    // False for a name the level does not list.
    bool upgrade(const std::string& name);

    // Completed levels; the current level is level() + 1.
    std::int32_t level() const { return level_; }
    const NameSet& upgraded_items() const { return upgraded_items_; }
    // The current level's names in list order, repeats kept.
    const std::vector<std::string>& item_names() const { return item_names_; }
    const std::map<std::string, std::shared_ptr<UpgradeItemDataProp>>& items() const { return items_; }
    const std::vector<std::string>& repair_part_names() const { return repair_part_names_; }
    const NameSet& enabled_functions() const { return enabled_functions_; }
    bool defaults_applied() const { return defaults_applied_; }

    SubjectImage home_image;
    SubjectImage kitchen_image;

private:
    void load_level();
    // The "repair_part_names" updater: the list split into its names.
    void on_repair_part_names(const std::string& list);
    void on_upgrade_items(const std::string& list);
    void on_custom_action(const NamedProperties& record);

    bool defaults_applied_ = false;
    std::int32_t level_ = 0;
    NameSet upgraded_items_;
    std::vector<std::string> item_names_;
    std::map<std::string, std::shared_ptr<UpgradeItemDataProp>> items_;
    std::shared_ptr<quobel::QuobelPropertyHolder> level_holder_;
    std::vector<std::string> repair_part_names_;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder_;
    NameSet enabled_functions_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace vanto::quobel_game::vor_lane
