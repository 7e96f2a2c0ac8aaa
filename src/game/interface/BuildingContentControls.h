#pragma once

// The building screens' content controls and the main building screen that
// frames them.  Each knows its scene (not owned) and, where the content
// depends on the building, the building's name; the lists, buttons and
// rules of each screen come with the screens themselves.

#include "game/menu/MenuButtons.h"
#include "quobel/gui/Control.h"

#include <memory>
#include <string>

namespace vanto::quobel {
class StringPushButton;
class PropertyControlHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class Scene;

// The content of one building screen.
class BuildingContentControl : public quobel::Control {
public:
    explicit BuildingContentControl(Scene* scene, std::string building_name = {})
        : scene_(scene), building_name_(std::move(building_name))
    {
    }

    Scene* scene() const { return scene_; }
    const std::string& building_name() const { return building_name_; }

private:
    Scene* scene_;
    std::string building_name_;
};

// Shops, made with the scene and the building.
class FoodButtonsControl : public BuildingContentControl {
public:
    FoodButtonsControl(Scene* scene, std::string building) : BuildingContentControl(scene, std::move(building)) {}
};
class PetButtonsControl : public BuildingContentControl {
public:
    PetButtonsControl(Scene* scene, std::string building) : BuildingContentControl(scene, std::move(building)) {}
};
class FurnitureButtonsControl : public BuildingContentControl {
public:
    FurnitureButtonsControl(Scene* scene, std::string building)
        : BuildingContentControl(scene, std::move(building))
    {
    }
};
class GoodsButtonsControl : public BuildingContentControl {
public:
    GoodsButtonsControl(Scene* scene, std::string building) : BuildingContentControl(scene, std::move(building)) {}
};
class VehicleButtonsControl : public BuildingContentControl {
public:
    VehicleButtonsControl(Scene* scene, std::string building) : BuildingContentControl(scene, std::move(building))
    {
    }
};
class PerformanceButtonsControl : public BuildingContentControl {
public:
    PerformanceButtonsControl(Scene* scene, std::string building)
        : BuildingContentControl(scene, std::move(building))
    {
    }
};
class ClothingButtonsControl : public BuildingContentControl {
public:
    ClothingButtonsControl(Scene* scene, std::string building) : BuildingContentControl(scene, std::move(building))
    {
    }
};
class SuperMarketButtonsControl : public BuildingContentControl {
public:
    SuperMarketButtonsControl(Scene* scene, std::string building)
        : BuildingContentControl(scene, std::move(building))
    {
    }
};
// Made with the scene alone.
class CharacterModificationsButtonsControl : public BuildingContentControl {
public:
    explicit CharacterModificationsButtonsControl(Scene* scene) : BuildingContentControl(scene) {}
};
class NewsPaperScreenControl : public BuildingContentControl {
public:
    explicit NewsPaperScreenControl(Scene* scene) : BuildingContentControl(scene) {}
};
class DuelButtonsControl : public BuildingContentControl {
public:
    explicit DuelButtonsControl(Scene* scene) : BuildingContentControl(scene) {}
};

// Jobs, courses, spells and the home.
class JobButtonsControl : public BuildingContentControl {
public:
    explicit JobButtonsControl(Scene* scene) : BuildingContentControl(scene) {}
};
class SkillCoursesButtonsControl : public BuildingContentControl {
public:
    SkillCoursesButtonsControl(Scene* scene, std::string building)
        : BuildingContentControl(scene, std::move(building))
    {
    }
};
class SpellButtonsControl : public BuildingContentControl {
public:
    explicit SpellButtonsControl(Scene* scene) : BuildingContentControl(scene) {}
};
class HomeScreenControl : public BuildingContentControl {
public:
    explicit HomeScreenControl(Scene* scene) : BuildingContentControl(scene) {}
};

// The first screen of every building, set up around the building's content,
// on the panel laid out at "root/gui/building_screen" (the whole
// layout without one), with a Close button at its "/close" that runs the
// script "close_screen".  It is shown at once and hidden at once when it
// starts leaving.
class MainBuildingScreenControl : public quobel::Control {
public:
    explicit MainBuildingScreenControl(Scene* scene);
    ~MainBuildingScreenControl() override;

    // The content becomes this screen's child; the flag and the text of the
    // shop button are kept for the screen's buttons.
    void create(std::shared_ptr<quobel::Control> content, bool flag, const std::u16string& shop_button_text);

    Scene* scene() const { return scene_; }
    const std::shared_ptr<quobel::Control>& content() const { return content_; }
    // The screen offers work (it was made for the hero's job building).
    bool flag() const { return flag_; }
    // Asked while the screen opens: come in straight at the work panel, or
    // at the plain buttons instead of the work panel.
    bool open_at_work_panel() const { return open_at_work_panel_; }
    void set_open_at_work_panel(bool open) { open_at_work_panel_ = open; }
    bool open_at_buttons() const { return open_at_buttons_; }
    void set_open_at_buttons(bool open) { open_at_buttons_ = open; }
    const std::u16string& shop_button_text() const { return shop_button_text_; }

    // The screen leaves the building: it goes from its layer.
    void start_leaving();
    bool is_shown() const { return !leaving_; }
    bool is_hidden() const { return leaving_; }
    quobel::StringPushButton& close_button() const { return *close_; }

    void on_draw(Kivo::Graphics& graphics) override;

private:
    Scene* scene_;
    std::unique_ptr<quobel::PropertyControlHolder> layout_;
    std::shared_ptr<Kivo::Image> back_;
    MenuButtonBacks backs_;
    std::unique_ptr<quobel::StringPushButton> close_;
    bool leaving_ = false;
    std::shared_ptr<quobel::Control> content_;
    bool flag_ = false;
    bool open_at_work_panel_ = false;
    bool open_at_buttons_ = false;
    std::u16string shop_button_text_;
};

} // namespace vanto::quobel_game::vor_lane
