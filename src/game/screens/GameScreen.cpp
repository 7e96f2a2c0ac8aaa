/*
 * Runs the screen the game is played on: it loads a scene behind a progress bar, fades it in, and
 * hosts the intro, the game menu and the options. Session actions arrive in on_action, where
 * attaching a scene starts a load; on_calculate then moves the load, fade, intro and menus on once
 * per frame. The worker thread works through task_, which borrows the group that loading_ owns, so
 * the thread is joined before the group is let go. Hiding is counted, so nested requests undo
 * cleanly, and reveal_scene takes back the modal state that a load pushed.
 */
#include "game/screens/GameScreen.h"

#include "framework/display/DDInterface.h"
#include "framework/display/MemoryImage.h"
#include "game/base/GameEvents.h"
#include "game/base/Options.h"
#include "game/hud/LoadingBarRenderable.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/User.h"
#include "game_framework/render/BaseRenderable.h"
#include "game_framework/render/ImageUtils.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "game_framework/screens/GameApp.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "game_framework/screens/MainThreadLoads.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "vanto/util/CodePages.h"

#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr int key_w = 87;
constexpr int key_g = 71;
constexpr int key_l = 76;
constexpr int key_p = 80;
constexpr int key_r = 82;
constexpr int key_s = 83;
constexpr int key_add = 107;
constexpr int key_f11 = 122;

// The position just above the top edge, at the control's own x.
math::Point2<int> above_top(const quobel::Control& control)
{
    // A control 200 high gets y = -200: its lower edge meets the top of the screen and none of it
    // shows. Menus slide in from here.
    return {control.position().x, -control.dimensions().height};
}

} // namespace

// --- Intro control ----------------------------------------------------------

GameScreen::IntroControl::~IntroControl() = default;

// Takes events of all kinds, as handle does below, though only a select press has an effect.
quobel::AcceptResult GameScreen::IntroControl::accepts(const quobel::events::Event& event)
{
    (void)event;
    return true;
}

quobel::HandleResult GameScreen::IntroControl::handle(const quobel::events::Event& event)
{
    // Only leaves a request, and only if the intro agrees to be skipped. on_calculate acts on it
    // later, so the control is not destroyed inside its own event handler.
    if (dynamic_cast<const quobel::SelectPressEvent*>(&event) && intro && intro->skip(true))
        skip_requested = true;
    return true;
}

// --- Fade overlay -----------------------------------------------------------

GameScreen::GameShowingControl::GameShowingControl(quobel::Control& root)
{
    set_dimensions(root.dimensions());
    // Taken before the overlay becomes a child of the root, so the picture shows the screen as it
    // stood, without the overlay itself.
    snapshot_ = create_control_image(root);
}

GameScreen::GameShowingControl::~GameShowingControl() = default;

quobel::AcceptResult GameScreen::GameShowingControl::accepts(const quobel::events::Event& event)
{
    (void)event;
    return true;
}

quobel::HandleResult GameScreen::GameShowingControl::handle(const quobel::events::Event& event)
{
    (void)event;
    return true;
}

void GameScreen::GameShowingControl::on_update(float dt)
{
    alpha_ -= dt;
    // The clamp is more than tidiness: on_calculate drops the overlay when alpha equals exactly
    // 0.0f.
    if (alpha_ < 0.0f)
        alpha_ = 0.0f;
}

void GameScreen::GameShowingControl::on_draw(Kivo::Graphics& g)
{
    quobel::draw_image_alpha(snapshot_.get(), &g, 0.0f, 0.0f, alpha_, 0);
}

// --- Keys -------------------------------------------------------------------

GameScreen::InputHandler::~InputHandler() = default;

quobel::AcceptResult GameScreen::InputHandler::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::KeyPressEvent*>(&event) != nullptr;
}

