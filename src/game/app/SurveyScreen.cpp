/*
 * Shows the exit survey's picture and opens its link once the picture goes. ExitSurveyRun clears
 * the screen stack and pushes a SurveyScreen, which pops itself on a click or when its time runs
 * out. Losing the focus then calls back into the run, which opens the link. The application
 * reaches the run through its hooks, other code through the registered current run.
 */
#include "game/app/SurveyScreen.h"

#include "framework/app/KivoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "game/base/Options.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/ScreenControl.h"
#include "vanto/log/Channels.h"

#include <utility>

namespace vanto::quobel_game::vor_lane {

// Takes every event; a click ends the survey.
class SurveyScreen::SurveyInputHandler : public quobel::Control {
public:
    explicit SurveyInputHandler(SurveyScreen& screen) : screen_(screen) {}
    quobel::AcceptResult accepts(const quobel::events::Event& event) override
    {
        (void)event;
        // Accepting without looking at the event lets a click anywhere on the picture reach
        // handle.
        return true;
    }
    quobel::HandleResult handle(const quobel::events::Event& event) override
    {
        if (dynamic_cast<const quobel::SelectPressEvent*>(&event))
            screen_.system_.pop_screen();
        return false;
    }

private:
    SurveyScreen& screen_;
};

SurveyScreen::SurveyScreen(std::shared_ptr<Kivo::Image> picture, gui::GameScreenSystem& system,
                           std::function<void()> on_gone)
    : quobel::BasicScreen(system, ""),
      system_(system),
      picture_(std::move(picture)),
      input_handler_(std::make_unique<SurveyInputHandler>(*this)),
      on_gone_(std::move(on_gone))
{
    // The control gets a raw pointer; the screen's unique_ptr keeps the ownership.
    control().add_child(input_handler_.get());
    if (picture_) {
        control().set_dimensions({picture_->width, picture_->height});
        input_handler_->set_dimensions({picture_->width, picture_->height});
    }
}

// Defined here because the unique_ptr needs the complete SurveyInputHandler, which the header only
// declares.
SurveyScreen::~SurveyScreen() = default;

void SurveyScreen::on_calculate()
{
    quobel::BasicScreen::on_calculate();
    time_left_ -= system_.frame_time();
    // The top check keeps the timer from popping some other screen when the survey is covered or
    // already gone.
    if (time_left_ <= 0.0f && system_.top_screen() == this)
        system_.pop_screen();
}

void SurveyScreen::on_focus_lost()
{
    quobel::BasicScreen::on_focus_lost();
    if (on_gone_)
        on_gone_();
}

void SurveyScreen::on_draw(Kivo::Graphics& g)
{
    if (picture_)
        g.DrawImage(picture_.get(), 0, 0);
}

namespace {

// The run whose survey show_survey_screen puts up.
ExitSurveyRun* current_run = nullptr;

} // namespace

ExitSurveyRun::ExitSurveyRun(gui::GameScreenSystem& system, UrlOpener opener, std::string url_path)
    : system_(system), opener_(std::move(opener)), url_path_(std::move(url_path))
{
    current_run = this;
}

ExitSurveyRun::~ExitSurveyRun()
{
    // Only the registered run clears the pointer: if B was made after A, destroying A leaves B in
    // place.
    if (current_run == this)
        current_run = nullptr;
}

bool show_survey_screen()
{
    return current_run != nullptr && current_run->show();
}

bool ExitSurveyRun::show()
{
    // screen_ stays set after the screen is popped, so a second call returns false for the rest of
    // the run.
    if (!survey_mode_value.value() || screen_)
        return false;
    std::shared_ptr<Kivo::Image> picture;
    if (Kivo::gApp)
        picture.reset(Kivo::gApp->GetImage("survey", true));
    if (!picture) {
        vanto::warning_log().line() << "the exit survey has no picture \"survey\"; the game quits" << std::endl;
        return false;
    }
    // Popped only after the picture has loaded, so a failed load leaves the player's screens as
    // they were.
    system_.pop_all_screens();
    screen_ = std::make_shared<SurveyScreen>(std::move(picture), system_, [this] { open_link(); });
    system_.push_screen(*screen_);
    return true;
}

void ExitSurveyRun::open_link()
{
    // Both the screen's focus loss and the application's close can get here; the flag is set
    // before opening, so even a failed attempt is not repeated.
    if (link_opened_)
        return;
    link_opened_ = true;
    open_survey_url(url_path_.empty() ? survey_url_path() : url_path_, opener_);
}

ExitSurvey ExitSurveyRun::hooks()
{
    ExitSurvey survey;
    // The hooks capture this, so the run must outlive their use.
    survey.made = [this] { return made(); };
    survey.show = [this] { return show(); };
    survey.open_link = [this] { open_link(); };
    return survey;
}

} // namespace vanto::quobel_game::vor_lane
