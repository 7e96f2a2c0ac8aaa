#pragma once

// The celebration of a finished task set: the winner animation with each
// racer's figure on its place, the hero's morale and score reward, then,
// when the hero's place in the high-score table has changed, the table
// sliding in, and a fade-out.  The task set polls `finished`.

#include "game/session/ScreenMakers.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Dimensions2.h"

#include <functional>
#include <memory>
#include <string>

namespace Kivo {
class Image;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel {
namespace a3d {
class AnimationRender;
}
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class MoveControlsController;
class Scene;

// The 0-based place of the running game's record in the session's
// high-score table; -1 without one.
int running_record_place(Scene& scene);

class TaskWinnerScreenControl : public quobel::Control, public ClosingScreen {
public:
    static constexpr int place_width = 208;
    static constexpr int place_height = 406;
    // The intro lasts until this animation time.
    static constexpr float intro_time = 6.0f;
    static constexpr const char* table_name = "highscore_screen";

    // The high-score table the screen slides in, showing the record moving
    // from one place to another; closed by its own button.
    struct HighScoreTable {
        std::shared_ptr<quobel::Control> control;
        std::function<bool()> closed;
    };
    using HighScoreTableMaker = std::function<HighScoreTable(Scene& scene, int from_place, int to_place)>;
    // How the table is made (none by default: the place is only recorded).
    static void set_high_score_table_maker(HighScoreTableMaker maker);

    explicit TaskWinnerScreenControl(Scene* scene);
    ~TaskWinnerScreenControl() override;

    bool finished() const { return finished_; }
    bool closed() const override { return finished_; }

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

    // A picture of the size with the figure standing centred on its bottom.
    static std::shared_ptr<Kivo::MemoryImage> make_place_image(const math::Dimensions2<int>& size,
                                                               Kivo::Image* figure);
    // The place is recorded on the hero and, when it moved, the table
    // slides in.
    void open_high_scores();

    int hero_place() const { return hero_place_; }
    bool closing() const { return closing_; }
    float visibility() const { return visibility_; }
    bool high_scores_opened() const { return high_scores_opened_; }
    const HighScoreTable& high_score_table() const { return table_; }
    const quobel::a3d::AnimationRender& animation() const { return *animation_; }
    const gui::SpotsPanel& reward_panel() const { return reward_; }
    const MoveControlsController& mover() const { return *mover_; }

protected:
    // The place of the running game's record now (running_record_place).
    virtual int record_place();

private:
    Scene* scene_;
    int hero_place_ = -1;
    bool finished_ = false;
    bool closing_ = false;
    float visibility_ = 1.0f;
    std::shared_ptr<quobel::a3d::AnimationRender> animation_;
    gui::SpotsPanel reward_;
    bool high_scores_opened_ = false;
    float high_score_delay_ = 2.0f;
    HighScoreTable table_;
    std::shared_ptr<MoveControlsController> mover_;
};

} // namespace vanto::quobel_game::vor_lane
