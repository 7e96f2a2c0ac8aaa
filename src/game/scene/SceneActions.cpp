// The town scene's handling of game actions: the floating effects, the day
// counter, the design way editor, the script marks and the dialogs with
// their callbacks.

#include "game/scene/SceneActions.h"

#include "game/base/DesignPickers.h"
#include "game/base/GamePaths.h"
#include "game/scene/Helpers.h"
#include "game/catalogues/Catalogues.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/DialogBridge.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/town/TownRenderables.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/dialogs/DialogPage.h"
#include "game_framework/dialogs/DialogPageBaloonSpot.h"
#include "game_framework/dialogs/DialogPageImageSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "game_framework/render/ImageUtils.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/Sound.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

// The session's dispatcher of the scene's game; null outside a session.
logic::ActionDispatcher* session_dispatcher(const Scene& scene)
{
    // A scene outside a game, or a game without a session, has no dispatcher. Callers must test
    // the result before using it.
    logic::BaseGame* game = scene.game();
    return game != nullptr && game->session() != nullptr ? &game->session()->dispatcher() : nullptr;
}

// Without a hero object this is an empty string, so the hero's placeholder in a dialog maps to
// empty text.
std::u16string hero_name(const Scene& scene)
{
    return scene.hero() ? scene.hero()->name : std::u16string();
}

} // namespace

// Finds the scene in its game's object list by address and hands out a weak pointer from the
// list's own shared pointer. Making a new shared pointer from this instead would start a second,
// separate ownership of the same scene.
std::weak_ptr<Scene> Scene::self() const
{
    if (logic::BaseGame* owner = game())
        for (std::size_t i = 0; i < owner->object_count(); ++i)
            if (owner->object_at(i).get() == this)
                return std::dynamic_pointer_cast<Scene>(owner->object_at(i));
    return {};
}

// The action's id decides which payload type the static casts below assume, so an id must only be
// posted with its own record type.
void Scene::on_action(const logic::BaseAction& action)
{
    if (action.id == toggle_design_subject_way_id) {
        // The same action switches the editor on and off: an existing control is released and the
        // handler stops there, otherwise it would make a new one at once.
        if (design_ways_control_) {
            design_ways_control_.reset();
            return;
        }
        // The scene keeps the owning pointer, because the attach action is given only the raw one.
        // The factory may return nothing, and then there is nothing to attach.
        design_ways_control_ = make_ways_editor(subject_points_);
        if (design_ways_control_)
            dispatcher().dispatch(logic::AttachControlAction(design_ways_control_.get(), 2, 0));
    } else if (action.id == new_day_id) {
        ++day_;
    } else if (action.id == money_spent_id) {
        // Only the effect depends on the posted list; the sound below plays either way.
        if (posted_renderables_)
            post_effect("gui/common/lost_money", nullptr);
        play_scene_sound("money_spent", *this);
    } else if (action.id == job_maked_id) {
        // post_effect uses the list without a test, so this check has to come first. Leaving here
        // also means that the wage is not handed to the HUD as pending money.
        if (!posted_renderables_)
            return;
        post_effect("gui/common/do_work", nullptr);
        if (HudPanel* hud = interface_ ? interface_->hud_panel() : nullptr)
            hud->add_pending_money(static_cast<const JobMakedAction&>(action).wage, job_income_hold_seconds);
    } else if (action.id == spend_stat_param_effect_id) {
        post_stat_effect(action, true);
    } else if (action.id == get_stat_param_effect_id) {
        post_stat_effect(action, false);
    } else if (action.id == not_eat_alarm_id) {
        show_not_eat_alarm();
    } else if (action.id == custom_action_id) {
        const NamedProperties& record = static_cast<const logic::CustomAction&>(action).properties;
        std::string name;
        // The record's own name selects the kind of command, while its "name" property is the
        // operand. A record called "set_mark" with the name "met_rival" puts "met_rival" into the
        // marks; a missing or empty operand cancels any kind.
        if (!record.get_string("name", name) || name.empty())
            return;
        const std::string& kind = record.name();
        if (kind == "show_dialog") {
            queue_dialog(name);
        } else if (kind == "show_opponent_dialog") {
            queue_dialog(name);
            // Only a dialog shown at once is personalised; behind another
            // one it waits and is shown as written.
            if (!dialog_manager().control())
                personalise_opponent_dialog();
        } else if (kind == "set_mark") {
            // The marks are a set, so setting one twice or resetting one that was not set changes
            // nothing.
            marks_.insert(name);
        } else if (kind == "reset_mark") {
            marks_.erase(name);
        }
    }
}

