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

// What the three windows share: the scene, the layout node they read
// their spots at, the layout's rectangle and the background colour
// ("back_color"), both bound for editing.
class MiniWindowControl : public quobel::Control {
public:
    ~MiniWindowControl() override;

    Kivo::Color back_color{0, 0, 0, 150};

protected:
    MiniWindowControl(Scene* scene, const std::string& layout_path, const std::string& manager_id);
    // The rectangle in the background colour; the drawing colour is kept.
    void shade(Kivo::Graphics& g, int x, int y, int width, int height) const;

    Scene* scene_;
    std::string node_;
    std::string manager_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
};

// A window of lines, one panel each: the first line's origin
// ("first_pos") and the spacing ("line_offset") come from the layout.
class LinesMiniWindowControl : public MiniWindowControl {
public:
    ~LinesMiniWindowControl() override;

    const std::vector<std::shared_ptr<gui::SpotsPanel>>& lines() const { return lines_; }

    math::Point2<int> first_pos{0, 0};
    int line_offset;

protected:
    LinesMiniWindowControl(Scene* scene, const std::string& layout_path, const std::string& manager_id,
                           int default_line_offset);

    std::vector<std::shared_ptr<gui::SpotsPanel>> lines_;
};

class StatMiniWindowControl : public LinesMiniWindowControl {
public:
    // Lines 20 pixels apart unless the layout says otherwise.
    StatMiniWindowControl(Scene* scene, const std::string& layout_path, const std::string& manager_id);

    // One line a skill of the hero, in the set's order.
    void refresh();
    void on_draw(Kivo::Graphics& g) override;
};

class TasksMiniWindowControl : public LinesMiniWindowControl {
public:
    // No gap below a line unless the layout says otherwise.
    TasksMiniWindowControl(Scene* scene, const std::string& layout_path, const std::string& manager_id);

    // One line a task of the list, with its check box; the lines move down
    // so that the last ends at the window's bottom when they are shorter
    // than the window.
    void refresh();
    // The shaded part only: from the bottom up by the content's height.
    void on_draw(Kivo::Graphics& g) override;

    math::Dimensions2<int> content_size() const { return content_size_; }

private:
    math::Dimensions2<int> content_size_{0, 0};
};

class TaskProgressMiniWindowControl : public MiniWindowControl {
public:
    struct Head {
        std::shared_ptr<Kivo::Image> image;
        // The middle of the head's top edge.
        math::Point2<int> position{0, 0};
    };

    TaskProgressMiniWindowControl(Scene* scene, const std::string& layout_path, const std::string& manager_id);

    // The racers by place, first first: each one's head at the layout's
    // "<place>_place" point, (0, 0) where the layout has none.
    void refresh();
    void on_draw(Kivo::Graphics& g) override;

    const std::vector<Head>& heads() const { return heads_; }
    const std::shared_ptr<Kivo::Image>& stairs() const { return stairs_; }

private:
    std::shared_ptr<Kivo::Image> stairs_;
    std::vector<Head> heads_;
};

} // namespace vanto::quobel_game::vor_lane
