#pragma once

// The gold-gathering mini game of some global spells: gold items pop up at
// random places of the town map for a moment, and each one clicked while it
// shows adds its gold to the hero's money, the amount floating over the
// pointer.  The game ends by itself when its time is up; while it runs the
// map's own input and the HUD's switchable parts are off.  Saved with the
// scene: a loaded game resumes with the same items and time left.

#include "framework/graphics/Color.h"
#include "game_framework/logic/BaseInputHandler.h"
#include "game_framework/render/BaseRenderable.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel::a3d {
class AnimationRender;
}

namespace vanto::quobel_game::vor_lane {

class RenderableList;
class Scene;
class SpotsPanelRenderable;

// One entry of the item catalogue.
struct GatherGoldItem {
    std::string name;
    float gold = 5.0f;
    float probability = 1.0f;
    std::shared_ptr<quobel::QuobelPropertyHolder> properties;
};

// One item shown on the map.
struct ActiveGoldItem {
    std::string name;
    float gold = 0.0f;
    int x = 0;
    int y = 0;
    float hold_left = 0.0f;
    // Made at the first update after the item appeared or was loaded.
    std::shared_ptr<quobel::a3d::AnimationRender> player;
};

class GatherGoldInputHandler : public logic::BaseInputHandler {
public:
    // Draws the shown items and the settings' rectangle over them.
    class IconsRenderable : public BaseRenderable {
    public:
        explicit IconsRenderable(GatherGoldInputHandler* handler);
        ~IconsRenderable() override;

        math::Point2<int> back_pos{0, 0};
        math::Dimensions2<int> back_dim{50, 50};
        Kivo::Color back_color{0, 0, 0, 150};

    protected:
        void on_update(float dt) override;
        void on_killed() override;
        void on_draw(Kivo::Graphics& g) override;

    private:
        GatherGoldInputHandler* handler_;
        std::shared_ptr<quobel::QuobelPropertyHolder> properties_;
    };

    // For the factory.
    GatherGoldInputHandler();
    explicit GatherGoldInputHandler(std::string spell_name);
    ~GatherGoldInputHandler() override;

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;
    void on_cursor_moved(bool handled) override;
    void on_press(bool handled) override;
    void on_release(bool handled) override { (void)handled; }

    // The "items" setting: the catalogue, one entry per name of the list.
    void on_items_changed(const std::string& text);

    // The catalogue item a draw r (0 to the weights' total) picks: the first
    // whose running weight passes r, else the first item; -1 without items.
    static int choose_item(const std::vector<GatherGoldItem>& items, float r);

    const std::string& spell_name() const { return spell_name_; }
    float time_to_next() const { return time_to_next_; }
    float time_left() const { return time_left_; }
    const std::list<ActiveGoldItem>& active_items() const { return active_items_; }
    const std::vector<GatherGoldItem>& items() const { return items_; }
    float min_hold_time() const { return min_hold_time_; }
    float max_hold_time() const { return max_hold_time_; }
    float min_time_to_next() const { return min_time_to_next_; }
    float max_time_to_next() const { return max_time_to_next_; }
    unsigned min_count() const { return min_count_; }
    unsigned max_count() const { return max_count_; }
    int shown_seconds() const { return shown_seconds_; }
    const std::shared_ptr<SpotsPanelRenderable>& title_panel() const { return title_panel_; }
    const std::shared_ptr<SpotsPanelRenderable>& time_panel() const { return time_panel_; }
    const std::shared_ptr<IconsRenderable>& icons() const { return icons_; }
    // The floating amounts still shown; null outside activation.
    const RenderableList* posted() const { return posted_.get(); }

private:
    void spawn_step(Scene& scene);
    void age_items(Scene& scene, float dt);
    void show_time(Scene& scene);

    std::string spell_name_;
    float time_to_next_ = 0.0f;
    float time_left_ = 0.0f;
    std::list<ActiveGoldItem> active_items_;
    float min_hold_time_ = 1.0f;
    float max_hold_time_ = 2.0f;
    float min_time_to_next_ = 1.0f;
    float max_time_to_next_ = 2.0f;
    unsigned min_count_ = 1;
    unsigned max_count_ = 1;
    std::vector<GatherGoldItem> items_;
    std::shared_ptr<quobel::QuobelPropertyHolder> properties_;
    std::shared_ptr<SpotsPanelRenderable> title_panel_;
    std::shared_ptr<SpotsPanelRenderable> time_panel_;
    int shown_seconds_ = -1;
    std::shared_ptr<IconsRenderable> icons_;
    std::unique_ptr<RenderableList> posted_;
};

// Calling it links this unit's saved classes into a program.
bool gather_gold_classes_linked();

} // namespace vanto::quobel_game::vor_lane
