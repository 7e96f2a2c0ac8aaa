/*
 * Implements a two-state image button and a percent slider. The button answers the state hooks of
 * its base by choosing one of its images, keeps it as the current one and asks for a redraw; a
 * release under the cursor flips the flag and reports it. Slide bars share one process-wide
 * registry: a bar takes its id and the common listener from it while its slider base is built,
 * then enters itself. A slider's report goes from the listener through the registry to that bar's
 * callback, converted to whole percent.
 */
#include "quobel/gui/CheckSlide.h"

#include "quobel/gui/Skin.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/WidgetContainer.h"

#include <cmath>
#include <map>
#include <utility>

namespace vanto::quobel {

// The images are not owned: setters overwrite the pointers and nothing here frees them. `current`
// is the look last picked by state; the disabled looks are not put there but chosen while drawing.
struct ImageCheckButton::Impl {
    ImageCheckButton* owner;
    Kivo::Image* normal = nullptr;
    Kivo::Image* active = nullptr;
    Kivo::Image* selected = nullptr;
    Kivo::Image* disabled = nullptr;
    Kivo::Image* checked_normal = nullptr;
    Kivo::Image* checked_active = nullptr;
    Kivo::Image* checked_selected = nullptr;
    Kivo::Image* checked_disabled = nullptr;
    Kivo::Image* current = nullptr;
    bool checked = false;
    std::function<void(bool)> on_checked_changed;

    explicit Impl(ImageCheckButton* owner_) : owner(owner_) {}

    // These three read `checked`, so the flag must be up to date before a look is picked. A null
    // look is not replaced by its unchecked twin: without "/checked-active", a checked, enabled
    // button draws nothing while the cursor is over it.
    Kivo::Image* resting() const { return checked ? checked_normal : normal; }
    Kivo::Image* hovered_look() const { return checked ? checked_active : active; }
    Kivo::Image* pressed_look() const { return checked ? checked_selected : selected; }
};

ImageCheckButton::ImageCheckButton(Control* parent, const std::string& path)
    : BasicButton(parent, path), impl_(std::make_unique<Impl>(this))
{
    Skin& skin = *Skin::instance();
    auto find = [&](const char* look) -> Kivo::Image* { return skin.find_image(path + look).GetImage(); };
    impl_->normal = find("/normal");
    impl_->active = find("/active");
    impl_->selected = find("/selected");
    impl_->disabled = find("/disabled");
    impl_->checked_normal = find("/checked-normal");
    impl_->checked_active = find("/checked-active");
    impl_->checked_selected = find("/checked-selected");
    impl_->checked_disabled = find("/checked-disabled");
    impl_->current = impl_->normal;
}

ImageCheckButton::~ImageCheckButton() = default;

void ImageCheckButton::set_normal_image(Kivo::Image* image)
{
    // Once there is a current look only the stored one changes; the new image appears when the
    // button next comes to rest unchecked.
    impl_->normal = image;
    if (!impl_->current)
        show(image);
}

// These setters only store. A look already on screen stays until a state change picks again,
// except for the disabled ones, which on_draw reads afresh.
void ImageCheckButton::set_active_image(Kivo::Image* image) { impl_->active = image; }
void ImageCheckButton::set_selected_image(Kivo::Image* image) { impl_->selected = image; }
void ImageCheckButton::set_disabled_image(Kivo::Image* image) { impl_->disabled = image; }
void ImageCheckButton::set_checked_normal_image(Kivo::Image* image) { impl_->checked_normal = image; }
void ImageCheckButton::set_checked_active_image(Kivo::Image* image) { impl_->checked_active = image; }
void ImageCheckButton::set_checked_selected_image(Kivo::Image* image) { impl_->checked_selected = image; }
void ImageCheckButton::set_checked_disabled_image(Kivo::Image* image) { impl_->checked_disabled = image; }
Kivo::Image* ImageCheckButton::current_image() const { return impl_->current; }

void ImageCheckButton::set_on_checked_changed(std::function<void(bool)> callback)
{
    impl_->on_checked_changed = std::move(callback);
}

void ImageCheckButton::set_checked(bool checked)
{
    // Also ends the recursion when the callback sets the value it was just given.
    if (impl_->checked == checked)
        return;
    // Stored before the look is picked: an unchecked button under the cursor that is set to true
    // goes to checked_active. The callback comes last and finds checked() and current_image()
    // already updated.
    impl_->checked = checked;
    show(hovered() ? impl_->hovered_look() : impl_->resting());
    if (impl_->on_checked_changed)
        impl_->on_checked_changed(checked);
}

bool ImageCheckButton::checked() const { return impl_->checked; }

// A changed look is drawn at the next frame, not only with whatever else
// happens to redraw the screen.
void ImageCheckButton::show(Kivo::Image* image)
{
    impl_->current = image;
    mark_dirty();
}

void ImageCheckButton::on_draw(Kivo::Graphics& graphics)
{
    // The disabled look stands in for this draw only, so `current` is still there when the button
    // is enabled again. Without a disabled image the current look is drawn instead.
    Kivo::Image* disabled_look = impl_->checked ? impl_->checked_disabled : impl_->disabled;
    Kivo::Image* image = !enabled() && disabled_look ? disabled_look : impl_->current;
    if (image)
        graphics.DrawImage(image, 0, 0);
}

void ImageCheckButton::on_selected()
{
    BasicButton::on_selected();
    show(impl_->pressed_look());
}

void ImageCheckButton::on_deselected()
{
    BasicButton::on_deselected();
    // hovered() tells a completed click from a press dragged off the button. set_checked gets the
    // opposite value, so it does not return early and also picks the new look; off the button the
    // flag stays as it was.
    if (hovered())
        set_checked(!impl_->checked);
    else
        show(impl_->resting());
}

void ImageCheckButton::on_activated()
{
    BasicButton::on_activated();
    // Coming back over the button with the press still held shows the pressed look again, not the
    // hovered one.
    show(pressed() ? impl_->pressed_look() : impl_->hovered_look());
}

void ImageCheckButton::on_deactivated()
{
    BasicButton::on_deactivated();
    // pressed() is not asked: away from the cursor the button looks at rest even during a press.
    show(impl_->resting());
}

int slider_percent(double fraction)
{
    // A percent p stored as p / 100.0 may come back a hair below p when
    // multiplied again (29 gives 28.999999999999996); the margin, far below
    // a hundredth of a percent, keeps such values whole while 0.999 still
    // gives 99.  It also covers the error of a fraction set as a float.
    return static_cast<int>(std::floor(fraction * 100.0 + 1e-4));
}

namespace impl {

// The one listener of every slide bar: finds the slide bar by the slider's
// id and passes the value on in percent.
class Listener : public Kivo::SliderListener {
public:
    void OnSliderValue(int id, double value) override;
};

} // namespace impl

// Maps ids to living slide bars. The pointers are not owned: a bar enters itself in its
// constructors and erases itself in its destructor. The listener is a member, so the pointer
// handed to the sliders is valid as long as the registry.
class SlidebarRegistry {
public:
    static SlidebarRegistry& instance()
    {
        static SlidebarRegistry registry;
        return registry;
    }

