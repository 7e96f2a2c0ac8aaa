#pragma once

// The building screens' content controls and the main building screen that
// frames them.  Each knows its scene (not owned) and, where the content
// depends on the building, the building's name; the lists, buttons and
// rules of each screen come with the screens themselves.

#include "game/menu/MenuButtons.h"
#include "quobel/gui/Control.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Font;
}

namespace vanto::quobel {
class StringPushButton;
class PropertyControlHolder;
class StaticText;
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

// A plain panel of buttons and a message line in a building screen, laid
// out under "root/gui/standin_buttons/" + its kind, until the building's
// own screen takes its place.
class StandinButtonsControl : public BuildingContentControl {
public:
    StandinButtonsControl(Scene* scene, std::string building, const std::string& kind);
    ~StandinButtonsControl() override;

    // The button at the layout node kind + "/" + slot.
    quobel::StringPushButton& add_button(const std::string& slot, const std::u16string& label,
                                         std::function<void()> on_click);
    // The label, centred in the button's area.
    static void set_label(quobel::StringPushButton& button, const std::u16string& label);
    // The message line; empty clears it.
    void show_message(const std::u16string& text);
    const std::u16string& message() const;
    const std::string& layout_path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<quobel::PropertyControlHolder> layout_;
    MenuButtonBacks backs_;
    std::vector<std::unique_ptr<quobel::StringPushButton>> buttons_;
    std::unique_ptr<quobel::StaticText> message_;
    std::shared_ptr<Kivo::Font> message_font_;
};

// The town hall: a button per job ("job_1" on) takes that job, and "work"
// works a shift of the hero's job for its wage, in time units and morale.
class JobButtonsControl : public StandinButtonsControl {
public:
    explicit JobButtonsControl(Scene* scene);

    // False with the reason shown when the job is unknown or not offered.
    bool take_job(const std::string& name);
    // False with the reason shown when the shift is refused.
    bool work_shift();

private:
    void refresh_labels();
    std::vector<std::string> jobs_;
    std::vector<quobel::StringPushButton*> job_buttons_;
};

// A food place: a button per item of the building's food group ("food_1"
// on) eats it at the hero's price.
class FoodButtonsControl : public StandinButtonsControl {
public:
    FoodButtonsControl(Scene* scene, std::string building);

    // False with the reason shown when the hero cannot have it.
    bool eat(const std::string& food);
};

// The home: "sleep" ends the hero's day now.
class HomeScreenControl : public StandinButtonsControl {
public:
    explicit HomeScreenControl(Scene* scene);

    void sleep();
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
    bool flag() const { return flag_; }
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
    std::u16string shop_button_text_;
};

} // namespace vanto::quobel_game::vor_lane
