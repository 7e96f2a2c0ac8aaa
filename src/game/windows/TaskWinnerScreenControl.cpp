/*
 * Plays the winner screen as a sequence driven by the animation's time and by presses. The
 * constructor puts the racers' figures into the animation's place textures and prepares the hero's
 * reward text. After that on_update opens the high scores after a pause, waits for a table to be
 * closed and slid away, and lowers visibility_ until finished_ is set. A press moves the sequence
 * on, first past the intro and then to the table or the fade. The flags high_scores_opened_,
 * closing_ and finished_ are never reset, so no stage runs backwards.
 */
#include "game/windows/TaskWinnerScreenControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/hero/HeroSceneObject.h"
#include "game/base/ControlMovers.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/session/GameSession.h"
#include "game/subject/SubjectImage.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/interface/WindowSupport.h"
#include "game_framework/logic/BaseGame.h"
#include "quobel/PropertyManagers.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Events.h"
#include "quobel/utils.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "vanto/ScopeProfiler.h"

#include <utility>
#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string animation_name = "gui/windows/task_winner/anims/task_winner";

// One maker is shared by all these screens. Being a function's static, it is constructed on first
// use, so it can be set at any point of start-up; until then it is empty.
TaskWinnerScreenControl::HighScoreTableMaker& table_maker()
{
    static TaskWinnerScreenControl::HighScoreTableMaker maker;
    return maker;
}

} // namespace

int running_record_place(Scene& scene)
{
    logic::BaseGame* game = scene.game();
    auto* session = game ? dynamic_cast<GameSession*>(game->session()) : nullptr;
    if (session == nullptr)
        return -1;
    HighScoresTable& table = session->high_scores();
    // Called for its effect on the table, since the result is dropped; it has to come before
    // display is read.
    table.sorted_records(*session);
    // The first entry marked current wins: if the third one is marked, the place is 2.
    for (std::size_t i = 0; i < table.display.size(); ++i)
        if (table.display[i].current)
            return static_cast<int>(i);
    return -1;
}

void TaskWinnerScreenControl::set_high_score_table_maker(HighScoreTableMaker maker)
{
    table_maker() = std::move(maker);
}

std::shared_ptr<Kivo::MemoryImage> TaskWinnerScreenControl::make_place_image(const math::Dimensions2<int>& size,
                                                                             Kivo::Image* figure)
{
    auto picture = std::make_shared<Kivo::MemoryImage>();
    picture->Create(std::max(size.width, 1), std::max(size.height, 1));
    picture->Clear();
    if (figure != nullptr) {
        Kivo::Graphics g(picture.get());
        // Centred across and aligned to the bottom: a figure of 100 by 300 in a picture of 208 by
        // 406 is drawn at (54, 106). A figure larger than the picture gets a negative offset.
        quobel::draw_image(figure, &g, static_cast<float>((size.width - figure->GetWidth()) / 2),
                           static_cast<float>(size.height - figure->GetHeight()));
    }
    return picture;
}

TaskWinnerScreenControl::TaskWinnerScreenControl(Scene* scene)
    : scene_(scene), animation_(std::make_shared<quobel::a3d::AnimationRender>()),
      mover_(std::make_shared<MoveControlsController>("root/common/arrive_controllers/task_winner_highscore", manager))
{
    set_dimensions(window_layout_size());
    if (scene_ == nullptr)
        return;
    animation_->set_animation(scene_->scene_animation(animation_name));

    std::vector<std::string> places;
    compute_task_places(*scene_, places);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const std::string& name = places[i];
        std::shared_ptr<Kivo::Image> figure;
        if (name == "hero") {
            // Places count from 1 here, so -1 keeps meaning that the hero is not among the racers.
            // It is set even when there is no animation, because the reward text depends on it.
            hero_place_ = static_cast<int>(i) + 1;
            const HeroSceneObject* hero = scene_->hero().get();
            if (animation_->has_animation() && hero != nullptr && hero->image)
                figure = hero->image->create_image();
        } else if (animation_->has_animation()) {
            figure = scene_->characters().get_character(name).create_image();
        }
        // Without the animation there is no texture to put a figure in.
        if (!animation_->has_animation())
            continue;
        // The racer at index 0 fills "@1_place". When no figure was found the texture is still
        // replaced, by a cleared picture.
        animation_->set_texture("@" + std::to_string(i + 1) + "_place",
                                make_place_image({place_width, place_height}, figure.get()));
    }

    const TasksSceneObject* tasks = scene_->tasks().get();
    if (hero_place_ != -1 && tasks != nullptr && windows_laid_out()) {
        // The rewards are indexed from 0 but the text and layout names from 1: a hero in place 2
        // reads reward 1 and uses the names ending in "_2".
        const unsigned index = static_cast<unsigned>(hero_place_ - 1);
        TextParams params;
        put_int_param(params, u"%morale%", round_to_int(tasks->morale_reward(index)));
        params[u"%score%"] = widen(std::to_string(tasks->score_reward(index)));
        const std::string place = std::to_string(hero_place_);
        reward_.add_spot(gui::make_text_spot_with_text(
            window_format("root/common/@task_winner_place_" + place, params),
            game_screen_layout_path("task_winner") + "/morale_bonus_" + place, manager, make_game_font_loader(*scene_)));
    }
}