quobel::HandleResult GameScreen::InputHandler::handle(const quobel::events::Event& event)
{
    // A key that another control has already handled triggers no shortcut, so one press does not
    // do two things.
    if (event.handler())
        return false;
    const auto* press = dynamic_cast<const quobel::KeyPressEvent*>(&event);
    if (!press || screen_.loading())
        return false;
    screen_.on_key(press->key(), press->key_down(control_key));
    // False even after a shortcut ran, so the press does not count as handled here.
    return false;
}

void GameScreen::on_key(int key, bool control_down)
{
    logic::ActionDispatcher& dispatcher = game_screen_system().session()->dispatcher();
    // Depends on design mode alone and stands before the cheat test, so it works with cheats off.
    // The switch below has no case for this key.
    if (key == key_w && design_mode_value.value())
        dispatcher.dispatch(logic::BaseAction(toggle_design_subject_way_id));
    if (!cheat_enabled_value.value())
        return;
    switch (key) {
    case key_g:
        dispatcher.dispatch(logic::BaseAction(cheat_add_gold_id));
        break;
    case key_l:
        dispatcher.dispatch(logic::BaseAction(load_game_id));
        break;
    case key_p:
        vanto::write_profile_report(0.1f);
        vanto::reset_profile();
        break;
    case key_r:
        dispatcher.dispatch(logic::BaseAction(restart_current_scene_id));
        break;
    case key_s:
        dispatcher.dispatch(logic::BaseAction(save_game_id));
        break;
    case key_add:
        dispatcher.dispatch(logic::BaseAction(increase_hero_speed_id));
        break;
    case key_f11:
        // The state of the control key travels as the action's value: true while it is held, false
        // otherwise.
        dispatcher.dispatch(BoolAction(cheat_tasks_complete_id, control_down));
        break;
    default:
        break;
    }
}

// --- The screen -------------------------------------------------------------

GameScreen::GameScreen(gui::GameScreenSystem& system)
    : gui::BaseGameScreen(system), key_input_(std::make_shared<InputHandler>(*this)),
      arrive_(std::make_unique<MoveControlsController>(interface_screens_arrive_path, 
                                                       quobel::common_property_manager_id))
{
    control().add_child(key_input_.get());
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(system.session()->dispatcher());
    // The handlers capture this, so the registrator that holds them must not outlive the screen;
    // the destructor resets it first for that reason.
    for (const vanto::NameId& id :
         {start_game_intro_id, attach_game_id, detach_game_id, attach_scene_id, detach_scene_id, want_game_menu_id,
          app_lost_focus_id, show_control_layer_id, freeze_control_layer_id, push_modal_state_id,
          pop_modal_state_id, hide_city_id})
        registrator_->add_handler(id, [this](const logic::BaseAction& action) { on_action(action); });
}

GameScreen::~GameScreen()
{
    // Ends the handlers before the rest is taken down, so no action reaches a screen that is
    // partly destroyed.
    registrator_.reset();
    // A screen let go of without "detach_scene" must not leave the worker
    // stepping a group nobody watches.
    join_worker();
}

GameSession* GameScreen::game_session() const
{
    return dynamic_cast<GameSession*>(game_screen_system().session().get());
}

// Null when no game is attached or it is of another type. Unlike game_session, this dereferences
// the session, so one must exist.
Game* GameScreen::game() const
{
    return dynamic_cast<Game*>(game_screen_system().session()->game().get());
}

// An empty result means there is no intro; on_action then drops the intro control again.
std::shared_ptr<gui::BaseIntro> GameScreen::create_intro(IntroControl& control)
{
    (void)control;
    return {};
}

// With an empty result the request for a menu ends early, before the game is paused.
std::shared_ptr<GameMenuControl> GameScreen::create_game_menu() { return {}; }

// Empty makes open_options return before it pushes a screen.
std::shared_ptr<OptionsControl> GameScreen::create_options() { return {}; }

