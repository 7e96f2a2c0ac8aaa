/*
 * Renders a text label into four images, one for each look of the button, and swaps between them
 * as the button's state changes. The setters store a value and call render, which builds all the
 * images anew and goes back to the normal look. The state handlers then pick an image through
 * show, and on_draw only copies the picked one. The constructors that take a path read the skin
 * without checking for it, so a Skin must exist by then.
 */
#include "quobel/gui/StringButton.h"

#include "quobel/gui/Skin.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Transform2D.h"

#include <utility>

namespace vanto::quobel {

namespace {

constexpr float default_select_scale = 0.95f;

std::unique_ptr<Kivo::MemoryImage> blank_image(int width, int height)
{
    auto image = std::make_unique<Kivo::MemoryImage>();
    image->Create(width, height);
    image->Clear();
    return image;
}

} // namespace

struct StringPushButton::Impl {
    std::unique_ptr<Kivo::MemoryImage> normal;
    std::unique_ptr<Kivo::MemoryImage> active;
    std::unique_ptr<Kivo::MemoryImage> selected;
    std::unique_ptr<Kivo::MemoryImage> disabled;
    // Not owned: points at one of the four images above, so it must be set again whenever they are
    // replaced.
    Kivo::MemoryImage* current = nullptr;
    Kivo::Font* font = nullptr;
    Kivo::Font* active_font = nullptr;
    Kivo::Font* disabled_font = nullptr;
    Kivo::Color normal_color{0, 0, 0, 255};
    Kivo::Color active_color{0, 0, 0, 255};
    Kivo::Color disabled_color{0, 0, 0, 255};
    float select_scale = default_select_scale;
    std::u16string label;
    StringPushButton* owner;

    explicit Impl(StringPushButton* owner_) : owner(owner_) {}