// Requires posted_renderables_ to be set; the callers test it. A null position leaves the effect
// where its animation puts it, and without the resource object it gets a null animation.
void Scene::post_effect(const std::string& animation, const vanto::math::Point2<int>* position)
{
    auto effect = std::make_shared<Animation3DRenderable>();
    effect->set_animation(resources_ ? resources_->get_animation_resource(animation) : nullptr);
    if (position != nullptr)
        effect->set_position(*position);
    effect->set_kill_when_done();
    posted_renderables_->post_add_renderable(effect, 1, 0);
}

// Both the animation and the place follow from the stat and the direction. For a stat "mood",
// spending plays "gui/common/spend_mood" at the end of its bar, and gaining plays
// "gui/common/get_mood" at its icon. Without a HUD the effect is placed at (0, 0).
void Scene::post_stat_effect(const logic::BaseAction& action, bool spend)
{
    if (!posted_renderables_)
        return;
    const std::string& stat = static_cast<const StatParamEffectAction&>(action).stat;
    vanto::math::Point2<int> at{0, 0};
    if (const HudPanel* hud = interface_ ? interface_->hud_panel() : nullptr)
        at = spend ? hud->stat_bar_end_point(stat) : hud->stat_icon_point(stat);
    post_effect((spend ? "gui/common/spend_" : "gui/common/get_") + stat, &at);
}

void Scene::show_not_eat_alarm()
{
    if (!posted_renderables_ || !hero_)
        return;
    // An alarm still on screen is killed before the next is posted, so two do not play over each
    // other.
    if (auto previous = not_eat_alarm_renderable_.lock())
        previous->kill();
    auto alarm = std::make_shared<NotEatAlarmRenderable>();
    alarm->set_animation(resources_ ? resources_->get_animation_resource("gui/common/not_eat_alarm") : nullptr);
    alarm->set_kill_when_done();
    posted_renderables_->post_add_renderable(alarm, 1, 0);
    // Held weakly so that the scene does not prolong the alarm's life: once it is gone, the lock
    // fails and the alarm counts as not shown.
    not_eat_alarm_renderable_ = alarm;
    // The hero's time units at this moment are the reference for after_dialogs_update, which lets
    // the alarm play through as soon as the hero's value differs from it.
    not_eat_alarm_time_units_ = hero_->params.time_units;
}

bool Scene::not_eat_alarm_shown() const
{
    // An alarm that is dead but not yet removed from the list already counts as gone.
    auto alarm = not_eat_alarm_renderable_.lock();
    return alarm && !alarm->is_dead();
}

// The parameter hides the scene's own name, hence the explicit this->name(). A dialog
// "opponent/intro" is queued under the scene's dialogs path with "/opponent/intro" appended. The
// dialog's resources hold the scene's resource object only weakly.
void Scene::queue_dialog(const std::string& name)
{
    auto resources = std::make_shared<DialogResources>(std::weak_ptr<SceneResourcesObject>(resources_));
    auto page_actions = std::make_shared<DialogPageSceneActionDispatcher>(self());
    dialog_manager().push_dialog(std::move(resources), std::move(page_actions),
                                 scene_dialogs_path(this->name()) + "/" + name, this->name());
}

