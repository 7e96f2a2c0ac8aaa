/*
 * Runs the application from resource loading through the logos to either the sample game or the
 * older sample screen, and decides when the run may end. PostInitHook() loads the skins and
 * records success in common_loaded, which Init() needs before it shows anything. The logos' finish
 * callback, or Init() directly when logos are off, then calls show_sample(). Flags in Parts carry
 * this progress to can_close() and to the frame counting in DrawDirtyStuff(). Screens live in
 * Parts while the stack refers to them, so release_screens() empties the stack before destroying
 * them.
 */
#include "game/base/Options.h"
#include "game/samples/VorlaneLayerApp.h"

#include "game/samples/SampleGame.h"
#include "game/samples/SampleGameContent.h"
#include "game/samples/SampleLoading.h"
#include "game/samples/SampleScreen.h"
#include "game/app/RunSupport.h"

#include "framework/display/DDImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/Widget.h"
#include "platform/system/HostLog.h"
#include "platform/text/CodePage.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "game/samples/RunSamples.h"
#include "quobel/gui/A3dCursorDrawer.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/gui/LogoFader.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"

#include <exception>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

using quobel::Skin;

constexpr const char* logo_picture = "data_logo/logo_studio";
constexpr const char* logo_animation = "data_logo/logo.a3d";
constexpr const char* cursor_animation = "data/images/welcome_pointer.a3d";

std::vector<std::uint32_t> make_icon()
{
    // Starts from all-zero pixels; the fill below covers 2 to 29 in both directions, which leaves
    // a border two pixels wide.
    std::vector<std::uint32_t> icon(32 * 32, 0x00000000);
    for (int y = 2; y < 30; ++y) {
        for (int x = 2; x < 30; ++x)
            icon[static_cast<std::size_t>(y * 32 + x)] = 0xFF1E2A38;
    }
    // A "V" in the middle.
    for (int y = 6; y < 26; ++y) {
        // The strokes move inwards one pixel every two rows: at y = 6 they start at x = 7 and 24,
        // at y = 25 the offset is 9 and they start at 16 and 15, so they meet.
        const int offset = (y - 6) / 2;
        for (int x : {7 + offset, 24 - offset}) {
            icon[static_cast<std::size_t>(y * 32 + x)] = 0xFFE8E0C8;
            // Each stroke is two pixels wide; the largest column written is 25, well inside the
            // row.
            icon[static_cast<std::size_t>(y * 32 + x + 1)] = 0xFFE8E0C8;
        }
    }
    return icon;
}

} // namespace

struct VorlaneLayerApp::Parts {
    explicit Parts(VorlaneLayerApp& app) : run(app) {}
    std::u16string user;
    RunSupport run;
    // Set by request_close() and never cleared; can_close() looks at it before anything else.
    bool close = false;
    bool common_loaded = false;
    bool design_mode = false;
    // Also set when the logos are skipped or the resources failed, since frame counting depends on
    // it.
    bool logos_done = false;
    bool logos_shown = true;
    bool sample_screens = false;
    bool game_shown = false; // the sample game's screen came onto the stack
    // Stays -1 until the resources have loaded, and request_close() plays nothing while it is
    // negative.
    int click_sound = -1;
    SampleScreenSystem* screens = nullptr; // owned by the framework's application
    std::unique_ptr<quobel::LogoFaderScreen> logos;
    std::unique_ptr<SampleScreen> sample;
    std::unique_ptr<SampleGameContent> game_content; // on the sample screen
    std::unique_ptr<SampleLoading> loading; // over the sample screen
};

VorlaneLayerApp::VorlaneLayerApp(std::u16string user_name) : parts_(std::make_unique<Parts>(*this))
{
    parts_->user = std::move(user_name);
}

VorlaneLayerApp::~VorlaneLayerApp() { release_screens(); }

