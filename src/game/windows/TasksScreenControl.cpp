/*
 * Builds the task list as one clickable line per task and answers clicks with a help box. The
 * constructor reads the scene's tasks once, so the lines keep the look and text they had when the
 * window opened. A click goes through on_help, which picks the help by the task's state and target
 * and keeps the box with a weak reference to its task. Then on_update polls that box and, on
 * "yes", sends the hero to the building and closes the window. At most one help box is held at a
 * time.
 */
#include "game/windows/TasksScreenControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/interface/WindowSupport.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "game/scene/ActionScripts.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/utils.h"
#include "framework/display/Image.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

std::string tasks_path()
{
    return game_screen_layout_path("tasks");
}

// The hints of the task kinds that are done elsewhere than at a building.
const char* kind_help(const std::string& target)
{
    // These targets have a fixed hint; any other gives null, which lets on_help go on to its next
    // test.
    if (target == "spend_money")
        return "root/messages/@spend_money_task_help";
    if (target == "skill_value")
        return "root/messages/@skill_value_task_help";
    if (target == "remove_clouds")
        return "root/messages/@remove_clouds_task_help";
    if (target == "heal_river")
        return "root/messages/@heal_river_task_help";
    return nullptr;
}

} // namespace

TasksScreenControl::TasksScreenControl(Scene* scene) : TaskWindowControl(scene, tasks_path())
{
    const std::string& path = path_;
    const bool layout = windows_laid_out();
    if (scene_ == nullptr)
        return;
    background_ = scene_->scene_image("gui/windows/task_window");
    // In design mode the window takes the background's size in place of the one from the layout.
    if (window_design_mode() && background_ && holder_)
        holder_->set_dimensions({background_->GetWidth(), background_->GetHeight()});
    if (!layout)
        return;

    const std::shared_ptr<BaseImageLoader> images = make_scene_picture_loader(*scene_);
    const std::shared_ptr<BaseFontLoader> fonts = make_game_font_loader(*scene_);
    if (const std::shared_ptr<TasksSceneObject>& tasks = scene_->tasks()) {
        int n = 0;
        for (const std::shared_ptr<BaseTaskSceneObject>& task : tasks->tasks()) {
            // Counted before use, so the first task sits at "positions/task_1"; each further task
            // needs its own numbered position in the layout.
            ++n;
            // The finished and open looks are two separate layout branches with the same child
            // names, so every spot below is built from the same line prefix.
            const std::string line = path + (task->complete ? "/task_line_complete" : "/task_line");
            auto button = std::make_shared<gui::ButtonWithSpots>();
            auto line_holder = std::make_unique<quobel::PropertyControlHolder>(
                button.get(), path + "/positions/task_" + std::to_string(n), manager);
            button->add_spot(gui::make_image_button_spot(line + "/back", manager, images), 0);
            // Measured while the back is the only spot, so the check box, text and icon do not
            // enlarge the line; each side is at least 1.
            if (window_design_mode()) {
                const math::Point2<int> extent = button->extent();
                line_holder->set_dimensions({std::max(extent.x, 1), std::max(extent.y, 1)});
            }
            button->add_spot(gui::make_image_button_spot(line + "/check_box", manager, images), 0);
            button->add_spot(gui::make_text_button_spot_with_text(task->description(), line + "/description",
                                                                  manager, fonts),
                             0);
            const std::string icon = "gui/icons/job/" + task->target_name();
            std::shared_ptr<Kivo::Image> normal = scene_->scene_image(icon + "_normal");
            std::shared_ptr<Kivo::Image> active = scene_->scene_image(icon + "_active");
            // Missing icons fall back step by step, and active must be settled before selected:
            // with only "_normal" present all states show it, and with "_active" but no
            // "_selected" the selected state shows the active icon.
            if (!active)
                active = normal;
            std::shared_ptr<Kivo::Image> selected = scene_->scene_image(icon + "_selected");
            if (!selected)
                selected = active;
            button->add_spot(gui::make_image_button_spot_with_images(normal, active, selected, normal, line + "/icon",
                                                                     manager, images),
                             0);
            // A weak reference, so an open window does not keep alive a task that the scene has
            // dropped; on_help then finds nothing and returns.
            const std::weak_ptr<BaseTaskSceneObject> weak = task;
            button->set_on_click([this, weak] { on_help(weak); });
            add_child(button.get());
            // add_child got a bare pointer, so lines_ is what owns the button. The holders point
            // at the buttons too; line_holders_ is declared after lines_ and is therefore
            // destroyed first.
            lines_.push_back(button);
            line_holders_.push_back(std::move(line_holder));
        }
    }

    build_exit("root/common/@ok");
    // build_exit leaves attaching to its caller; without this the button would not be part of the
    // window.
    add_child(&exit_);
    build_title("root/screens/titles/@tasks");
}

