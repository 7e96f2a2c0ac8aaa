/*
 * Shows one image or one text in a control by keeping a spot in a private record and drawing it
 * from on_draw. The image control fills its spot from the skin by path, or takes an image straight
 * from the caller. The text control reads its size, text, font and colour from the skin at
 * construction, and its record is itself the text spot. Typing is driven from outside:
 * start_typing sets it up, update_typing must then be called with the time passed, and a new text
 * begins it again.
 */
#include "quobel/gui/StaticControls.h"

#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Spots.h"
#include "quobel/gui/TextSpot.h"

#include <exception>

namespace vanto::quobel {

// --- StaticImage -------------------------------------------------------------------

struct StaticImage::Impl {
    explicit Impl(StaticImage* control, std::string image_path) : owner(control), path(std::move(image_path)) {}

    StaticImage* owner;
    std::string path;
    ImageSpot spot;
    // Holds a resource image found by its id while the spot shows it.
    Kivo::SharedImageRef resource;
};

StaticImage::StaticImage() : impl_(std::make_unique<Impl>(this, std::string())) {}

StaticImage::StaticImage(const std::string& path) : BasicStatic(path), impl_(std::make_unique<Impl>(this, path))
{
    load_image();
}

StaticImage::StaticImage(Control* parent)
    : BasicStatic(parent, std::string()), impl_(std::make_unique<Impl>(this, std::string()))
{
}

StaticImage::StaticImage(Control* parent, const std::string& path)
    : BasicStatic(parent, path), impl_(std::make_unique<Impl>(this, path))
{
    load_image();
}

StaticImage::~StaticImage() = default;

// Looks the path up among the skin's shared images first and asks find_image only when that gives
// none. An empty path or a missing skin returns early, so the spot keeps the image it had.
void StaticImage::load_image()
{
    const std::string& path = impl_->path;
    if (path.empty())
        return;
    Skin* skin = Skin::instance();
    if (!skin)
        return;
    if (std::shared_ptr<Kivo::MemoryImage> image = skin->image_by_key(path)) {
        impl_->spot.set_shared_image(image);
        // Released only after the spot has moved on to the shared image, so that the spot is not
        // left pointing at a resource already let go.
        impl_->resource.Release();
    } else {
        impl_->resource = skin->find_image(path);
        impl_->spot.set_image(impl_->resource.GetImage());
    }
    impl_->spot.set_dimensions(dimensions());
}

void StaticImage::set_path(const std::string& path)
{
    // The same path is not loaded again, even if set_image or set_shared_image has replaced the
    // picture since, because neither of them touches the stored path.
    if (path == impl_->path)
        return;
    impl_->path = path;
    load_image();
}

const std::string& StaticImage::path() const
{
    return impl_->path;
}

void StaticImage::set_image(Kivo::Image* image)
{
    impl_->spot.set_image(image);
    impl_->resource.Release();
    if (image)
        set_dimensions({image->GetWidth(), image->GetHeight()});
}

int StaticImage::set_shared_image(const std::shared_ptr<Kivo::Image>& image)
{
    if (!image)
        return -1;
    impl_->spot.set_shared_image(image);
    impl_->resource.Release();
    set_dimensions({image->GetWidth(), image->GetHeight()});
    return 0;
}

Kivo::Image* StaticImage::image() const
{
    return impl_->spot.image();
}

math::Dimensions2<int> StaticImage::image_dimensions() const
{
    return impl_->spot.image_dimensions();
}

void StaticImage::set_scale(float scale)
{
    impl_->spot.set_scale(scale);
}

float StaticImage::scale() const
{
    return impl_->spot.scale();
}

void StaticImage::set_mirrored(bool mirrored)
{
    impl_->spot.set_mirrored(mirrored);
}

bool StaticImage::mirrored() const
{
    return impl_->spot.mirrored();
}

bool StaticImage::visual_editable()
{
    return true;
}

void StaticImage::on_draw(Kivo::Graphics& g)
{
    // The base draws first, so the image lies on top of whatever it paints.
    BasicStatic::on_draw(g);
    impl_->spot.draw(&g);
}

void StaticImage::on_dimensions_changed()
{
    // The layout binding may resize the control before the record exists.
    if (impl_)
        impl_->spot.set_dimensions(dimensions());
}

// --- StaticText --------------------------------------------------------------------

struct StaticText::Impl : TextSpot {
    explicit Impl(StaticText* control) : owner(control) { set_position({0, 0}); }

