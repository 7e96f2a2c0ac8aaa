#pragma once

// The two sample screens of the packed content.  The welcome screen shows
// a caption, a house and a round about button whose tooltip asks who made
// the game; the button opens the about box over it, and the welcome screen
// turns grey while the box covers it.  The about box shows a title and a
// text and closes on its check-mark button, Enter or Escape.  The welcome
// screen's "Controls" text button opens the controls screen in its place
// (see SampleControlsScreen.h), whose back button returns to it.
//
// Both read everything from the skin under their skin paths, so the skins
// (language and common) must exist before a screen is made.

#include "quobel/gui/BasicScreen.h"

#include <memory>

namespace vanto::quobel {

class ControlsScreen;
class ImagePushButton;
class StaticImage;
class StaticText;
class StringPushButton;
class Tooltip;

class AboutScreen : public BasicScreen {
public:
    explicit AboutScreen(ScreenSystem& system);
    ~AboutScreen() override;

    void on_enter() override;
    void on_escape() override;

    // Pops the box when it is the top screen; nothing otherwise.
    void close();

    ImagePushButton& close_button() const;
    StaticText& title() const;
    StaticText& text() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

class WelcomeScreen : public BasicScreen {
public:
    explicit WelcomeScreen(ScreenSystem& system);
    ~WelcomeScreen() override;

    // Shows the about box modally over this screen.
    void open_about();

    // Shows the controls screen over this one, which it deactivates; the
    // controls screen is made at the first call and kept.
    void open_controls();

    AboutScreen& about_screen() const;
    // Null until the controls screen was first opened.
    ControlsScreen* controls_screen() const;
    StringPushButton& controls_button() const;
    ImagePushButton& about_button() const;
    StaticImage& house() const;
    StaticText& caption() const;
    const std::shared_ptr<Tooltip>& about_tooltip() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace vanto::quobel
