/*
 * Takes the main menu from its first focus to a shown menu. Gaining the focus starts the resource
 * load, the logos and the intro loader. After that on_calculate works as a state machine, one pass
 * a frame: it waits out the logos, hands a loaded intro to the background, builds the menu once
 * the load is complete and reports progress. loading_resources_ is set while a load is open, and
 * the worker sees it through a raw pointer in loader_task_, so the worker must be joined before
 * the resources are let go.
 */
#include "game_framework/screens/BaseMainMenuScreen.h"

#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/render/BaseRenderable.h"
#include "game_framework/render/ImageRenderable.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/GameApp.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "game_framework/screens/DefaultLoadProgressRenderable.h"
#include "game_framework/screens/MainThreadLoads.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/gui/ScreenControl.h"

namespace vanto::quobel_game::gui {

BaseMainMenuScreen::BaseMainMenuScreen(GameScreenSystem& system)
    : quobel::BasicScreen(system, ""), system_(system),
      background_control_(std::make_shared<MenuIntroBackgoundControl>())
{
    quobel::Control& root = control();
    root.set_dimensions({system.app().width, system.app().height});
    menu_control_.set_dimensions(dimensions());
    background_control_->set_dimensions(dimensions());
    background_control_->set_finish_callback([this] { reveal_menu_once(); });
    root.add_child(background_control_.get());
    root.add_child(&menu_control_);
}

BaseMainMenuScreen::~BaseMainMenuScreen()
{
    // The worker reads loader_task_, a member, so it must have ended before the members are
    // destroyed.
    stop_loading();
}

void BaseMainMenuScreen::show_logo(const std::string& folder)
{
    logo_ = std::make_unique<LogoFader>(system_, folder);
}

void BaseMainMenuScreen::set_intro_loader(std::shared_ptr<MainIntroLoader> loader) { intro_loader_ = std::move(loader); }

void BaseMainMenuScreen::set_intro_file(const std::string& path) { intro_loader_ = std::make_shared<MainIntroSimpleLoader>(path); }

void BaseMainMenuScreen::reveal_menu_once()
{
    if (menu_revealed_)
        return;
    // Set before the call, so a nested call from reveal_menu does nothing.
    menu_revealed_ = true;
    reveal_menu();
}

std::shared_ptr<BaseProgressRenderable> BaseMainMenuScreen::create_progress_renderable()
{
    return std::make_shared<DefaultLoadProgressRenderable>();
}

std::shared_ptr<BaseRenderable> BaseMainMenuScreen::create_background_renderable()
{
    const math::Dimensions2<int> size = dimensions();
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(size.width, size.height);
    Kivo::Graphics g(image.get());
    g.SetColor(Kivo::Color(32, 117, 182, 255));
    g.FillRect(0, 0, size.width, size.height);
    return std::make_shared<ImageRenderable>(image);
}

void BaseMainMenuScreen::on_focus_gained()
{
    quobel::BasicScreen::on_focus_gained();
    // The focus can be gained more than once; the load, the logos and the intro start only the
    // first time.
    if (started_)
        return;
    started_ = true;
    start_loading();
    if (logo_ != nullptr)
        logo_->show();
    if (intro_loader_ != nullptr) {
        if (logo_ != nullptr)
            logo_->disable_skip(); // no skipping the logos while the intro loads
        intro_loader_->start();
    }
}

bool BaseMainMenuScreen::start_loader_worker() { return loader_thread_.Start(&loading_proc, &loader_task_); }

// The stop flag is read between steps, so a stop waits for the step in progress. The load also
// ends when load_step returns false.
void BaseMainMenuScreen::loading_proc(void* argument)
{
    auto& task = *static_cast<LoaderTask*>(argument);
    while (!task.stop.load() && task.resources->load_step()) {
    }
}

void BaseMainMenuScreen::start_loading()
{
    const std::shared_ptr<logic::BaseGameSession> session = system_.session();
    std::shared_ptr<GameResources> resources = session != nullptr ? session->resources() : nullptr;
    if (resources == nullptr)
        return;
    // The test below also keeps the later division off a total of 0. With 30 of 120 loaded the bar
    // starts at 0.25.
    const auto loaded = static_cast<float>(resources->loaded_count());
    const auto total = static_cast<float>(resources->resource_count());
    if (!(loaded < total))
        return; // nothing to load: no worker, no progress
    loading_resources_ = std::move(resources);

    std::shared_ptr<BaseProgressRenderable> progress = create_progress_renderable();
    if (progress != nullptr)
        progress->set_progress(loaded / total);
    background_control_->set_progress_renderable(std::move(progress));

    // The task must be filled before the thread starts, as the worker reads it at once.
    loader_task_.resources = loading_resources_.get();
    loader_task_.stop.store(false);
    // The process-wide choice (a step clock, a demo), not this screen's own
    // flag of the same name, which only says how the load went.
    worker_running_ = !gui::loads_on_main_thread() && start_loader_worker();
    // Without a worker the main thread steps the load, once a frame.
    main_thread_load_ = !worker_running_;
    menu_control_.hide();
}

void BaseMainMenuScreen::stop_loading()
{
    // The order matters: raise the flag, join, and only then clear the pointer and release the
    // resources the worker was using.
    if (worker_running_) {
        loader_task_.stop.store(true);
        loader_thread_.Join();
        worker_running_ = false;
    }
    main_thread_load_ = false;
    loader_task_.resources = nullptr;
    // The intro loader is cancelled only when the application shuts down. After a normal load it
    // may still be working, and on_calculate collects its result later.
    if (intro_loader_ != nullptr && system_.app().shutdown.load()) {
        intro_loader_->cancel();
        intro_loader_.reset();
    }
    loading_resources_.reset();
    menu_control_.set_visible(true);
}

bool BaseMainMenuScreen::load_complete() const
{
    return loading_resources_ == nullptr || loading_resources_->loaded_count() == loading_resources_->resource_count();
}

void BaseMainMenuScreen::build_menu()
{
    // menu_built_ stays false on this return, so on_calculate tries again next frame.
    if (!load_complete())
        return; // the menu waits for the load
    menu_built_ = true;
    if (std::shared_ptr<BaseRenderable> background = create_background_renderable())
        background_control_->set_background(std::move(background)); // may reveal the menu
    create_menu(menu_control_);
}

void BaseMainMenuScreen::on_calculate()
{
    quobel::BasicScreen::on_calculate();
    if (main_thread_load_ && loading_resources_ != nullptr)
        loading_resources_->load_step();

    background_control_->update(system_.frame_time());

    // A null result leaves loaded_intro_ empty, and the screen goes on as if no intro had been
    // set.
    if (intro_loader_ != nullptr && intro_loader_->is_done()) {
        loaded_intro_ = intro_loader_->result();
        intro_loader_->finish();
        intro_loader_.reset();
        if (logo_ != nullptr)
            logo_->enable_skip();
    }

    if (logo_ == nullptr) {
        if (loaded_intro_ != nullptr) {
            background_control_->set_intro(std::move(loaded_intro_));
            loaded_intro_.reset();
            on_intro_started();
            return;
        }
        // While an intro is present the menu is built behind it, but the returns keep stop_loading
        // from being reached, so the load stays open until the intro is gone.
        if (background_control_->has_intro()) {
            if (!load_complete())
                return;
            if (!menu_built_)
                build_menu();
            return;
        }
        if (intro_loader_ == nullptr && !menu_built_)
            build_menu();
    } else {
        if (!logo_->is_finished())
            return; // the worker loads on, but its progress is not followed under the logos
        logo_->close();
        if (!background_control_->has_intro() && background_control_->has_background())
            reveal_menu_once();
        logo_.reset();
        // The intro starts next frame, when the branch above finds no logo.
        if (loaded_intro_ != nullptr)
            return;
    }

    if (loading_resources_ != nullptr) {
        const std::uint32_t loaded = loading_resources_->loaded_count();
        const std::uint32_t total = loading_resources_->resource_count();
        // At 45 of 60 the bar gets 0.75. Equal counts end the load, and stop_loading shows the
        // menu control.
        if (loaded < total)
            background_control_->set_progress(static_cast<float>(loaded) / static_cast<float>(total));
        else
            stop_loading();
    }

    // The flag makes on_background_shown run once, in the first frame that gets this far with the
    // background showing.
    if (!background_shown_ && background_control_->shows_background()) {
        background_shown_ = true;
        on_background_shown();
    }
}

} // namespace vanto::quobel_game::gui
