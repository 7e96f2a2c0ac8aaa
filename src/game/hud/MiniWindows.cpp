/*
 * Fills three small HUD windows from the scene and draws them. Each refresh reads the scene and
 * stores finished lines or images; on_draw works from those, so a change in the skills, tasks or
 * race shows only after the next refresh. The constructors bind layout values to fields, whose
 * defaults stand when the property manager is missing.
 */
#include "game/hud/MiniWindows.h"

#include "game/hero/HeroSceneObject.h"
#include "game/hud/HudSupport.h"
#include "game/scene/SceneSupport.h"
#include "game/scene/Helpers.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"
#include "game/subject/SubjectImage.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/TasksSceneObject.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vanto::quobel_game::vor_lane {

namespace {

using properties::make_value_updater;

// lround takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The text holds only
// digits and perhaps a minus sign, so copying it character by character gives valid UTF-16.
std::u16string mini_window_decimal(float value)
{
    const std::string text = std::to_string(std::lround(static_cast<double>(value)));
    return std::u16string(text.begin(), text.end());
}

} // namespace

// ---- what the windows share ------------------------------------------------------

MiniWindowControl::MiniWindowControl(Scene* scene, const std::string& layout_path, const std::string& manager_id)
    : scene_(scene), node_(layout_path), manager_(manager_id)
{
    // Without the manager holder_ stays null, which is why the derived classes test it before they
    // read the layout.
    if (!has_property_manager(manager_id))
        return;
    holder_ = std::make_unique<quobel::PropertyControlHolder>(this, layout_path, manager_id);
    back_color = holder_->get_color("back_color", back_color, make_value_updater(back_color));
}

// back_color is declared before holder_, so holder_ is destroyed first and its binding does not
// outlive the field it writes to. Fields of derived classes lack this protection, because they are
// destroyed before any member of this class.
MiniWindowControl::~MiniWindowControl() = default;

void MiniWindowControl::shade(Kivo::Graphics& g, int x, int y, int width, int height) const
{
    const Kivo::Color before = g.GetColor();
    g.SetColor(back_color);
    g.FillRect(x, y, width, height);
    g.SetColor(before);
}

LinesMiniWindowControl::LinesMiniWindowControl(Scene* scene, const std::string& layout_path,
                                               const std::string& manager_id, int default_line_offset)
    : MiniWindowControl(scene, layout_path, manager_id), line_offset(default_line_offset)
{
    if (!holder_)
        return;
    first_pos = holder_->get_point("first_pos", first_pos, make_value_updater(first_pos));
    line_offset = holder_->get_int("line_offset", line_offset, make_value_updater(line_offset));
}

// The holder's bindings write into this class's fields: they go first.
LinesMiniWindowControl::~LinesMiniWindowControl() { holder_.reset(); }

// ---- the skills ---------------------------------------------------------------

StatMiniWindowControl::StatMiniWindowControl(Scene* scene, const std::string& layout_path,
                                             const std::string& manager_id)
    : LinesMiniWindowControl(scene, layout_path, manager_id, 20)
{
}

void StatMiniWindowControl::refresh()
{
    // Cleared before the checks, so a missing scene, hero or property manager leaves the window
    // without lines instead of with old ones.
    lines_.clear();
    const HeroSceneObject* hero = scene_ ? scene_->hero().get() : nullptr;
    if (hero == nullptr || !has_property_manager(manager_) || !has_property_manager(quobel::lang_property_manager_id))
        return;
    const std::shared_ptr<BaseFontLoader> fonts = scene_font_loader(*scene_);
    int index = 0;
    for (const std::string& skill : hero->skills.names()) {
        auto line = std::make_shared<gui::SpotsPanel>();
        line->add_spot(gui::make_text_spot_with_text(skin_text_or_key("root/skill_names/@" + skill),
                                                     node_ + "/skill_name", manager_, fonts));
        line->add_spot(gui::make_text_spot_with_text(mini_window_decimal(hero->skills.value(skill)), node_ + "/skill_value",
                                                     manager_, fonts));
        // The step from line to line is fixed, whatever a line's height: with first_pos.y 10 and
        // line_offset 20 the third skill stands at 10 + 2 * 20 = 50.
        line->set_origin({first_pos.x, first_pos.y + index * line_offset});
        lines_.push_back(line);
        ++index;
    }
}

void StatMiniWindowControl::on_draw(Kivo::Graphics& g)
{
    shade(g, 0, 0, dimensions().width, dimensions().height);
    for (const auto& line : lines_)
        line->draw(g);
}

// ---- the tasks ------------------------------------------------------------------

TasksMiniWindowControl::TasksMiniWindowControl(Scene* scene, const std::string& layout_path,
                                               const std::string& manager_id)
    : LinesMiniWindowControl(scene, layout_path, manager_id, 0)
{
}

