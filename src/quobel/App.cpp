#include "quobel/App.h"

#include "framework/display/CursorDrawer.h"
#include "framework/display/DDInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/files/Folders.h"
#include "platform/system/Clock.h"
#include "platform/system/SettingsStore.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "quobel/AppPaths.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/PropertyWnd.h"
#include "quobel/Sound.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/ResourceManager.h"
#include "quobel/animation/A3dModel.h"
#include "quobel/gui/BasicScreen.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vanto::quobel {

// ---------------------------------------------------------------------------
// Frame rate

FrameRateCounter::FrameRateCounter()
    : half_second_(clock_ticks_per_second() / 2), two_seconds_(clock_ticks_per_second() * 2)
{
}

void FrameRateCounter::update()
{
    const std::uint64_t t = frame_.elapsed_ticks();
    if (extremes_.elapsed_ticks() <= two_seconds_) {
        shortest_ = std::min(shortest_, t);
        longest_ = std::max(longest_, t);
    } else {
        shortest_ = longest_ = t;
        extremes_.set_elapsed(0);
    }
    ++frames_;
    if (rate_.elapsed_ticks() > half_second_) {
        fps_ = static_cast<float>(frames_ * 1000) / static_cast<float>(rate_.elapsed_ms());
        frames_ = 0;
        rate_.set_elapsed(0);
    }
}

float FrameRateCounter::min_fps() const
{
    if (longest_ == 0)
        return 0;
    return static_cast<float>(clock_ticks_per_second()) / static_cast<float>(longest_);
}

// ---------------------------------------------------------------------------
// Window position in the settings store

namespace {

constexpr platform::VirtualKey kKeyH = 0x48;

std::string window_position_key(const std::string& company)
{
    return "Software\\" + company + "\\CommonParam\\AppPos";
}

// Blanks, then an optional sign and digits.
bool parse_int(std::string_view text, std::size_t& at, int& value)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    const std::size_t digits = at;
    long long number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        number = number * 10 + (text[at++] - '0');
        if (number > 0x7FFFFFFFll)
            return false;
    }
    if (at == digits)
        return false;
    value = static_cast<int>(negative ? -number : number);
    return true;
}

// "left; top": an integer, one separator character, an integer.
std::optional<platform::Point> parse_window_position(std::string_view text)
{
    std::size_t at = 0;
    platform::Point point;
    if (!parse_int(text, at, point.x) || at >= text.size())
        return std::nullopt;
    ++at;
    if (!parse_int(text, at, point.y))
        return std::nullopt;
    return point;
}

// The executable's file name without its folder and extension.
std::string executable_base_name() { return platform::ExecutableBaseName(); }

} // namespace

void save_window_position(platform::SettingsStore& store, const std::string& company, const platform::Window& window)
{
    if (company.empty() || !window.IsOpen())
        return;
    const platform::Point at = window.Position();
    store.WriteString(window_position_key(company), "", std::to_string(at.x) + "; " + std::to_string(at.y), true);
}

void restore_window_position(platform::SettingsStore& store, const std::string& company, platform::Window& window)
{
    if (company.empty() || !window.IsOpen())
        return;
    char text[255];
    std::uint32_t size = sizeof text;
    platform::SettingType type{};
    if (!store.Read(window_position_key(company), "", type, text, size) || type != platform::SettingType::String)
        return;
    std::string_view value(text, size);
    value = value.substr(0, value.find('\0'));
    if (const auto at = parse_window_position(value))
        window.SetPosition(*at);
}

// ---------------------------------------------------------------------------
// Implementation

struct App_Impl_ {
    explicit App_Impl_(App& app);
    ~App_Impl_();

