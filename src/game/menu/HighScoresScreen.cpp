/*
 * Builds the high scores window: it has the session's table sorted, turns the records into rows
 * inside a scrollable panel and can animate two records trading places. The rows live in
 * RecordsControl, which the scroll bar moves through the callback methods near the end.
 * show_place_change() scrolls and prepares the swap; the moves wait until the window stands at
 * `layout_position_`, and on_update reveals the target row afterwards if needed. While a row
 * moves, RecordsControl leaves it out and ChangingRecordsDrawerControl draws it instead. The exit
 * button only sets `back_pressed`, which the owner has to poll.
 */
#include "game/menu/HighScoresScreen.h"

#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/scene/Helpers.h"
#include "game/session/GameSession.h"
#include "game/session/HighScores.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/render/ArcController.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"

#include "framework/display/Image.h"

#include <cmath>
#include <string>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

using quobel::common_property_manager_id;

constexpr const char* highscores_root = "root/gui/highscores";

// Nodes bring their own leading slash: "/ok" becomes "root/gui/highscores/ok".
std::string under(const std::string& node) { return std::string(highscores_root) + node; }

// Without a skin the result is empty text, so the labels come out blank.
std::u16string language_text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : std::u16string();
}

// A null colour or an empty style leaves the spot's own setting alone. Whatever is given is set
// before load(), so that it sees the final values.
std::shared_ptr<gui::SpotsPanelTextSpot> text_spot(const std::string& node, const std::u16string& text,
                                                   const std::shared_ptr<BaseFontLoader>& fonts,
                                                   const Kivo::Color* color, const std::string& style = {})
{
    auto spot = std::make_shared<gui::SpotsPanelTextSpot>(under(node), common_property_manager_id, fonts);
    spot->set_text(text);
    if (color)
        spot->set_color(*color);
    if (!style.empty())
        spot->set_style(style);
    spot->load();
    return spot;
}

std::shared_ptr<gui::SpotsPanelImageSpot> image_spot(const std::string& node, std::shared_ptr<Kivo::Image> image,
                                                     const std::shared_ptr<BaseImageLoader>& images)
{
    return std::make_shared<gui::SpotsPanelImageSpot>(std::move(image), under(node), common_property_manager_id,
                                                      images, true);
}

// Digits and a minus sign are ASCII, so each char widens to exactly one UTF-16 unit: 42 becomes
// u"42".
std::u16string high_score_decimal(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Halves away from zero.
math::Point2<int> rounded(const math::Vector2<float>& v)
{
    return {static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))};
}

std::shared_ptr<Kivo::Image> resource_image(const std::shared_ptr<GameResources>& resources, const std::string& name)
{
    return resources ? resources->get_image(name) : nullptr;
}

} // namespace

// --- One row's move ---------------------------------------------------------

ChangeRecordsPosition::ChangeRecordsPosition(const math::Point2<int>& start, quobel::QuobelPropertyHolder& holder,
                                             const math::Point2<int>& end, bool right,
                                             std::weak_ptr<gui::SpotsPanel> target)
    : arc_(std::make_unique<ArcController>(math::Vector2<float>{static_cast<float>(start.x), static_cast<float>(start.y)},
                                           math::Vector2<float>{static_cast<float>(end.x), static_cast<float>(end.y)},
                                           1.0f)),
      end_(end), target_(std::move(target))
{
    // Each side has its own arc settings, so the two swapping rows can take different curves: the
    // right one reads "right_x_ra" and its siblings. A missing property counts as 0.
    const std::string side = right ? "right_" : "left_";
    arc_->set_x_ra(holder.get_float(side + "x_ra", 0.0f));
    arc_->set_x_rb(holder.get_float(side + "x_rb", 0.0f));
    arc_->set_y_ra(holder.get_float(side + "y_ra", 0.0f));
    arc_->set_y_rb(holder.get_float(side + "y_rb", 0.0f));
    // Capturing `this` works because arc_ is owned by this object. The row is held weakly, so a
    // pending move does not keep it alive and has no effect once it is gone.
    arc_->set_setter([this](const math::Vector2<float>& point) {
        if (const std::shared_ptr<gui::SpotsPanel> panel = target_.lock())
            panel->set_origin(rounded(point));
    });
}

