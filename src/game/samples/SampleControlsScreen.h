#pragma once

// The controls screen of the sample content, opened from the welcome
// screen: the standard controls side by side, each doing something.
//
// - Two lists of the same thirty text lines, each in a clipping view: one
//   scrolled by a vertical scroll bar in the skin's look, one by the bar's
//   built-in look.
// - An edit box for the player's name.
// - A check button and a slide bar for the music: unchecking mutes the
//   music, checking gives it the slide bar's volume back, and moving the
//   slide bar while checked sets the volume.
// - Text push buttons in two styles: two that share a link style ("replay
//   the intro", "clear the name") and the back button in a style of its own.
// - An animation spot looping the spinner, and a badge walking the route of
//   a path picture.
// - An intro that plays an a3d scene with comic phrases and holds a stretch
//   of its timeline until the player clicks into it.
//
// Back, Escape and a completed click on the back button pop the screen.
// Everything is read from the skin under "root/screens/controls", so the
// skins must exist before the screen is made.

#include "quobel/gui/BasicScreen.h"

#include <memory>

namespace vanto::quobel {

class AnimationSpot;
class Control;
class EditBox;
class ImageCheckButton;
class ImageSpot;
class PositionsPath;
class PositionsPathWalker;
class ScrollBarControl;
class Slidebar;
class StaticText;
class StringPushButton;
class TextRenderControl;

class ControlsScreen : public BasicScreen {
public:
    explicit ControlsScreen(ScreenSystem& system);
    ~ControlsScreen() override;

    void on_escape() override;

    // Pops the screen when it is the top screen; nothing otherwise.
    void close();

    // The music's state as the two controls show it: the check button's
    // state and the slide bar's value in percent.
    void set_music(bool on, int percent);

    // The list views (clipping controls) and the content moved inside them.
    Control& skinned_list() const;
    Control& skinned_list_content() const;
    ScrollBarControl& skinned_bar() const;
    Control& plain_list() const;
    Control& plain_list_content() const;
    ScrollBarControl& plain_bar() const;
    // The lines both lists show.
    int line_count() const;

    EditBox& name_box() const;
    ImageCheckButton& music_check() const;
    Slidebar& volume() const;
    StringPushButton& replay_button() const;
    StringPushButton& clear_button() const;
    StringPushButton& back_button() const;
    AnimationSpot& spinner() const;
    const PositionsPath& route() const;
    PositionsPathWalker& walker() const;
    ImageSpot& walker_badge() const;
    TextRenderControl& intro() const;
    StaticText& title() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace vanto::quobel
