// The layer's application: configuration files, the fixed-step tick, the
// input queue and the main window's design keys, on the manual clock and
// the headless backend.

#include "quobel/App.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/system/Clock.h"
#include "platform/system/SettingsStore.h"
#include "platform/window/Events.h"
#include "platform/window/Input.h"
#include "quobel/AppPaths.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/PropertyWnd.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/RectanglePropertyHolder.h"
#include "FakePropertyWindow.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "framework/resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vanto::quobel;
namespace msg = platform::msg;
namespace hl = platform::headless;
using platform_test::ScratchFolder;

namespace {

// Counts the game steps and the step length each saw.
class CountingScreens : public ScreenSystem {
public:
    // The reference is kept, not a copy. It stays valid because TestApp owns these screens as a
    // member, and members are destroyed before their App base.
    CountingScreens(Kivo::WidgetManager& widgets, ResourceManager* resources, const App& app)
        : ScreenSystem(widgets, resources), app_(app)
    {
    }
    std::vector<float> dts;

protected:
    // The base step runs first, then the step length is noted. One entry per game step makes the
    // size of dts a step counter, which is what update_after() relies on.
    void on_calculate() override
    {
        ScreenSystem::on_calculate();
        dts.push_back(app_.dt());
    }

private:
    const App& app_;
};

// Stands in for a program built on App: the decisions a program would make about screens, closing
// and exit become flags and counters that the tests set and read.
class TestApp : public App {
public:
    // The folder is joined to "settings" without a separator, so it has to bring its own trailing
    // one for the settings to land inside it.
    TestApp(const std::string& folder, bool with_screens) : with_screens_(with_screens)
    {
        SetSettingsFolder(folder + "settings");
        singleInstanceFolder = folder;
        productName = "AppTest";
        companyName = "Tarvik";
        registryKey = "Tarvik\\AppTest";
    }

    // The caller gets a plain pointer while ownership stays in the screens member. Without screens
    // both are null, so a test started that way must not use update_after(), which reads
    // app->screens.
    ScreenSystem* create_screen_system() override
    {
        if (!with_screens_)
            return nullptr;
        screens = std::make_unique<CountingScreens>(*widgetManager, resource_manager(), *this);
        return screens.get();
    }
    bool can_close() override { return close_now; }
    // Counts before answering, so a refused request leaves a trace as well.
    bool on_close_request() override
    {
        ++close_requests;
        return allow_close;
    }
    void CloseRequestHook() override { ++closes; }
    // Records the exit instead of leaving the process, which would end the whole test run.
    void DoExit(int) override { shutdown = true; }
    // With framework_idle the framework's own update does nothing.
    using App::UpdateAppStep;
    // The caller may pass null, so the flag is written only after a check. In idle mode the step
    // still reports an update and success, but does no work that could blur what a test measures.
    bool UpdateAppStep(bool* updated) override
    {
        if (!framework_idle)
            return App::UpdateAppStep(updated);
        if (updated != nullptr)
            *updated = true;
        return true;
    }
    bool framework_idle = false;