// Can be called more than once: the destructor repeats it after an explicit call, and the cleared
// pointer and flag make the second run do nothing.
void VorlaneLayerApp::release_screens()
{
    // The screens leave the stack (and their controls the widget manager)
    // before the layer's application deletes the widgets that are left.
    // The game leaves first, so that its screen goes with the others.
    if (parts_->screens) {
        parts_->screens->session()->detach_game();
        parts_->screens->pop_all_screens();
        // Gives the system one more pass while the popped screen objects still exist; they are
        // destroyed only further down.
        parts_->screens->calculate();
        parts_->screens = nullptr; // the system stays with the framework's application, empty
    }
    // Reverse order of creation in show_sample(): the loading part is attached to the sample
    // screen's control and the content was built on that screen, so both go before it.
    parts_->loading.reset();
    parts_->game_content.reset();
    parts_->sample.reset();
    parts_->logos.reset();
    // Design mode writes back every text adopted, created or set in the run,
    // once, while the language skin is still there.
    if (parts_->design_mode && parts_->common_loaded && Skin::instance()) {
        // Cleared before the save, so a failed save is logged once and not tried again by the
        // destructor.
        parts_->design_mode = false;
        if (!Skin::instance()->save_language())
            platform::LogHostMessage("Could not save the language document");
    }
}

void VorlaneLayerApp::set_frame_limit(long frames) { parts_->run.set_frame_limit(frames); }
void VorlaneLayerApp::set_step_clock(long ms) { parts_->run.set_step_clock(ms); }
void VorlaneLayerApp::set_logos_shown(bool shown) { parts_->logos_shown = shown; }
void VorlaneLayerApp::set_sample_screens(bool on) { parts_->sample_screens = on; }
bool VorlaneLayerApp::sample_screens() const { return parts_->sample_screens; }
void VorlaneLayerApp::set_frame_hook(std::function<void(long)> hook) { parts_->run.set_frame_hook(std::move(hook)); }

void VorlaneLayerApp::request_close()
{
    // Further clicks after the first neither play the sound nor log again.
    if (parts_->close)
        return;
    parts_->close = true;
    if (parts_->click_sound >= 0)
        PlaySampleNoPan(parts_->click_sound);
    platform::LogHostMessage("Closed from the sample screen");
}

bool VorlaneLayerApp::close_requested() const { return parts_->close; }
bool VorlaneLayerApp::logos_done() const { return parts_->logos_done; }
SampleScreen* VorlaneLayerApp::sample_screen() const { return parts_->sample.get(); }
SampleGameScreen* VorlaneLayerApp::game_screen() const
{
    // The system pointer is null before make_game_screen_system() and after release_screens(), so
    // callers must expect null here.
    return parts_->screens ? parts_->screens->sample_screen() : nullptr;
}
SampleScreenSystem* VorlaneLayerApp::sample_screen_system() const { return parts_->screens; }
quobel::LogoFaderScreen* VorlaneLayerApp::logo_screen() const { return parts_->logos.get(); }
long VorlaneLayerApp::frames_presented() const { return parts_->run.frames_presented(); }
const std::vector<std::uint32_t>& VorlaneLayerApp::last_frame() const { return parts_->run.last_frame(); }
bool VorlaneLayerApp::write_last_frame(const std::string& path) const { return parts_->run.write_last_frame(path); }

namespace {

using SampleView = VorlaneLayerApp;

// Each entry holds a name, the message for a failed check and the test itself. Tests that use a
// screen check it for null first, so they fail instead of crashing while it is absent. "nodialog"
// and "nobox" also require the game screen: a missing game does not count as a closed dialog or
// box.
const Expectation<SampleView> sample_expectations[] = {
    {"sample", "the sample screen is not shown",
     [](const SampleView& a) {
         return a.sample_screen() != nullptr && a.screen_system()->top_screen() == a.sample_screen();
     }},
    {"tooltip", "no tooltip is shown",
     [](const SampleView& a) { return a.screen_system() != nullptr && a.screen_system()->current_tooltip() != nullptr; }},
    {"hand", "the hand cursor is not chosen", [](const SampleView& a) { return a.GetCursor() == Kivo::CURSOR_HAND; }},
    {"normal", "the normal cursor is not chosen",
     [](const SampleView& a) { return a.GetCursor() == Kivo::CURSOR_POINTER; }},
    {"game", "the game screen is not shown",
     [](const SampleView& a) { return a.game_screen() != nullptr && a.screen_system()->top_screen() == a.game_screen(); }},
    {"dialog", "the dialog is not shown",
     [](const SampleView& a) { return a.game_screen() != nullptr && a.game_screen()->dialog_shown(); }},
    {"nodialog", "the dialog is still shown",
     [](const SampleView& a) { return a.game_screen() != nullptr && !a.game_screen()->dialog_shown(); }},
    {"box", "the quit box is not open",
     [](const SampleView& a) { return a.game_screen() != nullptr && a.game_screen()->quit_box_open(); }},
    {"nobox", "the quit box is open",
     [](const SampleView& a) { return a.game_screen() != nullptr && !a.game_screen()->quit_box_open(); }},
    {"editing", "the layout editor is not editing",
     [](const SampleView&) { return quobel::QuobelVisualHoldersManager::editing(); }},
};

} // namespace

