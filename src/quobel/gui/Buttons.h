#pragma once

// Clickable controls.  BasicButton follows the cursor (hovered, the skin
// word "active") and the select button (pressed, "selected"), runs its
// click callback when a press that began on it is released over it, plays
// a state sound, may hit-test through an input-mask image and may switch
// the application cursor itself.  It draws nothing: derived buttons pick
// their look in the four state hooks.  ImagePushButton shows one of four
// images ("/normal", "/active", "/selected", "/disabled") stretched over
// its rectangle.

#include "quobel/gui/Control.h"

#include <functional>
#include <memory>
#include <string>

namespace Kivo {
class Graphics;
class Image;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel {

class BasicButton : public Control {
public:
    enum State { normal = 0, active = 1, selected = 2, disabled = 3 };

    // Without layout; the framework shows the hand over the rectangle.
    BasicButton();
    // Laid out from the property tree under `path`; the input mask and the
    // sound come from the skin.
    BasicButton(Control* parent, const std::string& path);
    ~BasicButton() override;

    void set_on_click(std::function<void()> callback);
    void set_on_hover(std::function<void(bool)> callback);
    // May hold "%state%", replaced by the hook's word when played.
    void set_sound(const std::string& name);
    // Plays the resolved name instead of the default player.
    void set_sound_callback(std::function<void(const std::string&)> callback);
    // Only pixels of a non-empty mask with non-zero alpha count as the
    // button; a mask makes the button switch the cursor itself.
    void set_input_mask(std::shared_ptr<Kivo::MemoryImage> mask);
    const std::shared_ptr<Kivo::MemoryImage>& input_mask() const;
    void use_own_cursor();
    void use_widget_cursor();
    const std::string& sound() const;

    bool pressed() const;
    bool hovered() const;
    State state() const;
    // Calls on_selected or on_deselected when the flag changes; a press
    // set this way runs the click callback after on_selected.
    void set_pressed(bool pressed);
    void release() { set_pressed(false); }
    std::function<void()>& click_callback();

    bool inside(const math::Point2<int>& point) override;
    std::shared_ptr<Control> tooltip() override;
    AcceptResult accepts(const events::Event& event) override;
    HandleResult handle(const events::Event& event) override;
    void on_visibility_changed() override;
    void on_enabled_changed() override;

    virtual void on_selected();
    virtual void on_deselected();
    virtual void on_activated();
    virtual void on_deactivated();

    struct Impl;

private:
    void play_state_sound(const char* word);
    void restore_cursor();

    std::unique_ptr<Impl> impl_;
};

class ImagePushButton : public BasicButton {
public:
    ImagePushButton();
    // With a path, the four looks come from the skin under it.
    ImagePushButton(Control* parent, const std::string& path);
    ~ImagePushButton() override;

    // Also shown at once.
    void set_normal_image(Kivo::Image* image);
    void set_active_image(Kivo::Image* image);
    void set_selected_image(Kivo::Image* image);
    void set_disabled_image(Kivo::Image* image);
    Kivo::Image* normal_image() const;
    Kivo::Image* active_image() const;
    Kivo::Image* selected_image() const;
    Kivo::Image* disabled_image() const;
    Kivo::Image* current_image() const;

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

} // namespace vanto::quobel
