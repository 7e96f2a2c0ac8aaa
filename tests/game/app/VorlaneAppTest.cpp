// The game's application: its screen system's session and game screen, the
// window's close request (the save first, a failed save, the exit survey and
// its link) and the exit status of a start.

#include "game/app/VorlaneApp.h"

#include "game/app/VorlaneScreenSystem.h"
#include "game/base/ExitSurveyOffer.h"
#include "game/base/Options.h"
#include "game/app/SurveyScreen.h"
#include "game/menu/MainMenuScreen.h"
#include "quobel/gui/A3dButton.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "quobel/ConfigStore.h"
#include "quobel/gui/Events.h"
#include "game/base/GamePaths.h"
#include "game/screens/GameScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/session/SavedGames.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/User.h"
#include "game_framework/screens/BaseGameScreen.h"

#include "framework/resources/ResourceTestSupport.h"
#include "game/session/SessionTestSupport.h"
#include "game_framework/screens/ScreensTestSupport.h"
#include "platform/Backend.h"
#include "platform/files/FileFaults.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/headless/HeadlessControl.h"
#include "quobel/AppPaths.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
namespace logic = vanto::quobel_game::logic;
namespace fw = vanto::quobel_game::gui;

namespace {

// The application made but not started (headless backend), with in-memory
// property managers, empty skins and a user folder in a scratch folder; its
// screen system is made as at start-up.
struct GameApplication : ::testing::Test {
    Kivo::testing::ResourceFiles files;
    vanto::quobel::PropertyManagers managers;
    // Taken when the fixture is constructed, before SetUp changes the current folder, so that
    // TearDown can go back to it.
    std::string old_folder = platform::CurrentDirectory();
    std::unique_ptr<VorlaneApp> app;
    // Survey offers and opened links go into one list, so a test can check their order as well as
    // their number.
    std::vector<std::string> trace;

    void SetUp() override
    {
        // The saved games' folder is fixed at its first use in the process:
        // the session tests' folder, whichever test comes first.
        (void)session_test::user_data_folder();
        (void)profiles_folder();
        ASSERT_TRUE(platform::StartBackend("headless"));
        ASSERT_TRUE(platform::SetCurrentDirectory(files.dir()));
        // The data folder is moved into the scratch folder before the paths are reset, so paths
        // worked out afterwards lie there and not in the real user's folder.
        setenv("XDG_DATA_HOME", (files.dir() + "/share").c_str(), 1);
        vanto::quobel::reset_paths();
        vanto::quobel::set_path_postfix("Tarvik/VorlaneAppTest/tansyworks");
        screens_test::use_blank_skin(files);
        app = std::make_unique<VorlaneApp>();
        app->width = 800;
        app->height = 600;
        app->companyName = "Tarvik";
        app->productName = "VorlaneAppTest";
        screens_test::install_memory_managers(managers);
        app->create_screen_system();
        // The link file and the opener are both replaced: a test writes its own link, and an
        // address that gets through is noted in trace and no browser is started.
        app->set_survey_url_path(files.Path("survey.url"));
        app->set_url_opener([this](std::string_view url) {
            trace.push_back("open " + std::string(url));
            return true;
        });
        // Clears what the headless backend has recorded so far, so a test counts only its own
        // message boxes.
        platform::headless::ResetRecords();
    }
    void TearDown() override
    {
        // Faults are set for the whole process, so they are cleared here even when a test stopped
        // early.
        platform::ClearFileFaults();
        // The application is already gone in the test that resets it, and a SetUp that stopped
        // early leaves no screen system, so both are tested for.
        if (VorlaneScreenSystem* screens = app ? app->vorlane_screen_system() : nullptr) {
            screens->session()->detach_game();
            screens->session()->set_user(nullptr);
        }
        vanto::quobel::Skin::destroy_instances();
        app.reset();
        // The managers are a member of the fixture and die after TearDown, so the shared pointer
        // to them has to be cleared first.
        vanto::quobel::PropertyManagers::set_instance(nullptr);
        // The scratch folder is left before the fixture's files object is destroyed.
        platform::SetCurrentDirectory(old_folder);
        platform::StopBackend();
        vanto::quobel::reset_paths();
    }

