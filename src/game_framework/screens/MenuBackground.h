#pragma once

// What the main menu base needs of the control beneath its menu.  The
// control draws, in this order of preference, a running intro, a load
// progress or the menu background, and tells its owner when the menu may
// appear.  The one a new menu gets is the MenuIntroBackgoundControl; a
// menu may be given another that keeps the same rules.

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
class MainIntroLoader;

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

// The control under a new main menu: a MenuIntroBackgoundControl.
std::shared_ptr<MenuBackground> make_menu_background();
// The loader of the a3d intro file at `path` (with or without its extension).
std::shared_ptr<MainIntroLoader> make_intro_file_loader(const std::string& path);
// The default loading bar.
std::shared_ptr<BaseProgressRenderable> make_default_progress_renderable();

} // namespace vanto::quobel_game::gui
