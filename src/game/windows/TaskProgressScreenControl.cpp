/*
 * Draws a race with a line per racer: a growing bar, a ball with the faculty icon at the start and
 * the racer's head at the bar's end. on_draw() asks rows() for order and progress anew each time,
 * so the picture follows the race without being told of changes. The bar and ball pictures are
 * loaded in the constructor, while heads are rendered at first use and kept in heads_.
 */
#include "game/windows/TaskProgressScreenControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/OpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/subject/SubjectImage.h"
#include "game/interface/WindowSupport.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/resources/GameResources.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/utils.h"
#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "framework/graphics/Rect.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr int bar_start = 50;

std::string progress_path()
{
    return game_screen_layout_path("task_progress");
}

// x and y are the picture's centre; a missing picture is skipped, so callers may pass null.
void draw_centred(Kivo::Image* image, Kivo::Graphics& g, int x, int y)
{
    if (image == nullptr)
        return;
    quobel::draw_image(image, &g, static_cast<float>(x - image->GetWidth() / 2),
                       static_cast<float>(y - image->GetHeight() / 2));
}

} // namespace

int race_bar_length(int width, float progress)
{
    if (width <= 0)
        return 0;
    // The bar starts at bar_start and the rest grows with the progress; 0.5 is added so that the
    // cut rounds to the nearest pixel. Width 450 at 0.25 gives 400 * 0.25 + 0.5 = 100.5, cut to
    // 100, so 150 in all.
    const double grown = static_cast<double>(width - bar_start) * static_cast<double>(progress) + 0.5;
    const long long t = static_cast<long long>(bar_start) + Kivo::TruncToInt(grown);
    // Progress above 1 stops at the full width, and a picture narrower than bar_start is shown
    // whole at progress 0: width 30 gives 50, limited to 30.
    return static_cast<int>(std::clamp<long long>(t, 0, width));
}

TaskProgressScreenControl::TaskProgressScreenControl(Scene* scene) : TaskWindowControl(scene, progress_path())
{
    const std::string& path = path_;
    const bool layout = windows_laid_out();
    if (layout) {
        quobel::QuobelPropertyHolder node(path, manager);
        // The layout counts its lines from 1, the array from 0: line_pos_1 goes to lines_[0].
        for (int k = 0; k < line_count; ++k)
            lines_[static_cast<std::size_t>(k)] = node.get_point("line_pos_" + std::to_string(k + 1), {0, 0});
    }
    if (scene_ == nullptr)
        return;
    const std::string pictures = "gui/windows/task_progress/";
    pink_bar_ = scene_->scene_image(pictures + "pink_progress");
    pink_ball_ = scene_->scene_image(pictures + "pink_ball");
    green_bar_ = scene_->scene_image(pictures + "green_progress");
    green_ball_ = scene_->scene_image(pictures + "green_ball");
    if (!layout)
        return;

    const std::shared_ptr<BaseImageLoader> images = make_scene_picture_loader(*scene_);
    back_panel_.add_spot(gui::make_image_spot(path + "/background/back", manager, images));
    back_panel_.add_spot(gui::make_image_spot(path + "/background/finish", manager, images));
    build_exit("root/buttons/@exit");
    add_child(&exit_);
    build_title("root/screens/titles/@task_progress");
}

TaskProgressScreenControl::~TaskProgressScreenControl() = default;

std::shared_ptr<Kivo::Image> TaskProgressScreenControl::head(const std::string& racer)
{
    const auto found = heads_.find(racer);
    if (found != heads_.end())
        return found->second;
    std::shared_ptr<Kivo::Image> picture;
    if (scene_ != nullptr) {
        if (racer == "hero") {
            const HeroSceneObject* hero = scene_->hero().get();
            if (hero != nullptr && hero->image)
                picture = hero->image->render_parts({"head"}, true);
        } else {
            picture = scene_->characters().get_character(racer).render_parts({"head"}, true);
        }
    }
    // A null result is stored as well, so a racer without a picture isn't tried again at each
    // draw.
    heads_[racer] = picture;
    return picture;
}

bool TaskProgressScreenControl::press_closes(const math::Point2<int>& point)
{
    return !inside(point);
}

std::vector<TaskProgressScreenControl::Row> TaskProgressScreenControl::rows() const
{
    std::vector<Row> rows;
    if (scene_ == nullptr)
        return rows;
    std::vector<std::string> places;
    compute_task_places(*scene_, places);
    for (std::size_t i = 0; i < places.size(); ++i) {
        Row row;
        row.racer = places[i];
        // The index in the order picks the line, so racers change lines when the order changes.
        // Racers beyond the last line share it.
        row.line = lines_[std::min<std::size_t>(i, line_count - 1)];
        row.progress = row.racer == "hero" ? hero_task_progress(*scene_) : opponent_task_progress(*scene_, row.racer);
        rows.push_back(std::move(row));
    }
    return rows;
}

void TaskProgressScreenControl::on_draw(Kivo::Graphics& g)
{
    vanto::ScopeProfiler scope("TaskProgressScreenControl::on_draw");
    back_panel_.draw(g);
    const std::shared_ptr<GameResources> resources = scene_ != nullptr ? get_game_resources(*scene_) : nullptr;
    // rows() is empty without a scene, which is why the body uses scene_ unchecked.
    for (const Row& row : rows()) {
        const math::Point2<int> at = row.line;
        const bool is_hero = row.racer == "hero";
        Kivo::Image* bar = is_hero ? green_bar_.get() : pink_bar_.get();
        Kivo::Image* ball = is_hero ? green_ball_.get() : pink_ball_.get();
        std::string faculty;
        if (is_hero) {
            if (scene_->hero())
                faculty = scene_->hero()->faculty;
        } else if (scene_->opponents()) {
            faculty = scene_->opponents()->opponent_faculty(row.racer);
        }
        const std::shared_ptr<Kivo::Image> face = head(row.racer);
        const std::shared_ptr<Kivo::Image> icon =
            resources && !faculty.empty() ? resources->get_image("make_character/icons/faculty/" + faculty + "_normal")
                                          : nullptr;
        // Stays 0 without a bar picture, which puts the head on the start, over the ball.
        int t = 0;
        if (bar != nullptr) {
            t = race_bar_length(bar->GetWidth(), row.progress);
            // Takes the rightmost t pixels of the picture, so the bar's front end slides out of
            // the start. With width 450 and t 150 the source begins at 300, and the head is
            // centred at at.x + 150, on the bar's end.
            if (t > 0)
                g.DrawImage(bar, at.x, at.y - bar->GetHeight() / 2, Kivo::Rect(bar->GetWidth() - t, 0, t, bar->GetHeight()));
        }
        draw_centred(ball, g, at.x, at.y);
        draw_centred(icon.get(), g, at.x, at.y);
        draw_centred(face.get(), g, at.x + t, at.y);
    }
    title_.draw(g);
}

} // namespace vanto::quobel_game::vor_lane