ChangeRecordsPosition::~ChangeRecordsPosition() = default;

void ChangeRecordsPosition::on_update(float dt)
{
    // finish() comes last, so whoever sees is_finished() finds the row already on its end point.
    arc_->update(dt);
    if (arc_->is_finished()) {
        // The arc's last step delivers no point: the row is put on its end
        // point itself, or it would stop a step short of it.
        if (const std::shared_ptr<gui::SpotsPanel> panel = target_.lock())
            panel->set_origin(end_);
        finish();
    }
}

// --- The rows ---------------------------------------------------------------

HighScoresScreenControl::RecordsControl::RecordsControl(HighScoresTable& table, quobel::QuobelPropertyHolder& holder,
                                                        const std::shared_ptr<GameResources>& resources)
    : holder_(holder)
{
    const math::Point2<int> first = holder.get_point("first_pos", {0, 0});
    line_offset = holder.get_int("next_line_y_offset", 50);
    const std::shared_ptr<Kivo::Image> passive = resource_image(resources, "highscores/player_passive");
    const std::shared_ptr<Kivo::Image> active = resource_image(resources, "highscores/player_active");
    const std::shared_ptr<BaseFontLoader> fonts = gui::make_font_loader(resources);
    const std::shared_ptr<BaseImageLoader> images = gui::make_image_loader(resources);
    const Kivo::Color casual = holder.get_color("text_line_color_casual", Kivo::Color(255, 255, 255));
    const Kivo::Color hardcore = holder.get_color("text_line_color_hardcore", Kivo::Color(255, 55, 55));
    const Kivo::Color white(255, 255, 255);

    // Declared outside the loop because the last row's origin is needed for the height at the end.
    math::Point2<int> origin = first;
    for (std::size_t i = 0; i < table.records.size(); ++i) {
        const HighScoresRecord& record = table.record_at(i);
        // With a first_pos y of 20 and an offset of 50, the third row (i = 2) lies at y 120.
        origin = {first.x, first.y + static_cast<int>(i) * line_offset};
        if (record.current)
            current_row = static_cast<int>(i);

        // Places sit in panels of their own, apart from the rows, so medals and numbers stay put
        // while two records swap.
        auto place = std::make_shared<gui::SpotsPanel>();
        // The first three rows get medal_1 to medal_3; i = 3 is the first to get text, "4".
        if (i < 3)
            place->add_spot(image_spot("/spot_skin/place_image",
                                       resource_image(resources, "highscores/medal_" + std::to_string(i + 1)), images));
        else
            place->add_spot(text_spot("/spot_skin/place_text", high_score_decimal(static_cast<int>(i) + 1), fonts, nullptr));
        place->set_origin(origin);
        place_panels.push_back(place);

        // Mode 0 takes the casual colour, 1 the hardcore one and any other value falls back to
        // white.
        const Kivo::Color& colour = record.mode == 0 ? casual : record.mode == 1 ? hardcore : white;
        colors.push_back(colour);
        auto row = std::make_shared<gui::SpotsPanel>();
        row->add_spot(image_spot("/spot_skin/line", record.current ? active : passive, images));
        row->add_spot(text_spot("/spot_skin/name", record.name, fonts, &colour));
        row->add_spot(image_spot("/spot_skin/head", record.portrait, images));
        row->add_spot(text_spot("/spot_skin/days", high_score_decimal(record.days), fonts, &colour));
        row->add_spot(text_spot("/spot_skin/score", high_score_decimal(record.points), fonts, &colour));
        row->set_origin(origin);
        if (record.current) {
            has_current_row = true;
            current_origin = origin;
        }
        rows.push_back(row);
    }
    // The height runs from the control's top to the last row's bottom: ten rows from y 20 at an
    // offset of 50, each 48 high, give 20 + 450 + 48 = 518. An empty table gives 0, and the test
    // also keeps back() off an empty vector. The width is left for the screen to fill in.
    const int height = rows.empty() ? 0 : origin.y + rows.back()->extent().y;
    set_dimensions({dimensions().width, height});
}