    VorlaneScreenSystem& screens() { return *app->vorlane_screen_system(); }
    GameSession& session() { return *screens().game_session(); }

    // A user playing a game whose screen is shown.
    std::shared_ptr<logic::User> play()
    {
        auto user = std::make_shared<logic::User>(u"Ann", "21");
        session().set_user(user);
        auto game = std::make_shared<Game>();
        // A score that a new game would hardly have, so a loaded game can be told to be this one.
        game->score = 17;
        session().attach_game(game, true);
        // Attaching the game only asks for its screen; the push is carried out by the next frame.
        screens().calculate();
        EXPECT_TRUE(screens().game_screen_shown());
        return user;
    }
    // A survey that is made by its first offer; the offer is traced.
    void survey_on()
    {
        // The first hook tells whether the survey has been made and the second makes it. While the
        // first answers false, a close request offers the survey and keeps the window open.
        app->set_exit_survey(ExitSurvey{[this] { return survey_made; },
                                        [this] {
                                            // Whether the saved game exists is looked up at the
                                            // moment of the offer, which is how a test sees that
                                            // the save came before the survey.
                                            trace.push_back(saved_now() ? "survey after save" : "survey");
                                            survey_made = true;
                                            return true;
                                        },
                                        {}});
    }
    // Looks for the file of user_, so a test has to store the user that play() returns; without
    // one the answer is false.
    bool saved_now() const { return user_ && platform::FileExists(saved_game_files(*user_).game); }
    void write_link(const std::string& text) { files.Write("survey.url", text); }

    bool survey_made = false;
    std::shared_ptr<logic::User> user_;
};

} // namespace

TEST_F(GameApplication, TheScreenSystemMakesTheGameSessionAndTheChosenGameScreen)
{
    ASSERT_NE(app->vorlane_screen_system(), nullptr);
    EXPECT_NE(screens().game_session(), nullptr);
    const std::shared_ptr<fw::BaseGameScreen> plain = screens().create_game_screen();
    EXPECT_NE(dynamic_cast<GameScreen*>(plain.get()), nullptr) << "without a maker the game's own screen";

    std::shared_ptr<fw::BaseGameScreen> made;
    screens().set_game_screen_maker([&](VorlaneScreenSystem& system) {
        EXPECT_EQ(&system, &screens());
        made = std::make_shared<fw::BaseGameScreen>(system);
        return made;
    });
    // Attaching the game now has to go through the maker, so the screen shown must be the very
    // object it returned.
    play();
    EXPECT_EQ(screens().game_screen(), made);
}

TEST_F(GameApplication, ACloseDuringTheGameSavesItAndWithoutSurveyEndsTheRun)
{
    user_ = play();
    // True lets the window close and the run end; false keeps it open.
    EXPECT_TRUE(app->on_close_request());
    ASSERT_TRUE(saved_now());
    auto loaded = std::dynamic_pointer_cast<Game>(load_game(*user_));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->score, 17);
    EXPECT_TRUE(trace.empty()) << "no survey, no link";
}

// The end of the session (logout, SIGTERM) cannot be refused: the running
// game is saved before the run ends, and no survey is offered.
TEST_F(GameApplication, TheEndOfTheSessionSavesTheRunningGameAndEndsTheRun)
{
    // The survey is switched on so that the empty trace at the end proves it was passed over and
    // not just missing.
    survey_on();
    user_ = play();
    // The event goes through the window procedure, as the platform would deliver it, and not
    // through on_close_request(), whose answer could hold the run open.
    app->WndProc(platform::Event{app->mainWindow.Id(), platform::msg::EndSession, 1, 0});
    EXPECT_TRUE(app->shutdown);
    ASSERT_TRUE(saved_now());
    auto loaded = std::dynamic_pointer_cast<Game>(load_game(*user_));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->score, 17);
    EXPECT_TRUE(trace.empty()) << "no survey, no link";
}