// The help box and the lines are attached elsewhere by bare pointer, so each is detached before
// its owner here lets go of it.
TasksScreenControl::~TasksScreenControl()
{
    help_task_.reset();
    if (help_box_)
        help_box_->detach();
    help_box_.reset();
    for (const std::shared_ptr<gui::ButtonWithSpots>& line : lines_)
        line->detach();
}

void TasksScreenControl::on_help(const std::weak_ptr<BaseTaskSceneObject>& weak)
{
    const std::shared_ptr<BaseTaskSceneObject> task = weak.lock();
    if (!task || scene_ == nullptr)
        return;
    std::shared_ptr<gui::MessageBoxControl> box;
    const std::string target = task->target_name();
    // The order of the tests decides the help: a finished task gets its note even if its building
    // exists, and a building on the map comes before the hints by kind.
    if (task->complete) {
        box = make_message_box("task_help_dialog", "ok", *scene_, window_text("root/messages/@task_already_complete"),
                               nullptr);
    } else if (scene_->find_building(target) != nullptr) {
        TextParams params;
        set_text_param_wstring(params, u"%task_desc%", task->description());
        // The only box that offers "yes", so on_update can take that answer to mean a walk to the
        // building.
        box = make_message_box("task_help_dialog", "yes; no", *scene_,
                               window_format("root/messages/@task_help", params), nullptr);
    } else if (target == "apply_spell") {
        // This kind has a dialog of its own in place of a box; box stays empty, so after closing
        // the window the function returns without touching its members.
        show_dialog("global_spell_task_help", *scene_, -1.0f);
        close();
    } else if (const char* help = kind_help(target)) {
        box = make_message_box("task_help_dialog", "ok", *scene_, window_text(help), nullptr);
    } else if (dynamic_cast<MapCharacterTaskSceneObject*>(task.get()) != nullptr) {
        box = make_message_box("task_help_dialog", "ok", *scene_,
                               window_text("root/messages/@map_character_task_help"), nullptr);
    }
    // A task that no test matched has no help, and a box already open is left as it is.
    if (!box)
        return;
    // A second click replaces the earlier box, which is detached first because the assignment may
    // release it.
    if (help_box_)
        help_box_->detach();
    help_box_ = box;
    help_task_ = task;
    // The size is set before it is read back for centring: a box of 400 by 300 in a layout of 1024
    // by 768 lands at (312, 234).
    help_box_->set_dimensions(help_box_->box_dimensions());
    const math::Dimensions2<int> screen = window_layout_size();
    const math::Dimensions2<int> size = help_box_->dimensions();
    help_box_->set_position({(screen.width - size.width) / 2, (screen.height - size.height) / 2});
    post_attach(*scene_, help_box_.get(), 2, 1);
}

void TasksScreenControl::on_update(float)
{
    // Nothing happens until the box is answered; the answer is polled here rather than delivered
    // by a callback.
    if (!help_box_ || !help_box_->is_closed())
        return;
    if (help_box_->result() == "yes") {
        const std::shared_ptr<BaseTaskSceneObject> task = help_task_.lock();
        // Both the task and the building are looked up again, since either may have gone while the
        // box was open. In that case no walk starts, but "yes" still closes the window.
        if (task && scene_ != nullptr && scene_->find_building(task->target_name()) != nullptr) {
            NamedProperties walk("move_hero_to_building");
            walk.set_float("action_delay", -1.0f);
            walk.set_string("building_name", task->target_name());
            walk.set_bool("instantly", false);
            walk.set_bool("call_on_arrive", true);
            // The walk is started before close, while the window and its scene pointer are still
            // there to use.
            run_actions(std::vector<NamedProperties>{walk}, *scene_);
        }
        close();
    }
    help_task_.reset();
    help_box_->detach();
    help_box_.reset();
}

void TasksScreenControl::on_draw(Kivo::Graphics& g)
{
    // Only the background and title are painted here, the title over the background; the lines and
    // the exit button are child controls.
    if (background_)
        quobel::draw_image(background_.get(), &g, 0.0f, 0.0f);
    title_.draw(g);
}

} // namespace vanto::quobel_game::vor_lane
