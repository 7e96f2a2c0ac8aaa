// The duel in the whole game: a game saved in round 0 of a duel is
// continued, the duel screen opens again by itself with the saved sides,
// rounds play, the result closes and pays the prize, and the town comes
// back with its music.

#include "../app/RunGameHarness.h"

#include "game/app/InputScript.h"
#include "game/app/ScriptExpectations.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel_screens/DuelScreen.h"
#include "game/duel_screens/SpellsBook.h"
#include "game/hero/HeroSceneObject.h"
#include "game/music/MusicPlayer.h"
#include "game_framework/screens/MessageBoxControl.h"

#include <vector>

using namespace run_game_test;

namespace {

// Runs the whole game twice over one installation: save_mid_duel() leaves a saved duel behind, and
// the test's own run then continues it. The tests steer a run through its hook, which is called
// again and again while the game runs. The hooks therefore keep their progress in captured locals
// and return early until the state they wait for is there.
struct DuelRun : RunGameHarness {
    void SetUp() override
    {
        RunGameHarness::SetUp();
        install_game();
    }

    // Null while there is no game or scene yet, as at the main menu. The hooks ask anew on each
    // call and keep no pointer between frames, so a scene that is replaced leaves none of them
    // stale.
    static vl::DuelOpponentsSceneObject* duel_of(const vl::GameRunView& view)
    {
        vl::Game* game = game_of(view);
        return game && game->current_scene ? game->current_scene->duel_opponents().get() : nullptr;
    }

    // A first start whose close saves the town in round 0 of a duel with
    // the first opponent, "mira"; with `learn_duel_spells` the hero has
    // finished learning every duel spell of the level before it.
    void save_mid_duel(bool learn_duel_spells = false)
    {
        RunSettings settings;
        bool set = false;
        settings.hook = [&](const vl::GameRunView& view, const FrameView& seen) {
            vl::DuelOpponentsSceneObject* duel = duel_of(view);
            // The hook keeps being called, so the flag lets it write the duel just once. Before
            // the opponents are loaded there is nobody to build the other side from.
            if (!seen.running || set || duel == nullptr || duel->opponents_count() == 0)
                return;
            set = true;
            vl::Scene& scene = *game_of(view)->current_scene;
            duel->duel.in_progress = true;
            duel->duel.round = 0;
            duel->duel.hero = vl::make_hero_stats(*scene.hero());
            duel->duel.opponent = duel->make_opponent_stats();
            // A new side would have the 30 of the opponent's record; 21 shows the next run whether
            // it got the saved side.
            duel->duel.opponent.set_stat("morale", 21.0f);
            if (learn_duel_spells) {
                // As the last lesson leaves it: the progress at the spell's
                // learn units.
                vl::SpellsSceneObject& spells = *scene.spells();
                for (std::uint32_t i = 0; i < spells.spell_count("duel"); ++i)
                    if (const vl::SpellDataProp* spell = spells.spell_at("duel", i))
                        spells.set_learn_progress("duel", spell->name, spell->learn_units);
            }
        };
        const RunResult first = run(settings);
        // A fatal assert returns from the function it stands in, which is why this helper returns
        // void. It ends the helper, not the test that called it.
        ASSERT_EQ(first.status, 0);
        ASSERT_TRUE(set) << "the town never ran with its opponents";
    }
};

} // namespace