HighScoresScreenControl::RecordsControl::~RecordsControl() = default;

void HighScoresScreenControl::RecordsControl::start_move(int from, int to)
{
    const int count = static_cast<int>(rows.size());
    // Both indices are checked before either is stored, so a refused pair leaves the control as it
    // was.
    if (from < 0 || to < 0 || from >= count || to >= count)
        return;
    moving_from = from;
    moving_to = to;
    // The rows stand in the table's new order: row `to` is the record that
    // came up from place `from`.  Each of the two starts at the other's
    // place and arrives at its own, so the table ends sorted.
    const std::shared_ptr<gui::SpotsPanel>& a = rows[static_cast<std::size_t>(from)];
    const std::shared_ptr<gui::SpotsPanel>& b = rows[static_cast<std::size_t>(to)];
    // The origins are copied before the moves exist, since the zero steps below already shift both
    // rows.
    const math::Point2<int> a_origin = a->origin(), b_origin = b->origin();
    first_move = std::make_shared<ChangeRecordsPosition>(b_origin, holder_, a_origin, true, a);
    second_move = std::make_shared<ChangeRecordsPosition>(a_origin, holder_, b_origin, false, b);
    // A zero step runs each arc without advancing time, so the rows leave their sorted places now
    // and wait at their starts while `animate` still holds on_update back.
    first_move->update(0.0f);
    second_move->update(0.0f);
}

void HighScoresScreenControl::RecordsControl::on_update(float dt)
{
    if (!animate)
        return;
    if (first_move) {
        first_move->update(dt);
        if (first_move->is_finished()) {
            // The pointer and its index are cleared together: the null pointer tells the screen
            // that this half of the swap is over, and -1 hands the row back to on_draw here.
            first_move.reset();
            moving_from = -1;
        }
    }
    if (second_move) {
        second_move->update(dt);
        if (second_move->is_finished()) {
            second_move.reset();
            moving_to = -1;
        }
    }
}

void HighScoresScreenControl::RecordsControl::on_draw(Kivo::Graphics& graphics)
{
    // Moving rows are skipped because the drawer paints them. The place panels follow the rows so
    // that they land on top of the row pictures.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (static_cast<int>(i) != moving_from && static_cast<int>(i) != moving_to)
            rows[i]->draw(graphics);
    for (const std::shared_ptr<gui::SpotsPanel>& place : place_panels)
        place->draw(graphics);
}

void HighScoresScreenControl::ChangingRecordsDrawerControl::on_draw(Kivo::Graphics& graphics)
{
    // Row origins count from the records control, but the drawer paints in the screen's
    // coordinates. With the records at (120, 30) and the screen at (100, 50) the offset is (20,
    // -20), so a row at (0, 200) is drawn at (20, 180).
    RecordsControl& records = screen_.records();
    const math::Point2<int> from = records.absolute_position(), at = screen_.absolute_position();
    const math::Point2<int> offset{from.x - at.x, from.y - at.y};
    // An index of -1 means no move. `moving_to` is drawn second, so the record that came up passes
    // over the other one.
    for (const int index : {records.moving_from, records.moving_to}) {
        if (index < 0 || index >= static_cast<int>(records.rows.size()))
            continue;
        gui::SpotsPanel& row = *records.rows[static_cast<std::size_t>(index)];
        const math::Point2<int> origin = row.origin();
        // The shift lasts for one draw. If the origin were not put back, a row waiting for its arc
        // would drift by the offset with every frame.
        row.set_origin({origin.x + offset.x, origin.y + offset.y});
        row.draw(graphics);
        row.set_origin(origin);
    }
}

// --- The screen -------------------------------------------------------------