    void tick();
    void game_step();
    void process_input();
    void deliver(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
    void toggle_property_window();
    void toggle_editing();

    App& owner;
    ScreenSystem* screen_system = nullptr;
    ResourceManager* resources = nullptr;
    PropertyManagers managers;
    QuobelVisualHoldersManager visual_holders;
    Stopwatch focus;
    Stopwatch tick_clock;
    std::int64_t step = 10;
    std::int64_t fixed_step = 10;
    std::int64_t accumulated = 0;
    std::int64_t last_clock = 0;
    float dt = 0;
    bool dt_fixed = true;
    bool configuration_loaded = false;
    FrameRateCounter frames;
    // The layer sees the main window's messages (set once the window exists).
    bool window_hooked = false;
    std::string config_name = "config";
    std::string common_properties_path = "xml/properties.xml";
    std::string language_properties_path;
    std::vector<InputMessage> input;
    std::optional<std::string> application_config_path;
    std::optional<std::string> user_config_template_path;
    std::optional<std::string> user_config_path;
};

App_Impl_::App_Impl_(App& app) : owner(app)
{
    tick_clock.set_elapsed(0);
    // The thread is left free to run on any processor: the counters agree
    // across processors here.
    frames.start_frame();
    PropertyManagers::set_instance(&managers);
}

App_Impl_::~App_Impl_()
{
    managers.remove(common_property_manager_id);
    managers.remove(lang_property_manager_id);
    if (PropertyManagers::instance() == &managers)
        PropertyManagers::set_instance(nullptr);
    if (QuobelVisualHoldersManager::instance() == &visual_holders)
        QuobelVisualHoldersManager::set_instance(nullptr);
}

void App_Impl_::tick()
{
    ScopeProfiler scope("App_Impl_::tick()");
    {
        ScopeProfiler fps_scope("fps update");
        frames.update();
        frames.start_frame();
    }
    // The framework's variable steps (a demo keeps the fixed ones).
    if (owner.processUnfixed && !owner.recordingDemo && !owner.playingDemo) {
        step = owner.stepTime;
        game_step();
    } else {
        const std::int64_t now = static_cast<std::int64_t>(tick_clock.elapsed_ms());
        accumulated += now - last_clock;
        last_clock = now;
        if (dt_fixed) {
            // At most three steps; the surplus time is dropped.
            step = fixed_step;
            if (accumulated > 3 * fixed_step)
                accumulated = 3 * fixed_step;
            while (accumulated >= fixed_step) {
                accumulated -= fixed_step;
                game_step();
            }
        } else if (accumulated >= fixed_step) {
            step = accumulated;
            accumulated = 0;
            game_step();
        }
    }
    if (owner.can_close())
        owner.Shutdown();
}

void App_Impl_::game_step()
{
    if (Kivo::DDInterface* dd = owner.GetDDInterface(); dd != nullptr && dd->cursorDrawer)
        dd->cursorDrawer->Update(static_cast<float>(step) / 1000.0f);
    process_input();
    if (screen_system != nullptr) {
        dt = static_cast<float>(step) / 1000.0f;
        screen_system->calculate();
    }
}

void App_Impl_::process_input()
{
    ScopeProfiler scope("App_Impl_::process_input()");
    // Taken out first: a message that arrives while these are handled waits
    // for the next step.
    std::vector<InputMessage> queued;
    queued.swap(input);
    if (screen_system == nullptr)
        return;
    for (const InputMessage& m : queued)
        deliver(m.message, m.wparam, m.lparam);
}

void App_Impl_::deliver(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    screen_system->on_input_message(message, wparam, lparam);
}

void App_Impl_::toggle_property_window()
{
    if (PropertyWnd::visible()) {
        PropertyWnd::hide();
        if (save_window_pos) {
            owner.save_window_position();
            owner.center_window();
        }
        for (properties::PropertyManager* manager : {PropertyManagers::common(), PropertyManagers::language()})
            if (manager != nullptr)
                manager->save_if_modified();
        return;
    }
    if (!owner.windowed)
        owner.SwitchScreenMode(true, true, false);
    if (save_window_pos)
        owner.restore_window_position();
    PropertyWnd::show();
}

void App_Impl_::toggle_editing()
{
    // Only the layout editor the setting publishes: a manager installed for
    // other ends (a scripted run finds its controls through one) is no
    // editor for Ctrl+H to start.
    QuobelVisualHoldersManager* manager = QuobelVisualHoldersManager::instance();
    if (manager == nullptr || !use_visual_property_holders)
        return;
    if (manager->is_editing())
        manager->stop_editing();
    else
        manager->start_editing();
}

// ---------------------------------------------------------------------------
// App

App::App() : impl_(std::make_unique<App_Impl_>(*this))
{
    resourceManager = std::make_unique<ResourceManager>(this);
    impl_->resources = static_cast<ResourceManager*>(resourceManager.get());
}

App::~App()
{
    // Layout editing ends first, while the property window, the value
    // selecters and the widgets it works with are all still there.
    if (impl_->visual_holders.is_editing())
        impl_->visual_holders.stop_editing();
    if (save_window_pos && PropertyWnd::visible())
        save_window_position();
    if (properties::property_value_selecters() != nullptr)
        properties::clear_property_value_selecters();
    PropertyWnd::destroy_instance();
    impl_->window_hooked = false;
    widgetManager->RemoveAllWidgets(true, true);
    ConfigStore::user().save(user_config_path());
    a3d::release_hit_test_target();
    // The sounds loaded and playing belong to the sound manager, which goes
    // with the application: no sound or play id outlives it into the next one.
    reset_sound_state();
    impl_.reset();
}

void App::load_configuration()
{
    App_Impl_& d = *impl_;
    if (d.configuration_loaded)
        return;
    d.configuration_loaded = true;

    ConfigStore& application = ConfigStore::application();
    if (!application.load(application_config_path()))
        error_log().line() << "Cannot load application configuration file" << std::endl;
    // Written back only when a default was missing; ConfigStore::save logs
    // a folder that cannot be written.
    if (application.fill_defaults())
        application.save(application_config_path());

    ConfigStore& user = ConfigStore::user();
    // A user file that holds no setting (emptied, or no XML at all) counts as
    // missing: the first settings beside the executable stand in for it.
    const bool own = user.load(user_config_path()) && !user.empty();
    if (!own && !user.load(user_config_template_path()))
        error_log().line() << "Cannot load user configuration file" << std::endl;
    user.fill_defaults();
    user.save(user_config_path());
}

void App::init()
{
    App_Impl_& d = *impl_;
    load_configuration();
    // Rounded to whole milliseconds; a step below 1 ms (or no number) runs as 1 ms.
    const double ms = static_cast<double>(static_cast<float>(app_dt) * 1000.0f + 0.5f);
    std::int64_t step = 1;
    if (ms >= 1)
        step = ms < 1e9 ? static_cast<std::int64_t>(ms) : std::int64_t{1000000000};
    d.step = d.fixed_step = step;
    d.dt_fixed = app_dt_fixed;

    KivoAppBase::Init();
    if (shutdown)
        return;
    d.screen_system = create_screen_system();
    QuobelVisualHoldersManager::set_instance(use_visual_property_holders ? &d.visual_holders : nullptr);
    d.managers.add(common_property_manager_id, d.common_properties_path);
    d.managers.add(lang_property_manager_id, d.language_properties_path);
    if (auto* sounds = dynamic_cast<Kivo::DSoundManager*>(soundManager.get()))
        sounds->SetCacheFolder(user_data_path("cached"));
}

ScreenSystem* App::screen_system() const { return impl_->screen_system; }
ResourceManager* App::resource_manager() const { return impl_->resources; }
const std::vector<InputMessage>& App::input_queue() const { return impl_->input; }
std::int64_t App::step_ms() const { return impl_->step; }
float App::dt() const { return impl_->dt; }
float App::fps() const { return impl_->frames.fps(); }
float App::min_fps() const { return impl_->frames.min_fps(); }

void App::set_config_name(const std::string& name) { impl_->config_name = name; }
void App::set_common_properties_path(const std::string& path) { impl_->common_properties_path = path; }
void App::set_language_properties_path(const std::string& path) { impl_->language_properties_path = path; }

const std::string& App::application_config_path()
{
    std::optional<std::string>& path = impl_->application_config_path;
    if (!path) {
        const std::string folder = platform::ExecutableFolder();
        path = folder.empty() ? std::string("_vanto.cfg.xml") : folder + "config/" + impl_->config_name + ".cfg.xml";
    }
    return *path;
}

const std::string& App::user_config_template_path()
{
    std::optional<std::string>& path = impl_->user_config_template_path;
    if (!path) {
        const std::string folder = platform::ExecutableFolder();
        path = folder.empty() ? std::string("_vanto.cfg.xml")
                              : folder + "config/" + impl_->config_name + "_user.cfg.xml";
    }
    return *path;
}

const std::string& App::user_config_path()
{
    std::optional<std::string>& path = impl_->user_config_path;
    if (!path) {
        std::string name = impl_->config_name;
        if (name.empty())
            name = executable_base_name();
        if (name.empty())
            name = "config";
        path = user_data_path("config/" + name + "_user.cfg.xml");
    }
    return *path;
}

void App::save_window_position() { vanto::quobel::save_window_position(Settings(), companyName, mainWindow); }
void App::restore_window_position() { vanto::quobel::restore_window_position(Settings(), companyName, mainWindow); }
void App::center_window() { mainWindow.CenterInWorkArea(); }

bool App::tick_step()
{
    if (InLockstep()) {
        // The updates are the clock: one fixed game step for each update the
        // framework runs, and none while a replay holds, so a replay steps
        // the game as its recording did and a step-clock run as every other.
        if (!KivoAppBase::DoUpdateFrames())
            return false;
        impl_->step = impl_->fixed_step;
        impl_->game_step();
        if (can_close())
            Shutdown();
        return true;
    }
    impl_->tick();
    return KivoAppBase::DoUpdateFrames();
}

void App::make_window()
{
    KivoAppBase::CreateMainWindow();
    if (!mainWindow.IsOpen())
        return;
    impl_->window_hooked = true;
    mainWindow.TrackMouse(-1);
    if (windowed)
        center_window();
}

bool App::UpdateApp()
{
    ScopeProfiler scope("App::UpdateApp()");
    {
        ScopeProfiler base_scope("Base_::UpdateApp()");
        KivoAppBase::UpdateApp();
    }
    Stopwatch& focus = impl_->focus;
    if (!active && focus.is_paused()) {
        focus.set_elapsed(0);
        focus.resume();
    } else if (active && !focus.is_paused()) {
        focus.pause();
    }
    // Out of focus for a while: every update gives the processor away.
    if (!active && focus.elapsed_ms() > 5000) {
        ScopeProfiler sleep_scope("sleep");
        platform::Sleep(10);
    }
    return true;
}

// Input for the property window's panel: a pointer over it, or keys while
// it has the keyboard.  The game below does not get it too.
bool App::over_property_window(const platform::Event& event)
{
    // The panel may have come up without F9 (a right click in the layout
    // editor): it is known by its place in the widgets, not by the flag.
    if (!widgetManager)
        return false;
    const std::uint32_t m = event.message;
    if (m >= 0x100 && m <= 0x108) {
        const Kivo::Widget* focused = widgetManager->mFocusWidget;
        return focused != nullptr && focused->mZOrder == prop_wnd::window_z_order;
    }
    if ((m >= 0x200 && m <= 0x20D) || m == platform::msg::MouseWheel) {
        // The widgets take the message later: the point is the message's
        // own (a wheel's is the pointer's last place).
        int x = widgetManager->mLastMouseX;
        int y = widgetManager->mLastMouseY;
        if (m != platform::msg::MouseWheel) {
            x = platform::PointX(event.lParam);
            y = platform::PointY(event.lParam);
            widgetManager->RemapMouse(x, y);
        }
        const Kivo::Widget* under = widgetManager->HitTest(x, y, nullptr, nullptr);
        return under != nullptr && under->mZOrder == prop_wnd::window_z_order;
    }
    return false;
}

bool App::CanCloseHook()
{
    return !impl_->window_hooked || on_close_request();
}

void App::MessageHandledHook(const platform::Event& event)
{
    namespace msg = platform::msg;
    App_Impl_& d = *impl_;
    if (!d.window_hooked)
        return;
    switch (event.message) {
    case msg::MouseMove:
    case msg::MouseLeave:
        mainWindow.TrackMouse(mouse_hover_time);
        break;
    case msg::MouseHover:
        // Hover goes to the screens at once, never through the queue.
        if (d.screen_system != nullptr && !QuobelVisualHoldersManager::editing())
            d.deliver(event.message, event.wParam, event.lParam);
        return;
    case msg::KeyDown:
        if (event.wParam == platform::vk::F1 + 8)
            d.toggle_property_window();
        // Ctrl as the key messages so far left it, not as it is now: a
        // chord typed all at once has Ctrl up again before its H is handled.
        else if (event.wParam == kKeyH && ctrlDown)
            d.toggle_editing();
        break;
    default:
        break;
    }
    if (d.screen_system == nullptr || QuobelVisualHoldersManager::editing())
        return;
    if (over_property_window(event))
        return;
    const std::uint32_t m = event.message;
    const bool input = (m >= 0x200 && m <= 0x20D) || (m >= 0x100 && m <= 0x108) || m == msg::MouseWheel ||
                       m == msg::NcMouseMove || m >= 0x8000;
    if (input)
        d.input.push_back(InputMessage{m, static_cast<std::uint32_t>(event.wParam), static_cast<std::int32_t>(event.lParam)});
}

} // namespace vanto::quobel
