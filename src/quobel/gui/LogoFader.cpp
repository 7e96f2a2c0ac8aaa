/*
 * Plays a queue of logos over the whole window, each one faded in, held and faded out. Calculation
 * and drawing take turns: a calculation advances the front logo, takes one step off the phase
 * timer and asks for a redraw; the draw that follows turns the timer into an alpha, draws the logo
 * and moves to the next phase once the timer has run out. The drawn flag and the timer, which both
 * sides share, keep them in step. When the last logo or a cancel empties the queue, the finish
 * callback runs.
 */
#include "quobel/gui/LogoFader.h"

#include "quobel/PropertyManagers.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/FlashWidget.h"

#include <algorithm>
#include <deque>

namespace vanto::quobel {

namespace {

// The application window's size (the layout size without an application).
math::Dimensions2<int> app_size()
{
    if (Kivo::gApp != nullptr)
        return {Kivo::gApp->width, Kivo::gApp->height};
    return Skin::layout_size();
}

// An image of the window's size filled with one colour.
std::unique_ptr<Kivo::MemoryImage> filled_image(const Kivo::Color& color)
{
    const math::Dimensions2<int> size = app_size();
    auto image = std::make_unique<Kivo::MemoryImage>();
    image->Create(size.width, size.height);
    image->Clear();
    image->FillRect(Kivo::Rect(0, 0, size.width, size.height), color, 0);
    return image;
}

int alpha_byte(float alpha)
{
    // Adding 0.5 before the cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and
    // 0.016 gives 4.58, so 4. The clamp keeps an alpha outside 0 to 1 within the range of a colour
    // channel.
    return std::clamp(static_cast<int>(alpha * 255.0f + 0.5f), 0, 255);
}

} // namespace

// --- Logos -------------------------------------------------------------------

void LogoFaderObject::update(float) {}

float LogoFaderObject::show_time(LogoFaderScreen&)
{
    return -1.0f;
}

ImageLogoFaderObject::ImageLogoFaderObject(std::shared_ptr<Kivo::Image> image) : image_(std::move(image)) {}

ImageLogoFaderObject::~ImageLogoFaderObject() = default;

void ImageLogoFaderObject::draw(Kivo::Graphics& graphics, float alpha)
{
    if (!image_)
        return;
    const math::Dimensions2<int> size = app_size();
    // An image that already has the window's size is drawn directly. Any other goes through
    // stretched_, which is kept between frames and rebuilt when the window's size changes.
    Kivo::Image* shown = image_.get();
    if (image_->GetWidth() != size.width || image_->GetHeight() != size.height) {
        // The software stretch draws untinted only: the fade blits a copy
        // stretched once to the window.
        if (!stretched_ || stretched_->GetWidth() != size.width || stretched_->GetHeight() != size.height) {
            stretched_ = std::make_unique<Kivo::MemoryImage>();
            stretched_->Create(size.width, size.height);
            stretched_->Clear();
            const Kivo::Rect window(0, 0, size.width, size.height);
            stretched_->StretchBlt(image_.get(), window, Kivo::Rect(0, 0, image_->GetWidth(), image_->GetHeight()),
                                   window, Kivo::Color::White, 0, true);
        }
        shown = stretched_.get();
    }
    graphics.PushState();
    graphics.ClipRect(0, 0, size.width, size.height);
    graphics.SetColorizeImages(true);
    // White leaves the image's own colours as they are, so only the alpha has an effect. PopState
    // takes colour, clip and mode off again for whatever is drawn next.
    graphics.SetColor(Kivo::Color(255, 255, 255, alpha_byte(alpha)));
    graphics.SetDrawMode(0);
    graphics.DrawImage(shown, 0, 0);
    graphics.PopState();
}

A3DLogoFaderObject::A3DLogoFaderObject(a3d::AnimationRef animation)
    : render_(std::make_unique<a3d::AnimationRender>())
{
    render_->set_animation(animation);
}

A3DLogoFaderObject::~A3DLogoFaderObject() = default;

void A3DLogoFaderObject::update(float seconds)
{
    render_->update(seconds);
}

void A3DLogoFaderObject::draw(Kivo::Graphics& graphics, float)
{
    // Once the animation has finished, only the background shows for the rest of the logo's
    // phases.
    if (!render_->is_finished())
        render_->draw(graphics);
}

float A3DLogoFaderObject::show_time(LogoFaderScreen& screen)
{
    // The animation also runs during both fades, so the three phases together fill its play time:
    // 10 seconds with fades of 2 leave a stay of 6. The floor at 0 matters because a negative
    // result would select the default show time: 3 seconds with fades of 2 give 0, not -1.
    return std::max(0.0f, render_->play_time() - screen.fade_time() - screen.fade_time());
}

struct FlashLogoFaderObject::Impl {
    // The black picture over the movie: opaque where the logo is faded out.
    struct Fader : Kivo::Widget {
        std::unique_ptr<Kivo::MemoryImage> black = filled_image(Kivo::Color(0, 0, 0, 255));
        float alpha = 0;

