#pragma once

// The work panel's statistics: how far the hero is from becoming an expert
// in the current job, the shifts still needed, the wage of a shift, the
// job's title and the jobs it opens.  Rebuilt when made and after every
// worked shift; it only draws.

#include "game/interface/MainBuildingScreenControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vanto::quobel {
class PropertyControlHolder;
}

namespace vanto::quobel_game::vor_lane {

class MainBuildingScreenControl::WorkStatControl : public quobel::Control {
public:
    // Laid out at the main screen's node + "/work_info"; not yet its child.
    explicit WorkStatControl(MainBuildingScreenControl& main_screen);
    ~WorkStatControl() override;

    // From the hero's current job; empty without one.
    void refresh();

    // What the panel shows, as numbers: the share towards expert (0 to 1),
    // the percentage written, the shifts still needed (0 once expert), the
    // wage and the career list's jobs.
    float progress() const { return progress_; }
    int percent() const { return percent_; }
    std::uint32_t until_expert() const { return until_expert_; }
    int wage() const { return wage_; }
    const std::u16string& career_text() const { return career_text_; }
    const gui::SpotsPanel& stats_panel() const { return stats_panel_; }

    void on_draw(Kivo::Graphics& graphics) override;

private:
    MainBuildingScreenControl& main_;
    std::string path_;
    gui::SpotsPanel stats_panel_;
    std::unique_ptr<quobel::PropertyControlHolder> layout_holder_;
    gui::SpotsPanel title_panel_;
    float progress_ = 0.0f;
    int percent_ = 0;
    std::uint32_t until_expert_ = 0;
    int wage_ = 0;
    std::u16string career_text_;
};

// The expert share of a job: times worked of times needed, clamped to 0..1;
// a job that needs no shifts counts as done once it was worked at all.
float expert_progress(std::uint32_t times, std::uint32_t needed);

} // namespace vanto::quobel_game::vor_lane