TEST_F(DuelRun, ContinueReopensTheSavedDuelWhichPlaysToItsResultAndGivesTheTownBack)
{
    save_mid_duel();

    // Several defaults are values the checks reject, such as round 99, music -1 and
    // preloaded_after true, so a step that is never reached cannot pass as a good reading.
    struct Seen {
        bool reopened = false;
        bool in_progress = false;
        std::uint32_t round = 99;
        std::string opponent;
        float opponent_morale = 0;
        int music = -1;
        bool preloaded = false;
        std::array<float, 4> bars{};
        std::uint32_t bar_pixel = 0;
        std::uint32_t rounds_played = 0;
        bool result_shown = false;
        float money_before = 0, earned_before = 0, prize = 0;
        float money_after = 0, earned_after = 0;
        bool taken_down = false;
        int music_after = -1;
        bool preloaded_after = true;
    } seen;
    RunSettings settings;
    settings.close_after_town_frames = 0;
    settings.frame_limit = 3000;
    bool chosen = false;
    int step = 0;
    // A small state machine: a call does at most one step and returns, so the game gets frames in
    // between to show, play out or take down what the step started. If a step's condition never
    // comes true, frame_limit bounds the run and the defaults in seen fail the checks.
    settings.hook = [&](const vl::GameRunView& view, const FrameView&) {
        vl::MainMenuScreen* menu = view.menu;
        // chosen keeps continue_game() to one call, since the menu can still be there on later
        // frames before the game exists.
        if (!chosen && menu != nullptr && menu->menu_built() && game_of(view) == nullptr) {
            chosen = true;
            menu->continue_game();
            return;
        }
        vl::DuelOpponentsSceneObject* duel = duel_of(view);
        if (duel == nullptr)
            return;
        // Read from the duel on each call: the pointer is empty before the screen opens and again
        // after it is taken down, and cases 0 and 4 wait for just that.
        const std::shared_ptr<vl::DuelScreenControl2>& screen = duel->duel_screen();
        vl::HeroSceneObject& hero = *game_of(view)->current_scene->hero();
        switch (step) {
        case 0:
            if (!screen)
                return;
            seen.reopened = true;
            seen.in_progress = duel->duel.in_progress;
            seen.round = duel->duel.round;
            seen.opponent = duel->duel.opponent.name();
            seen.opponent_morale = duel->duel.opponent.stat("morale");
            seen.music = session_of(view)->music_player().state();
            seen.preloaded = duel->preload().preloaded();
            ++step;
            return;
        case 1: {
            // The bars as presented: the hero's morale bar is drawn at its
            // layout place.
            seen.bars = screen->bar_progress();
            // Pixels are stored row by row, so the index below is x 530, y 706. If the frame is
            // too small, bar_pixel stays 0 and the later check that red exceeds blue fails,
            // instead of a read past the end.
            const platform::headless::Frame frame = platform::headless::LastFrame();
            if (frame.width >= 1024 && frame.height >= 768)
                seen.bar_pixel = frame.pixels[static_cast<std::size_t>(706) * frame.width + 530];
            screen->skip_round();
            ++step;
            return;
        }
        case 2:
            if (screen->round_renderable())
                return; // the round's timeline plays
            seen.rounds_played = duel->duel.round;
            // Taken before the win, because the prize is paid when the result closes; the
            // differences to the readings in case 4 are then the payment alone.
            seen.money_before = hero.money();
            seen.earned_before = hero.money_earned();
            seen.prize = screen->prize();
            screen->cheat_win();
            ++step;
            return;
        case 3:
            if (!screen->result_box())
                return;
            seen.result_shown = true;
            screen->result_box()->on_button("ok");
            ++step;
            return;
        case 4:
            if (screen)
                return;
            seen.taken_down = true;
            seen.money_after = hero.money();
            seen.earned_after = hero.money_earned();
            seen.music_after = session_of(view)->music_player().state();
            seen.preloaded_after = duel->preload().preloaded();
            ++step;
            platform::headless::InjectClose();
            return;
        default:
            return;
        }
    };
    const RunResult next = run(settings);
    EXPECT_EQ(next.status, 0);

    ASSERT_TRUE(seen.reopened) << "Continue did not reopen the duel";
    EXPECT_TRUE(seen.in_progress);
    EXPECT_EQ(seen.round, 0u);
    EXPECT_EQ(seen.opponent, "mira");
    EXPECT_FLOAT_EQ(seen.opponent_morale, 21.0f) << "the saved side, not a new one";
    EXPECT_EQ(seen.music, vl::MusicPlayer::duel);
    EXPECT_TRUE(seen.preloaded);
    EXPECT_FLOAT_EQ(seen.bars[2], 21.0f / 30.0f) << "mira's morale of her record's 30";
    const std::uint32_t red = (seen.bar_pixel >> 16) & 0xFF, blue = seen.bar_pixel & 0xFF;
    EXPECT_GT(red, blue) << "the hero's morale bar is drawn at its place";
    EXPECT_EQ(seen.rounds_played, 1u);
    EXPECT_TRUE(seen.result_shown);
    ASSERT_TRUE(seen.taken_down);
    EXPECT_FLOAT_EQ(seen.money_after - seen.money_before, seen.prize);
    EXPECT_FLOAT_EQ(seen.earned_after - seen.earned_before, seen.prize);
    EXPECT_EQ(seen.music_after, vl::MusicPlayer::in_game);
    EXPECT_FALSE(seen.preloaded_after) << "the duel window's resources are given back";
}