TEST_F(GameApplication, ACloseFromTheMenuSavesNothing)
{
    // A user is logged in and a game is attached, but its screen's push waits.
    user_ = std::make_shared<logic::User>(u"Bo", "22");
    session().set_user(user_);
    session().attach_game(std::make_shared<Game>(), false);
    ASSERT_FALSE(screens().game_screen_shown());
    survey_on();

    EXPECT_FALSE(app->on_close_request()) << "the survey is shown first";
    EXPECT_FALSE(saved_now());
    EXPECT_EQ(trace, std::vector<std::string>{"survey"});
}

TEST_F(GameApplication, WithTheSurveyTheFirstCloseSavesAndShowsItAndTheSecondSavesOpensTheLinkAndEnds)
{
    user_ = play();
    survey_on();
    write_link("[InternetShortcut]\r\nURL=https://example.org/exit-survey\r\n");

    EXPECT_FALSE(app->on_close_request());
    EXPECT_EQ(trace, std::vector<std::string>{"survey after save"});

    // With the first save deleted, the file can be there again only if the second close wrote it.
    platform::DeleteFile(saved_game_files(*user_).game);
    EXPECT_TRUE(app->on_close_request());
    EXPECT_TRUE(saved_now()) << "saved again";
    EXPECT_EQ(trace, (std::vector<std::string>{"survey after save", "open https://example.org/exit-survey"}));
}

TEST_F(GameApplication, TheMenusExitOffersTheSurvey)
{
    survey_on();
    MainMenuScreen menu(screens());
    screens().push_screen(menu);
    // The menu is built over several frames. The limit makes a menu that never gets ready fail at
    // the check below and not hang the test.
    for (int i = 0; i < 200 && !menu.menu_built(); ++i)
        screens().calculate();
    ASSERT_TRUE(menu.menu_built());
    ASSERT_TRUE(menu.exit_button() && menu.exit_button()->click_callback());
    EXPECT_TRUE(trace.empty());
    // The button's callback is called directly, so no mouse position or layout plays a part.
    menu.exit_button()->click_callback()();
    EXPECT_EQ(trace, std::vector<std::string>{"survey"});
}

// The offer that the task sets' end makes reaches the living application
// only: once it is gone nothing is offered (and nothing reaches a freed
// application).
TEST_F(GameApplication, TheGamesSurveyOfferIsTheApplicationsWhileItLives)
{
    survey_on();
    EXPECT_TRUE(offer_exit_survey());
    EXPECT_EQ(trace, std::vector<std::string>{"survey"});
    // Destroying the application must also take back the offer it registered, since
    // offer_exit_survey() is a free function that can still be called afterwards.
    app.reset();
    EXPECT_FALSE(offer_exit_survey());
    EXPECT_EQ(trace, std::vector<std::string>{"survey"});
}

TEST_F(GameApplication, ASurveyLinkToAnythingButTheWebIsNotOpenedAndTheCloseStillEnds)
{
    survey_on();
    // The survey counts as already shown, so each close goes straight on to the link. The three
    // files give a refused address, a section without an address and an empty text.
    survey_made = true;
    for (const char* link : {"URL=file:///usr/bin/xterm\n", "[InternetShortcut]\n", ""}) {
        trace.clear();
        write_link(link);
        EXPECT_TRUE(app->on_close_request()) << link;
        EXPECT_TRUE(trace.empty()) << link;
    }
}

TEST_F(GameApplication, ACloseWhoseSaveFailedIsRefusedOnceWithThePlayerToldAndTheNextCloseQuits)
{
    user_ = play();
    survey_on();
    // The save writes to this temporary name, so the fault makes the writing itself fail.
    platform::SetFileFault(platform::FileFaultStep::Write, "game.sav.tmp");

    EXPECT_FALSE(app->on_close_request());
    EXPECT_EQ(platform::headless::ShownMessageBoxes().size(), 1u) << "the player is told";
    EXPECT_TRUE(trace.empty()) << "no survey over the failure";
    EXPECT_NE(session().game(), nullptr) << "the game is kept";

    // The fault is still set, so the second save fails too. The player is told again, which makes
    // two boxes, but this time the close goes through so that a disk that stays bad cannot hold
    // the player in the game.
    EXPECT_TRUE(app->on_close_request()) << "the second close quits";
    EXPECT_EQ(platform::headless::ShownMessageBoxes().size(), 2u);
    EXPECT_TRUE(trace.empty());
}

