/*
 * Gives a screen its root control, which paints the background, answers for events left over by
 * other controls and, where the skin asks for it, lets the screen turn grey under modal ones. The
 * constructor reads the background from the skin, and drawing then prefers an animation to an
 * image. Updates drive the rest: the root obtains its drawer on an update, and the drawer compares
 * its screen with the screen stack, takes a picture once the screen is covered and fades it in.
 * The two cooperate through the taking_picture flag, which makes the root paint while the picture
 * is being made. Both refer to the screen without owning it.
 */
#include "quobel/gui/ScreenControl.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/PathUtil.h"
#include "framework/widgets/WidgetManager.h"
#include "quobel/PropertyManagers.h"
#include "quobel/animation/A3dLoader.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/animation/TextureCache.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>

namespace vanto::quobel {

namespace {

constexpr const char* drawer_path_suffix = "/InactiveScreenDrawer/BlackAndWhite";
constexpr int enter_key = 13;
constexpr int escape_key = 27;

// Whether the control roots a screen, and whether that screen is on top.
std::optional<bool> screen_root_query(const Control& control)
{
    auto* root = dynamic_cast<const ScreenControl*>(&control);
    // An empty optional keeps "not a root" apart from false, which stands for a root whose screen
    // is not on top.
    if (root == nullptr)
        return std::nullopt;
    const BasicScreen& screen = root->screen();
    return screen.screen_system().top_screen() == &screen;
}

} // namespace

struct ScreenControl::Impl {
    ScreenControl* owner;
    std::string skin_path;
    BasicScreen* screen;
    // Points into background_holder, into background_resource or at an image given to
    // set_background_image; this pointer keeps none of them alive.
    Kivo::Image* background_image = nullptr;
    // Stays non-null, because read_background replaces a null result from the skin; drawing and
    // updating rely on this when they call has_animation without a test.
    std::shared_ptr<a3d::AnimationRender> background_animation = std::make_shared<a3d::AnimationRender>();
    std::shared_ptr<Kivo::MemoryImage> background_holder;
    Kivo::SharedImageRef background_resource; // a group image found by id
    bool modal = false;
    std::shared_ptr<InactiveScreenDrawer> inactive_drawer;
    bool inactive_look_wanted = true;