HighScoresScreenControl::HighScoresScreenControl(GameSession& session)
    : session_(session), scroll_bar_(quobel::ScrollBarControl::vertical)
{
    const std::shared_ptr<GameResources> resources = session.resources();
    holder_ = std::make_unique<quobel::PropertyControlHolder>(this, highscores_root, common_property_manager_id);
    layout_ = std::make_unique<quobel::QuobelPropertyHolder>(highscores_root, common_property_manager_id);
    panel_holder_ = std::make_unique<quobel::PropertyControlHolder>(&panel_, under("/panel"), common_property_manager_id);
    scroll_holder_ =
        std::make_unique<quobel::PropertyControlHolder>(&scroll_bar_, under("/scroll"), common_property_manager_id);

    background_ = resource_image(resources, "highscores/window_highscore");
    if (design_mode_value.value() && background_)
        holder_->set_dimensions({background_->GetWidth(), background_->GetHeight()});

    HighScoresTable& table = session.high_scores();
    // Sorting comes before the rows are built: RecordsControl reads the table once, in its
    // constructor, and takes a record's index as its place.
    table.sorted_records(session);
    records_ = std::make_shared<RecordsControl>(table, *layout_, resources);
    // RecordsControl gets its height from the rows but has no width of its own, so the panel's is
    // filled in here.
    records_->set_dimensions({panel_.dimensions().width, records_->dimensions().height});
    drawer_ = std::make_shared<ChangingRecordsDrawerControl>(*this);
    drawer_->set_dimensions(dimensions());

    // The bar's callback methods use records_, so the rows have to exist before the bar is
    // connected.
    scroll_bar_.set_callback(this);
    init_scroll_bar(scroll_bar_, resources.get());
    panel_.add_child(records_.get());
    add_child(&panel_);
    add_child(&scroll_bar_);
    add_child(drawer_.get());
    // The own row shows whole: below the first view, the list scrolls until
    // the row's bottom meets the view's.
    if (records_->has_current_row) {
        // For a row whose bottom is at 620 and a view 400 high, the target is 220.
        const int bottom = records_->current_origin.y +
                           records_->rows[static_cast<std::size_t>(records_->current_row)]->extent().y;
        scroll_bar_.scroll_to(bottom - panel_.dimensions().height);
    }

    const std::shared_ptr<BaseFontLoader> fonts = gui::make_font_loader(resources);
    const std::shared_ptr<BaseImageLoader> images = gui::make_image_loader(resources);
    title_.add_spot(text_spot("/title/text", language_text("root/screens/titles/@highscores"), fonts, nullptr,
                              title_text_style_path()));
    name_header_.add_spot(text_spot("/header/name", language_text("root/screens/highscores/@name_header"), fonts, nullptr));
    days_header_.add_spot(text_spot("/header/days", language_text("root/screens/highscores/@days_header"), fonts, nullptr));
    points_header_.add_spot(
        text_spot("/header/points", language_text("root/screens/highscores/@points_header"), fonts, nullptr));

    const std::string ok = under("/ok");
    auto back_holder = std::make_shared<quobel::PropertyControlHolder>(&back_button_, ok, common_property_manager_id);
    back_holder_ = back_holder;
    back_button_.set_holder(back_holder);
    back_button_.add_spot(gui::make_image_button_spot(ok + "/back", common_property_manager_id, images), 0);
    back_button_.add_spot(gui::make_text_button_spot_with_text(language_text("root/screens/highscores/@exit"),
                                                               ok + "/text", common_property_manager_id, fonts),
                          0);
    // The button is measured after both spots are added, since its extent comes from them. An
    // extent of 0 in either direction leaves the size from the layout.
    const math::Point2<int> extent = back_button_.extent();
    if (extent.x > 0 && extent.y > 0)
        back_holder->set_dimensions({extent.x, extent.y});
    back_button_.set_on_click([this] { back_pressed = true; });
    add_child(&back_button_);

    // Taken after the holder has placed the window and before an owner moves it away; on_update
    // compares against it to tell when the window has arrived.
    layout_position_ = position();
}

HighScoresScreenControl::~HighScoresScreenControl()
{
    // The session is still used here, so it has to outlive the screen.
    session_.high_scores().display.clear();
    // The bar is a member and outlives this body, so it must let go of the callback before the
    // screen behind it is gone.
    scroll_bar_.set_callback(nullptr);
}