std::shared_ptr<BaseProgressRenderable> GameScreen::create_loading_progress_renderable()
{
    const math::Dimensions2<int> size = control().dimensions();
    return std::make_shared<LoadingBarRenderable>(size.width, size.height);
}

// Makes the group on demand, so a load can begin before the resources object was activated. An
// empty result, for a scene of another type or one without resources, makes start_loading_thread
// do nothing.
std::shared_ptr<ResourcesLoader> GameScreen::scene_loader(logic::BaseScene& scene)
{
    auto* town = dynamic_cast<Scene*>(&scene);
    if (!town || !town->resources())
        return {};
    town->resources()->ensure_loader();
    return town->resources()->loader();
}

bool GameScreen::start_worker() { return loader_thread_.Start(&GameScreen::loading_thread_proc, &task_); }

// Runs on the worker, one resource per turn. The stop flag is read between resources, so a join
// waits for the one in progress but not for the whole group. A stopped run returns without setting
// finished, which therefore means that load_next had nothing more to load.
void GameScreen::loading_thread_proc(void* argument)
{
    auto& task = *static_cast<LoaderTask*>(argument);
    for (;;) {
        if (task.stop.load())
            return;
        if (!task.resources->load_next())
            break;
    }
    task.finished.store(true);
}

// A designer sees which scene the game shows: "<title> - <scene>", or the
// title alone without a scene.
void GameScreen::show_scene_in_title(const std::string& scene_name)
{
    gui::App& app = game_screen_system().app();
    // A copy of the app's base title, not the window's present text, so scene names do not pile up
    // from one scene to the next.
    std::u16string title = app.windowTitle;
    if (!scene_name.empty()) {
        std::u16string wide;
        multibyte_to_wide(scene_name.c_str(), static_cast<std::int32_t>(scene_name.size()), wide);
        title += u" - ";
        title += wide;
    }
    app.mainWindow.SetTitle(title);
}

void GameScreen::on_action(const logic::BaseAction& action)
{
    logic::ActionDispatcher& dispatcher = game_screen_system().session()->dispatcher();
    if (action.id == start_game_intro_id) {
        intro_control_ = std::make_shared<IntroControl>();
        intro_control_->set_dimensions(control().dimensions());
        // The control is made and sized first because create_intro receives it.
        intro_ = create_intro(*intro_control_);
        if (intro_)
            intro_control_->intro = intro_;
        else
            intro_control_.reset();
        // Nothing is shown yet: on_focus_gained attaches the control and uses this flag to do so
        // once.
        intro_attached_ = false;
    } else if (action.id == detach_game_id) {
        stop_loading_thread();
    } else if (action.id == attach_scene_id) {
        // The cast trusts the id, so whoever dispatches attach_scene_id has to pass a SceneAction.
        // Its scene may be null, which starts no load and leaves the bare title.
        const auto& scene = static_cast<const logic::SceneAction&>(action).scene;
        if (design_mode_value.value())
            show_scene_in_title(scene ? scene->name() : std::string());
        if (scene)
            start_loading_thread(*scene);
    } else if (action.id == detach_scene_id) {
        if (design_mode_value.value())
            show_scene_in_title(std::string());
        stop_loading_thread();
    } else if (action.id == want_game_menu_id) {
        std::shared_ptr<GameMenuControl> menu = create_game_menu();
        if (!menu)
            return;
        // A menu asked for again while one is open (the menu button is
        // still there beneath it) replaces it; its pause is not counted
        // twice, or the one resume of the close would leave the game paused.
        const bool already_paused = game_menu_ && menu_choice_ == 0;
        menu_choice_ = 0;
        game_menu_ = std::move(menu);
        dispatcher.dispatch(logic::AttachControlAction(game_menu_.get(), 2, 0));
        // The resting position has to be read before the next statement moves the menu above the
        // edge; the other way round, the slide would start and end at the same place.
        arrive_->add_control(game_menu_control_key, game_menu_.get(), game_menu_->position(), above_top(*game_menu_));
        game_menu_->set_position(above_top(*game_menu_));
        arrive_->show(game_menu_control_key);
        if (!already_paused)
            dispatcher.dispatch(logic::BaseAction(pause_id));
    } else if (action.id == show_control_layer_id) {
        const auto& layer = static_cast<const ControlLayerAction&>(action);
        set_control_visible(layer.index, layer.value);
    } else if (action.id == freeze_control_layer_id) {
        const auto& layer = static_cast<const ControlLayerAction&>(action);
        set_control_frozen(layer.index, layer.value);
    } else if (action.id == push_modal_state_id) {
        // Only the outermost push and its matching pop touch the layers. Two pushes take the count
        // from 0 to 1 to 2 and hide at the first; two pops take it from 2 to 1 to 0 and show at
        // the second, where the old value is 1.
        if (modal_count_++ == 0) {
            for (int layer : {0, 1}) {
                set_control_visible(layer, false);
                set_control_frozen(layer, true);
            }
        }
    } else if (action.id == pop_modal_state_id) {
        if (modal_count_-- == 1) {
            for (int layer : {0, 1}) {
                set_control_visible(layer, true);
                set_control_frozen(layer, false);
            }
        }
    } else if (action.id == hide_city_id) {
        const bool hide = static_cast<const BoolAction&>(action).value;
        // The old count decides here too: a second hide goes from 1 to 2 and changes nothing, and
        // only the show that goes from 1 to 0 brings the levels back. Each hide therefore needs
        // its own show.
        const bool changes = hide ? hide_city_count_++ == 0 : hide_city_count_-- == 1;
        if (changes) {
            for (int level : {0, 1, 2}) {
                set_layer_level_visible(0, level, !hide);
                set_layer_level_paused(0, level, hide);
            }
        }
    }
}