    std::unique_ptr<CountingScreens> screens;
    bool close_now = false;
    bool allow_close = true;
    // Read together with closes: a refused request raises this one alone, a forced close raises
    // closes alone.
    int close_requests = 0;
    int closes = 0;

private:
    bool with_screens_;
};

// Each test gets a headless backend, a clock it moves itself and a data folder of its own. The
// application is not made here, so that a test can first write configuration files or set the step
// length.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is switched before any application exists, so that an application made later
        // reads manual time from its first moment on.
        platform::SetManualClock(true);
        ASSERT_TRUE(platform::StartBackend("headless"));
        hl::ResetRecords();
        platform::ClearEvents();
        // The product path stays fixed once it has been asked for. So the variable is set first,
        // then the old paths are forgotten, and the postfix is given last; otherwise a folder from
        // an earlier test could stay in force.
        setenv("XDG_DATA_HOME", (dir / "share").c_str(), 1);
        reset_paths();
        set_path_postfix("Tarvik/AppTest");
        // One configuration name per test: the application file lies beside
        // the test executable, which tests run in parallel share.
        config_name = std::string("apptest_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override
    {
        // The application goes first, while the backend, the manual clock and the paths it was
        // started with are still in place.
        app.reset();
        // The step length is global and outlives the application. 0.032 is the default that the
        // configuration test expects to find.
        set_app_dt(0.032f);
        // These two files lie beside the executable, outside the scratch folder, so they have to
        // be deleted by name.
        platform::DeleteFile(application_file());
        platform::DeleteFile(template_file());
        platform::ClearEvents();
        platform::StopBackend();
        platform::SetManualClock(false);
        reset_paths();
    }

    std::string application_file() const { return platform::ExecutableFolder() + "config/" + config_name + ".cfg.xml"; }
    // Has the file name of the user file but lies beside the executable: the fallback for a user
    // file that is missing or holds no setting.
    std::string template_file() const { return platform::ExecutableFolder() + "config/" + config_name + "_user.cfg.xml"; }
    // The folders in the middle must match the postfix given in SetUp().
    std::string user_file() const { return dir / ("share/Tarvik/AppTest/config/" + config_name + "_user.cfg.xml"); }

    // An application file with these settings.
    void write_application_settings(const std::vector<std::pair<std::string, std::string>>& settings)
    {
        // Has to be called before the application loads its configuration, since a second load
        // does nothing. The store is a local one, so the settings reach the application through
        // the file alone.
        ConfigStore store;
        for (const auto& [path, value] : settings)
            store.set(path, ConfigAttribute(value));
        // In a helper, a failed ASSERT leaves just the helper; the test that called it goes on
        // with the failure recorded.
        ASSERT_TRUE(store.save(application_file()));
    }

    // A new application is built before the assignment destroys the old one. Tests that start a
    // second one therefore call app.reset() first, so that two never exist at once.
    TestApp& make_app(bool with_screens = true)
    {
        app = std::make_unique<TestApp>(dir.path(), with_screens);
        // The name decides which files are read, so it is set before init() or
        // load_configuration() runs.
        app->set_config_name(config_name);
        return *app;
    }
    TestApp& start_app(bool with_screens = true)
    {
        TestApp& a = make_app(with_screens);
        a.init();
        // Drops the events the start-up left behind, so that a test sees just those it causes
        // itself.
        platform::ClearEvents();
        return a;
    }

    // Moves the clock and runs one framework update; the game steps it ran.
    int update_after(std::uint32_t ms)
    {
        // Time passes first, then a single update spends it. With a 10 ms step, 45 ms give 3, the
        // cap for one update, and not 4. Needs an application with screens.
        platform::AdvanceManualClock(ms);
        const std::size_t before = app->screens->dts.size();
        app->DoUpdateFrames();
        return static_cast<int>(app->screens->dts.size() - before);
    }

    // Calls the window procedure directly, past the platform's event queue. The message is dealt
    // with before this returns, and the keyboard state that platform::IsKeyDown() reports does not
    // change.
    void send(std::uint32_t message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0)
    {
        app->WndProc(platform::Event{app->mainWindow.Id(), message, wparam, lparam});
    }

    ScratchFolder dir;
    std::string config_name;
    std::unique_ptr<TestApp> app;
};

} // namespace

TEST_F(AppFixture, ConfigurationFilesAreWrittenOnceWithTheirDefaults)
{
    // No init() here: loading the configuration is enough to write both files.
    TestApp& a = make_app();
    a.load_configuration();
    EXPECT_EQ(a.application_config_path(), application_file());
    EXPECT_EQ(a.user_config_path(), user_file());
    ASSERT_TRUE(platform::FileExists(application_file())) << "the defaults are written back";
    EXPECT_TRUE(platform::FileExists(user_file())) << "the user file is written at every start";
    ConfigStore reread;
    ASSERT_TRUE(reread.load(application_file()));
    EXPECT_FLOAT_EQ(reread.get_float("app/@dt", 0), 0.032f);
    EXPECT_TRUE(reread.exists("app/@dt_fixed"));

    // With both files gone, their absence after the second call proves that it wrote nothing.
    platform::DeleteFile(application_file());
    platform::DeleteFile(user_file());
    a.load_configuration();
    EXPECT_FALSE(platform::FileExists(application_file())) << "a second call does nothing";
    EXPECT_FALSE(platform::FileExists(user_file()));
}