// Works in two passes: the lines are first stacked downward from first_pos, then all moved by the
// same distance if they end above the window's bottom. The second pass is needed because the total
// height is known only once each line has been built.
void TasksMiniWindowControl::refresh()
{
    lines_.clear();
    math::Point2<int> cursor = first_pos;
    int widest = 0;
    if (scene_ != nullptr && scene_->tasks() && has_property_manager(manager_) &&
        has_property_manager(quobel::lang_property_manager_id)) {
        const std::shared_ptr<BaseFontLoader> fonts = scene_font_loader(*scene_);
        const std::shared_ptr<BaseImageLoader> images = scene_picture_loader(*scene_);
        for (const auto& task : scene_->tasks()->tasks()) {
            if (!task)
                continue;
            auto line = std::make_shared<gui::SpotsPanel>();
            // Finished and open tasks read different layout nodes, so the layout can style them
            // differently.
            auto text = gui::make_text_spot_with_text(task->description(),
                                                      node_ + (task->complete ? "/task_complete" : "/task"), manager_,
                                                      fonts);
            const std::shared_ptr<Kivo::Image> box = scene_->scene_image(
                task->complete ? "gui/windows/chek_box_positive" : "gui/windows/chek_box_not_complete");
            auto check = gui::make_image_spot_with_image(box, node_ + "/check_box", manager_, images);
            // The offset follows the text's height, so the box keeps to the middle of a tall
            // description: a text 40 high gives 20.
            check->set_offset({0, text->dimensions().height / 2});
            line->add_spot(text);
            line->add_spot(check);
            line->set_origin(cursor);
            const math::Point2<int> extent = line->extent();
            widest = std::max(widest, extent.x);
            cursor.y += line_offset + extent.y;
            lines_.push_back(line);
        }
    }
    const int height = dimensions().height;
    // The left margin is repeated on the right: a widest line of 200 with first_pos.x 10 gives
    // 220. The full height set here stands when there are no lines or when they reach the bottom.
    content_size_ = {widest + 2 * first_pos.x, height};
    if (lines_.empty())
        return;
    // Measured from the last line and not from the cursor, which already includes the gap after
    // it.
    const int bottom = lines_.back()->origin().y + lines_.back()->extent().y;
    // With a height of 300 and a bottom of 120, each line moves down by 180 and the content height
    // becomes 120. That height includes first_pos.y, which therefore remains as a margin above the
    // first line.
    if (bottom < height) {
        content_size_.height = bottom;
        for (const auto& line : lines_)
            line->set_origin({line->origin().x, line->origin().y + height - bottom});
    }
}

void TasksMiniWindowControl::on_draw(Kivo::Graphics& g)
{
    const int height = dimensions().height;
    shade(g, 0, height - content_size_.height, content_size_.width, content_size_.height);
    for (const auto& line : lines_)
        line->draw(g);
}

// ---- the race ---------------------------------------------------------------------

TaskProgressMiniWindowControl::TaskProgressMiniWindowControl(Scene* scene, const std::string& layout_path,
                                                             const std::string& manager_id)
    : MiniWindowControl(scene, layout_path, manager_id)
{
}

void TaskProgressMiniWindowControl::refresh()
{
    stairs_ = hud_image(scene_, "gui/interface/small_stairs");
    heads_.clear();
    if (scene_ == nullptr)
        return;
    std::vector<std::string> places;
    compute_task_places(*scene_, places);
    // Sized up front so that an index always means the same place, even when a racer yields no
    // picture. Such an entry keeps a null image, which on_draw skips.
    heads_.resize(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const SubjectImage* picture = nullptr;
        // The hero is held apart from the characters, so this name must be caught before the
        // lookup by name.
        if (places[i] == "hero")
            picture = scene_->hero() ? scene_->hero()->image.get() : nullptr;
        else
            picture = &scene_->characters().get_character(places[i]);
        if (picture != nullptr)
            heads_[i].image = picture->render_parts({"head"}, true);
        // Layout names count from 1, so index 0 reads "1_place". No updater is passed, unlike for
        // the bound fields, so the point is read again at each refresh.
        if (holder_)
            heads_[i].position = holder_->get_point(std::to_string(i + 1) + "_place", {0, 0});
    }
}

void TaskProgressMiniWindowControl::on_draw(Kivo::Graphics& g)
{
    const math::Dimensions2<int> size = dimensions();
    shade(g, 0, 0, size.width, size.height);
    // Centred across the window and standing on its bottom edge; drawn before the heads so that
    // they appear on top.
    if (stairs_)
        g.DrawImage(stairs_.get(), (size.width - stairs_->GetWidth()) / 2, size.height - stairs_->GetHeight());
    for (const Head& head : heads_)
        if (head.image)
            g.DrawImage(head.image.get(), head.position.x - head.image->GetWidth() / 2, head.position.y);
}

} // namespace vanto::quobel_game::vor_lane