        void Draw(Kivo::Graphics* g) override
        {
            g->PushState();
            g->SetColorizeImages(true);
            // The cover is the reverse of the logo's alpha: alpha 0 gives 255, solid black, and
            // alpha 1 gives 0, nothing over the movie.
            g->SetColor(Kivo::Color(255, 255, 255, alpha_byte(1.0f - alpha)));
            g->SetDrawMode(0);
            g->DrawImage(black.get(), 0, 0);
            g->PopState();
        }
    };

    Kivo::FlashWidget flash{0, nullptr};
    Fader fader;
};

FlashLogoFaderObject::FlashLogoFaderObject(const std::string& movie_path) : impl_(std::make_unique<Impl>())
{
    const math::Dimensions2<int> size = app_size();
    impl_->flash.Resize(0, 0, size.width, size.height);
    // Without a player the movie never starts; the fader still shows.
    impl_->flash.StartAnimation(movie_path);
    impl_->fader.Resize(0, 0, size.width, size.height);
    impl_->flash.AddWidget(&impl_->fader);
}

FlashLogoFaderObject::~FlashLogoFaderObject()
{
    // The fader is declared after flash and so is destroyed before it. It has to leave the widget
    // first, or flash would still refer to a destroyed child.
    impl_->flash.RemoveWidget(&impl_->fader);
}

void FlashLogoFaderObject::draw(Kivo::Graphics& graphics, float alpha)
{
    impl_->fader.alpha = alpha;
    impl_->flash.Draw(&graphics);
    impl_->fader.Draw(&graphics);
}

// --- Cancel control ------------------------------------------------------------

CancelControl::CancelControl(Control* parent, const std::string& name, const std::string& manager_id,
                             std::function<void()> function)
    : Control(parent, name, manager_id), function_(std::move(function))
{
}

CancelControl::~CancelControl() = default;

AcceptResult CancelControl::accepts(const events::Event& event)
{
    // These two kinds are accepted before Control::accepts is asked, so its conditions do not
    // apply to them.
    if (dynamic_cast<const SelectPressEvent*>(&event) != nullptr ||
        dynamic_cast<const KeyPressEvent*>(&event) != nullptr)
        return true;
    return Control::accepts(event);
}

HandleResult CancelControl::handle(const events::Event&)
{
    if (function_)
        function_();
    // Reporting the event as unhandled lets other controls still receive the press that cancelled
    // the sequence.
    return false;
}

// --- Screen --------------------------------------------------------------------

struct LogoFaderScreen::Impl {
    Impl(LogoFaderScreen* screen)
        : screen(screen), root(&screen->control()),
          cancel_control(root, "", lang_property_manager_id, [this] { cancel(); })
    {
    }

    void advance_phase();
    void cancel();
    // Runs the finish callback.  It runs again at every calculation while
    // the queue stays empty, until the screen has left the stack: the
    // callback has to bear that.
    void finish();