    void read_background();
    void draw_background(Kivo::Graphics& g);
};

// Tries the sources in order: the common skin's animation, then the file named by the path value
// of the same node, then the main skin's image. The main skin is asked only when that file name is
// empty, so a named file that yields no image does not fall back to it.
void ScreenControl::Impl::read_background()
{
    const std::string& p = skin_path;
    if (p.empty())
        return;
    const std::string a3d_key = p + "/backgroundA3D-image";
    const std::string image_key = p + "/background-image";
    Skin* common = Skin::common_instance();
    Skin* skin = Skin::instance();

    if (common != nullptr)
        background_animation = common->animation_by_key(a3d_key);
    if (!background_animation)
        background_animation = std::make_shared<a3d::AnimationRender>();
    // A ready animation ends the search here, before the last step that may take the control's
    // size from an image.
    if (background_animation->has_animation())
        return;

    std::string file;
    if (common != nullptr && common->value_exist(a3d_key + "/@path"))
        file = common->string_value(a3d_key, "path", "");
    if (!file.empty()) {
        bool animation = false;
        std::string animation_file = file;
        // A name that is not on disk is tried with the suffix, so "ui/back" is looked up as
        // "ui/back.a3d". A name that is on disk counts as an animation only if it ends in exactly
        // ".a3d"; "ui/back.png" is loaded as an image.
        if (!Kivo::FileExistsOnDisk(file)) {
            animation_file = file + ".a3d";
            animation = Kivo::FileExistsOnDisk(animation_file);
        } else {
            const std::size_t dot = file.rfind('.');
            animation = dot != std::string::npos && file.substr(dot) == ".a3d";
        }
        if (animation) {
            background_animation->set_animation(a3d::load_a3d_animation(animation_file, a3d::missing_message));
        } else {
            // The common skin cannot be null here, since the file name stays empty without it.
            background_holder = common->get_image(file);
            background_image = background_holder.get();
        }
    } else if (skin != nullptr) {
        if (skin->value_exists(image_key, "path") && !skin->string_value(image_key, "path", "").empty()) {
            background_holder = skin->image_by_key(image_key);
            background_image = background_holder.get();
        } else {
            background_resource = skin->find_image(p + "/background");
            background_image = background_resource.GetImage();
        }
    }

    // Only a control still at 0 x 0 takes the image's size. Any other size is kept, and
    // draw_background stretches the image to it.
    if (owner->dimensions() == math::Dimensions2<int>{0, 0} && background_image != nullptr)
        owner->set_dimensions({background_image->GetWidth(), background_image->GetHeight()});
}

void ScreenControl::Impl::draw_background(Kivo::Graphics& g)
{
    if (Kivo::gApp != nullptr && Kivo::gApp->debugWireframe) {
        const Kivo::Color old = g.GetColor();
        g.SetColor(Kivo::Color(100, 100, 100, 255));
        const math::Point2<int> at = owner->position();
        const math::Dimensions2<int> size = owner->dimensions();
        g.FillRect(at.x, at.y, size.width, size.height);
        g.SetColor(old);
    }
    const math::Dimensions2<int> size = owner->dimensions();
    if (background_animation->has_animation()) {
        background_animation->draw(g);
    } else if (background_image != nullptr) {
        if (background_image->GetWidth() != size.width || background_image->GetHeight() != size.height)
            g.DrawImage(background_image, 0, 0, size.width, size.height);
        else
            g.DrawImage(background_image, 0, 0);
    }
    // Comes last so that whatever the screen draws lies over its background. When on_draw skips
    // the background, it skips this call too.
    screen->on_draw(g);
}

ScreenControl::ScreenControl(const std::string& skin_path, BasicScreen& screen)
    : Control(skin_path, lang_property_manager_id), impl_(std::make_unique<Impl>())
{
    Control::set_screen_root_query(&screen_root_query);
    // Owner and path must be set before read_background, which builds its keys from the path and
    // reads and sets the dimensions through the owner.
    impl_->owner = this;
    impl_->skin_path = skin_path;
    impl_->screen = &screen;
    impl_->read_background();
}

ScreenControl::~ScreenControl()
{
    // The screen and its system must still be alive at this point, as the widget manager is
    // reached through them. The argument is the widget given by the inherited impl(), not the
    // impl_ field that is released next.
    impl_->screen->screen_system().widget_manager().RemoveWidget(impl());
    impl_.reset();
}

AcceptResult ScreenControl::accepts(const events::Event&)
{
    return true;
}

// A modal screen below the top swallows the event without any operation being called. On top, even
// an event of a kind that starts no operation is reported as handled.
HandleResult ScreenControl::handle(const events::Event& event)
{
    HandleResult result;
    BasicScreen& screen = *impl_->screen;
    if (screen.modal())
        result = true;
    if (screen.screen_system().top_screen() != &screen)
        return result;
    result = true;
    // Some control has already taken the event, so the screen must not react to it a second time.
    if (event.handler() != nullptr)
        return result;
    if (dynamic_cast<const SelectPressEvent*>(&event) != nullptr) {
        screen.on_background_press();
    } else if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) {
        if (key->key() == enter_key)
            screen.on_enter();
        else if (key->key() == escape_key)
            screen.on_escape();
    }
    return result;
}

void ScreenControl::on_update(float dt)
{
    Control::on_update(dt);
    if (impl_->background_animation->has_animation())
        impl_->background_animation->update(dt);
    // When no drawer comes back, the wanted flag is cleared, which stops the skin from being asked
    // again on each update. A later show_inactive_look sets the flag and so causes one new
    // attempt.
    if (!impl_->inactive_drawer && impl_->inactive_look_wanted) {
        impl_->inactive_drawer = make_inactive_screen_drawer(*impl_->screen);
        if (!impl_->inactive_drawer)
            hide_inactive_look();
    }
}