TEST_F(AppFixture, UserSettingsFallBackToTheFileBesideTheExecutable)
{
    ConfigStore shipped;
    shipped.set_int("options/@volume", 7);
    ASSERT_TRUE(shipped.save(template_file()));
    make_app().load_configuration();
    EXPECT_EQ(ConfigStore::user().get_int("options/@volume", 0), 7);
    ConfigStore written;
    ASSERT_TRUE(written.load(user_file()));
    EXPECT_EQ(written.get_int("options/@volume", 0), 7);

    // The user's own file wins from then on.
    app.reset();
    // The store still holds the 7 loaded above. Saving 3 to the user file alone leaves the two
    // files in disagreement, which shows which of them wins.
    written.set_int("options/@volume", 3);
    ASSERT_TRUE(written.save(user_file()));
    make_app().load_configuration();
    EXPECT_EQ(ConfigStore::user().get_int("options/@volume", 0), 3);

    // A user file that holds no setting counts as missing.
    for (const char* bytes : {"", "\x01\x02 not a settings file", "<?xml version=\"1.0\"?>\n<root/>\n"}) {
        // Three ways of holding no setting: an empty file, bytes that are not XML, and well-formed
        // XML with an empty root.
        app.reset();
        std::ofstream(user_file(), std::ios::binary | std::ios::trunc) << bytes;
        make_app().load_configuration();
        EXPECT_EQ(ConfigStore::user().get_int("options/@volume", 0), 7) << '"' << bytes << '"';
        ConfigStore rewritten;
        // The file is read again because the value in memory does not show whether the user file
        // was replaced too.
        ASSERT_TRUE(rewritten.load(user_file()));
        EXPECT_EQ(rewritten.get_int("options/@volume", 0), 7) << '"' << bytes << '"';
    }
}

TEST_F(AppFixture, StepLengthIsTheConfiguredDtInWholeMilliseconds)
{
    struct Case {
        float dt;
        std::int64_t ms;
    };
    // The length is rounded to the nearest millisecond and is at least 1: 10.4 gives 10, 10.6
    // gives 11, while 0.4 would round to 0 and -500 is negative, so both become 1.
    const Case cases[] = {{0.032f, 32}, {0.0104f, 10}, {0.0106f, 11}, {0.0004f, 1}, {-0.5f, 1}};
    for (const Case& c : cases) {
        set_app_dt(c.dt);
        TestApp& a = start_app();
        EXPECT_EQ(a.step_ms(), c.ms) << "dt " << c.dt;
        // A step runs once that much time has passed, with dt in seconds.
        update_after(200);  // three steps, nothing left over
        // Counted after the 200 ms. At 32 ms a step, three steps use 96 and the other 104 are
        // dropped, so exactly c.ms more must bring exactly one step.
        const std::size_t before = a.screens->dts.size();
        update_after(static_cast<std::uint32_t>(c.ms));
        ASSERT_EQ(a.screens->dts.size(), before + 1) << "dt " << c.dt;
        EXPECT_FLOAT_EQ(a.screens->dts.back(), static_cast<float>(c.ms) / 1000.0f);
        app.reset();
        // The start wrote its step length into this file. Left there, it would be read by the next
        // pass in place of the value given to set_app_dt().
        platform::DeleteFile(application_file());
    }
}