void GameScreen::start_loading_thread(logic::BaseScene& scene)
{
    // There is one task_ and one bar, so an earlier load is joined and cleared away before they
    // are used again.
    if (loading_)
        stop_loading_thread();
    std::shared_ptr<ResourcesLoader> loader = scene_loader(scene);
    if (!loader)
        return;
    const auto loaded = static_cast<float>(loader->loaded_count());
    const auto total = static_cast<float>(loader->resource_count());
    // A group that is fully loaded needs no bar, worker or modal state. An empty one leaves here
    // as well, since 0 < 0 is false, which keeps the division below from having a zero divisor.
    if (!(loaded < total))
        return;
    logic::ActionDispatcher& dispatcher = game_screen_system().session()->dispatcher();
    // Goes through the dispatcher to on_action, so it shares one count with pushes from elsewhere.
    // load_modal_pushes_ remembers which of them belong to loads, for reveal_scene to take back.
    dispatcher.dispatch(logic::BaseAction(push_modal_state_id));
    ++load_modal_pushes_;
    loading_ = std::move(loader);
    full_bar_left_ = -1;
    progress_ = create_loading_progress_renderable();
    progress_->set_progress(loaded / total);
    // A borrowed pointer; loading_ keeps the group alive. The whole task is filled in before the
    // thread starts, because the worker reads it from its first step.
    task_.resources = loading_.get();
    task_.stop.store(false);
    task_.finished.store(false);
    const bool main_thread = gui::loads_on_main_thread();
    // Stays false both when loads belong on the main thread and when the thread fails to start;
    // on_calculate then calls load_next itself.
    worker_running_ = !main_thread && start_worker();
    if (!worker_running_ && !main_thread)
        vanto::warning_log().line() << "game screen: the loading thread did not start; the scene \"" << scene.name()
                                    << "\" loads on the main thread, one resource per frame" << std::endl;
    dispatcher.dispatch(make_add_renderable_action(progress_, 1, 0));
}

// Can be called with no worker running; it then only clears the pointer. Join returns after the
// worker has left its loop, so the group may be released afterwards.
void GameScreen::join_worker()
{
    if (worker_running_) {
        task_.stop.store(true);
        loader_thread_.Join();
        worker_running_ = false;
    }
    task_.resources = nullptr;
}

