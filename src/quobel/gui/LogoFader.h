#pragma once

// The logo sequence: a full-window screen that shows a queue of logos one
// after another on a solid background.  Each logo fades in, stays and fades
// out, then the next one starts.  The sequence moves by a fixed step per
// calculation, and only after a frame of the screen was drawn, so slow
// drawing never skips a logo or a fade.  A press of the select button or of
// any key cancels the rest of the sequence, unless cancelling is disabled.
// The finish callback runs once each time the queue runs empty (after the
// last logo or a cancel), and again only after new logos were added.

#include "quobel/animation/A3dModel.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/gui/Control.h"

#include "framework/graphics/Color.h"

#include <functional>
#include <memory>
#include <string>

namespace Kivo {
class Graphics;
class Image;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel::a3d {
class AnimationRender;
}

namespace vanto::quobel {

class LogoFaderScreen;

// One logo of the sequence.
class LogoFaderObject {
public:
    virtual ~LogoFaderObject() = default;
    virtual void update(float seconds);
    // alpha runs from 0 (not seen) to 1.
    virtual void draw(Kivo::Graphics& graphics, float alpha) = 0;
    // The stay time in seconds; below 0 the screen's default show time.
    virtual float show_time(LogoFaderScreen& screen);
};

// A still image stretched over the window.
class ImageLogoFaderObject : public LogoFaderObject {
public:
    explicit ImageLogoFaderObject(std::shared_ptr<Kivo::Image> image);
    ~ImageLogoFaderObject() override;
    void draw(Kivo::Graphics& graphics, float alpha) override;

private:
    std::shared_ptr<Kivo::Image> image_;
    std::unique_ptr<Kivo::MemoryImage> stretched_; // the image at the window's size
};

// An a3d animation played on the sequence's clock; it fades itself, so the
// alpha is not used, and stays for its play time less both fades.
class A3DLogoFaderObject : public LogoFaderObject {
public:
    explicit A3DLogoFaderObject(a3d::AnimationRef animation);
    ~A3DLogoFaderObject() override;
    void update(float seconds) override;
    void draw(Kivo::Graphics& graphics, float alpha) override;
    float show_time(LogoFaderScreen& screen) override;

private:
    std::unique_ptr<a3d::AnimationRender> render_;
};

// A Flash movie under a black fader.  No movie plays on this system, so the
// logo shows only its fader for its phases.
class FlashLogoFaderObject : public LogoFaderObject {
public:
    explicit FlashLogoFaderObject(const std::string& movie_path);
    ~FlashLogoFaderObject() override;
    void draw(Kivo::Graphics& graphics, float alpha) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A control that runs its function on every select press and key press it
// is offered, and leaves the event unhandled.
class CancelControl : public Control {
public:
    CancelControl(Control* parent, const std::string& name, const std::string& manager_id,
                  std::function<void()> function);
    ~CancelControl() override;
    AcceptResult accepts(const events::Event& event) override;
    HandleResult handle(const events::Event& event) override;

private:
    std::function<void()> function_;
};

class LogoFaderScreen : public BasicScreen {
public:
    // A screen over the whole application window, on a black background.
    explicit LogoFaderScreen(ScreenSystem& system);
    ~LogoFaderScreen() override;

    void set_finish_callback(std::function<void()> callback);
    void add_logo(std::shared_ptr<LogoFaderObject> logo);
    void add_image_logo(std::shared_ptr<Kivo::Image> image);
    void add_a3d_logo(a3d::AnimationRef animation);

    void set_default_show_time(float seconds);
    void set_fade_time(float seconds);
    float fade_time() const;
    // The time the sequence moves per calculation.
    void set_step(float seconds);
    void set_background_color(const Kivo::Color& color);
    void set_cancel_enabled(bool enabled);
    void disable_cancel() { set_cancel_enabled(false); }

    // 0 idle, 1 fading in, 2 showing, 3 fading out.
    int phase() const;
    // The time left in the current phase.
    float timer() const;
    std::size_t logo_count() const;

    void on_calculate() override;
    void on_draw(Kivo::Graphics& graphics) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace vanto::quobel
