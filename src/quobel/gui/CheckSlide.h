#pragma once

// Two small input controls of the option screens.
//
// ImageCheckButton is a button that flips its checked flag each time a click
// completes over it, before the click callback runs, and shows one of eight
// images: the four button looks ("/normal", "/active", "/selected",
// "/disabled") once unchecked and once checked ("/checked-normal", ...),
// drawn at their own size.
//
// Slidebar is the framework's horizontal slider with a skin, a value in
// whole percent and a value-changed callback.  It is a framework widget put
// straight into a widget container, not a control.  Every slide bar takes a
// process-wide id (1, 2, ..., never reused) under which the one shared
// listener finds it when the slider reports a user change.

#include "quobel/gui/Buttons.h"

#include "framework/widgets/Slider.h"

#include <functional>
#include <memory>
#include <string>

namespace Kivo {
class Image;
class WidgetContainer;
} // namespace Kivo

namespace vanto::quobel {

class ImageCheckButton : public BasicButton {
public:
    // The eight looks come from the skin under `path`; missing ones stay null.
    ImageCheckButton(Control* parent, const std::string& path);
    ~ImageCheckButton() override;

    // The normal look also becomes the current one while there is none.
    void set_normal_image(Kivo::Image* image);
    void set_active_image(Kivo::Image* image);
    void set_selected_image(Kivo::Image* image);
    void set_disabled_image(Kivo::Image* image);
    void set_checked_normal_image(Kivo::Image* image);
    void set_checked_active_image(Kivo::Image* image);
    void set_checked_selected_image(Kivo::Image* image);
    void set_checked_disabled_image(Kivo::Image* image);
    Kivo::Image* current_image() const;

    // Called with the new state whenever it changes.
    void set_on_checked_changed(std::function<void(bool)> callback);
    // Nothing when unchanged; else picks the look and calls the callback.
    void set_checked(bool checked);
    bool checked() const;

    bool visual_editable() override { return true; }
    void on_draw(Kivo::Graphics& graphics) override;
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

    struct Impl;

private:
    void show(Kivo::Image* image);

    std::unique_ptr<Impl> impl_;
};

class Slidebar : public Kivo::Slider {
public:
    // Both add the slide bar to the container (when there is one).
    Slidebar(Kivo::WidgetContainer* container, Kivo::Image* track, Kivo::Image* thumb);
    // The thumb is the image resource path + "/thumb" (an error when
    // missing), the track path + "/track" (may be missing); placed and sized
    // by the skin's layout of the path.
    Slidebar(Kivo::WidgetContainer* container, const std::string& path);
    ~Slidebar() override;
    Slidebar(const Slidebar&) = delete;
    Slidebar& operator=(const Slidebar&) = delete;

    // Percent; the slider keeps 0 to 100.
    void set_value(int percent);
    // The slider's own value, 0 to 1.
    void set_fraction(float fraction);
    // Whole percent, truncated.
    int value() const;
    int id() const { return mId; }
    const std::string& path() const;

    // Called with the value in percent when the user moves the slider.
    void set_on_change(std::function<void(int)> callback);

    struct Impl;

private:
    friend class SlidebarRegistry;
    std::unique_ptr<Impl> impl_;
};

// A slider value (0 to 1) in whole percent, truncated; a value a whole
// percent came from gives that percent back.
int slider_percent(double fraction);

} // namespace vanto::quobel
