#include "game/windows/TaskProgressScreenControl.h"

#include "game/app/GamePaths.h"
#include "game/catalogues/OpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/Helpers.h"
#include "game/scene/Scene.h"
#include "game/subject/SubjectImage.h"
#include "game/windows/WindowSupport.h"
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

const char* const manager = quobel::common_property_manager_id;
constexpr int escape_key = 27;
constexpr int bar_start = 50;

std::string progress_path()
{
    return game_screen_layout_path("task_progress");
}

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
    const double grown = static_cast<double>(width - bar_start) * static_cast<double>(progress) + 0.5;
    const long long t = static_cast<long long>(bar_start) + Kivo::TruncToInt(grown);
    return static_cast<int>(std::clamp<long long>(t, 0, width));
}

TaskProgressScreenControl::TaskProgressScreenControl(Scene* scene) : scene_(scene)
{
    const std::string path = progress_path();
    const bool layout = windows_laid_out();
    if (layout) {
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path, manager, math::Point2<int>{0, 0},
                                                                  window_layout_size());
        quobel::QuobelPropertyHolder node(path, manager);
        for (int k = 0; k < line_count; ++k)
            lines_[static_cast<std::size_t>(k)] = node.get_point("line_pos_" + std::to_string(k + 1), {0, 0});
    } else {
        set_dimensions(window_layout_size());
    }
    exit_.set_on_click([this] { close(); });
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
    const std::shared_ptr<BaseFontLoader> fonts = make_game_font_loader(*scene_);
    background_.add_spot(gui::make_image_spot(path + "/background/back", manager, images));
    background_.add_spot(gui::make_image_spot(path + "/background/finish", manager, images));

    exit_holder_ = std::make_unique<quobel::PropertyControlHolder>(&exit_, path + "/exit", manager);
    exit_.add_spot(gui::make_image_button_spot(path + "/exit/back", manager, images), 0);
    if (window_design_mode()) {
        const math::Point2<int> extent = exit_.extent();
        exit_holder_->set_dimensions({std::max(extent.x, 1), std::max(extent.y, 1)});
    }
    exit_.add_spot(
        gui::make_text_button_spot_with_text(window_text("root/buttons/@exit"), path + "/exit/text", manager, fonts),
        0);
    add_child(&exit_);

    auto title = std::make_shared<gui::SpotsPanelTextSpot>(path + "/title/text", manager, fonts);
    title->set_text(window_text("root/screens/titles/@task_progress"));
    title->set_style(title_text_style_path());
    title->load();
    title_.add_spot(title);
}

TaskProgressScreenControl::~TaskProgressScreenControl() = default;

void TaskProgressScreenControl::close()
{
    if (scene_ != nullptr)
        run_close_screen(*scene_);
}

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
    heads_[racer] = picture;
    return picture;
}

quobel::AcceptResult TaskProgressScreenControl::accepts(const quobel::events::Event&)
{
    return true;
}

quobel::HandleResult TaskProgressScreenControl::handle(const quobel::events::Event& event)
{
    if (event.handler() != nullptr)
        return false;
    bool handled = true;
    if (const auto* cursor = dynamic_cast<const quobel::CursorEvent*>(&event))
        handled = scene_ == nullptr || !on_hud_button(*scene_, cursor->position());
    if (const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event)) {
        if (!inside(press->position()))
            close();
    } else if (const auto* key = dynamic_cast<const quobel::KeyPressEvent*>(&event)) {
        if (key->key() == escape_key)
            close();
    }
    return handled;
}

void TaskProgressScreenControl::on_draw(Kivo::Graphics& g)
{
    vanto::ScopeProfiler scope("TaskProgressScreenControl::on_draw");
    background_.draw(g);
    if (scene_ != nullptr) {
        std::vector<std::string> places;
        compute_task_places(*scene_, places);
        const std::shared_ptr<GameResources> resources = get_game_resources(*scene_);
        for (std::size_t i = 0; i < places.size(); ++i) {
            const std::string& name = places[i];
            const math::Point2<int> at = lines_[std::min<std::size_t>(i, line_count - 1)];
            const bool is_hero = name == "hero";
            Kivo::Image* bar = is_hero ? green_bar_.get() : pink_bar_.get();
            Kivo::Image* ball = is_hero ? green_ball_.get() : pink_ball_.get();
            float progress = 0.0f;
            std::string faculty;
            if (is_hero) {
                progress = hero_task_progress(*scene_);
                if (scene_->hero())
                    faculty = scene_->hero()->faculty;
            } else {
                progress = opponent_task_progress(*scene_, name);
                if (scene_->opponents())
                    faculty = scene_->opponents()->opponent_faculty(name);
            }
            const std::shared_ptr<Kivo::Image> face = head(name);
            const std::shared_ptr<Kivo::Image> icon =
                resources && !faculty.empty() ? resources->get_image("make_character/icons/faculty/" + faculty + "_normal")
                                              : nullptr;
            int t = 0;
            if (bar != nullptr) {
                t = race_bar_length(bar->GetWidth(), progress);
                if (t > 0)
                    g.DrawImage(bar, at.x, at.y - bar->GetHeight() / 2,
                                Kivo::Rect(bar->GetWidth() - t, 0, t, bar->GetHeight()));
            }
            draw_centred(ball, g, at.x, at.y);
            draw_centred(icon.get(), g, at.x, at.y);
            draw_centred(face.get(), g, at.x + t, at.y);
        }
    }
    title_.draw(g);
}

} // namespace vanto::quobel_game::vor_lane
