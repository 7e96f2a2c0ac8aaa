/*
 * Builds a character sheet whose text is composed once, in the constructor of InfoControl, from
 * the hero, the job catalogue and the game; later changes in those don't reach it. The text hangs
 * in a fixed panel, and the scroll bar moves it by calling back into the screen, which answers
 * with the text's position and size and the panel's size. The skill panels are a separate control
 * that is replaced as a whole when the clothing changes. The screen draws its background and title
 * itself and leaves the rest to its child controls.
 */
#include "game/windows/StatScreenControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/ClothingChangeControl.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/session/Game.h"
#include "game/windows/StatsControl.h"
#include "game/interface/WindowSupport.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/render/TimeParts.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/utils.h"
#include "framework/display/Image.h"
#include "framework/graphics/IntConvert.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vanto::quobel_game::vor_lane {

namespace {

std::string stats_path()
{
    return game_screen_layout_path("stats");
}

// Pads to two digits: 7 gives "07", 42 gives "42". Values are expected to be zero or more, since
// the test against 9 also puts a zero before a minus sign.
std::u16string two_digits(std::int32_t value)
{
    const std::u16string digits = widen(std::to_string(value));
    return value <= 9 ? u"0" + digits : digits;
}

std::u16string unsigned_text(std::uint64_t value)
{
    return widen(std::to_string(value));
}

} // namespace

std::u16string format_play_time(float seconds)
{
    const TimeParts parts(seconds);
    TextParams params;
    // The hours are raised to at least 0 before the cast, because a negative int turned into an
    // unsigned 64-bit number would show as a huge count. For 3725 seconds the parameters are "1",
    // "02" and "05".
    params[u"%hour%"] = unsigned_text(static_cast<std::uint64_t>(std::max(parts.hours(), 0)));
    params[u"%min%"] = two_digits(parts.minutes());
    params[u"%sec%"] = two_digits(parts.seconds());
    return window_format("root/common/@time", params);
}

// --- The scrolled text ---------------------------------------------------------------

StatScreenControl::InfoControl::InfoControl(Scene* scene)
{
    if (scene == nullptr)
        return;
    TextParams params;
    const HeroSceneObject* hero = scene->hero().get();
    const auto* game = dynamic_cast<const Game*>(scene->game());
    if (hero != nullptr) {
        params[u"%character_name%"] = hero->name;
        params[u"%gender%"] = window_text("root/gender/@" + hero->look_set);
        // A hero on foot has no vehicle to name (as one without a job).
        params[u"%vehicle%"] = hero->vehicle().empty() ? u"" : window_text("root/vehicle_names/@" + hero->vehicle());
        const JobsSceneObject* jobs = scene->jobs().get();
        const JobsSceneObject::JobDataProp* job = jobs ? jobs->find_job(hero->params.job) : nullptr;
        params[u"%job_name%"] = job ? window_text("root/job_names/@" + hero->params.job) : u"";
        params[u"%job_building%"] = job ? window_text("root/building_names/@" + job->building) : u"";
        params[u"%wage%"] =
            job ? widen(std::to_string(Kivo::TruncToInt(static_cast<double>(jobs->wage(hero->params.job))))) : u"";
        put_int_param(params, u"%total_money%", round_to_int(hero->money_earned()));
        // 21 stands beyond the table's twenty places.
        const std::int64_t place = hero->last_high_score_place < 0 ? 21 : std::int64_t{hero->last_high_score_place} + 1;
        // The stored place counts from 0: 0 shows as 1 and 19 as 20. It is widened to 64 bits
        // before the addition, so the largest int can't overflow.
        params[u"%highscore_place%"] = unsigned_text(static_cast<std::uint64_t>(place));
    }
    params[u"%day%"] = unsigned_text(std::uint64_t{scene->day_number()} + 1);
    params[u"%score%"] = unsigned_text(game ? static_cast<std::uint64_t>(std::max(game->score, 0)) : 0);
    params[u"%time%"] = format_play_time(game ? game->play_time : 0.0f);
    text_ = window_format("root/screens/statistics/@info", params);
    if (windows_laid_out())
        panel_.add_spot(gui::make_text_spot_with_text(text_, stats_path() + "/info", manager,
                                                      make_game_font_loader(*scene)));
    // The width is left at 0 here, because the screen's constructor sets it to the panel's width
    // and takes over just this height, which is the scrolled length.
    const math::Point2<int> extent = panel_.extent();
    set_dimensions({0, std::max(extent.y, 0)});
}