TEST_F(AppFixture, FixedStepsRunAtMostThreePerUpdateAndDropTheRest)
{
    set_app_dt(0.01f);
    start_app();
    struct Row {
        const char* name;
        std::uint32_t advance;
        int steps;
    };
    // The rows build on each other, so their order matters. After the drop, 9 ms give nothing and
    // 1 more makes 10, one step. Then 25 ms give two steps and leave 5, 4 more make 9, and the
    // last 1 completes a step.
    const Row rows[] = {
        {"start: capped at three steps, nothing left", 100, 3},
        {"45 ms stall: three steps", 45, 3},
        {"the remaining 15 ms were dropped", 9, 0},
        {"one step due", 1, 1},
        {"25 ms: two steps", 25, 2},
        {"5 ms kept", 4, 0},
        {"5 + 4 + 1", 1, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(update_after(row.advance), row.steps) << row.name;
    // However long the stall was, no step was stretched to cover it.
    for (float dt : app->screens->dts)
        EXPECT_FLOAT_EQ(dt, 0.01f);
}

TEST_F(AppFixture, WithoutFixedStepsOneStepRunsForAllTheTimeGathered)
{
    // Without fixed steps this is the least time for a step, not its length. 40 ms run as one
    // step, 3 ms are too few, and 9 more make a single step of 12.
    set_app_dt(0.01f);
    write_application_settings({{"app/@dt_fixed", "false"}});
    TestApp& a = start_app();
    EXPECT_EQ(update_after(40), 1);
    EXPECT_EQ(update_after(3), 0) << "3 ms carried over";
    EXPECT_EQ(update_after(9), 1);
    EXPECT_EQ(a.step_ms(), 12);
    EXPECT_FLOAT_EQ(a.screens->dts.back(), 0.012f);
}

TEST_F(AppFixture, UnfixedFrameworkModeRunsOneStepOfTheFrameworksTime)
{
    TestApp& a = start_app();
    // In this mode the step length comes from stepTime and not from the clock. The clock stands
    // still below, yet each update runs a step, even one of 0 ms.
    a.processUnfixed = true;
    for (int ms : {7, 0, 23}) {
        a.stepTime = ms;
        EXPECT_EQ(update_after(0), 1) << ms;
        EXPECT_EQ(a.step_ms(), ms);
        EXPECT_FLOAT_EQ(a.screens->dts.back(), static_cast<float>(ms) / 1000.0f);
    }
}

TEST_F(AppFixture, CanCloseEndsTheApplicationAfterTheTick)
{
    TestApp& a = start_app();
    // An update with can_close() still false shows that ticking alone does not end the
    // application.
    update_after(5);
    EXPECT_FALSE(a.shutdown);
    a.close_now = true;
    update_after(5);
    EXPECT_TRUE(a.shutdown);
}

TEST_F(AppFixture, OnlyInputMessagesAreQueuedAndHandedOverAtTheNextStep)
{
    TestApp& a = start_app();
    struct Case {
        std::uint32_t message;
        bool queued;
    };
    // Several codes sit on both sides of a limit: 0x020D is queued and 0x020E is not, 0x0108 is
    // and 0x0109 is not. MouseHover is left out because it goes to the screens at once.
    const Case cases[] = {
        {msg::MouseMove, true},   {0x020D, true},         {0x020E, false},        {msg::KeyDown, true},
        {0x0108, true},           {0x0109, false},        {0x00FF, false},        {msg::NcMouseMove, true},
        {msg::MouseHover, false}, {msg::MouseLeave, false}, {msg::Paint, false},  {0x7FFF, false},
        {msg::App, true},         {0xC123, true},         {msg::MouseWheel, true},
    };
    for (const Case& c : cases) {
        // No step runs inside the loop, so the queue keeps growing and each message is judged by
        // the change in size.
        const std::size_t before = a.input_queue().size();
        send(c.message, 0, platform::PackPoint(5, 6));
        EXPECT_EQ(a.input_queue().size(), before + (c.queued ? 1 : 0)) << std::hex << c.message;
    }
    // Stops the test here on an empty queue, since front() must not be called on one.
    ASSERT_FALSE(a.input_queue().empty());
    EXPECT_EQ(a.input_queue().front().message, msg::MouseMove);
    EXPECT_EQ(a.input_queue().front().lparam, platform::PackPoint(5, 6));

    // 40 ms are more than the default step of 32, so a step is due and takes the queue.
    update_after(40);
    EXPECT_TRUE(a.input_queue().empty()) << "handed to the screen system";
}

namespace {

// A screen with one control that has a tooltip, over skins read from an
// empty skin file.
class TooltipScreens : public AppFixture {
protected:
    // Covers x 100 to 180 and y 100 to 130, so a hover at (120, 110) falls on it. It accepts
    // whatever event it is offered but reports none as handled.
    class Button : public Control {
    public:
        explicit Button(Control& parent) : Control(&parent, "", lang_property_manager_id)
        {
            set_position({100, 100});
            set_dimensions({80, 30});
        }
        AcceptResult accepts(const events::Event&) override { return true; }
        HandleResult handle(const events::Event&) override { return false; }
    };
    // Sets its own size because the skin file written by the fixture has an empty root and
    // describes no skin.
    class Tip : public Tooltip {
    public:
        Tip() : Tooltip("no/skin") { set_dimensions({60, 20}); }
    };

    void SetUp() override
    {
        AppFixture::SetUp();
        // The skin paths given below are relative, so the current folder has to be the one that
        // holds the test's files.
        ASSERT_TRUE(platform::SetCurrentDirectory(files.dir()));
        files.Write("xml/skin.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root></root>\n");
        Skin::set_language_id("en");
        // Skin keeps its settings in static state that outlives the test, so the old value is
        // saved before it is cleared.
        old_data_folder = Skin::data_folder();
        Skin::set_data_folder("");
        Skin::set_layout_size(640, 480);
        Skin::set_language_properties_path("xml/skin.xml");
        Skin::set_common_properties_path("xml/skin.xml");
        Skin::set_language_document_path("");
    }
    void TearDown() override
    {
        Skin::destroy_instances();
        Skin::set_data_folder(old_data_folder);
        AppFixture::TearDown();
        // Restored last, after the application is gone, because the application's own start
        // changes the current folder as well.
        platform::SetCurrentDirectory(old_folder);
    }

    Kivo::testing::ResourceFiles files;
    // Taken while the fixture is constructed, before SetUp() moves elsewhere.
    std::string old_folder = platform::CurrentDirectory();
    std::string old_data_folder;
};

} // namespace

TEST_F(TooltipScreens, HoverReachesTheScreensAtOnceAndOtherInputAtTheNextStep)
{
    set_app_dt(0.01f);
    // Not start_app(), because the property paths have to be set between making the application
    // and init().
    TestApp& a = make_app();
    a.set_common_properties_path(files.Path("xml/skin.xml"));
    a.set_language_properties_path(files.Path("xml/skin.xml"));
    a.init();
    // The framework's start moved into the executable's folder.
    ASSERT_TRUE(platform::SetCurrentDirectory(files.dir()));
    Skin::create_instance(nullptr);
    Skin::create_common_instance(nullptr);
    BasicScreen screen(*a.screens, "");
    screen.control().set_dimensions({640, 480});
    Button button(screen.control());
    auto tip = std::make_shared<Tip>();
    button.set_tooltip(tip);
    a.screens->push_screen(screen);
    // Three steps run and the remaining time is dropped, so each update_after(10) below brings
    // exactly one step.
    update_after(200);

    send(msg::KeyDown, 'A');
    EXPECT_FALSE(a.screens->input().key_down('A')) << "waits for the step";
    EXPECT_EQ(a.input_queue().size(), 1u);
    send(msg::MouseHover, 0, platform::PackPoint(120, 110));
    EXPECT_EQ(a.screens->current_tooltip(), tip) << "shown without a step";
    EXPECT_EQ(update_after(10), 1);
    EXPECT_TRUE(a.input_queue().empty());
    EXPECT_TRUE(a.screens->input().key_down('A'));

    // Out of the client area: the tooltip goes at the next step.
    send(msg::NcMouseMove, 0, platform::PackPoint(900, 110));
    // The move is queued like other input, so the tooltip is still there until the step handles
    // it.
    EXPECT_EQ(a.screens->current_tooltip(), tip);
    EXPECT_EQ(update_after(10), 1);
    EXPECT_EQ(a.screens->current_tooltip(), nullptr);

    // The screen and the button are locals of this test, while the application lives until
    // TearDown(). The screen therefore has to leave the screen system here.
    a.screens->pop_screen();
    update_after(10);
}

TEST_F(AppFixture, NothingIsQueuedWithoutAScreenSystem)
{
    TestApp& a = start_app(false);
    EXPECT_EQ(a.screen_system(), nullptr);
    send(msg::MouseMove);
    send(msg::KeyDown, 'A');
    EXPECT_TRUE(a.input_queue().empty());
    // Called directly, since update_after() would read the missing screens. The update has to cope
    // with having no screen system.
    a.DoUpdateFrames();
}

TEST_F(AppFixture, CtrlHTogglesLayoutEditingWhichHoldsTheInput)
{
    write_application_settings({{"app/@use_visual_property_holders", "true"}});
    TestApp& a = start_app();
    QuobelVisualHoldersManager* manager = QuobelVisualHoldersManager::instance();
    ASSERT_NE(manager, nullptr);

    send(msg::KeyDown, 'H');
    EXPECT_FALSE(manager->is_editing()) << "H alone";
    // Injected keys change the keyboard state and arrive through PumpEvents(), unlike those from
    // send(). KeyA + 7 is the letter H.
    hl::InjectKey(platform::vk::Control, true);
    hl::InjectKey(platform::vk::KeyA + 7, true);
    a.PumpEvents();
    EXPECT_TRUE(manager->is_editing());
    // Measured after the toggle, because the messages before it may have been queued.
    const std::size_t queued = a.input_queue().size();
    send(msg::MouseMove);
    EXPECT_EQ(a.input_queue().size(), queued) << "nothing queued while editing";

    // Ctrl was never released, so H alone completes the chord a second time.
    hl::InjectKey(platform::vk::KeyA + 7, true);
    a.PumpEvents();
    EXPECT_FALSE(manager->is_editing());

    // Destroyed here and not in TearDown(), so that the test can check that both instances are
    // gone with it.
    app.reset();
    EXPECT_EQ(QuobelVisualHoldersManager::instance(), nullptr);
    EXPECT_EQ(PropertyManagers::instance(), nullptr);
}

// Ctrl counts as held from its key message on, whatever the keyboard says
// when the H is handled: a chord typed all at once has let Ctrl go by then.
TEST_F(AppFixture, CtrlHTogglesEditingByTheCtrlOfTheKeyMessages)
{
    write_application_settings({{"app/@use_visual_property_holders", "true"}});
    TestApp& a = start_app();
    QuobelVisualHoldersManager* manager = QuobelVisualHoldersManager::instance();
    ASSERT_NE(manager, nullptr);

    // The whole chord in one batch, as a tool types it.
    const platform::VirtualKey h = 'H';
    // All four messages are waiting before the first is handled, so by the time H is, the keyboard
    // already shows Ctrl as up.
    for (const auto& [key, down] : {std::pair{platform::vk::Control, true}, std::pair{h, true}, std::pair{h, false},
                                    std::pair{platform::vk::Control, false}})
        hl::InjectKey(key, down);
    a.PumpEvents();
    EXPECT_TRUE(manager->is_editing()) << "the chord typed at once";

    // Ctrl's message came, the keyboard has it up.
    send(msg::KeyDown, platform::vk::Control);
    // Makes sure of the precondition: if the keyboard had Ctrl down, the next check would prove
    // nothing about the messages.
    ASSERT_FALSE(platform::IsKeyDown(platform::vk::Control));
    send(msg::KeyDown, 'H');
    EXPECT_FALSE(manager->is_editing()) << "Ctrl's message was not counted";
    send(msg::KeyUp, 'H');
    send(msg::KeyUp, platform::vk::Control);
    // Editing is off at this point. Had Ctrl's release been missed, this H would switch it on
    // again.
    send(msg::KeyDown, 'H');
    EXPECT_FALSE(manager->is_editing()) << "H after Ctrl's release";
}

namespace {

// Writes into a vector that the test owns, so what was heard can still be read after the manager
// is gone.
class DeselectionLog : public QuobelVisualHoldersEventListener {
public:
    explicit DeselectionLog(std::vector<std::string>& log) : log_(log) {}
    void on_deselected(RectanglePropertyHolderBase* h) override { log_.push_back(h->name() + " deselected"); }

private:
    std::vector<std::string>& log_;
};

} // namespace

// Editing ends before the property window goes: the selected holders hear
// that they are deselected, and the window is not made again afterwards.
TEST_F(AppFixture, DestroyingWhileEditingDeselectsTheHoldersBeforeThePropertyWindowGoes)
{
    quobel_test::FakePropertyWindow window;
    quobel_test::InstalledPropertyWindow installed(window);
    write_application_settings({{"app/@use_visual_property_holders", "true"}});
    start_app();
    QuobelVisualHoldersManager* manager = QuobelVisualHoldersManager::instance();
    ASSERT_NE(manager, nullptr);
    // The holder's store outlives the application, as the holder does here.
    const PropertyManagers::ManagerPtr store = PropertyManagers::instance()->managers().at(common_property_manager_id);
    auto holder = std::make_unique<RectanglePropertyHolder>(
        "screen/a", true, vanto::math::Point2<int>(10, 10),
                                                            vanto::math::Dimensions2<int>(50, 50));
    std::vector<std::string> log;
    manager->add_listener(holder.get(), std::make_shared<DeselectionLog>(log));
    // Editing starts with the nodes selected in the property window, which is how the holder comes
    // to be selected without a click.
    window.selection = vanto::prop_wnd::NodeList{holder->properties()};
    manager->start_editing();
    ASSERT_TRUE(manager->is_editing());
    // Counted once editing is on, so that loads needed to begin it do not matter; from here on the
    // number must stand still.
    const int loads = quobel_test::InstalledPropertyWindow::loads();

    app.reset();
    EXPECT_EQ(log, std::vector<std::string>{"screen/a deselected"});
    EXPECT_EQ(quobel_test::InstalledPropertyWindow::loads(), loads) << "the destroyed window was made again";
    // Released by hand because log, declared later, would otherwise be destroyed before the
    // holder.
    holder.reset();
}

TEST_F(AppFixture, CloseRequestsAskTheApplicationUnlessForced)
{
    TestApp& a = start_app();
    a.allow_close = false;
    send(msg::Close, 0);
    // The window procedure only puts the request off; the question and the closing happen when
    // deferred messages are processed.
    a.ProcessDeferredMessages(false);
    EXPECT_EQ(a.close_requests, 1);
    EXPECT_EQ(a.closes, 0) << "refused";
    EXPECT_FALSE(a.shutdown);

    // A wparam of 1 marks a forced close. allow_close is still false, so the close going through
    // shows that the answer was not sought.
    send(msg::Close, 1);
    a.ProcessDeferredMessages(false);
    EXPECT_EQ(a.close_requests, 1) << "a forced close is not asked";
    EXPECT_EQ(a.closes, 1);
    EXPECT_TRUE(a.shutdown);
}

TEST_F(AppFixture, WindowPositionIsStoredAsLeftAndTop)
{
    TestApp& a = start_app();
    platform::SettingsStore& store = a.Settings();
    const std::string key = "Software\\Tarvik\\CommonParam\\AppPos";
    struct Case {
        const char* text;
        platform::Point expected;
    };
    const platform::Point start{30, 40};
    // Either a semicolon or a comma separates the numbers, and blanks may stand before each
    // number. A blank before the separator, a missing number or a letter makes the text
    // unreadable, and the window stays at start.
    const Case cases[] = {
        {"100; 200", {100, 200}}, {"100;200", {100, 200}}, {"  -5,  7", {-5, 7}}, {"-5 , 7", start},
        {"100", start},           {"", start},             {"x; 200", start},
        {"100;", start},
    };
    for (const Case& c : cases) {
        // Put back before each case, so that a refused text shows as an unmoved window and not as
        // the position of the case before.
        a.mainWindow.SetPosition(start);
        ASSERT_TRUE(store.WriteString(key, "", c.text, true));
        a.restore_window_position();
        EXPECT_EQ(a.mainWindow.Position(), c.expected) << '"' << c.text << '"';
    }

    a.mainWindow.SetPosition(start);
    // 8 characters and 300 blanks make 308, past the limit of 255.
    ASSERT_TRUE(store.WriteString(key, "", "100; 200" + std::string(300, ' '), true));
    a.restore_window_position();
    EXPECT_EQ(a.mainWindow.Position(), start) << "more than 255 bytes cannot be read";
    ASSERT_TRUE(store.WriteNumber(key, "", 5));
    a.restore_window_position();
    EXPECT_EQ(a.mainWindow.Position(), start) << "not a text";

    a.mainWindow.SetPosition(platform::Point{37, 41});
    a.save_window_position();
    std::string text;
    ASSERT_TRUE(store.ReadString(key, "", text));
    EXPECT_EQ(text, "37; 41");
}

TEST_F(AppFixture, TheWindowIsCentredAndF9RestoresItsStoredPosition)
{
    // Set before the start, which does the centring. The work area runs from y 40 to 1000, so the
    // top is 40 + (960 - 480) / 2 = 280, and the left is (1600 - 640) / 2 = 480.
    hl::SetDesktop(platform::Size{1600, 1000}, platform::Rect{0, 40, 1600, 1000});
    write_application_settings({{"app/@save_window_pos", "true"}});
    TestApp& a = start_app();
    // 640 x 480 without a frame, centred in the work area.
    EXPECT_EQ(a.mainWindow.Position(), (platform::Point{480, 280}));

    // Stored after the start, so the centred position above cannot have come from it. F1 + 8 is
    // F9.
    ASSERT_TRUE(a.Settings().WriteString("Software\\Tarvik\\CommonParam\\AppPos", "", "100;200", true));
    send(msg::KeyDown, platform::vk::F1 + 8);
    EXPECT_EQ(a.mainWindow.Position(), (platform::Point{100, 200}));
}

// Without the property-window module F9 still leaves full screen, and
// nothing is shown.
TEST_F(AppFixture, F9WithoutThePropertyModuleLeavesFullScreenAndShowsNothing)
{
    TestApp& a = start_app();
    // Leaves windowed mode, so that the first F9 has something to undo.
    a.SwitchScreenMode(false, false, false);
    ASSERT_FALSE(a.windowed);
    send(msg::KeyDown, platform::vk::F1 + 8);
    EXPECT_TRUE(a.windowed);
    EXPECT_FALSE(PropertyWnd::visible());
    send(msg::KeyDown, platform::vk::F1 + 8);
    EXPECT_TRUE(a.windowed) << "the second press changes nothing either";
    EXPECT_FALSE(PropertyWnd::visible());
}

TEST_F(AppFixture, IdleSleepStartsFiveSecondsAfterTheFocusWasLost)
{
    TestApp& a = start_app();
    // With the framework's step idle, the time an update takes on the manual clock is the sleep
    // alone.
    a.framework_idle = true;
    // One update with the focus and one without let the application see the change; the five
    // seconds run from the update that notices it.
    a.active = true;
    a.UpdateApp();
    a.active = false;
    a.UpdateApp();  // the focus stopwatch starts
    auto update_ms = [&] {
        const std::uint32_t start = platform::TickCount();
        a.UpdateApp();
        return platform::TickCount() - start;
    };
    // 4000 ms are short of the five seconds; the 1100 that follow make 5100, and the sleep begins.
    platform::AdvanceManualClock(4000);
    EXPECT_EQ(update_ms(), 0u);
    platform::AdvanceManualClock(1100);
    EXPECT_EQ(update_ms(), 10u) << "the platform's sleep";
    EXPECT_EQ(update_ms(), 10u);

    a.active = true;
    a.UpdateApp();
    platform::AdvanceManualClock(6000);
    EXPECT_EQ(update_ms(), 0u) << "not while the window has the focus";
    // The stopwatch starts afresh with this loss. The 6000 ms spent with the focus do not count
    // towards the five seconds.
    a.active = false;
    EXPECT_EQ(update_ms(), 0u) << "the focus was lost just now";
}

TEST(FrameRate, CountsFramesPerSecondAndTheLongestFrame)
{
    platform::SetManualClock(true);
    {
        FrameRateCounter counter;
        // Before the first frame there is no longest frame to divide by, and the answer is 0.
        EXPECT_EQ(counter.min_fps(), 0.0f);
        // The clock moves between start_frame() and update(), so ms is the length of the frame
        // that update() closes.
        auto frame = [&](std::uint32_t ms) {
            platform::AdvanceManualClock(ms);
            counter.update();
            counter.start_frame();
        };
        // 50 frames of 10 ms make exactly 500 ms, which is not yet enough; the 51st goes past it
        // and gives 100 frames a second.
        for (int i = 0; i < 50; ++i)
            frame(10);
        EXPECT_EQ(counter.fps(), 0.0f) << "half a second has not passed";
        frame(10);
        EXPECT_FLOAT_EQ(counter.fps(), 100.0f);
        EXPECT_FLOAT_EQ(counter.min_fps(), 100.0f);
        // One frame of 40 ms sets the minimum at once: 1000 / 40 = 25.
        frame(40);
        EXPECT_FLOAT_EQ(counter.min_fps(), 25.0f);
        // The longest frame counts for two seconds.
        for (int i = 0; i < 150; ++i)
            frame(10);
        // 510 + 40 + 1500 ms make 2050 since the counter was made. The two seconds are over, so
        // the 40 ms frame no longer counts and 10 ms is the longest again.
        EXPECT_FLOAT_EQ(counter.min_fps(), 100.0f);
        EXPECT_NEAR(counter.fps(), 100.0f, 0.5f);
    }
    // The inner block has ended the counter by now, so it never sees the clock change back to real
    // time.
    platform::SetManualClock(false);
}
