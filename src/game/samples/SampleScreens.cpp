/*
 * Builds the about box and the welcome screen from skin paths and links them through the screen
 * system. Both screens hand their root control to a private Parts struct, whose members attach
 * themselves to that root. Clicks run lambdas that push or pop screens, and the stack is asked
 * first, so a repeated click changes nothing. The welcome screen owns the about box and the
 * controls screen, so it must outlive their time on the stack.
 */
#include "game/samples/SampleScreens.h"

#include "quobel/gui/Buttons.h"
#include "game/samples/SampleControlsScreen.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/StringButton.h"
#include "quobel/gui/Tooltip.h"

namespace vanto::quobel {

namespace {

constexpr const char* about_path = "root/screens/about";
constexpr const char* welcome_path = "root/screens/welcome";

// Joins with one slash, and `part` may itself be nested: "about/tip" under the welcome path gives
// "root/screens/welcome/about/tip".
std::string under(const char* screen, const char* part)
{
    return std::string(screen) + "/" + part;
}

} // namespace

// ------------------------------------------------------------ AboutScreen

struct AboutScreen::Parts {
    explicit Parts(Control& root)
        : title(&root, under(about_path, "title")),
          text(&root, under(about_path, "text")),
          close(&root, under(about_path, "close"))
    {
    }

    StaticText title;
    StaticText text;
    ImagePushButton close;
};

// The base class is constructed before parts_, so control() already has a root to give to the
// Parts.
AboutScreen::AboutScreen(ScreenSystem& system)
    : BasicScreen(system, about_path), parts_(std::make_unique<Parts>(control()))
{
    parts_->close.set_on_click([this] { close(); });
}

AboutScreen::~AboutScreen() = default;

void AboutScreen::on_enter() { close(); }

void AboutScreen::on_escape() { close(); }

void AboutScreen::close()
{
    // The button, Enter and Escape all end here; without this test a late call would pop whichever
    // screen lies on top instead.
    if (screen_system().top_screen() == this)
        screen_system().pop_screen();
}

ImagePushButton& AboutScreen::close_button() const { return parts_->close; }
StaticText& AboutScreen::title() const { return parts_->title; }
StaticText& AboutScreen::text() const { return parts_->text; }

// ----------------------------------------------------------- WelcomeScreen

struct WelcomeScreen::Parts {
    Parts(Control& root, ScreenSystem& system)
        : house(&root, under(welcome_path, "house")),
          caption(&root, under(welcome_path, "caption")),
          about(&root, under(welcome_path, "about")),
          tooltip(std::make_shared<Tooltip>("root/tooltip",
                                            std::make_shared<StaticText>(under(welcome_path, "about/tip")))),
          about_screen(system),
          controls(&root, under(welcome_path, "controls"))
    {
        // Done in the body because the button is initialised before the tooltip it needs.
        about.set_tooltip(tooltip);
    }

    StaticImage house;
    StaticText caption;
    ImagePushButton about;
    std::shared_ptr<Tooltip> tooltip;
    // Held by value, so it is built together with the welcome screen but reaches the stack only
    // through open_about().
    AboutScreen about_screen;
    StringPushButton controls;
    std::unique_ptr<ControlsScreen> controls_screen;
};

WelcomeScreen::WelcomeScreen(ScreenSystem& system)
    : BasicScreen(system, welcome_path), parts_(std::make_unique<Parts>(control(), system))
{
    parts_->about.set_on_click([this] { open_about(); });
    parts_->controls.set_on_click([this] { open_controls(); });
}

WelcomeScreen::~WelcomeScreen() = default;

void WelcomeScreen::open_about()
{
    // The same object is pushed each time, so it must not already be on the stack.
    if (!screen_system().contains(parts_->about_screen))
        screen_system().push_modal_screen(parts_->about_screen);
}

void WelcomeScreen::open_controls()
{
    if (!parts_->controls_screen)
        parts_->controls_screen = std::make_unique<ControlsScreen>(screen_system());
    if (!screen_system().contains(*parts_->controls_screen))
        screen_system().push_screen(*parts_->controls_screen);
}

ControlsScreen* WelcomeScreen::controls_screen() const { return parts_->controls_screen.get(); }
StringPushButton& WelcomeScreen::controls_button() const { return parts_->controls; }
AboutScreen& WelcomeScreen::about_screen() const { return parts_->about_screen; }
ImagePushButton& WelcomeScreen::about_button() const { return parts_->about; }
StaticImage& WelcomeScreen::house() const { return parts_->house; }
StaticText& WelcomeScreen::caption() const { return parts_->caption; }
const std::shared_ptr<Tooltip>& WelcomeScreen::about_tooltip() const { return parts_->tooltip; }

} // namespace vanto::quobel
