#pragma once

// The three small windows that slide out of the HUD's button row while the
// pointer rests on the statistics, tasks and task race buttons: the hero's
// skills, the current tasks with their check boxes (the list stands on the
// window's bottom edge and grows upward), and the race as heads on stairs.
// Each shows a snapshot taken by its refresh, which the row calls just
// before it slides the window in.

#include "game_framework/screens/SpotsPanel.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include "framework/graphics/Color.h"

#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

class StatMiniWindowControl : public quobel::Control {
public:
    StatMiniWindowControl(Scene* scene, const std::string& layout_path, const std::string& manager_id);
    ~StatMiniWindowControl() override;

    // One line a skill of the hero, in the set's order.
    void refresh();
    void on_draw(Kivo::Graphics& g) override;

    const std::vector<std::shared_ptr<gui::SpotsPanel>>& lines() const { return lines_; }

    Kivo::Color back_color{0, 0, 0, 150};
    math::Point2<int> first_pos{0, 0};
    int line_offset = 20;

private:
    Scene* scene_;
    std::string node_;
    std::string manager_;
    std::vector<std::shared_ptr<gui::SpotsPanel>> lines_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
};

class TasksMiniWindowControl : public quobel::Control {
public:
    TasksMiniWindowControl(Scene* scene, const std::string& layout_path, const std::string& manager_id);
    ~TasksMiniWindowControl() override;

    // One line a task of the list, with its check box; the lines move down
    // so that the last ends at the window's bottom when they are shorter
    // than the window.
    void refresh();
    // The shaded part only: from the bottom up by the content's height.
    void on_draw(Kivo::Graphics& g) override;

    const std::vector<std::shared_ptr<gui::SpotsPanel>>& lines() const { return lines_; }
    math::Dimensions2<int> content_size() const { return content_size_; }

    Kivo::Color back_color{0, 0, 0, 150};
    math::Point2<int> first_pos{0, 0};
    int line_offset = 0;

private:
    Scene* scene_;
    std::string node_;
    std::string manager_;
    math::Dimensions2<int> content_size_{0, 0};
    std::vector<std::shared_ptr<gui::SpotsPanel>> lines_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
};

class TaskProgressMiniWindowControl : public quobel::Control {
public:
    struct Head {
        std::shared_ptr<Kivo::Image> image;
        // The middle of the head's top edge.
        math::Point2<int> position{0, 0};
    };

    TaskProgressMiniWindowControl(Scene* scene, const std::string& layout_path, const std::string& manager_id);
    ~TaskProgressMiniWindowControl() override;

    // The racers by place, first first: each one's head at the layout's
    // "<place>_place" point, (0, 0) where the layout has none.
    void refresh();
    void on_draw(Kivo::Graphics& g) override;

    const std::vector<Head>& heads() const { return heads_; }
    const std::shared_ptr<Kivo::Image>& stairs() const { return stairs_; }

    Kivo::Color back_color{0, 0, 0, 150};

private:
    Scene* scene_;
    std::string node_;
    std::string manager_;
    std::shared_ptr<Kivo::Image> stairs_;
    std::vector<Head> heads_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
};

} // namespace vanto::quobel_game::vor_lane