void GameScreen::reveal_scene()
{
    // A reveal while the last one still fades lets that fade go on.
    std::shared_ptr<GameShowingControl> made;
    // The overlay takes its picture before the pops below bring the layers back, and joins the
    // screen only after them. The old picture thus covers the change and fades away over the
    // restored layers.
    if (!fade_overlay_) {
        made = std::make_shared<GameShowingControl>(control());
        fade_overlay_ = made;
    }
    // Each load's modal state ends once, with the reveal that follows it; a
    // reveal without a load (an intro over a scene that had nothing to
    // load) pops nothing, so the count does not drop below what the
    // building screens push.
    for (; load_modal_pushes_ > 0; --load_modal_pushes_)
        game_screen_system().session()->dispatcher().dispatch(logic::BaseAction(pop_modal_state_id));
    if (made)
        control().add_child(made.get());
}

// Serves both a finished load and one cut short, and does nothing harmful when none runs. The
// worker is joined first, as it still uses the group released at the end; the bar is still up when
// reveal_scene takes its picture.
void GameScreen::stop_loading_thread()
{
    full_bar_left_ = -1;
    join_worker();
    // While an intro exists the reveal is left to the intro's end in on_calculate, and the load's
    // modal state stays counted until then.
    if (progress_ && !intro_)
        reveal_scene();
    if (progress_) {
        progress_->kill();
        progress_.reset();
    }
    loading_.reset();
}

void GameScreen::on_focus_gained()
{
    gui::BaseGameScreen::on_focus_gained();
    // on_calculate pops the options screen but keeps the object; it is let go here, once focus has
    // come back.
    options_screen_.reset();
    if (intro_ && intro_control_ && !intro_attached_) {
        // Set before the dispatch, so gaining focus again does not attach the intro twice.
        intro_attached_ = true;
        if (GameSession* session = game_session())
            session->music_player().set_state(MusicPlayer::menu1);
        game_screen_system().session()->dispatcher().dispatch(
            make_attach_control_action(intro_control_.get(), 2, 1));
    }
}

void GameScreen::open_options()
{
    std::shared_ptr<OptionsControl> options = create_options();
    if (!options)
        return;
    options_screen_ = std::make_shared<quobel::BasicScreen>(game_screen_system(), "");
    options_screen_->control().set_dimensions(control().dimensions());
    options_screen_->set_dim_alpha(0);
    game_screen_system().push_modal_screen(*options_screen_);
    options_control_ = std::move(options);
    options_screen_->control().add_child(options_control_.get());
    // As with the game menu, the resting position is read before the control is moved out of
    // sight.
    arrive_->add_control(options_control_key, options_control_.get(), options_control_->position(),
                 above_top(*options_control_));
    options_control_->set_position(above_top(*options_control_));
    arrive_->show(options_control_key);
}