TEST_F(GameApplication, ASaveThatWorksAgainEndsTheRefusalSoALaterFailureIsRefusedAgain)
{
    user_ = play();
    platform::SetFileFault(platform::FileFaultStep::Write, "game.sav.tmp");
    EXPECT_FALSE(app->on_close_request());
    platform::ClearFileFaults();
    // The window stays open; the player goes on and closes again later.
    app->set_exit_survey(ExitSurvey{[] { return false; }, [] { return true; }, {}});
    // This answer is false because of the survey, not the save. The good save in between is what
    // forgets the first refusal: without that, the failure below would be the second in a row and
    // would quit.
    EXPECT_FALSE(app->on_close_request()) << "saved, then the survey";
    EXPECT_TRUE(saved_now());
    platform::SetFileFault(platform::FileFaultStep::Write, "game.sav.tmp");
    EXPECT_FALSE(app->on_close_request()) << "a new failure is refused once more";
}

// A failed start exits 1; one that found the game running and handed over
// exits 2, so a script started beside a running game cannot pass for a run.
TEST(StartExitStatus, AFailedStartExitsNonZero)
{
    struct Case {
        bool initialised;
        std::optional<int> exit_code;
        StartOutcome outcome;
        int status;
    };
    // The exit code decides first: 1 is a failure whether or not the start was initialised. Code 0
    // without initialisation means the start was handed over, and neither code nor initialisation
    // is again a failure.
    const std::vector<Case> cases = {
        {true, std::nullopt, StartOutcome::ran, 0},
        {true, 0, StartOutcome::ran, 0},
        {false, 0, StartOutcome::handed_over, 2},
        {false, 1, StartOutcome::fatal_failure, 1},
        {true, 1, StartOutcome::fatal_failure, 1},
        {false, std::nullopt, StartOutcome::fatal_failure, 1},
    };
    for (const Case& c : cases) {
        const StartOutcome outcome = start_outcome(c.initialised, c.exit_code);
        // The -1 only stands for a missing code in the failure message.
        EXPECT_EQ(outcome, c.outcome) << c.initialised << " " << c.exit_code.value_or(-1);
        EXPECT_EQ(exit_status(outcome), c.status) << c.initialised << " " << c.exit_code.value_or(-1);
    }
}

TEST_F(GameApplication, AFatalFrameworkExitEndsTheRunInsteadOfTheProcessAndIsKept)
{
    EXPECT_EQ(app->start_outcome(), StartOutcome::fatal_failure) << "not initialised";
    app->DoExit(1);
    EXPECT_TRUE(app->shutdown);
    // The code of the first failure must survive, or a shutdown that ends quietly would turn the
    // status back to 0 or 2.
    app->DoExit(0);
    EXPECT_EQ(app->exit_code(), 1) << "a later quiet exit keeps the failure";
    EXPECT_EQ(exit_status(app->start_outcome()), 1);
}

TEST_F(GameApplication, AParameterTheFrameworkRefusesEndsTheStartAsAFailureNotAHandOver)
{
    app->HandleCmdLineParam("-record", "");
    EXPECT_FALSE(app->shutdown) << "a known parameter starts the run";
    app->HandleCmdLineParam("-bogus", "");
    EXPECT_TRUE(app->shutdown);
    // The code has to be 1 here: the application is not initialised, and with code 0 the same
    // start would be taken for a hand-over.
    EXPECT_EQ(app->exit_code(), 1);
    EXPECT_EQ(exit_status(app->start_outcome()), 1) << "not the running copy's status 2";
}

