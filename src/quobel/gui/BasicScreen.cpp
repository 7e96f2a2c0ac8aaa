/*
 * Builds a screen out of a root control and a dimming rectangle, and keeps both in step with the
 * screen stack. A push runs attach_controls, Impl::add_root and start_show in that order, so the
 * rectangle lies under the controls; a pop takes out the root, then the rectangle, and ends with
 * on_detached. In between, the activation hooks show or hide the rectangle according to modal().
 * The constructor takes its dimming alpha from modal_count, which walks the stack and passes over
 * the screen held in Impl::leaving. Input, events and tooltips are handed on to the router.
 */
#include "quobel/gui/BasicScreen.h"

#include "framework/app/KivoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "quobel/gui/InputRouter.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"
#include "framework/graphics/Graphics.h"
#include "quobel/PropertyManagers.h"
#include "vanto/Exception.h"
#include "vanto/ScopeProfiler.h"

#include <stdexcept>

namespace vanto::quobel {

// ------------------------------------------------------------ BasicScreen

struct BasicScreen_Impl_ {
    BasicScreen_Impl_(BasicScreen& owner, const std::string& skin_path);
    ~BasicScreen_Impl_();

    BasicScreen* owner;
    std::string skin_path;
    std::unique_ptr<StaticFillRect> dimming_rect;
    std::unique_ptr<ScreenControl> root;
    float dim_level = 0;
};

// Runs inside the owner's member initialisers, before its impl_ is set, so the root control must
// not call accessors such as skin_path() or dimming_rect() on the owner yet.
BasicScreen_Impl_::BasicScreen_Impl_(BasicScreen& owner, const std::string& skin_path)
    : owner(&owner), skin_path(skin_path)
{
    // Comes before the root control, which is made from the same path.
    if (!skin_path.empty()) {
        ScopeProfiler scope("BasicScreen_Impl_() skin().load_resources(screen_skin_path)");
        if (Skin* skin = Skin::instance())
            skin->load_resources(skin_path);
    }
    root = std::make_unique<ScreenControl>(skin_path, owner);
    dimming_rect = std::make_unique<StaticFillRect>("");
    // The rectangle has the layout's size rather than the root control's, and stays hidden until
    // on_activated finds the screen modal.
    const math::Dimensions2<int> layout = Skin::layout_size();
    dimming_rect->set_rect(Kivo::Rect(0, 0, layout.width, layout.height));
    dimming_rect->hide();
}

// Runs while the Screen base is still alive, since members go before bases, so
// owner->screen_system() can be used here.
BasicScreen_Impl_::~BasicScreen_Impl_()
{
    ScopeProfiler scope("BasicScreen_Impl_::~BasicScreen_Impl_()");
    Kivo::WidgetManager& widgets = owner->screen_system().widget_manager();
    // A popped screen has already lost its rectangle in detach_controls; one destroyed while still
    // in the stack has not, hence the test.
    if (widgets.HasWidget(dimming_rect->impl()))
        widgets.RemoveWidget(dimming_rect->impl());
    // The controls go first; the other order would unload the group under controls that still
    // exist.
    root.reset();
    if (!skin_path.empty())
        if (Skin* skin = Skin::instance())
            skin->unload_resources(skin_path);
}

BasicScreen::BasicScreen(ScreenSystem& system, const std::string& skin_path)
    : Screen(system), impl_(std::make_unique<BasicScreen_Impl_>(*this, skin_path))
{
    // Integer division: with no modal screen in the stack the alpha is 128, with one 64, with two
    // 42. This screen is not pushed yet and does not count itself.
    set_dim_alpha(128 / (system.modal_count() + 1));
}

// Defaulted here, where BasicScreen_Impl_ is complete, as unique_ptr needs for the delete.
BasicScreen::~BasicScreen() = default;

void BasicScreen::on_activated()
{
    if (modal())
        impl_->dimming_rect->set_visible(true);
    // on_deactivated assigns the same masks swapped; a change to the bits belongs in both places.
    impl_->root->impl()->mWidgetFlagsMod = Kivo::FlagMasks{0x3f, 0};
}

void BasicScreen::on_deactivated()
{
    if (modal())
        impl_->dimming_rect->hide();
    impl_->root->impl()->mWidgetFlagsMod = Kivo::FlagMasks{0, 0x3f};
}

void BasicScreen::on_focus_gained()
{
    screen_system().set_cursor_number(0);
    // Passed on when focus comes and not at construction, when the kind of push is not yet known.
    impl_->root->set_modal(modal());
}

void BasicScreen::attach_controls()
{
    // A screen pushed again while in the stack brings its rectangle to the
    // front: the manager would keep a widget it already holds in place.
    Kivo::WidgetManager& widgets = screen_system().widget_manager();
    Kivo::Widget* rect = impl_->dimming_rect->impl();
    if (widgets.HasWidget(rect))
        widgets.RemoveWidget(rect);
    widgets.AddWidget(rect);
}

void BasicScreen::start_show()
{
    // No screen provides a show effect yet.
    (void)create_show_effect();
}

void BasicScreen::detach_controls()
{
    // There is no HasWidget test as in the destructor: a pop expects that attach_controls has put
    // the rectangle in.
    screen_system().widget_manager().RemoveWidget(impl_->dimming_rect->impl());
}

void BasicScreen::on_detached() {}
void BasicScreen::on_escape() {}
void BasicScreen::on_enter() {}
void BasicScreen::on_background_press() {}
void BasicScreen::on_draw(Kivo::Graphics&) {}
void BasicScreen::on_cursor_moved(int, int) {}

std::shared_ptr<ScreenEffect> BasicScreen::create_show_effect()
{
    return {};
}

void BasicScreen::on_show_effect_finished() {}

std::shared_ptr<ScreenEffect> BasicScreen::create_close_effect()
{
    return {};
}

void BasicScreen::on_close_effect_finished() {}

// dimensions() and the push and pop hooks come through here, so they raise too when the root is
// gone.
ScreenControl& BasicScreen::control() const
{
    if (!impl_ || !impl_->root)
        throw_runtime_error(SourceLocation{"BasicScreen", __LINE__, "vanto::quobel::BasicScreen::control"},
                            "There is no control installed.");
    return *impl_->root;
}

ScreenSystem& BasicScreen::screen_system() const
{
    // Made on a layer system by the constructor.
    return static_cast<ScreenSystem&>(Screen::screen_system());
}

const std::string& BasicScreen::skin_path() const
{
    return impl_->skin_path;
}

math::Dimensions2<int> BasicScreen::dimensions() const
{
    return control().dimensions();
}

void BasicScreen::set_dim_level(float level)
{
    // 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255. Nothing is clamped, so the level
    // has to be in range already.
    set_dim_alpha(static_cast<int>(level * 255.0f + 0.5f));
}

// Both setters end here. The level is derived back from the alpha, so after set_dim_level(0.5)
// dim_level() is 128 / 255, about 0.502.
void BasicScreen::set_dim_alpha(int alpha)
{
    impl_->dimming_rect->set_color(Kivo::Color(0, 0, 0, alpha));
    impl_->dimming_rect->mark_dirty();
    impl_->dim_level = static_cast<float>(alpha) / 255.0f;
}

float BasicScreen::dim_level() const
{
    return impl_->dim_level;
}

StaticFillRect& BasicScreen::dimming_rect() const
{
    return *impl_->dimming_rect;
}

// ----------------------------------------------------------- ScreenSystem

struct ScreenSystem::Impl {
    // The router needs application(), which throws when there is none, so the system's constructor
    // fails then. The router also gets the owner while that is still under construction.
    Impl(ScreenSystem& owner, Kivo::WidgetManager& widgets, ResourceManager* resources)
        : owner(&owner), widgets(&widgets), resources(resources), router(widgets, application(), owner)
    {
    }