void Scene::personalise_opponent_dialog()
{
    // A zero time step lets the manager bring up the dialog just queued without any time passing.
    // If there is still no control, there are no pages to change.
    dialog_manager().update(0.0f);
    const std::shared_ptr<gui::DialogControl>& control = dialog_manager().control();
    if (!control)
        return;
    std::vector<std::string> opponents;
    if (opponents_)
        opponents = opponents_->opponents();
    auto* selecters = vanto::properties::property_value_selecters();
    for (const std::shared_ptr<gui::DialogPage>& page : control->pages()) {
        for (const auto& [spot_name, spot] : page->spots()) {
            if (auto* baloon = dynamic_cast<gui::DialogPageBaloonSpot*>(spot.get())) {
                auto params = std::make_shared<gui::DialogPageBaloonSpot::TextParams>();
                (*params)[u"%hero_name%"] = hero_name(*this);
                baloon->set_text_params(std::move(params));
            } else if (auto* image = dynamic_cast<gui::DialogPageImageSpot*>(spot.get())) {
                // Registers the opponents' names as the choices for the spot's "image" property,
                // under a key such as "page1/face". The selecter registry may be null, and the
                // picture below is replaced regardless.
                if (selecters != nullptr)
                    selecters->add(page->name() + "/" + spot_name, "image",
                                   vanto::properties::make_selecter_from_strings(opponents, false, false, false));
                // Only a spot whose image name is one of the opponents gets a generated portrait;
                // other pictures stay as the dialog defines them.
                const std::string& wanted = image->image_name();
                if (!wanted.empty() && std::find(opponents.begin(), opponents.end(), wanted) != opponents.end())
                    image->set_image(make_talk_window_image(wanted));
            }
        }
    }
}

bool Scene::opponent_dialog_active() const
{
    vanto::ScopeProfiler scope("Scene::opponent_dialog_active()");
    const auto& current = dialog_manager().current();
    // The folder is searched for anywhere in the queued name, since the scene's dialogs path
    // stands in front of it. Both a control and a current entry are needed, so a dialog that is
    // still waiting does not count.
    return dialog_manager().control() && current && current->name.find("dialogs/opponent/") != std::string::npos;
}

void Scene::on_dialog_shown()
{
    // Both actions go through the session's dispatcher, not the scene's own; without a session
    // nothing is attached.
    logic::ActionDispatcher* actions = session_dispatcher(*this);
    if (actions == nullptr)
        return;
    actions->dispatch(logic::SetCursorAction("normal"));
    actions->dispatch(logic::AttachControlAction(dialog_manager().control().get(), 2, 0));
}

// Tries the scene's resource group first and then the level's data folder. For "hello" that is the
// resource "sounds/hello", then the file path ending in "/sounds/hello".
int Scene::play_dialog_sound(const std::string& name)
{
    if (resources_ && resources_->loader()) {
        ResourcesLoader& loader = *resources_->loader();
        const std::string key = "sounds/" + name;
        ResourceInfo info;
        // Only delay-loaded sounds are noted, because after_dialogs_update unloads what is in this
        // set; the others stay loaded. Repeats of one sound collapse into a single entry.
        if (loader.get_info(key, info) && info.delay_load)
            dialog_sounds_.insert(key);
        const int id = loader.get_sound_id(key);
        if (id != quobel::invalid_sound_id)
            return quobel::play_sound(id, false);
    }
    return quobel::play_sound(level_data_path(this->name()) + "/sounds/" + name, false, false);
}

