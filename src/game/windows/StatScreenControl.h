#pragma once

// The hero's character sheet: the dressed hero with the clothing arrows,
// the skill panels, a scrolled text of the character's data (name,
// gender, vehicle, job, day, score, money earned, high-score place, play
// time), a title and an exit button.  Escape, the exit button and a click
// beside the window's shape ask for "close_screen"; clicks on the HUD's
// buttons pass through.

#include "game/windows/TaskWindowControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/ScrollBar.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertyControlHolder;
}

namespace vanto::quobel_game::vor_lane {

class ChangeClothingControl;
class Scene;
class StatsControl;

// The play time as the language's "root/common/@time": hours, then
// minutes and seconds in two digits; negative and NaN times show 0.
std::u16string format_play_time(float seconds);

class StatScreenControl : public TaskWindowControl, public quobel::ScrollBarControl::ScrollCallback {
public:
    // The scrolled text.
    class InfoControl : public quobel::Control {
    public:
        explicit InfoControl(Scene* scene);
        void on_draw(Kivo::Graphics& g) override;
        const gui::SpotsPanel& panel() const { return panel_; }
        // The text with its parameters filled in.
        const std::u16string& text() const { return text_; }

    private:
        gui::SpotsPanel panel_;
        std::u16string text_;
    };

    explicit StatScreenControl(Scene* scene);
    ~StatScreenControl() override;

    // A new skill panel control in place of the old one.
    void create_stats_control();
    void on_clothing_changed();

    void on_draw(Kivo::Graphics& g) override;

    math::Point2<int> scroll_position() override;
    math::Dimensions2<int> content_dimensions() override;
    math::Dimensions2<int> view_dimensions() override;
    void set_scroll_position(const math::Point2<int>& position) override;
    bool is_over_content(const math::Point2<int>& point) override;

    const std::shared_ptr<StatsControl>& stats() const { return stats_; }
    const std::shared_ptr<InfoControl>& info() const { return info_; }
    ChangeClothingControl* clothing() const { return clothing_.get(); }

private:
    std::shared_ptr<StatsControl> stats_;
    std::unique_ptr<ChangeClothingControl> clothing_;
    std::unique_ptr<quobel::PropertyControlHolder> clothing_holder_;
    quobel::Control panel_;
    std::unique_ptr<quobel::PropertyControlHolder> panel_holder_;
    std::shared_ptr<InfoControl> info_;
    quobel::ScrollBarControl scroll_bar_;
    std::unique_ptr<quobel::PropertyControlHolder> scroll_holder_;
};

} // namespace vanto::quobel_game::vor_lane