void ScreenControl::on_draw(Kivo::Graphics& g)
{
    const InactiveScreenDrawer* drawer = impl_->inactive_drawer.get();
    if (impl_->screen->focused() || drawer == nullptr || !impl_->inactive_look_wanted || drawer->taking_picture())
        impl_->draw_background(g);
}

void ScreenControl::on_cursor_moved(int x, int y)
{
    impl_->screen->on_cursor_moved(x, y);
}

void ScreenControl::set_modal(bool modal)
{
    impl_->modal = modal;
    if (!modal)
        return;
    const math::Dimensions2<int> layout = Skin::layout_size();
    const math::Dimensions2<int> own = dimensions();
    // Halves are whole numbers: a 301 x 200 control in an 800 x 600 layout goes to (400 - 150, 300
    // - 100) = (250, 200). The sizes are those at the time of the call, and turning modal off
    // leaves the position as it is.
    set_position({layout.width / 2 - own.width / 2, layout.height / 2 - own.height / 2});
}

bool ScreenControl::modal() const
{
    return impl_->modal;
}

// The caller keeps the image alive. A loaded animation still wins when drawing, and the control's
// size does not change.
void ScreenControl::set_background_image(Kivo::Image* image)
{
    impl_->background_image = image;
    mark_dirty();
}

Kivo::Image* ScreenControl::background_image() const
{
    return impl_->background_image;
}

const std::shared_ptr<a3d::AnimationRender>& ScreenControl::background_animation() const
{
    return impl_->background_animation;
}

void ScreenControl::set_path(const std::string& path)
{
    impl_->skin_path = path;
}

const std::string& ScreenControl::path() const
{
    return impl_->skin_path;
}

BasicScreen& ScreenControl::screen() const
{
    return *impl_->screen;
}

void ScreenControl::hide_inactive_look()
{
    // Before a drawer exists the flag alone is enough, as on_update makes none while it is false.
    impl_->inactive_look_wanted = false;
    if (InactiveScreenDrawer* drawer = impl_->inactive_drawer.get()) {
        drawer->disable();
        drawer->hide();
    }
}

void ScreenControl::show_inactive_look()
{
    impl_->inactive_look_wanted = true;
    if (InactiveScreenDrawer* drawer = impl_->inactive_drawer.get()) {
        drawer->set_enabled(true);
        drawer->set_visible(true);
    }
}

InactiveScreenDrawer* ScreenControl::inactive_drawer() const
{
    return impl_->inactive_drawer.get();
}

// ------------------------------------------------------------ the drawers

InactiveScreenDrawer::InactiveScreenDrawer(BasicScreen& screen)
    : Control(&screen.control(), "", lang_property_manager_id), screen_(&screen)
{
}

InactiveScreenDrawer::~InactiveScreenDrawer() = default;

InactiveScreenDrawer_BlackAndWhite::InactiveScreenDrawer_BlackAndWhite(BasicScreen& screen,
                                                                       const std::string& skin_path)
    : InactiveScreenDrawer(screen)
{
    if (Skin* skin = Skin::instance())
        alpha_inc_time_ = skin->float_value(skin_path, "alpha_inc_time", 1.0f);
}

InactiveScreenDrawer_BlackAndWhite::~InactiveScreenDrawer_BlackAndWhite() = default;

// Walks the stack from its highest index down to this screen. With [S, M1, M2] and both M modal, S
// is inactive; with [S, N, M] and N not modal, the walk ends at N with false; with S alone it
// stops at once, still false.
bool InactiveScreenDrawer_BlackAndWhite::screen_inactive() const
{
    const screens::ScreenSystem& system = screen().screen_system();
    // Without this test a screen that is not in the stack would never end the walk, and modal
    // entries alone would make it look covered.
    if (!system.contains(screen()))
        return false;
    bool covered_by_modal = false;
    for (std::size_t i = system.stack_size(); i-- > 0;) {
        const screens::Screen* entry = system.stack_entry(i);
        if (entry == &screen())
            break;
        if (entry == nullptr)
            continue;
        if (!entry->modal())
            return false;
        covered_by_modal = true;
    }
    return covered_by_modal;
}