    static Kivo::KivoAppBase& application()
    {
        if (Kivo::gApp == nullptr)
            throw std::logic_error("The layer's screen system needs the application.");
        return *Kivo::gApp;
    }

    ScreenSystem* owner;
    Kivo::WidgetManager* widgets;
    ResourceManager* resources;
    InputRouter router;
    // The screen whose pop is being finished: no longer counted.
    const screens::Screen* leaving = nullptr;

    // The root control enters the manager on top; one already there (the
    // screen was pushed again while in the stack) comes to the front.
    void add_root(BasicScreen& screen)
    {
        Kivo::Widget* root = screen.control().impl();
        if (widgets->HasWidget(root))
            widgets->RemoveWidget(root);
        widgets->AddWidget(root);
    }
};

ScreenSystem::ScreenSystem(Kivo::WidgetManager& widgets, ResourceManager* resources)
    : impl_(std::make_unique<Impl>(*this, widgets, resources))
{
}

ScreenSystem::~ScreenSystem() = default;

Kivo::WidgetManager& ScreenSystem::widget_manager() const
{
    return *impl_->widgets;
}

ResourceManager* ScreenSystem::resource_manager() const
{
    return impl_->resources;
}

int ScreenSystem::modal_count() const
{
    // Counted from the stack, so that a modal screen destroyed in the stack
    // or pushed again while in it is counted right.  Plain screens, whose
    // pushes the system does not follow, do not count.
    int count = 0;
    for (std::size_t i = 0; i < stack_size(); ++i) {
        const screens::Screen* entry = stack_entry(i);
        // With two modal screens in the stack and one of them leaving the count is 1, so a screen
        // made at that moment gets alpha 64.
        if (entry != nullptr && entry != impl_->leaving && entry->modal() &&
            dynamic_cast<const BasicScreen*>(entry) != nullptr)
            ++count;
    }
    return count;
}

int ScreenSystem::cursor_number() const
{
    return Kivo::gApp != nullptr ? Kivo::gApp->GetCursor() : 0;
}

void ScreenSystem::set_cursor_number(int number)
{
    if (Kivo::gApp != nullptr && Kivo::gApp->GetCursor() != number)
        Kivo::gApp->SetCursor(number);
}

void ScreenSystem::on_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    impl_->router.on_input_message(message, wparam, lparam);
}