TEST_F(GameApplication, TheExitSurveyShowsOnceGoesAfterFiveSecondsOrAClickAndOpensItsLinkOnce)
{
    // The setting lies in a store shared by the process, and sync() brings the value object into
    // line with it, so both steps are needed at each change.
    vanto::quobel::ConfigStore::application().set_config_bool("app/@survey_mode", true);
    survey_mode_value.sync();
    // The picture's size comes back below as the survey screen's dimensions, 40 by 30.
    files.Png("survey.png", 40, 30);
    struct Case {
        const char* what;
        bool by_click;
        const char* link;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"five seconds", false, "URL=https://example.org/exit-survey\n", {"open https://example.org/exit-survey"}},
        {"a click", true, "URL=https://example.org/exit-survey\n", {"open https://example.org/exit-survey"}},
        {"a file link", false, "URL=file:///usr/bin/xterm\n", {}},
    };
    for (const Case& c : cases) {
        trace.clear();
        write_link(c.link);
        // A new run for each case, because a run shows its survey only once.
        ExitSurveyRun run(
            screens(),
            [this](std::string_view url) {
                trace.push_back("open " + std::string(url));
                return true;
            },
            files.Path("survey.url"));
        app->set_exit_survey(run.hooks());

        EXPECT_FALSE(app->on_close_request()) << c.what << ": the survey shows and the window stays";
        // The screen asked for by the close request is on top only after a frame.
        screens().calculate();
        ASSERT_NE(run.screen(), nullptr) << c.what;
        EXPECT_EQ(screens().top_screen(), run.screen().get()) << c.what;
        EXPECT_EQ(run.screen()->dimensions(), (vanto::math::Dimensions2<int>{40, 30}));
        // The screen is still up and this run's survey has been made, so a second request is
        // turned down.
        EXPECT_FALSE(show_survey_screen()) << "once a run";
        if (c.by_click) {
            vanto::quobel::Input input;
            input.set_position({10, 10});
            vanto::quobel::SelectPressEvent press(input);
            screens().dispatch_event(press);
        } else {
            int frames = 0;
            // Frames are run until the screen's own time is used up; the limit ends the loop if
            // the time never falls.
            for (; frames < 2000 && run.screen()->time_left() > 0.0f; ++frames)
                screens().calculate();
            EXPECT_LT(frames, 2000) << c.what;
        }
        // The survey screen has been told to go, and these frames let the screen system take it
        // off.
        screens().calculate();
        screens().calculate();
        EXPECT_NE(screens().top_screen(), run.screen().get()) << c.what;
        EXPECT_EQ(trace, c.opened) << c.what;
        // With these hooks the link was opened, or refused, when the screen went, so the later
        // close only has to end the run and must leave trace as it was.
        EXPECT_TRUE(app->on_close_request()) << c.what << ": a later close quits";
        EXPECT_EQ(trace, c.opened) << c.what << ": without opening the link again";
        // The run is destroyed at the end of this pass, so the application must let go of its
        // hooks first.
        app->set_exit_survey({});
    }
    // Put back for the tests that run later in the same process.
    vanto::quobel::ConfigStore::application().set_config_bool("app/@survey_mode", false);
    survey_mode_value.sync();
}

TEST_F(GameApplication, WithoutTheSettingOrThePictureThereIsNoSurvey)
{
    ExitSurveyRun run(screens(), [this](std::string_view url) {
        trace.push_back("open " + std::string(url));
        return true;
    });
    survey_mode_value.sync();
    EXPECT_FALSE(show_survey_screen()) << "the setting is off";
    vanto::quobel::ConfigStore::application().set_config_bool("app/@survey_mode", true);
    survey_mode_value.sync();
    // The setting is on now, but this test has written no survey.png, so the survey still cannot
    // be shown.
    EXPECT_FALSE(show_survey_screen()) << "no picture";
    // A request that was turned down does not use up the run's one survey.
    EXPECT_FALSE(run.made());
    vanto::quobel::ConfigStore::application().set_config_bool("app/@survey_mode", false);
    survey_mode_value.sync();
}
