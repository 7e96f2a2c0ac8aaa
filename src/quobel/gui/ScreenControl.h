#pragma once

// The root control of every BasicScreen and the inactive-screen drawer.
//
// The screen control fills its screen, draws the screen's background (a skin
// image or an a3d animation) under every other control, lets the screen draw
// under its controls, takes the events no control of the screen took and
// turns them into the screen's background-press, Enter and Escape
// operations, and centres a modal screen in the layout.  When the skin
// enables it ("<path>/InactiveScreenDrawer/BlackAndWhite" with enabled="true")
// it keeps a drawer that shows the screen as a grey picture of itself while
// modal screens alone cover it.

#include "quobel/gui/Control.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel {

namespace a3d {
class AnimationRender;
}

class BasicScreen;
class InactiveScreenDrawer;

class ScreenControl : public Control {
public:
    // Lays itself out from the node named by the path and reads the
    // background from the skin.
    ScreenControl(const std::string& skin_path, BasicScreen& screen);
    // Leaves the widget manager of the screen's system.
    ~ScreenControl() override;

    // Every event.
    AcceptResult accepts(const events::Event& event) override;
    // Handled when the screen is modal or on top; on top, an event nobody
    // handled yet becomes a background press, Enter or Escape.
    HandleResult handle(const events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;
    void on_cursor_moved(int x, int y) override;

    // A modal screen's control is centred in the layout size.
    void set_modal(bool modal);
    bool modal() const;

    void set_background_image(Kivo::Image* image);
    Kivo::Image* background_image() const;
    const std::shared_ptr<a3d::AnimationRender>& background_animation() const;

    // Stores the path only; the background is not read again.
    void set_path(const std::string& path);
    const std::string& path() const;
    BasicScreen& screen() const;

    void hide_inactive_look();
    void show_inactive_look();
    // Null until the first update made one (or when the skin enables none).
    InactiveScreenDrawer* inactive_drawer() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A control over its screen's controls, shown while the screen is inactive.
class InactiveScreenDrawer : public Control {
public:
    // A child of the screen's root control.
    explicit InactiveScreenDrawer(BasicScreen& screen);
    ~InactiveScreenDrawer() override;

    BasicScreen& screen() const { return *screen_; }
    // True while the drawer takes the screen's picture: the root control
    // then draws the background as though the screen were focused.
    bool taking_picture() const { return taking_picture_; }

protected:
    void set_taking_picture(bool on) { taking_picture_ = on; }

private:
    BasicScreen* screen_;
    bool taking_picture_ = false;
};

// Shows the screen as a grey picture that fades in over alpha_inc_time
// seconds while modal screens alone cover it.
class InactiveScreenDrawer_BlackAndWhite : public InactiveScreenDrawer {
public:
    InactiveScreenDrawer_BlackAndWhite(BasicScreen& screen, const std::string& skin_path);
    ~InactiveScreenDrawer_BlackAndWhite() override;

    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

    // Empty while the screen is not inactive.
    const std::shared_ptr<Kivo::MemoryImage>& grey_picture() const { return picture_; }
    float alpha() const { return alpha_; }
    float alpha_inc_time() const { return alpha_inc_time_; }

private:
    bool screen_inactive() const;

    std::shared_ptr<Kivo::MemoryImage> picture_;
    float alpha_ = 0;
    float alpha_inc_time_ = 1;
};

// The drawer the skin enables for the screen, placed over its root control;
// empty when none is enabled.
std::shared_ptr<InactiveScreenDrawer> make_inactive_screen_drawer(BasicScreen& screen);

// Every pixel becomes (grey, grey, grey, alpha) with grey = (r + g + b) / 3.
void convert_to_grey(Kivo::MemoryImage& image);

} // namespace vanto::quobel
