#pragma once

// The task race: one line per racer ordered by place, a bar that grows
// with the share of the set done, a ball with the racer's faculty icon at
// the line's start and the racer's head riding at the bar's end; green for
// the hero, pink for the rivals.  Escape, the exit button and a click
// outside the window ask for "close_screen"; clicks on the HUD's buttons
// pass through.

#include "game/windows/TaskWindowControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "vanto/math/Point2.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertyControlHolder;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

// The columns of a bar `width` pixels wide shown at the progress: the
// first 50 always, the rest by the share, rounded half up; never below 0
// nor beyond the bar, so a bar narrower than 50 shows whole.
int race_bar_length(int width, float progress);

class TaskProgressScreenControl : public TaskWindowControl {
public:
    static constexpr int line_count = 5;

    explicit TaskProgressScreenControl(Scene* scene);
    ~TaskProgressScreenControl() override;

    void on_draw(Kivo::Graphics& g) override;

    // One racer's line as drawn: by place, first first; a rival that ties
    // with the hero stands before him, and the racers past the fifth share
    // the last line.
    struct Row {
        std::string racer;
        math::Point2<int> line;
        float progress = 0.0f;
    };
    std::vector<Row> rows() const;

    // The line's left end and middle (0-based line).
    math::Point2<int> line_position(int line) const { return lines_[static_cast<std::size_t>(line)]; }
    // The racer's head, rendered on first use and kept.
    std::shared_ptr<Kivo::Image> head(const std::string& racer);
    const std::map<std::string, std::shared_ptr<Kivo::Image>>& heads() const { return heads_; }
protected:
    // A press outside the window's rectangle closes it.
    bool press_closes(const math::Point2<int>& point) override;

private:
    std::array<math::Point2<int>, line_count> lines_{};
    std::shared_ptr<Kivo::Image> pink_bar_;
    std::shared_ptr<Kivo::Image> pink_ball_;
    std::shared_ptr<Kivo::Image> green_bar_;
    std::shared_ptr<Kivo::Image> green_ball_;
    gui::SpotsPanel back_panel_;
    std::map<std::string, std::shared_ptr<Kivo::Image>> heads_;
};

} // namespace vanto::quobel_game::vor_lane
