#pragma once

// The town hall's list of jobs: one button per job of the catalogue, sorted
// by the catalogue wage, each with its name, building, wage and icon, the
// hero's way to the job's expert level and a mark on the hero's job.  A
// click on a job the hero may take makes it his job; a click on his job
// offers to go to work; a click on a locked job explains the first missing
// thing the hero can do something about and offers to walk him to where it
// is had.  The cursor on a button shows the job's morale and requirements.

#include "game/interface/ScrolledListControl.h"
#include "game_framework/screens/SpotsPanel.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::vor_lane {

class JobsSceneObject;

class JobButtonsControl : public ScrolledListControl {
public:
    explicit JobButtonsControl(Scene* scene);
    ~JobButtonsControl() override;

    const std::string& building_name() const override;

    // The click rule of a job button.
    void on_job_clicked(const std::string& job, bool available);

    const std::shared_ptr<gui::MessageBoxControl>& go_work_box() const { return go_work_box_; }
    // The tooltip's lines of the job: its name, its morale and its
    // requirements, a closed building's line last; false for a job the
    // catalogue lacks.
    bool fill_tooltip(gui::SpotsPanel& panel, const std::string& job);

    // The share of the way to the job's expert level, 0 to 1; with no
    // shifts needed, 1 once the job was worked and else 0.
    static float expert_progress(const JobsSceneObject& jobs, const std::string& job);
    // The training building of a skill ("colledge", "arena"), empty for
    // skills that are trained nowhere.
    static std::string skill_building_name(const std::string& skill);

    void on_draw(Kivo::Graphics& graphics) override;

protected:
    void add_buttons() override;
    std::shared_ptr<quobel::Tooltip> make_button_tooltip(const ButtonData& button) override;
    math::Point2<int> tooltip_position(const quobel::Tooltip& tooltip) override;
    void on_list_update(float dt) override;

private:
    // The first unmet requirement the hero can act on, as a box; false when
    // there is none.
    bool explain_requirements(const std::string& job);
    // The building of a requirement passes when it stands, is open and the
    // tutorial's first day is over.
    bool building_usable(const std::string& building) const;

    std::shared_ptr<Kivo::Image> back_;
    gui::SpotsPanel title_;
    std::shared_ptr<gui::MessageBoxControl> go_work_box_;
};

} // namespace vanto::quobel_game::vor_lane