    std::deque<std::shared_ptr<LogoFaderObject>> logos;
    std::unique_ptr<Kivo::MemoryImage> background = filled_image(Kivo::Color(0, 0, 0, 255));
    float default_show_time = 2.0f;
    float fade_time = 2.0f;
    // Seconds left in the phase. It may end below zero; the excess is dropped when the next phase
    // sets it anew.
    float timer = 0;
    // True at the start, so that the first calculation does not wait for a frame.
    bool drawn = true;
    int phase = 0;
    bool cancel_enabled = true;
    // A fade of 2 seconds takes 63 steps of 0.032: after 62 the timer stands at 0.016, after 63 at
    // -0.016.
    float step = 0.032f;
    std::function<void()> finish_callback;
    LogoFaderScreen* screen;
    ScreenControl* root;
    // Initialised from root, so it must stay declared after it. Its function holds the address of
    // this Impl, which stays fixed because the screen keeps the Impl on the heap.
    CancelControl cancel_control;
};

void LogoFaderScreen::Impl::finish()
{
    if (finish_callback)
        finish_callback();
}

void LogoFaderScreen::Impl::advance_phase()
{
    if (logos.empty() || timer > 0)
        return;
    switch (phase) {
    case 1: {
        const float own = logos.front()->show_time(*screen);
        phase = 2;
        timer = own >= 0 ? own : default_show_time;
        break;
    }
    case 2:
        phase = 3;
        timer = fade_time;
        break;
    case 3:
        logos.pop_front();
        if (logos.empty()) {
            // Set before the callback runs, so that logos added by the callback are picked up as a
            // new sequence by the next calculation.
            phase = 0;
            finish();
        } else {
            phase = 1;
            timer = fade_time;
        }
        break;
    default:
        break;
    }
}

void LogoFaderScreen::Impl::cancel()
{
    // The control still accepts presses while cancelling is off; only their effect is dropped
    // here.
    if (!cancel_enabled)
        return;
    logos.clear();
    // Logos added later start with their fade-in.
    phase = 0;
    finish();
}

LogoFaderScreen::LogoFaderScreen(ScreenSystem& system)
    : BasicScreen(system, ""), impl_(std::make_unique<Impl>(this))
{
    const math::Dimensions2<int> size = app_size();
    control().set_position({0, 0});
    control().set_dimensions(size);
}

LogoFaderScreen::~LogoFaderScreen() = default;

void LogoFaderScreen::set_finish_callback(std::function<void()> callback)
{
    impl_->finish_callback = std::move(callback);
}

void LogoFaderScreen::add_logo(std::shared_ptr<LogoFaderObject> logo)
{
    // on_calculate and on_draw use the front logo without a null test, so a null must not enter
    // the queue.
    if (!logo)
        return;
    impl_->logos.push_back(std::move(logo));
}

void LogoFaderScreen::add_image_logo(std::shared_ptr<Kivo::Image> image)
{
    add_logo(std::make_shared<ImageLogoFaderObject>(std::move(image)));
}

void LogoFaderScreen::add_a3d_logo(a3d::AnimationRef animation)
{
    add_logo(std::make_shared<A3DLogoFaderObject>(std::move(animation)));
}

void LogoFaderScreen::set_default_show_time(float seconds) { impl_->default_show_time = seconds; }
// Acts at once, even inside a fade, because on_draw divides by the current value: with 1 second
// left, a change from 2 to 4 moves the faded part from 0.5 to 0.75.
void LogoFaderScreen::set_fade_time(float seconds) { impl_->fade_time = seconds; }
float LogoFaderScreen::fade_time() const { return impl_->fade_time; }
void LogoFaderScreen::set_step(float seconds) { impl_->step = seconds; }

void LogoFaderScreen::set_background_color(const Kivo::Color& color)
{
    impl_->background = filled_image(color);
    control().mark_dirty();
}

void LogoFaderScreen::set_cancel_enabled(bool enabled) { impl_->cancel_enabled = enabled; }
int LogoFaderScreen::phase() const { return impl_->phase; }
float LogoFaderScreen::timer() const { return impl_->timer; }
std::size_t LogoFaderScreen::logo_count() const { return impl_->logos.size(); }

void LogoFaderScreen::on_calculate()
{
    Impl& d = *impl_;
    if (d.logos.empty()) {
        d.finish();
        return;
    }
    if (!d.drawn)
        return;
    d.drawn = false;
    if (d.phase == 0) {
        d.phase = 1;
        d.timer = d.fade_time;
    }
    // The logo's clock moves by the same step as the timer; the stay time computed by
    // A3DLogoFaderObject depends on that.
    d.logos.front()->update(d.step);
    d.timer -= d.step;
    // The window is drawn again only when something changed.
    control().mark_dirty();
}

void LogoFaderScreen::on_draw(Kivo::Graphics& graphics)
{
    Impl& d = *impl_;
    d.drawn = true;
    graphics.DrawImage(d.background.get(), 0, 0);
    // Phase 0 with logos queued means that no calculation has started the first one yet.
    if (d.phase == 0 || d.logos.empty())
        return;
    // Without a fade time a logo shows at once and goes at once.
    const float faded = d.fade_time > 0 ? (d.fade_time - d.timer) / d.fade_time : 1.0f;
    // With a fade time of 2 and 1.5 seconds left, faded is 0.25: alpha is 0.25 when fading in and
    // 0.75 when fading out.
    float alpha = 1;
    if (d.phase == 1)
        alpha = faded;
    else if (d.phase == 3)
        alpha = 1 - faded;
    // A timer below zero takes faded past 1, as -0.016 of 2 gives 1.008. The fade-in needs this
    // cap; the fade-out arrives at -0.008 and is left undrawn by the next test.
    alpha = std::min(alpha, 1.0f);
    if (alpha > 0) {
        // The logo stays alive through its drawing even if a callback
        // empties the queue.
        const std::shared_ptr<LogoFaderObject> front = d.logos.front();
        front->draw(graphics, alpha);
    }
    // Comes after the drawing, so that the last frame of a phase is shown with that phase's alpha
    // before the phase changes or the logo leaves the queue.
    d.advance_phase();
}

} // namespace vanto::quobel