void GameScreen::on_calculate()
{
    vanto::ScopeProfiler scope("GameScreen::on_calculate()");
    logic::BaseGameSession& session = *game_screen_system().session();

    if (fade_overlay_ && fade_overlay_->alpha() == 0.0f) {
        fade_overlay_.reset();
        if (Kivo::DDInterface* display = game_screen_system().app().GetDDInterface())
            display->ReleaseTextures();
    }

    // The town's scenes read this flag themselves.
    if (Game* current = game())
        current->running = !loading_ && !intro_ && !fade_overlay_;

    // The running flag is settled before the base's step, so that step already sees this frame's
    // value.
    gui::BaseGameScreen::on_calculate();

    const float dt = game_screen_system().frame_time();
    arrive_->update(dt);

    if (intro_ && intro_attached_) {
        intro_->update(dt);
        if (intro_->is_finished(nullptr) || (intro_control_ && intro_control_->skip_requested)) {
            // If a load is still going, its own end reveals the scene, because stop_loading_thread
            // then finds no intro. If the load ended during the intro, its reveal was put off and
            // happens here.
            if (!loading_)
                reveal_scene();
            intro_.reset();
            intro_control_.reset();
            intro_attached_ = false;
        }
    }

    if (game_menu_) {
        // A choice of 0 marks a menu not yet dealt with. The frame that finds it closed resumes
        // the game, stores the choice and starts the slide out; a later frame, with the menu out
        // of sight, acts on the choice and resets it to 0.
        if (menu_choice_ == 0 && game_menu_->closed()) {
            session.dispatcher().dispatch(logic::BaseAction(resume_id));
            menu_choice_ = game_menu_->choice();
            if (menu_choice_ == GameMenuControl::save_and_exit) {
                game_menu_.reset();
                menu_choice_ = 0;
                const std::shared_ptr<logic::BaseGame> attached = session.game();
                const std::shared_ptr<logic::User> user = session.user();
                GameSession* saving = game_session();
                // Only a save that was tried and failed stops the exit. Without a GameSession, a
                // game or a user there is nothing to try, and the exit goes on.
                if (saving && attached && user && !saving->save_game(attached, *user).saved()) {
                    // The player was told; the game goes on rather than
                    // losing what was played since the last save.
                    return;
                }
                // Dispatched before the detach, so its handlers still find the game attached.
                session.dispatcher().dispatch(logic::BaseAction(exit_from_game_menu_id));
                session.detach_game();
                return;
            }
            arrive_->hide(game_menu_control_key);
        }
        // The options open only after the menu has left the screen, so the two do not slide across
        // each other.
        if (menu_choice_ != 0 && arrive_->is_hidden(game_menu_control_key)) {
            game_menu_.reset();
            if (menu_choice_ == GameMenuControl::open_options)
                open_options();
            menu_choice_ = 0;
        }
    }

    if (options_control_ && options_control_->closed()) {
        // closed() is seen again on the frames of the slide out: the first starts it, those in
        // between do nothing, and the one that finds the control hidden releases it and pops its
        // screen.
        if (arrive_->is_hidden(options_control_key)) {
            options_control_.reset();
            game_screen_system().pop_screen();
        } else if (!arrive_->is_hiding(options_control_key)) {
            arrive_->hide(options_control_key);
        }
    }

    if (loading_) {
        // Without a worker this loads one resource per frame, so the bar can be redrawn in
        // between.
        if (!worker_running_ && !loading_->load_next())
            task_.finished.store(true);
        const std::uint32_t loaded = loading_->loaded_count();
        const std::uint32_t total = loading_->resource_count();
        // Either sign ends the load. The finished flag covers a group whose loader has nothing
        // more to give while its count is still short; by the counts alone the bar would never go
        // away.
        if (loaded < total && !task_.finished.load()) {
            progress_->set_progress(static_cast<float>(loaded) / static_cast<float>(total));
        } else if (full_bar_left_ < 0) {
            // The player sees the bar reach its end before the scene fades in.
            progress_->set_progress(1.0f);
            // A negative value means the pause has not begun. From here each frame takes off dt:
            // with 0.5 left and frames of 0.2 it goes to 0.3, 0.1 and -0.1, and the third frame
            // ends the load.
            full_bar_left_ = full_bar_time;
        } else if ((full_bar_left_ -= dt) <= 0) {
            stop_loading_thread();
        }
    } else if (!intro_) {
        if (GameSession* music = game_session()) {
            const int state = music->music_player().state();
            // Checked each frame once neither a load nor an intro is left. Duel and credits music
            // is not overridden, and music already in the in-game state is not set again.
            if (state != MusicPlayer::in_game && state != MusicPlayer::duel && state != MusicPlayer::credits)
                music->music_player().set_state(MusicPlayer::in_game);
        }
    }
}

} // namespace vanto::quobel_game::vor_lane