TEST_F(DuelRun, AScriptSeesTheDuelReopenDrawsOverItAndSeesItGo)
{
    save_mid_duel();
    const char* const text = "1 wait mainmenu\n"
                             "+1 click root/gui/main_menu/start\n"
                             "+1 wait newcontinue 5\n"
                             "+1 click root/gui/new_or_continue_game/continue\n"
                             "+1 wait duel\n"
                             "+0 expect duel\n"
                             "+3 snapshot duel_frame.png\n"
                             "+1 press 300 340\n"
                             "+1 drag 380 420\n"
                             "+1 drag 460 500\n"
                             "+1 release 520 560\n"
                             "+1 expect duel\n"
                             "+1 wait noduel\n"
                             "+0 expect noduel\n"
                             "+1 close\n";
    std::string error;
    RunSettings settings;
    settings.script = vl::parse_input_script(text, error, vl::game_expectation_names());
    ASSERT_TRUE(settings.script) << error;
    settings.close_after_town_frames = 0;
    settings.frame_limit = 3000;
    // Once the stroke is drawn the duel is won and its result closed.
    int duel_frames = 0;
    bool pressed = false;
    // The script and this hook share the work: the script enters the duel and draws, and the hook
    // ends the duel so that the script's wait for noduel can come true. duel_frames grows only
    // while the screen exists, so seven such frames pass before the win.
    settings.hook = [&](const vl::GameRunView& view, const FrameView&) {
        vl::DuelOpponentsSceneObject* duel = duel_of(view);
        const auto screen = duel ? duel->duel_screen() : nullptr;
        if (!screen || ++duel_frames < 8)
            return;
        if (!pressed) {
            pressed = true;
            screen->cheat_win();
        } else if (screen->result_box()) {
            screen->result_box()->on_button("ok");
        }
    };
    const RunResult next = run(settings);
    EXPECT_EQ(next.status, 0);
    EXPECT_TRUE(pressed) << "the duel never opened";
    // With the variable set, the snapshot is copied to the path it holds. Overwriting has to be
    // asked for, since copy_file otherwise fails on an existing target.
    if (const char* keep = std::getenv("VORLANE_KEEP_DUEL_FRAME"))
        fs::copy_file(install / "duel_frame.png", keep, fs::copy_options::overwrite_existing);
}