void Scene::after_dialogs_update()
{
    // Unloading waits until no dialog control is left, so a sound is not dropped while its dialog
    // is open. Without the resource object the set is kept for a later call.
    if (!dialog_sounds_.empty() && !dialog_manager().control() && resources_) {
        if (resources_->loader())
            for (const std::string& key : dialog_sounds_)
                resources_->loader()->unload(key);
        dialog_sounds_.clear();
    }
    if (posted_renderables_)
        posted_renderables_->remove_dead_renderables();
    // An exact comparison is enough here, because the stored value is a plain copy of the hero's.
    if (auto alarm = not_eat_alarm_renderable_.lock())
        if (hero_ && hero_->params.time_units != not_eat_alarm_time_units_)
            alarm->set_play_through();
}

// Integer positions throughout: the mask often lies at a negative one.
std::shared_ptr<Kivo::MemoryImage> make_talk_window(Kivo::Image& picture, Kivo::Image* frame, Kivo::Image* mask,
                                                    const vanto::math::Point2<int>& offset)
{
    // The mask is applied to a copy, which leaves the caller's picture unchanged.
    auto masked = std::make_shared<Kivo::MemoryImage>();
    masked->Create(picture.GetWidth(), picture.GetHeight());
    masked->Clear();
    {
        Kivo::Graphics g(masked.get());
        g.DrawImage(&picture, 0, 0);
    }
    if (mask != nullptr) {
        Kivo::MemoryImage alpha;
        alpha.Create(picture.GetWidth(), picture.GetHeight());
        alpha.Clear();
        {
            Kivo::Graphics g(&alpha);
            // The mask is laid out in the frame's coordinates, the picture in its own. With an
            // offset of (10, 20) the mask is drawn at (-10, -20), so picture pixel (0, 0) meets
            // mask pixel (10, 20), the very spot where that pixel lands in the portrait.
            g.DrawImage(mask, -offset.x, -offset.y);
        }
        apply_alpha_mask(*masked, alpha);
    }
    auto portrait = std::make_shared<Kivo::MemoryImage>();
    if (frame != nullptr)
        portrait->Create(frame->GetWidth(), frame->GetHeight());
    else
        portrait->Create(picture.GetWidth(), picture.GetHeight());
    portrait->Clear();
    Kivo::Graphics g(portrait.get());
    // The frame goes first, so the picture lies over it.
    if (frame != nullptr)
        g.DrawImage(frame, 0, 0);
    g.DrawImage(masked.get(), offset.x, offset.y);
    return portrait;
}

std::shared_ptr<Kivo::Image> Scene::make_talk_window_image(const std::string& name)
{
    auto cached = talk_windows_.find(name);
    if (cached != talk_windows_.end())
        return cached->second;
    std::shared_ptr<Kivo::Image> picture = characters_.get_character(name).create_image();
    // A missing picture is not cached, so a later call tries again.
    if (!picture)
        return nullptr;
    // A name without a record counts as not a boy and takes the girl's offset.
    const auto record = characters_.records().find(name);
    const bool boy = record != characters_.records().end() && record->second.part_set == "boy_set";
    vanto::math::Point2<int> offset{0, 0};
    // The holder is only built when the level's property manager exists. Without it, or without
    // the key, the offset stays (0, 0).
    if (vanto::quobel::PropertyManagers::find_by_id(this->name())) {
        vanto::quobel::QuobelPropertyHolder params(scene_params_path(this->name()), this->name());
        offset = params.get_point(boy ? "dialog_frame_boy_offset" : "dialog_frame_girl_offset", offset);
    }
    const std::shared_ptr<Kivo::Image> frame =
        resources_ ? resources_->get_image_resource("gui/interface/dialogs/talk_window") : nullptr;
    const std::shared_ptr<Kivo::Image> mask =
        resources_ ? resources_->get_image_resource("gui/interface/dialogs/talk_window_mask") : nullptr;
    std::shared_ptr<Kivo::Image> portrait = make_talk_window(*picture, frame.get(), mask.get(), offset);
    // Frame, mask and offset are baked into the cached image, so later changes to them do not show
    // while this entry stays.
    talk_windows_[name] = portrait;
    return portrait;
}

} // namespace vanto::quobel_game::vor_lane
