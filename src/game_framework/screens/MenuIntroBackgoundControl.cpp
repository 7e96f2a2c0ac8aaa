/*
 * Steps a menu from its intro or loading display to its background and reports when the menu may
 * appear. The finish callback has two senders, the end of the intro and the arrival of the
 * background, and each checks the other's state first. While a load shows progress, whichever of
 * the two comes second makes the call: intro_ended stays silent as long as progress_ is set, and
 * set_background as long as intro_ is set.
 */
#include "game_framework/screens/MenuIntroBackgoundControl.h"

#include "game_framework/render/BaseRenderable.h"
#include "game_framework/screens/BaseIntro.h"
#include "quobel/gui/Events.h"

namespace vanto::quobel_game::gui {

MenuIntroBackgoundControl::MenuIntroBackgoundControl() = default;
MenuIntroBackgoundControl::~MenuIntroBackgoundControl() = default;

void MenuIntroBackgoundControl::update(float dt)
{
    if (!intro_) {
        if (progress_)
            progress_->update(dt);
        else if (background_)
            background_->update(dt);
        return;
    }
    intro_->update(dt);
    float overtime = 0;
    if (!intro_->is_finished(&overtime))
        return;
    // The background's animation goes on from where the intro ended.
    if (background_)
        background_->update(overtime);
    intro_ended();
}

void MenuIntroBackgoundControl::intro_ended()
{
    // The callback runs before the reset, so has_intro() is still true inside it, and a
    // set_background made from there does not call it a second time.
    if (on_finished_ && !progress_)
        on_finished_();
    intro_.reset();
}

void MenuIntroBackgoundControl::set_progress(float progress)
{
    if (progress_)
        progress_->set_progress(progress);
}

void MenuIntroBackgoundControl::set_progress_renderable(std::shared_ptr<BaseProgressRenderable> progress)
{
    progress_ = std::move(progress);
}

void MenuIntroBackgoundControl::set_intro(std::shared_ptr<BaseIntro> intro)
{
    intro_ = std::move(intro);
}

void MenuIntroBackgoundControl::set_background(std::shared_ptr<BaseRenderable> background)
{
    background_ = std::move(background);
    if (on_finished_ && !intro_)
        on_finished_();
    // Dropped even while an intro plays: intro_ended would otherwise still see a load and not call
    // back.
    progress_.reset();
}

void MenuIntroBackgoundControl::set_finish_callback(std::function<void()> on_finished)
{
    on_finished_ = std::move(on_finished);
}

quobel::AcceptResult MenuIntroBackgoundControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::SelectPressEvent*>(&event) != nullptr;
}

quobel::HandleResult MenuIntroBackgoundControl::handle(const quobel::events::Event& event)
{
    if (event.handler() != nullptr)
        return false;
    if (intro_ && dynamic_cast<const quobel::SelectPressEvent*>(&event) != nullptr) {
        if (intro_->skip(background_ != nullptr))
            intro_ended();
    }
    return true;
}

void MenuIntroBackgoundControl::on_draw(Kivo::Graphics& g)
{
    Control::on_draw(g);
    // At progress 0 the background is drawn if there is one, although update already advances the
    // progress renderable in its place.
    if (!intro_) {
        if (progress_ && progress_->progress() > 0)
            progress_->draw(g);
        else if (background_)
            background_->draw(g);
        return;
    }
    // Under the intro, the background is drawn in the intro's first frame only.
    if (draw_background_once_ && background_) {
        // Cleared only when a background was there to draw, so one that arrives during the intro
        // still gets its single frame.
        draw_background_once_ = false;
        background_->draw(g);
    }
    intro_->draw(g);
}

} // namespace vanto::quobel_game::gui