    bool typing = false;
    int step = 0;
    int visible = 0;
    int faded = 0;
    float fraction = 0;
    float elapsed = 0;
    float interval = 0;
    StaticText* owner;
};

StaticText::StaticText() : impl_(std::make_unique<Impl>(this)) {}

StaticText::StaticText(const std::string& path) : BasicStatic(path), impl_(std::make_unique<Impl>(this))
{
    read_skin(path);
}

StaticText::StaticText(Control* parent) : BasicStatic(parent, std::string()), impl_(std::make_unique<Impl>(this)) {}

StaticText::StaticText(Control* parent, const std::string& path)
    : BasicStatic(parent, path), impl_(std::make_unique<Impl>(this))
{
    read_skin(path);
}

StaticText::~StaticText() = default;

void StaticText::read_skin(const std::string& path)
{
    Skin* skin = Skin::instance();
    if (path.empty() || !skin)
        return;
    const math::Dimensions2<int> size = skin->dimensions(path);
    impl_->set_dimensions(size);
    set_dimensions(size);
    impl_->set_text(skin->text(path));
    // The font by key is preferred over the one found by name. If a lookup throws, set_font is
    // skipped, but the colour below is still read.
    try {
        Kivo::Font* font = skin->font_by_key(path + "/font");
        if (!font)
            font = skin->find_font(path + "/font");
        impl_->set_font(font);
    } catch (const std::exception&) {
        // A font the skin names but the resources lack: the text stays without one.
    }
    impl_->set_color(skin->color(path));
}

void StaticText::set_text(const std::u16string& text)
{
    impl_->set_text(text);
    restart_typing();
}

const std::u16string& StaticText::text() const
{
    return impl_->text();
}

void StaticText::set_font(Kivo::Font* font)
{
    impl_->set_font(font);
}

void StaticText::set_color(const Kivo::Color& color)
{
    impl_->set_color(color);
}

void StaticText::fit_to_text()
{
    // The spot needs the control's present width before it breaks the text; the fitted size then
    // travels back to the control.
    impl_->set_dimensions(dimensions());
    impl_->fit_to_text();
    set_dimensions(impl_->dimensions());
}

TextSpot& StaticText::spot()
{
    return *impl_;
}

void StaticText::start_typing(int step, float interval)
{
    // A negative interval would never be used up: typing stays off.
    impl_->typing = interval > 0.0f;
    impl_->step = step;
    impl_->interval = interval;
    restart_typing();
}

// Starts with nothing visible and the first `step` characters at the beginning of their fade. With
// typing off it changes nothing, which lets set_text call it every time.
void StaticText::restart_typing()
{
    Impl& t = *impl_;
    if (!t.typing)
        return;
    t.elapsed = 0;
    t.fraction = 0;
    t.visible = 0;
    t.faded = t.step;
    t.set_faded_length(t.step, 0);
    t.set_visible_length(0);
}

// Turns elapsed time into whole steps and a remainder that drives the fade. With step 2 and
// interval 0.5, a first dt of 1.25 takes off two intervals: visible becomes 4, elapsed 0.25 and
// fraction 0.5.
void StaticText::update_typing(float dt)
{
    Impl& t = *impl_;
    if (!t.typing)
        return;
    t.elapsed += dt;
    // The comparison is strict: at exactly one interval the step is not yet counted, but its fade
    // stands at 1. The loop ends only because typing is on just for intervals above 0.
    while (t.interval < t.elapsed) {
        t.elapsed -= t.interval;
        t.visible += t.step;
    }
    t.fraction = t.elapsed / t.interval;
    t.set_visible_length(t.visible);
    t.set_faded_length(t.faded, t.fraction);
}

bool StaticText::typing_done() const
{
    // The count grows by whole steps and can pass the end: step 4 on 10 characters gives 4, 8, 12.
    return impl_->visible >= static_cast<int>(impl_->text().size());
}

int StaticText::visible_length() const
{
    return impl_->visible;
}

// Moves the count to the end of the text but leaves the effect switched on, so a later set_text
// types the new text from its start.
void StaticText::finish_typing()
{
    impl_->visible = static_cast<int>(impl_->text().size());
    impl_->set_visible_length(impl_->visible);
}

void StaticText::on_draw(Kivo::Graphics& g)
{
    impl_->draw(&g);
}

void StaticText::correct_dimensions(math::Dimensions2<int>& dimensions)
{
    if (impl_)
        impl_->set_dimensions(dimensions);
}

} // namespace vanto::quobel