void HighScoresScreenControl::show_place_change(int from, int to)
{
    const int count = static_cast<int>(records_->rows.size());
    if (from < 0 || to < 0 || from >= count || to >= count)
        return;
    // The row heights are read before start_move(), whose zero steps put each row at the other's
    // place.
    const int view = panel_.dimensions().height;
    const int from_y = records_->rows[static_cast<std::size_t>(from)]->origin().y;
    const int to_y = records_->rows[static_cast<std::size_t>(to)]->origin().y;
    // Brings the bottom of row `from` to the bottom of the view: with a from_y of 500, a line
    // offset of 50 and a view of 400 it scrolls to 150.
    scroll_bar_.scroll_to(from_y + records_->line_offset - view);
    // Row `to` starts below the view: it comes to the top.  Above the view,
    // the view follows the record to it once the swap is over.
    const int top = -records_->position().y;
    // `top` is taken after the scroll above, so it reflects the new position. With a top of 150
    // and a view of 400, a to_y of 600 is scrolled to at once, 100 is kept in reveal_row_ for
    // later, and 150 to 549 needs no scrolling.
    if (!(to_y < top + view))
        scroll_bar_.scroll_to(to_y);
    else if (to_y < top)
        reveal_row_ = to;
    records_->start_move(from, to);
}

quobel::AcceptResult HighScoresScreenControl::accepts(const quobel::events::Event& event)
{
    (void)event;
    return quobel::AcceptResult(true);
}

quobel::HandleResult HighScoresScreenControl::handle(const quobel::events::Event& event)
{
    (void)event;
    return quobel::HandleResult(true);
}

// Nothing here switches `animate` off again, so a swap that has begun keeps running even if the
// window slides away.
void HighScoresScreenControl::on_update(float dt)
{
    (void)dt;
    // A window that slides in starts its swap only once it has arrived.
    if (position() == layout_position_)
        records_->animate = true;
    // The row's origin is final only after both moves have been released; scrolling earlier would
    // aim at a point on the arc. Resetting to -1 makes this happen once for each request.
    if (reveal_row_ >= 0 && !records_->first_move && !records_->second_move &&
        reveal_row_ < static_cast<int>(records_->rows.size())) {
        scroll_bar_.scroll_to(records_->rows[static_cast<std::size_t>(reveal_row_)]->origin().y);
        reveal_row_ = -1;
    }
}

void HighScoresScreenControl::on_draw(Kivo::Graphics& graphics)
{
    // Only the window's own picture and captions are painted here; the rows, scroll bar, button
    // and drawer are child controls with their own drawing.
    quobel::draw_image(background_.get(), &graphics, 0.0f, 0.0f);
    name_header_.draw(graphics);
    days_header_.draw(graphics);
    points_header_.draw(graphics);
    title_.draw(graphics);
}

// Scrolling moves the records inside the panel, so a list scrolled down by 150 has a y of -150
// here. show_place_change() negates the same value to get the top of the view.
math::Point2<int> HighScoresScreenControl::scroll_position() { return records_->position(); }

math::Dimensions2<int> HighScoresScreenControl::content_dimensions() { return records_->dimensions(); }

math::Dimensions2<int> HighScoresScreenControl::view_dimensions() { return panel_.dimensions(); }

void HighScoresScreenControl::set_scroll_position(const math::Point2<int>& position)
{
    records_->set_position(position);
}

bool HighScoresScreenControl::is_over_content(const math::Point2<int>& point)
{
    const math::Point2<int> at = panel_.absolute_position();
    const math::Dimensions2<int> size = panel_.dimensions();
    // The left and top edges count as inside, the right and bottom ones do not: a panel at (100,
    // 80) of 300 by 200 covers x 100 to 399 and y 80 to 279. `point` has to be in the same
    // absolute coordinates as the panel's position.
    return point.x >= at.x && point.y >= at.y && point.x < at.x + size.width && point.y < at.y + size.height;
}

std::shared_ptr<HighScoresScreenControl> make_high_scores_screen(GameSession& session)
{
    return std::make_shared<HighScoresScreenControl>(session);
}

} // namespace vanto::quobel_game::vor_lane