TaskWinnerScreenControl::~TaskWinnerScreenControl()
{
    // The table was attached through a bare pointer, so it leaves its parent before table_
    // releases it.
    if (table_.control)
        table_.control->detach();
}

int TaskWinnerScreenControl::record_place()
{
    return scene_ != nullptr ? running_record_place(*scene_) : -1;
}

void TaskWinnerScreenControl::open_high_scores()
{
    vanto::ScopeProfiler scope("TaskWinnerScreenControl::open_high_scores");
    // Set before any early return, so on_update and handle do not try again when there turns out
    // to be no table to show.
    high_scores_opened_ = true;
    if (scene_ == nullptr || !scene_->hero())
        return;
    HeroSceneObject& hero = *scene_->hero();
    const int now = record_place();
    const int before = hero.last_high_score_place;
    // A move needs both ends. The first known place is only stored: going from -1 to 4 shows
    // nothing, while a later 4 to 2 asks the maker for a table from 4 to 2.
    if (before == -1 || now == -1) {
        hero.last_high_score_place = now;
        return;
    }
    if (now == before)
        return;
    HighScoreTable table;
    if (table_maker())
        table = table_maker()(*scene_, before, now);
    // The new place is stored even if the maker gave no table, so the same move is not offered
    // again by a later screen.
    hero.last_high_score_place = now;
    if (!table.control)
        return;
    table_ = std::move(table);
    // The reference is taken from table_, not from the local table, which has just been moved
    // from.
    quobel::Control& control = *table_.control;
    add_child(&control);
    // The control's own position is where it comes to rest; hidden is its full height above the
    // top. A table 400 high resting at y 100 starts at y -400, and is put there before the mover
    // shows it.
    const math::Point2<int> shown = control.position();
    const math::Point2<int> hidden{shown.x, -control.dimensions().height};
    mover_->add_control(table_name, &control, shown, hidden);
    control.set_position(hidden);
    mover_->show(table_name);
}

quobel::AcceptResult TaskWinnerScreenControl::accepts(const quobel::events::Event& event)
{
    return accept_all(event);
}

quobel::HandleResult TaskWinnerScreenControl::handle(const quobel::events::Event& event)
{
    if (event.handler() != nullptr)
        return false;
    if (dynamic_cast<const quobel::SelectPressEvent*>(&event) != nullptr) {
        // During the intro a press only jumps to its end, so it takes a further press to reach the
        // high scores.
        if (animation_->get_time() < intro_time) {
            animation_->set_time(intro_time);
        } else {
            if (!high_scores_opened_)
                open_high_scores();
            // Checked after the opening attempt: with no table the same press starts the fade,
            // while a table on screen has to be closed first.
            if (!table_.control)
                closing_ = true;
        }
    }
    return true;
}

void TaskWinnerScreenControl::on_update(float dt)
{
    mover_->update(dt);
    animation_->update(dt);
    // The table opens by itself at animation time 8, the intro's 6 plus the delay of 2, unless a
    // press opened it earlier.
    if (!high_scores_opened_ && !table_.control && animation_->get_time() >= high_score_delay_ + intro_time)
        open_high_scores();
    if (table_.control && table_.closed && table_.closed()) {
        // Closing takes several updates: the first one that sees the table closed starts the slide
        // out, later ones wait while it is hiding, and once it is hidden the table is released and
        // the fade begins.
        if (mover_->is_hidden(table_name)) {
            closing_ = true;
            table_.control->detach();
            table_ = {};
        } else if (!mover_->is_hiding(table_name)) {
            mover_->hide(table_name);
        }
    }
    if (closing_) {
        // The fade lasts one unit of dt time: with updates of 0.25 it takes four. The clamp keeps
        // the alpha computed in on_draw from going negative.
        visibility_ -= dt;
        if (visibility_ <= 0.0f) {
            visibility_ = 0.0f;
            finished_ = true;
        }
    }
}

void TaskWinnerScreenControl::on_draw(Kivo::Graphics& g)
{
    if (visibility_ < 1.0f)
        animation_->set_color(255, 255, 255, static_cast<int>(visibility_ * 255.0f + 0.5f));
    if (visibility_ > 0.0f)
        animation_->draw(g);
    // The exact comparison holds because visibility_ starts at 1 and changes only in the fade, so
    // the reward vanishes as soon as the fade begins to lower it.
    if (animation_->get_time() >= intro_time && visibility_ == 1.0f)
        reward_.draw(g);
}

} // namespace vanto::quobel_game::vor_lane