TEST_F(DuelRun, TheBookListsTheLearnedSampleSpellsAndAFireBallDrawnInTheAreaIsCast)
{
    save_mid_duel(true);

    // A V, fire_ball's shape, drawn inside the draw area (256, 300, 512 x
    // 384) one pointer event a frame.
    std::vector<platform::Point> stroke;
    // Down from (400, 380) to (460, 480), then up to (520, 380). The second loop starts at 1 so
    // that the corner is not sent twice, which makes 11 + 10 = 21 points.
    for (int i = 0; i <= 10; ++i)
        stroke.push_back({400 + i * 6, 380 + i * 10});
    for (int i = 1; i <= 10; ++i)
        stroke.push_back({460 + i * 6, 480 - i * 10});

    std::vector<std::string> listed;
    std::vector<bool> entry_learned;
    std::string cast;
    std::uint32_t round_after = 0;
    bool result_closed = false;
    RunSettings settings;
    settings.close_after_town_frames = 0;
    bool chosen = false;
    int duel_frames = 0;
    std::size_t next_point = 0;
    bool pointer_placed = false;
    settings.hook = [&](const vl::GameRunView& view, const FrameView&) {
        vl::MainMenuScreen* menu = view.menu;
        if (!chosen && menu != nullptr && menu->menu_built() && game_of(view) == nullptr) {
            chosen = true;
            menu->continue_game();
            return;
        }
        vl::DuelOpponentsSceneObject* duel = duel_of(view);
        const auto screen = duel ? duel->duel_screen() : nullptr;
        // No screen means either that the duel has not opened yet or that it is over;
        // result_closed tells the two apart, and just the second closes the game.
        if (!screen) {
            if (result_closed)
                platform::headless::InjectClose();
            return;
        }
        if (++duel_frames == 1) {
            listed = screen->parts().book->spells();
            // The learned marks are in the concrete book's entries, hence the cast. With another
            // type of book entry_learned stays empty and fails the comparison with seven trues.
            if (const auto* book = dynamic_cast<vl::SpellsBookControl*>(screen->parts().book.get()))
                for (const vl::SpellsBookControl::SpellEntry& entry : book->entries)
                    entry_learned.push_back(entry.learned);
            return;
        }
        // The drawing area fades in before it takes a stroke.
        if (next_point == 0 && !screen->parts().drawing->is_fully_shown())
            return;
        // Index 0 presses, indexes 1 to 19 move and index 20 releases. next_point then equals the
        // stroke's size, and later calls go on to the result of the drawing.
        if (next_point < stroke.size()) {
            const platform::Point p = stroke[next_point];
            if (!pointer_placed) {
                // The pointer comes to the stroke's start before the press.
                pointer_placed = true;
                platform::headless::InjectMouseMove(p);
                return;
            }
            if (next_point == 0)
                platform::headless::InjectMouseButton(platform::MouseButton::Left, true, p);
            else if (next_point + 1 == stroke.size())
                platform::headless::InjectMouseButton(platform::MouseButton::Left, false, p);
            else
                platform::headless::InjectMouseMove(p);
            ++next_point;
            return;
        }
        if (cast.empty())
            cast = screen->parts().drawing->applied_spell;
        // The round starts once the drawing area has faded out.
        if (round_after == 0) {
            // The limit of 600 frames keeps a stroke that starts no round from waiting for good:
            // after it round_after stays 0, the win still ends the duel, and the check for round 1
            // fails.
            if (duel->duel.round == 0 && duel_frames < 600)
                return;
            round_after = duel->duel.round;
        }
        if (screen->round_renderable())
            return; // the round's timeline plays
        // The win is asked for again on later calls until its result box is there. Then the box is
        // closed, and the next call without a screen ends the run.
        if (!screen->result_box()) {
            screen->cheat_win();
            return;
        }
        screen->result_box()->on_button("ok");
        result_closed = true;
    };
    const RunResult next = run(settings);
    EXPECT_EQ(next.status, 0);

    const std::vector<std::string> sample{"fire_ball", "lightning", "shit", "duhi", "zazemlen", "heal", "drain"};
    EXPECT_EQ(listed, sample) << "the book lists the level's duel spells the hero has learned";
    EXPECT_EQ(entry_learned, std::vector<bool>(sample.size(), true));
    EXPECT_EQ(cast, "fire_ball") << "the V is recognised as the fire ball";
    EXPECT_EQ(round_after, 1u) << "the drawn spell played a round";
    EXPECT_TRUE(result_closed);
}