void StatScreenControl::InfoControl::on_draw(Kivo::Graphics& g)
{
    panel_.draw(g);
}

// --- The screen -------------------------------------------------------------------

StatScreenControl::StatScreenControl(Scene* scene) : TaskWindowControl(scene, stats_path()), scroll_bar_(1)
{
    const std::string& path = path_;
    const bool layout = windows_laid_out();
    if (scene_ != nullptr && scene_->clothings()) {
        clothing_ = std::make_unique<ChangeClothingControl>(*scene_->clothings(), "atelie", "root/gui/change_clothing",
                                                            manager);
        // The holder is given a bare pointer to the control. The members are declared with the
        // control before its holder, here and for the panel and the scroll bar, so the holders are
        // destroyed first.
        if (layout)
            clothing_holder_ = std::make_unique<quobel::PropertyControlHolder>(
                clothing_.get(), path + "/change_clothing", manager, clothing_->position(), clothing_->dimensions());
    }
    if (layout) {
        // Made before the text is sized, since panel_.dimensions() is read further down and has to
        // reflect the layout by then.
        panel_holder_ = std::make_unique<quobel::PropertyControlHolder>(&panel_, path + "/panel", manager);
        scroll_holder_ = std::make_unique<quobel::PropertyControlHolder>(&scroll_bar_, path + "/scroll", manager);
    }
    create_stats_control();
    if (scene_ != nullptr)
        background_ = scene_->scene_image("gui/windows/stats/background");
    build_exit("root/buttons/@exit");
    build_title("root/screens/titles/@stats");
    if (clothing_)
        clothing_->on_part_changed = [this](const std::string&) { on_clothing_changed(); };
    if (clothing_)
        add_child(clothing_.get());
    add_child(&exit_);

    info_ = std::make_shared<InfoControl>(scene_);
    info_->set_dimensions({panel_.dimensions().width, info_->dimensions().height});
    scroll_bar_.set_callback(this);
    init_scroll_bar(scroll_bar_, scene_ ? get_game_resources(*scene_).get() : nullptr);
    panel_.add_child(info_.get());
    add_child(&panel_);
    add_child(&scroll_bar_);
}

StatScreenControl::~StatScreenControl()
{
    // The scroll bar is a member and outlives this destructor's body, so it must let go of the
    // callback before the screen's overrides are gone. The two shared controls can be held by
    // callers of stats() and info() and are detached so that they don't stay linked to a parent
    // that is going away.
    scroll_bar_.set_callback(nullptr);
    if (stats_)
        stats_->detach();
    if (info_)
        info_->detach();
}

void StatScreenControl::create_stats_control()
{
    // The new control reads the hero's current values in its constructor. A caller that still
    // holds the old one keeps a detached control with the former values.
    auto fresh = std::make_shared<StatsControl>(stats_path() + "/stats", manager, scene_);
    if (stats_)
        stats_->detach();
    stats_ = fresh;
    add_child(stats_.get());
    // First among the children, under the clothing, the exit and the panel,
    // whenever it is made anew.
    impl()->BringToBack(stats_->impl());
}

void StatScreenControl::on_clothing_changed()
{
    create_stats_control();
}

void StatScreenControl::on_draw(Kivo::Graphics& g)
{
    if (background_)
        quobel::draw_image(background_.get(), &g, 0.0f, 0.0f);
    title_.draw(g);
}

math::Point2<int> StatScreenControl::scroll_position()
{
    return info_->position();
}

math::Dimensions2<int> StatScreenControl::content_dimensions()
{
    return info_->dimensions();
}

math::Dimensions2<int> StatScreenControl::view_dimensions()
{
    return panel_.dimensions();
}

// Moves the text inside the panel without limiting the position, so the caller has to keep it in
// range.
void StatScreenControl::set_scroll_position(const math::Point2<int>& position)
{
    info_->set_position(position);
}

bool StatScreenControl::is_over_content(const math::Point2<int>& point)
{
    return info_->inside(point);
}

} // namespace vanto::quobel_game::vor_lane