const std::vector<std::string_view>& sample_expectation_names()
{
    // Built at the first call and kept, so the returned reference stays valid for later callers.
    static const std::vector<std::string_view> names = expectation_names(sample_expectations);
    return names;
}

std::string VorlaneLayerApp::check_expectation(std::string_view name) const
{
    return vor_lane::check_expectation(sample_expectations, name, *this);
}

bool VorlaneLayerApp::can_close()
{
    // An explicit request wins in every state, including the sample-screen run, where no game is
    // attached and game_shown therefore stays false.
    if (parts_->close)
        return true;
    // Until the game's screen is on the stack (the logos, the queued push,
    // content that did not load) an empty stack does not end the run.
    if (!parts_->game_shown) {
        const auto& screen = parts_->screens ? parts_->screens->game_screen() : nullptr;
        // Once true this is not reset, so when the game screen later leaves the stack the decision
        // passes to the base class. The pass that first finds the screen still returns false.
        parts_->game_shown = screen != nullptr && parts_->screens->contains(*screen);
        return false;
    }
    return gui::App::can_close();
}

bool VorlaneLayerApp::on_close_request()
{
    // A non-null game_screen() implies that parts_->screens is set, so the second test can use it.
    // A screen that exists but is not shown cannot ask, and the window then closes directly.
    if (SampleGameScreen* screen = game_screen(); screen != nullptr && parts_->screens->game_screen_shown()) {
        screen->ask_to_quit();
        return false;
    }
    return true;
}

gui::GameScreenSystem* VorlaneLayerApp::make_game_screen_system()
{
    // Only a plain pointer is kept for later use; release_screens() clears it without deleting the
    // object.
    parts_->screens = new SampleScreenSystem(*this);
    return parts_->screens;
}

void VorlaneLayerApp::PostInitHook()
{
    // The base hook runs first, ahead of the window and resource manager being used here.
    quobel::App::PostInitHook();
    const auto icon = make_icon();
    // The last argument is the row length in bytes: 32 pixels of 4 bytes make 128.
    mainWindow.SetIcon(icon.data(), 32, 32, 32 * 4);

    // The property files are written back only in design mode.
    parts_->design_mode = design_mode_value.value();
    if (parts_->screens)
        parts_->screens->set_design_mode(parts_->design_mode);
    if (!parts_->design_mode)
        if (quobel::PropertyManagers* managers = quobel::PropertyManagers::instance())
            managers->set_read_only();

    // The "Common" group through the language skin, then the common skin; on
    // failure the error is logged and shown, and the window stays empty.
    std::string error;
    try {
        // The order matters: the language skin loads the group before the common skin is created
        // from the resource manager.
        Skin::instance()->load_resources("Common");
        // In design mode texts missing from the language are taken from the
        // English document as they are looked up.
        if (parts_->design_mode)
            Skin::instance()->load_language("xml_en/en.xml");
        Skin::create_common_instance(resourceManager.get());
        // Reached only when no step above threw, so a partial load counts as a failure.
        parts_->common_loaded = true;
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!parts_->common_loaded) {
        platform::LogHostMessage("Could not load the resource group Common: " + error);
        DoDialog(1, false, u"Vorlane", platform::Cp1251ToWide("The sample content did not load: " + error), u"", 0);
        return;
    }
    // From here on the common skin exists, which the cursor lookup below relies on.
    parts_->click_sound = resourceManager->GetSound("SOUND_CLICK");
    // The hand cursor, which buttons show, is the a3d ring.
    if (quobel::a3d::AnimationRef ring = Skin::common_instance()->get_a3d_animation(cursor_animation)) {
        SetCursorDrawer(Kivo::CURSOR_HAND, std::make_shared<quobel::A3DCursorDrawer>(ring));
        // Switched on only with a drawer in place; if the ring is missing, the run continues
        // without it and the failure is logged.
        customCursors = true;
    } else {
        platform::LogHostMessage(std::string("Could not load the cursor ") + cursor_animation);
    }
}

