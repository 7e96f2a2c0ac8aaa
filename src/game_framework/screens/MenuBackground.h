#pragma once

// What the main menu base needs of the control beneath its menu and of an
// intro loader.  The control draws, in this order of preference, a running
// intro, a load progress or the menu background, and tells its owner when
// the menu may appear.  The plain control made here shows progress and
// background; a control that also plays intros implements the same class.

#include "quobel/gui/Control.h"

#include <functional>
#include <memory>
#include <string>

namespace vanto::quobel_game {
class BaseProgressRenderable;
class BaseRenderable;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::gui {

class BaseIntro;

class MenuBackground : public quobel::Control {
public:
    ~MenuBackground() override = default;

    // Once per frame, by the owner.
    virtual void update(float dt) = 0;
    // Passed to the progress renderable, when there is one.
    virtual void set_progress(float progress) = 0;
    virtual void set_progress_renderable(std::shared_ptr<BaseProgressRenderable> progress) = 0;
    virtual void set_intro(std::shared_ptr<BaseIntro> intro) = 0;
    // Stores the background, runs the finish callback unless an intro
    // plays, and drops the progress renderable.
    virtual void set_background(std::shared_ptr<BaseRenderable> background) = 0;
    virtual void set_finish_callback(std::function<void()> callback) = 0;
    virtual bool has_intro() const = 0;
    virtual bool has_progress() const = 0;
    virtual bool has_background() const = 0;
    // No progress, no intro, and a background.
    virtual bool shows_background() const = 0;
};

// The intro loader as the menu drives it.
class MenuIntroLoading {
public:
    virtual ~MenuIntroLoading() = default;
    virtual void start() = 0;
    // Takes the result (or cancels a load still running); the loader is idle afterwards.
    virtual void finish() = 0;
    // Stops a running load and discards it.
    virtual void cancel() = 0;
    virtual bool is_done() const = 0;
    virtual std::shared_ptr<BaseIntro> result() const = 0;
};

// The control under a new main menu.
std::shared_ptr<MenuBackground> make_menu_background();
// The loader of an a3d intro file; null where this build plays no intros.
std::shared_ptr<MenuIntroLoading> make_intro_file_loader(const std::string& path);
// The default loading bar.
std::shared_ptr<BaseProgressRenderable> make_default_progress_renderable();

// Progress and background only; an intro handed to it is dropped at once.
class PlainMenuBackground : public MenuBackground {
public:
    void update(float dt) override;
    void set_progress(float progress) override;
    void set_progress_renderable(std::shared_ptr<BaseProgressRenderable> progress) override;
    void set_intro(std::shared_ptr<BaseIntro> intro) override;
    void set_background(std::shared_ptr<BaseRenderable> background) override;
    void set_finish_callback(std::function<void()> callback) override { on_finished_ = std::move(callback); }
    bool has_intro() const override { return false; }
    bool has_progress() const override { return progress_ != nullptr; }
    bool has_background() const override { return background_ != nullptr; }
    bool shows_background() const override { return progress_ == nullptr && background_ != nullptr; }

    const std::shared_ptr<BaseProgressRenderable>& progress() const { return progress_; }
    const std::shared_ptr<BaseRenderable>& background() const { return background_; }

    // The progress once it is above 0, else the background.
    void on_draw(Kivo::Graphics& g) override;

private:
    std::shared_ptr<BaseProgressRenderable> progress_;
    std::shared_ptr<BaseRenderable> background_;
    std::function<void()> on_finished_;
};

} // namespace vanto::quobel_game::gui