void InactiveScreenDrawer_BlackAndWhite::on_update(float dt)
{
    InactiveScreenDrawer::on_update(dt);
    if (!screen_inactive()) {
        // Dropping the picture here means that the next time the screen is covered a new one is
        // taken and the fade starts over.
        picture_.reset();
        return;
    }
    if (!picture_) {
        ScopeProfiler scope("m_screen_image_black_and_white creation");
        set_taking_picture(true);
        std::shared_ptr<Kivo::MemoryImage> picture;
        try {
            picture = create_screen_image(screen());
        } catch (...) {
            // The flag has to be cleared on failure as well, or the root would go on painting as
            // if a picture were being taken.
            set_taking_picture(false);
            throw;
        }
        set_taking_picture(false);
        // An empty result is stored as it is, so the next update tries again.
        if (picture)
            convert_to_grey(*picture);
        picture_ = std::move(picture);
        alpha_ = 0;
    }
    // A fade time of zero or less shows the picture at once.
    const float step = alpha_inc_time_ > 0 ? dt * 255.0f / alpha_inc_time_ : 255.0f;
    // With a fade time of 0.5 and dt = 0.1 the step is 51, so five updates reach 255. The first
    // step is added in the same update that took the picture, and the cap keeps the value within a
    // colour channel.
    alpha_ = std::min(alpha_ + step, 255.0f);
}

void InactiveScreenDrawer_BlackAndWhite::on_draw(Kivo::Graphics& g)
{
    InactiveScreenDrawer::on_draw(g);
    if (!picture_)
        return;
    // Colour and colorizing are changed for this one image and put back afterwards, so later
    // drawing with the same graphics finds the state it expects.
    const Kivo::Color old_color = g.GetColor();
    const bool old_colorize = g.GetColorizeImages();
    g.SetColor(Kivo::Color(255, 255, 255, static_cast<int>(alpha_)));
    g.SetColorizeImages(true);
    g.DrawImage(picture_.get(), 0, 0);
    g.SetColor(old_color);
    g.SetColorizeImages(old_colorize);
}

std::shared_ptr<InactiveScreenDrawer> make_inactive_screen_drawer(BasicScreen& screen)
{
    const std::string path = screen.skin_path() + drawer_path_suffix;
    Skin* skin = Skin::instance();
    if (skin == nullptr || !skin->value_exists(path, "enabled") || !skin->bool_value(path, "enabled", false))
        return {};
    auto drawer = std::make_shared<InactiveScreenDrawer_BlackAndWhite>(screen, path);
    // The drawer is a child of the root control: its origin is the root's,
    // where the picture of the root was taken.
    drawer->set_position({0, 0});
    // The root's size is copied once, when the drawer is made.
    drawer->set_dimensions(screen.control().dimensions());
    return drawer;
}

void convert_to_grey(Kivo::MemoryImage& image)
{
    ScopeProfiler scope("convert_to_grey");
    std::uint32_t* bits = image.GetBits();
    if (bits == nullptr)
        return;
    // Both factors are widened before the multiplication, so a large image cannot overflow int.
    const std::size_t count = static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = bits[i];
        // For 0xFF336699 the channels are 51, 102 and 153; their sum 306 divided by 3 gives 102,
        // or 0x66, and the pixel becomes 0xFF666666 with its alpha kept.
        const std::uint32_t grey = (((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff)) / 3;
        bits[i] = (pixel & 0xff000000u) | grey << 16 | grey << 8 | grey;
    }
    // Has to follow the direct writes above, so that the image learns that its pixels are new.
    image.BitsChanged();
}

} // namespace vanto::quobel