    int take_id() { return ++counter_; }
    void enter(int id, Slidebar* bar) { bars_[id] = bar; }
    void erase(int id) { bars_.erase(id); }
    impl::Listener* listener() { return &listener_; }

    void notify(int id, double value);

private:
    int counter_ = 0;
    std::map<int, Slidebar*> bars_;
    impl::Listener listener_;
};

void impl::Listener::OnSliderValue(int id, double value) { SlidebarRegistry::instance().notify(id, value); }

struct Slidebar::Impl {
    std::string path;
    std::function<void(int)> on_change;
    Kivo::WidgetContainer* container;
    Slidebar* owner;

    Impl(std::string path_, Kivo::WidgetContainer* container_, Slidebar* owner_)
        : path(std::move(path_)), container(container_), owner(owner_)
    {
    }
    // Runs after the body of ~Slidebar has erased the id and before the slider base is destroyed,
    // so the container is still given a live slider to remove. The container therefore has to
    // outlive the bar.
    ~Impl()
    {
        if (container)
            container->RemoveWidget(owner);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
};

// Defined only here because it needs the complete Slidebar::Impl. A value for an id that is not
// entered, or for a bar without a callback, is dropped.
void SlidebarRegistry::notify(int id, double value)
{
    const auto found = bars_.find(id);
    if (found == bars_.end())
        return;
    const std::function<void(int)>& callback = found->second->impl_->on_change;
    if (callback)
        callback(slider_percent(value));
}

Slidebar::Slidebar(Kivo::WidgetContainer* container, Kivo::Image* track, Kivo::Image* thumb)
    : Kivo::Slider(track, thumb, SlidebarRegistry::instance().take_id(), SlidebarRegistry::instance().listener()),
      impl_(std::make_unique<Impl>(std::string(), container, this))
{
    // Relies on the slider base having kept the given id in mId. Entering comes before AddWidget,
    // so a bar in a container is already known to the listener.
    SlidebarRegistry::instance().enter(mId, this);
    if (container)
        container->AddWidget(this);
}

namespace {

Kivo::Image* thumb_image(const std::string& path) { return Skin::instance()->image(path + "/thumb").GetImage(); }

} // namespace

Slidebar::Slidebar(Kivo::WidgetContainer* container, const std::string& path)
    : Kivo::Slider(Skin::instance()->find_image(path + "/track").GetImage(), thumb_image(path),
                   SlidebarRegistry::instance().take_id(), SlidebarRegistry::instance().listener()),
      impl_(std::make_unique<Impl>(path, container, this))
{
    SlidebarRegistry::instance().enter(mId, this);
    Skin& skin = *Skin::instance();
    const math::Point2<int> at = skin.position(path);
    const math::Dimensions2<int> size = skin.dimensions(path);
    Resize(at.x, at.y, size.width, size.height);
    if (container)
        container->AddWidget(this);
}

Slidebar::~Slidebar() { SlidebarRegistry::instance().erase(mId); }

// 29 is passed on as 0.29, and slider_percent turns that back into 29. Dividing by 100 as an
// integer would give 0 for everything below 100.
void Slidebar::set_value(int percent) { SetValue(percent / 100.0); }
void Slidebar::set_fraction(float fraction) { SetValue(fraction); }
int Slidebar::value() const { return slider_percent(mVal); }
const std::string& Slidebar::path() const { return impl_->path; }
void Slidebar::set_on_change(std::function<void(int)> callback) { impl_->on_change = std::move(callback); }

} // namespace vanto::quobel
