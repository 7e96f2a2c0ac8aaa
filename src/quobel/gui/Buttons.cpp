/*
 * Turns cursor events into hover, press and click for a button and, in ImagePushButton, into the
 * image that is drawn. handle() keeps the pressed and hovered flags and calls the four hooks
 * on_selected, on_deselected, on_activated and on_deactivated; these play the sound for the state,
 * and the ImagePushButton overrides call the base and then choose the current image. set_pressed
 * runs the press hooks from code. A button that drives the cursor itself changes the one cursor of
 * the whole application, so cursor_set records that it owes the arrow back.
 */
#include "quobel/gui/Buttons.h"

#include "quobel/PropertyManagers.h"
#include "quobel/Sound.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Rect.h"

#include <utility>

namespace vanto::quobel {

namespace {

constexpr int arrow_cursor = 0;
constexpr int hand_cursor = 1;

int current_cursor() { return Kivo::gApp ? Kivo::gApp->GetCursor() : arrow_cursor; }

void select_cursor(int cursor)
{
    if (Kivo::gApp)
        Kivo::gApp->SetCursor(cursor);
}

// Every occurrence of "%state%" replaced by the word, scanning on after
// each inserted word.
std::string resolve_state(std::string name, const std::string& word)
{
    static const std::string key = "%state%";
    for (std::size_t at = name.find(key); at != std::string::npos; at = name.find(key, at + word.size()))
        name.replace(at, key.size(), word);
    return name;
}

} // namespace

struct BasicButton::Impl {
    std::function<void()> on_click;
    std::function<void(bool)> on_hover;
    bool pressed = false;
    // True after a move event that hit this button and that no other control had taken.
    bool hovered = false;
    // Null means that the whole control rectangle is sensitive.
    std::shared_ptr<Kivo::MemoryImage> input_mask;
    std::string sound;
    std::function<void(const std::string&)> sound_callback;
    bool own_cursor = false;
    // Set when this button selects the hand and cleared when it gives it up. Without it the button
    // could wipe out a cursor that another control has chosen.
    bool cursor_set = false;
};

BasicButton::BasicButton() : impl_(std::make_unique<Impl>()) { set_hand_cursor(true); }

BasicButton::BasicButton(Control* parent, const std::string& path)
    : Control(parent, path, lang_property_manager_id), impl_(std::make_unique<Impl>())
{
    // Without a path nothing is read from the skin.
    if (path.empty()) {
        set_hand_cursor(true);
        return;
    }
    // A button with a path needs the Skin to exist by now.
    Skin& skin = *Skin::instance();
    if (Kivo::MemoryImage* mask = skin.find_image(path + "/input_mask").GetImage()) {
        // A private copy: the resource may go with its group.
        auto copy = std::make_shared<Kivo::MemoryImage>();
        copy->Create(mask->GetWidth(), mask->GetHeight());
        // Cleared before the blit, because inside() later reads the alpha of this copy.
        copy->Clear();
        copy->Blt(mask, 0, 0, Kivo::Rect(0, 0, mask->GetWidth(), mask->GetHeight()), Kivo::Color::White, 0);
        impl_->input_mask = std::move(copy);
    }
    if (skin.value_exists(path + "/sound", "path"))
        impl_->sound = skin.image_path(path + "/sound");
    set_hand_cursor(true);
}

BasicButton::~BasicButton()
{
    // A button destroyed while the pointer is on it would otherwise leave the hand behind.
    if (impl_->own_cursor && impl_->cursor_set)
        select_cursor(arrow_cursor);
}

void BasicButton::set_on_click(std::function<void()> callback) { impl_->on_click = std::move(callback); }
void BasicButton::set_on_hover(std::function<void(bool)> callback) { impl_->on_hover = std::move(callback); }
void BasicButton::set_sound(const std::string& name) { impl_->sound = name; }
const std::string& BasicButton::sound() const { return impl_->sound; }

void BasicButton::set_sound_callback(std::function<void(const std::string&)> callback)
{
    impl_->sound_callback = std::move(callback);
}

void BasicButton::set_input_mask(std::shared_ptr<Kivo::MemoryImage> mask)
{
    impl_->input_mask = std::move(mask);
    // With a mask the hand has to follow inside(), so handle() takes over the cursor from the
    // widget.
    if (impl_->input_mask)
        use_own_cursor();
    else
        set_hand_cursor(true);
}

const std::shared_ptr<Kivo::MemoryImage>& BasicButton::input_mask() const { return impl_->input_mask; }

void BasicButton::use_own_cursor()
{
    clear_hand_cursor();
    impl_->own_cursor = true;
}

void BasicButton::use_widget_cursor()
{
    set_hand_cursor(true);
    impl_->own_cursor = false;
}

bool BasicButton::pressed() const { return impl_->pressed; }
bool BasicButton::hovered() const { return impl_->hovered; }

// The order of the tests sets the priority: a disabled button reports disabled even when pressed,
// and a pressed one reports selected even when hovered.
BasicButton::State BasicButton::state() const
{
    if (!enabled())
        return disabled;
    if (impl_->pressed)
        return selected;
    return impl_->hovered ? active : normal;
}

// Pressing from code counts as a click at once: on_click runs right after on_selected, while
// handle() waits for the release. Releasing from code runs on_deselected and no click.
void BasicButton::set_pressed(bool pressed)
{
    if (impl_->pressed == pressed)
        return;
    // Set before the hooks, so on_click may itself call set_pressed(false) and the button ends up
    // released.
    impl_->pressed = pressed;
    if (pressed) {
        on_selected();
        if (impl_->on_click)
            impl_->on_click();
    } else {
        on_deselected();
    }
}

std::function<void()>& BasicButton::click_callback() { return impl_->on_click; }

bool BasicButton::inside(const math::Point2<int>& point)
{
    if (!Control::inside(point))
        return false;
    if (!impl_->input_mask)
        return true;
    // The mask is read unscaled in the control's own coordinates: with the button at (100, 50),
    // the point (112, 58) tests pixel (12, 8). Alpha 0 is a miss, anything else a hit.
    const math::Point2<int> origin = absolute_position();
    return impl_->input_mask->get_pixel(point.x - origin.x, point.y - origin.y).alpha != 0;
}

std::shared_ptr<Control> BasicButton::tooltip()
{
    // Follows the last move event, so a button covered by another control, or with the pointer on
    // a transparent part of its mask, offers none.
    return impl_->hovered ? Control::tooltip() : std::shared_ptr<Control>();
}

AcceptResult BasicButton::accepts(const events::Event& event)
{
    return AcceptResult(dynamic_cast<const events::CursorEvent*>(&event) != nullptr);
}

HandleResult BasicButton::handle(const events::Event& event)
{
    HandleResult result;
    if (auto* move = dynamic_cast<const PositionEvent*>(&event)) {
        const bool over = inside(move->position());
        // Once another control has taken the move, this button counts as left even when the
        // pointer is inside it.
        const bool taken = event.handler() != nullptr;
        if (over && !taken) {
            if (!impl_->hovered) {
                // The flag changes before the hook, so the on_hover callback already sees the new
                // state().
                impl_->hovered = true;
                on_activated();
            }
            // Claims every move over the button, not just the first, so that controls asked later
            // find it taken.
            result = true;
        } else if (impl_->hovered) {
            impl_->hovered = false;
            on_deactivated();
        }
        if (impl_->own_cursor) {
            if (taken && impl_->cursor_set) {
                // The pointer went straight on to a neighbouring button that
                // saw the move first and showed its hand: that hand stays.
                const auto* taker = dynamic_cast<const BasicButton*>(event.handler());
                // Going from button A to button B with B asked first, B has already selected the
                // hand, so A leaves the cursor alone and only drops its flag. With A asked first,
                // A's last branch selects the arrow and B then selects the hand.
                const bool taker_shows_hand = taker != nullptr && taker->impl_->own_cursor &&
                                              taker->impl_->cursor_set && current_cursor() == hand_cursor;
                if (!taker_shows_hand)
                    select_cursor(arrow_cursor);
                impl_->cursor_set = false;
            } else if (over && !taken) {
                // Only a button that has the cursor takes the hand: a covered
                // one would otherwise take and give it back on every move.
                if (!(impl_->cursor_set && current_cursor() == hand_cursor)) {
                    // Also reached when this button had the hand but something else has changed
                    // the cursor since, such as a screen's on_focus_gained.
                    select_cursor(hand_cursor);
                    impl_->cursor_set = true;
                }
            } else if (impl_->cursor_set) {
                select_cursor(arrow_cursor);
                impl_->cursor_set = false;
            }
        }
    } else if (auto* press = dynamic_cast<const SelectPressEvent*>(&event)) {
        if (!event.handler() && inside(press->position())) {
            const bool was = impl_->pressed;
            // A press toggles. On a button held down by set_pressed(true) it lifts the button, and
            // the release that follows finds pressed false and causes no click.
            impl_->pressed = !was;
            if (was)
                on_deselected();
            else
                on_selected();
            result = true;
        }
    } else if (auto* release = dynamic_cast<const SelectReleaseEvent*>(&event)) {
        // A held button answers a release anywhere, even one that another control has taken, but
        // clicks only when the pointer is still inside.
        if (impl_->pressed) {
            on_deselected();
            if (inside(release->position()) && impl_->on_click)
                impl_->on_click();
            // Cleared last, so pressed() is still true in on_deselected and on_click, and the
            // button has to outlive its own callback.
            impl_->pressed = false;
            result = true;
        }
    }
    return result;
}

// Gives the arrow back at once instead of at the next move event; with the flag cleared a second
// call does nothing.
void BasicButton::restore_cursor()
{
    if (impl_->own_cursor && impl_->cursor_set) {
        select_cursor(arrow_cursor);
        impl_->cursor_set = false;
    }
}

void BasicButton::on_visibility_changed()
{
    Control::on_visibility_changed();
    if (!visible())
        restore_cursor();
}

void BasicButton::on_enabled_changed()
{
    Control::on_enabled_changed();
    if (!enabled())
        restore_cursor();
}

void BasicButton::play_state_sound(const char* word)
{
    if (impl_->sound.empty())
        return;
    // The name "button_%state%" becomes "button_selected" for a press; a name without the key
    // gives the same sound for all four hooks.
    const std::string name = resolve_state(impl_->sound, word);
    if (impl_->sound_callback)
        impl_->sound_callback(name);
    else
        play_sound(name, false, true);
}

void BasicButton::on_selected() { play_state_sound("selected"); }
void BasicButton::on_deselected() { play_state_sound("deselected"); }

// An override has to call this version, or the hover sound and the on_hover callback are lost.
void BasicButton::on_activated()
{
    play_state_sound("activated");
    if (impl_->on_hover)
        impl_->on_hover(true);
}

void BasicButton::on_deactivated()
{
    play_state_sound("deactivated");
    if (impl_->on_hover)
        impl_->on_hover(false);
}

// The images are not owned and, unlike the input mask, not copied: they must stay loaded as long
// as the button may draw them.
struct ImagePushButton::Impl {
    Kivo::Image* normal = nullptr;
    Kivo::Image* active = nullptr;
    Kivo::Image* selected = nullptr;
    Kivo::Image* disabled = nullptr;
    // Changed by the hooks and by set_normal_image, not worked out from the flags when drawing.
    Kivo::Image* current = nullptr;
};

ImagePushButton::ImagePushButton() : impl_(std::make_unique<Impl>()) {}

ImagePushButton::ImagePushButton(Control* parent, const std::string& path)
    : BasicButton(parent, path), impl_(std::make_unique<Impl>())
{
    if (path.empty())
        return;
    Skin& skin = *Skin::instance();
    impl_->normal = skin.find_image(path + "/normal").GetImage();
    impl_->active = skin.find_image(path + "/active").GetImage();
    impl_->selected = skin.find_image(path + "/selected").GetImage();
    impl_->disabled = skin.find_image(path + "/disabled").GetImage();
    impl_->current = impl_->normal;
}

ImagePushButton::~ImagePushButton() = default;

void ImagePushButton::set_normal_image(Kivo::Image* image)
{
    impl_->normal = image;
    // Replaces the current image even while the button is hovered or pressed. A new active or
    // selected image waits for the next hook that shows it, and the disabled one is looked up at
    // each draw.
    impl_->current = image;
}

void ImagePushButton::set_active_image(Kivo::Image* image) { impl_->active = image; }
void ImagePushButton::set_selected_image(Kivo::Image* image) { impl_->selected = image; }
void ImagePushButton::set_disabled_image(Kivo::Image* image) { impl_->disabled = image; }
Kivo::Image* ImagePushButton::normal_image() const { return impl_->normal; }
Kivo::Image* ImagePushButton::active_image() const { return impl_->active; }
Kivo::Image* ImagePushButton::selected_image() const { return impl_->selected; }
Kivo::Image* ImagePushButton::disabled_image() const { return impl_->disabled; }
Kivo::Image* ImagePushButton::current_image() const { return impl_->current; }

void ImagePushButton::show(Kivo::Image* image)
{
    impl_->current = image;
    mark_dirty();
}

void ImagePushButton::on_draw(Kivo::Graphics& graphics)
{
    // Without a disabled image a disabled button keeps its current one; a null current image draws
    // nothing.
    Kivo::Image* image = !enabled() && impl_->disabled ? impl_->disabled : impl_->current;
    if (!image)
        return;
    const math::Dimensions2<int> size = dimensions();
    graphics.DrawImage(image, 0, 0, size.width, size.height);
}

void ImagePushButton::on_selected()
{
    BasicButton::on_selected();
    show(impl_->selected);
}

void ImagePushButton::on_deselected()
{
    BasicButton::on_deselected();
    // Releasing over the button goes back to the hover image, releasing elsewhere to the normal
    // one.
    show(hovered() ? impl_->active : impl_->normal);
}

void ImagePushButton::on_activated()
{
    BasicButton::on_activated();
    // Press, drag off and drag back: on_deactivated shows the normal image while pressed stays
    // true, so coming back has to show the selected one again.
    show(pressed() ? impl_->selected : impl_->active);
}

void ImagePushButton::on_deactivated()
{
    BasicButton::on_deactivated();
    show(impl_->normal);
}

} // namespace vanto::quobel