void ScreenSystem::dispatch_event(events::Event& event)
{
    impl_->router.dispatch_event(event);
}

std::shared_ptr<Control> ScreenSystem::find_tooltip(const math::Point2<int>& point)
{
    return impl_->router.find_tooltip(point);
}

std::shared_ptr<Control> ScreenSystem::control_tooltip(Control& control, const math::Point2<int>& point)
{
    return impl_->router.control_tooltip(control, point);
}

void ScreenSystem::place_tooltip(Control& tooltip, const math::Point2<int>& point)
{
    impl_->router.place_tooltip(tooltip, point);
}

const Input& ScreenSystem::input() const
{
    return impl_->router.input();
}

const std::shared_ptr<Control>& ScreenSystem::current_tooltip() const
{
    return impl_->router.current_tooltip();
}

// A screen that is not a BasicScreen is passed by here and in the two hooks below, which add and
// remove nothing for it.
void ScreenSystem::on_screen_pushed(screens::Screen& screen)
{
    auto* basic = dynamic_cast<BasicScreen*>(&screen);
    if (basic == nullptr)
        return;
    basic->attach_controls();
    impl_->add_root(*basic);
    basic->start_show();
}

// Does the same as a plain push: the rectangle enters the tree either way, and modal() decides in
// on_activated whether it shows.
void ScreenSystem::on_screen_pushed_modal(screens::Screen& screen)
{
    auto* basic = dynamic_cast<BasicScreen*>(&screen);
    if (basic == nullptr)
        return;
    basic->attach_controls();
    impl_->add_root(*basic);
    basic->start_show();
}

void ScreenSystem::on_screen_popping()
{
    // The screen being popped is still on top of the stack here, which is how it is found and why
    // modal_count has to be told to pass over it.
    auto* basic = dynamic_cast<BasicScreen*>(top_screen());
    if (basic == nullptr)
        return;
    impl_->widgets->RemoveWidget(basic->control().impl());
    basic->detach_controls();
    impl_->leaving = basic;
    // The guard clears the mark even when on_detached throws; a mark left behind would keep that
    // screen out of later counts.
    struct Left {
        Impl& impl;
        ~Left() { impl.leaving = nullptr; }
    } left{*impl_};
    // An override may build the next screen here: with the mark set, a replacement for the only
    // modal screen starts at alpha 128 instead of 64.
    basic->on_detached();
}

} // namespace vanto::quobel