void VorlaneLayerApp::Init()
{
    quobel::App::Init();
    // The base Init() may already have asked for shutdown, and without a screen system there is
    // nothing to push onto.
    if (shutdown || screen_system() == nullptr)
        return;
    if (!parts_->common_loaded) {
        parts_->logos_done = true; // nothing to show: the frames count at once
        return;
    }
    if (parts_->logos_shown) {
        show_logos();
    } else {
        parts_->logos_done = true;
        show_sample();
    }
}

void VorlaneLayerApp::show_logos()
{
    // Kept in Parts and not destroyed when the logos end, because the finish callback runs from
    // this very screen; release_screens() frees it.
    parts_->logos = std::make_unique<quobel::LogoFaderScreen>(*parts_->screens);
    quobel::LogoFaderScreen& logos = *parts_->logos;
    // The raw pointer from GetImage() passes into a shared pointer, which deletes the picture with
    // its last user. A missing picture is logged and the ring is still tried.
    if (Kivo::DDImage* picture = GetImage(logo_picture))
        logos.add_image_logo(std::shared_ptr<Kivo::Image>(picture));
    else
        platform::LogHostMessage(std::string("Could not load the logo ") + logo_picture);
    if (quobel::a3d::AnimationRef ring = Skin::common_instance()->get_a3d_animation(logo_animation))
        logos.add_a3d_logo(ring);
    else
        platform::LogHostMessage(std::string("Could not load the logo ") + logo_animation);
    // Called again on every calculation until the screen is off the stack.
    logos.set_finish_callback([this] {
        if (parts_->logos_done)
            return;
        // Set before the pop and the next screen, so that a repeated callback returns above
        // instead of popping the new screen or showing a second one.
        parts_->logos_done = true;
        parts_->screens->pop_screen();
        show_sample();
    });
    parts_->screens->push_screen(logos);
}

void VorlaneLayerApp::show_sample()
{
    if (!parts_->sample_screens) {
        show_game();
        return;
    }
    // Both lambdas capture this application, which owns the screen and therefore outlives it.
    parts_->sample = std::make_unique<SampleScreen>(
        *parts_->screens, parts_->user, [this] { return dt(); }, [this] { request_close(); });
    parts_->game_content = std::make_unique<SampleGameContent>(*parts_->sample);
    parts_->screens->push_screen(*parts_->sample);
    // Attached last, to the control of the screen that was just created and pushed.
    parts_->loading = SampleLoading::attach(parts_->sample->control());
}

void VorlaneLayerApp::show_game()
{
    parts_->screens->sample_session().attach_sample_game(sample_badge_rect());
}

bool VorlaneLayerApp::DrawDirtyStuff()
{
    const bool presented = quobel::App::DrawDirtyStuff();
    if (!presented)
        return false;
    // Frames are reported only when one was really presented; the logos flag tells the run support
    // whether they count towards the limit. A true result ends the run.
    if (parts_->run.frame_presented(parts_->logos_done))
        Shutdown();
    return true;
}

bool VorlaneLayerApp::UpdateAppStep(bool* updated)
{
    // A local flag is used because `updated` may be null, while after_update_step() needs the
    // value in either case.
    bool stepped = false;
    const bool result = quobel::App::UpdateAppStep(&stepped);
    if (updated != nullptr)
        *updated = stepped;
    parts_->run.after_update_step(result, stepped);
    return result;
}

void VorlaneLayerApp::PreShutdownHook()
{
    quobel::App::PreShutdownHook();
    // Runs after the base hook and keeps the picture that last_frame() and write_last_frame() hand
    // out later.
    parts_->run.keep_last_frame(); // for a screenshot
}

} // namespace vanto::quobel_game::vor_lane