    // The label in one font and colour, on the baseline of the normal font.
    std::unique_ptr<Kivo::MemoryImage> text_image(Kivo::Font* look_font, const Kivo::Color& color, int width,
                                                  int height) const
    {
        auto image = blank_image(width, height);
        Kivo::Graphics g(image.get());
        g.SetFont(look_font ? look_font : font);
        g.SetColor(color);
        g.DrawString(label, 0, font->GetAscent());
        return image;
    }
};

StringPushButton::StringPushButton(Control* parent)
    : BasicButton(parent, std::string()), impl_(std::make_unique<Impl>(this))
{
    use_own_cursor();
}

StringPushButton::StringPushButton(Control* parent, const std::string& path)
    : BasicButton(parent, path), impl_(std::make_unique<Impl>(this))
{
    use_own_cursor();
    read_style(path);
    // Stored directly and not through set_label, so the looks are rendered only once, by the call
    // below.
    impl_->label = Skin::instance()->text(path);
    render();
}

StringPushButton::StringPushButton(Control* parent, const std::string& path, const std::string& style_path)
    : BasicButton(parent, path), impl_(std::make_unique<Impl>(this))
{
    use_own_cursor();
    Skin& skin = *Skin::instance();
    set_position(skin.position(path));
    // The style is read whole and rendered once, with the label.
    read_style(style_path);
    set_label(skin.text(path + "/@label"));
}

StringPushButton::StringPushButton(Control* parent, const std::string& path, const std::string& style_path,
                                   const std::string& label_path)
    : StringPushButton(parent, path, style_path)
{
    set_label(Skin::instance()->text(label_path + "/@label"));
}

StringPushButton::~StringPushButton() = default;

void StringPushButton::read_style(const std::string& path)
{
    Skin& skin = *Skin::instance();
    impl_->font = skin.font(path + "/font");
    impl_->active_font = skin.find_font(path + "/active_font");
    impl_->disabled_font = skin.find_font(path + "/disabled_font");
    impl_->normal_color = skin.color(path + "/normal");
    impl_->active_color = skin.color(path + "/active");
    impl_->disabled_color = skin.color(path + "/disabled");
    // Read only if the skin has it, so that the default scale stays in place otherwise.
    if (skin.value_exists(path, "on_select_scale"))
        impl_->select_scale = skin.float_value(path, "on_select_scale");
}

// Rebuilds every look at one common size, taken from the normal font, so the button does not
// change size between states. Without a normal font it returns early and leaves the earlier images
// and the size as they are.
void StringPushButton::render()
{
    Kivo::Font* font = impl_->font;
    if (!font)
        return;
    const int width = font->StringWidth(impl_->label);
    const int height = font->GetHeight();
    impl_->normal = impl_->text_image(nullptr, impl_->normal_color, width, height);
    impl_->active = impl_->text_image(impl_->active_font, impl_->active_color, width, height);
    impl_->disabled = impl_->text_image(impl_->disabled_font, impl_->disabled_color, width, height);

    // The active look shrunk towards the centre of an image of the same size.
    impl_->selected = blank_image(width, height);
    {
        // The image is drawn around the middle of the target: for a label of 200 by 40 and a scale
        // of 0.95 the text covers 190 by 38, with 5 pixels free left and right and 1 above and
        // below. The active image must be rendered before this.
        Kivo::Graphics g(impl_->selected.get());
        Kivo::Transform2D shrink;
        shrink.Scale(impl_->select_scale, impl_->select_scale);
        g.DrawImageTransform(impl_->active.get(), shrink, width / 2.0f, height / 2.0f);
    }

    set_dimensions({width, height});
    // The old images are gone by now, so `current` has to be pointed at a new one. The normal look
    // is taken even if the button is hovered or pressed; the next state change corrects it.
    show(impl_->normal.get());
}

void StringPushButton::set_font(Kivo::Font* font)
{
    impl_->font = font;
    render();
}

void StringPushButton::set_active_font(Kivo::Font* font)
{
    impl_->active_font = font;
    render();
}

void StringPushButton::set_disabled_font(Kivo::Font* font)
{
    impl_->disabled_font = font;
    render();
}

void StringPushButton::set_label(const std::u16string& label)
{
    impl_->label = label;
    render();
}

void StringPushButton::set_normal_color(const Kivo::Color& color)
{
    impl_->normal_color = color;
    render();
}

void StringPushButton::set_active_color(const Kivo::Color& color)
{
    impl_->active_color = color;
    render();
}

void StringPushButton::set_disabled_color(const Kivo::Color& color)
{
    impl_->disabled_color = color;
    render();
}

void StringPushButton::set_select_scale(float scale)
{
    impl_->select_scale = scale;
    render();
}

Kivo::Font* StringPushButton::font() const { return impl_->font; }
// Returns what was set: null means that the look is drawn in the normal font.
Kivo::Font* StringPushButton::active_font() const { return impl_->active_font; }
Kivo::Font* StringPushButton::disabled_font() const { return impl_->disabled_font; }
const std::u16string& StringPushButton::label() const { return impl_->label; }
const Kivo::Color& StringPushButton::normal_color() const { return impl_->normal_color; }
const Kivo::Color& StringPushButton::active_color() const { return impl_->active_color; }
const Kivo::Color& StringPushButton::disabled_color() const { return impl_->disabled_color; }
float StringPushButton::select_scale() const { return impl_->select_scale; }
Kivo::MemoryImage* StringPushButton::normal_image() const { return impl_->normal.get(); }
Kivo::MemoryImage* StringPushButton::active_image() const { return impl_->active.get(); }
Kivo::MemoryImage* StringPushButton::selected_image() const { return impl_->selected.get(); }
Kivo::MemoryImage* StringPushButton::disabled_image() const { return impl_->disabled.get(); }
// The image picked for the mouse state; a disabled button draws its disabled image instead and
// leaves this one unchanged.
Kivo::MemoryImage* StringPushButton::current_image() const { return impl_->current; }

void StringPushButton::show(Kivo::MemoryImage* image)
{
    impl_->current = image;
    mark_dirty();
}

void StringPushButton::on_draw(Kivo::Graphics& graphics)
{
    // The disabled look is chosen at drawing time and not stored, so an enabled button is back at
    // the look of its state without any handler having run.
    Kivo::MemoryImage* image = !enabled() && impl_->disabled ? impl_->disabled.get() : impl_->current;
    if (image)
        graphics.DrawImage(image, 0, 0);
}

void StringPushButton::on_selected()
{
    BasicButton::on_selected();
    show(impl_->selected.get());
}

void StringPushButton::on_deselected()
{
    BasicButton::on_deselected();
    // A release over the button returns to the hover look, a release elsewhere to the normal one.
    show(hovered() ? impl_->active.get() : impl_->normal.get());
}

void StringPushButton::on_activated()
{
    BasicButton::on_activated();
    // A pointer that comes back while the button is still held finds it pushed in again.
    show(pressed() ? impl_->selected.get() : impl_->active.get());
}

void StringPushButton::on_deactivated()
{
    BasicButton::on_deactivated();
    show(impl_->normal.get());
}

} // namespace vanto::quobel
