#pragma once

// The hall of fame: a framed window with a title, column headers, a
// scrolled panel of rows (place, name, head portrait, days, points) and a
// back button.  It shows the table's merged list (the stored records and
// every profile's unfinished game), the logged-in player's own row on the
// active background and scrolled into view.  It can also show a change of
// place: two rows swap along arcs, once the window stands where its layout
// puts it.  Every event that reaches it is its own.  Its owner polls
// `back_pressed` and removes it.

#include "framework/graphics/Color.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/render/BaseController.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/ScrollBar.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class QuobelPropertyHolder;
class RectanglePropertyHolderBase;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class ArcController;
class GameResources;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class GameSession;
class HighScoresTable;

// Moves one row panel from a start point to an end point along an arc
// over one second; the row stands exactly at the end point when it
// finishes.
class ChangeRecordsPosition : public BaseController {
public:
    ChangeRecordsPosition(const math::Point2<int>& start, quobel::QuobelPropertyHolder& holder,
                          const math::Point2<int>& end, bool right, std::weak_ptr<gui::SpotsPanel> target);
    ~ChangeRecordsPosition() override;

protected:
    void on_update(float dt) override;

private:
    std::unique_ptr<ArcController> arc_;
    math::Point2<int> end_;
    std::weak_ptr<gui::SpotsPanel> target_;
};

class HighScoresScreenControl : public quobel::Control, public quobel::ScrollBarControl::ScrollCallback {
public:
    class RecordsControl : public quobel::Control {
    public:
        RecordsControl(HighScoresTable& table, quobel::QuobelPropertyHolder& holder,
                       const std::shared_ptr<GameResources>& resources);
        ~RecordsControl() override;

        // Both below the row count; otherwise nothing moves.
        void start_move(int from, int to);

        void on_update(float dt) override;
        void on_draw(Kivo::Graphics& graphics) override;

        int line_offset = 50;
        bool has_current_row = false;
        math::Point2<int> current_origin{0, 0};
        int current_row = -1;
        std::vector<std::shared_ptr<gui::SpotsPanel>> rows;
        std::vector<std::shared_ptr<gui::SpotsPanel>> place_panels;
        // The colour of each row's name, days and points.
        std::vector<Kivo::Color> colors;
        bool animate = false;
        int moving_from = -1;
        int moving_to = -1;
        std::shared_ptr<ChangeRecordsPosition> first_move;
        std::shared_ptr<ChangeRecordsPosition> second_move;

    private:
        quobel::QuobelPropertyHolder& holder_;
    };

    // Draws the two moving rows above the panel and the scroll bar.
    class ChangingRecordsDrawerControl : public quobel::Control {
    public:
        explicit ChangingRecordsDrawerControl(HighScoresScreenControl& screen) : screen_(screen) {}
        void on_draw(Kivo::Graphics& graphics) override;

    private:
        HighScoresScreenControl& screen_;
    };

    explicit HighScoresScreenControl(GameSession& session);
    // Empties the table's merged list again.
    ~HighScoresScreenControl() override;
    HighScoresScreenControl(const HighScoresScreenControl&) = delete;
    HighScoresScreenControl& operator=(const HighScoresScreenControl&) = delete;

    // Scrolls row `from` to the bottom of the view (and row `to` into it,
    // at once or once the swap is over) and swaps the two rows along arcs,
    // each arriving at its own row of the new order; both must be below
    // the row count.
    void show_place_change(int from, int to);

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

    math::Point2<int> scroll_position() override;
    math::Dimensions2<int> content_dimensions() override;
    math::Dimensions2<int> view_dimensions() override;
    void set_scroll_position(const math::Point2<int>& position) override;
    bool is_over_content(const math::Point2<int>& point) override;

    bool back_pressed = false;

    RecordsControl& records() const { return *records_; }
    quobel::Control& panel() { return panel_; }
    quobel::ScrollBarControl& scroll_bar() { return scroll_bar_; }
    gui::ButtonWithSpots& back_button() { return back_button_; }
    const math::Point2<int>& layout_position() const { return layout_position_; }
    Kivo::Image* background() const { return background_.get(); }

private:
    GameSession& session_;
    std::shared_ptr<Kivo::Image> background_;
    math::Point2<int> layout_position_{0, 0};
    int reveal_row_ = -1;
    std::unique_ptr<quobel::RectanglePropertyHolderBase> holder_;
    std::unique_ptr<quobel::QuobelPropertyHolder> layout_;
    quobel::Control panel_;
    std::unique_ptr<quobel::RectanglePropertyHolderBase> panel_holder_;
    std::shared_ptr<RecordsControl> records_;
    std::shared_ptr<ChangingRecordsDrawerControl> drawer_;
    quobel::ScrollBarControl scroll_bar_;
    std::unique_ptr<quobel::RectanglePropertyHolderBase> scroll_holder_;
    gui::ButtonWithSpots back_button_;
    std::shared_ptr<quobel::RectanglePropertyHolderBase> back_holder_;
    gui::SpotsPanel title_;
    gui::SpotsPanel name_header_;
    gui::SpotsPanel days_header_;
    gui::SpotsPanel points_header_;
};

// The hall of fame the menus open.
std::shared_ptr<HighScoresScreenControl> make_high_scores_screen(GameSession& session);

} // namespace vanto::quobel_game::vor_lane
