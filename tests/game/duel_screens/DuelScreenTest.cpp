// The duel screen over fakes of its drawing area, book and shields: how a
// duel starts, how a round starts and plays, when the skip is offered and
// taken, the result and the prize, the book's picks, the bars and the
// tutorial's hints; and the duel scene object opening and closing it.

#include "game/duel_screens/DuelScreen.h"
#include "framework/display/MemoryImage.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Tooltip.h"

#include "game/base/GameEvents.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel_screens/SpellHint.h"
#include "game/hero/HeroSceneObject.h"
#include "game/music/MusicPlayer.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/session/SessionTestSupport.h"
#include "game_framework/Identifiers.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/User.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace vanto::quobel_game;
using namespace vanto::quobel_game::vor_lane;

namespace {

// The tests drive a real duel screen, frame by frame, over fakes whose public fields stand for
// what the player does. The duel itself lives in the opponents' scene object, so it survives the
// screen, and the tests check it there along with the hero's money, morale and magic units. The
// screen is built on first use and starts the duel at that moment, so a test prepares hero,
// records and book beforehand. A second fixture adds a game session, to check how the scene object
// opens, closes, saves and reopens the duel.
const bool duel_screen_linked = duel_classes_linked();

// A drawing area whose fade follows `shown` one step an update.
class FakeDrawing : public DuelDrawingArea {
public:
    vanto::quobel::Control* control() override { return nullptr; }
    // Asks for both the wish and the fade, so an area told to hide stops counting as shown at
    // once, while its fade is still 1.
    bool is_fully_shown() const override { return shown && fade_ == 1.0f; }
    bool is_hint_idle() const override { return hint_idle; }
    float fade() const override { return fade_; }
    // Records the spell and the alpha for the test to read, ignores the group, and returns
    // has_hint to tell the screen whether there was a picture to show.
    bool show_hint(const std::string&, const std::string& spell, float alpha) override
    {
        hinted.push_back(spell);
        hint_alpha = alpha;
        return has_hint;
    }
    // The fade jumps between 0 and 1 without values in between. It has to run after the screen's
    // update, so that a change of `shown` reaches the screen one frame later.
    void step() { fade_ = shown ? 1.0f : 0.0f; }
    // A recognised drawing of the spell.
    void draw(const std::string& spell)
    {
        spell_applied = true;
        applied_spell = spell;
    }

    // False stands for a hint still being shown, during which the screen ignores a skip.
    bool hint_idle = true;
    bool has_hint = true;
    std::vector<std::string> hinted;
    float hint_alpha = 0.0f;

private:
    float fade_ = 1.0f;
};

class FakeBook : public DuelSpellsBook {
public:
    FakeBook() { panel.set_dimensions({300, 455}); }
    // The pointer leads to a member, so it is good only while the book lives. The fixture keeps
    // the book until after the screen is gone.
    vanto::quobel::Control* control() override { return &panel; }
    vanto::quobel::Control panel;
    std::vector<std::string> spells() const override { return listed; }
    std::vector<std::string> listed;
};

class FakeShields : public DuelShieldsPanel {
public:
    vanto::quobel::Control* control() override { return nullptr; }
};

class FakeCatalogue : public DuelScreenCatalogue {
public:
    // A spell without a price gives nullopt, which is not the same as a price of 0.
    std::optional<float> spell_use_units(const std::string& spell) const override
    {
        const auto found = units.find(spell);
        return found == units.end() ? std::nullopt : std::optional<float>(found->second);
    }
    bool spell_learned(const std::string&, const std::string& spell) const override
    {
        return learned.count(spell) != 0;
    }
    // Neither clothes nor goods defend the hero here, so the opponent's bolt of 30 takes its full
    // 30 morale.
    std::vector<ElementTable> worn_clothing_defences() const override { return {}; }
    std::optional<ElementTable> goods_defence(const std::string&, const std::string&) const override
    {
        return std::nullopt;
    }
    std::map<std::string, float> units;
    std::set<std::string> learned;
};

struct DuelScreenTest : ::testing::Test {
    DuelScreenTest()
    {
        EXPECT_TRUE(duel_screen_linked);
        managers.disable_saving();
        managers.add("main", "");
        managers.add(common_property_manager_id, "");
        managers.add(lang_property_manager_id, "");
        vanto::quobel::PropertyManagers::set_instance(&managers);
        // One regular and one special opponent. With a single name in the regular list, a test can
        // run past its end with one step.
        node("main", "root/scenes/main/duel_opponents", {{"opponents", "B"}, {"special_opponents", "S"}});
        node("main", "root/scenes/main/duel_opponents/casual/regular/B",
             {{"win_prize", "150.5"}, {"morale", "40"}, {"magic_units", "50"}, {"strategy", "bolt"}});
        node("main", "root/scenes/main/duel_opponents/casual/special/S", {{"win_prize", "20"}, {"morale", "10"}});
        const std::string battle = "root/scenes/main/spells/duel/bolt/battle";
        node("main", battle, {{"spells", "attack"}});
        node("main", battle + "/attack", {{"type", "fire"}, {"value", "30"}, {"duration", "1"}});
        hero->params.morale = 60;
        hero->params.magic_units = 20;
        hero->params.money = 100;
        scene->add_object(hero);
        scene->add_object(opponents);
        game->add_object(scene);
        game->running = true;
        opponents->activate();
        opponents->on_update(0.0f);
        // The hero's 20 units pay for "bolt", even at the hint's price of 11.5, but not for
        // "wall". "wall" has no battle record: the tests price it and pick it in the book, and
        // only "bolt" is ever drawn.
        catalogue->units = {{"bolt", 10.0f}, {"wall", 40.0f}};
        catalogue->learned = {"bolt", "wall"};
    }
    ~DuelScreenTest() override
    {
        // The screen refers to the scene and its parts, so it goes first, with the property
        // managers still installed.
        screen_.reset();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
    }
    void node(const std::string& manager, const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& values)
    {
        auto* n = managers.find(manager)->create_node(path);
        for (const auto& [key, value] : values)
            property_test::add(n, key, value);
    }
    // The first call after a reset builds a new screen over the same scene, which either starts a
    // duel or takes up the one in progress. A reference kept from before the reset is no longer
    // valid.
    DuelScreenControl2& screen()
    {
        if (!screen_)
            screen_ = std::make_unique<DuelScreenControl2>(*scene, DuelScreenParts{drawing, book, shields, catalogue});
        return *screen_;
    }
    // The screen updates before the drawing area steps. If it hides the area in one frame, it sees
    // a fade of 0 in the next.
    void frame(float dt = 0.1f)
    {
        screen().on_update(dt);
        drawing->step();
    }
    // Frames until no round plays.
    void play_round()
    {
        // A recognised spell counts as well as a playing round, because for a frame or so the area
        // is still fading out and no round exists yet. Without that condition the loop would end
        // before the round began. It gives up after 100 frames, 10 s at the default step.
        for (int i = 0; i < 100 && (screen().round_renderable() || drawing->spell_applied); ++i)
            frame();
    }

    // Members are destroyed in reverse order, so the managers at the top outlive the objects below
    // them and the screen at the bottom goes first.
    vanto::quobel::PropertyManagers managers;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<DuelOpponentsSceneObject> opponents = std::make_shared<DuelOpponentsSceneObject>();
    std::shared_ptr<FakeDrawing> drawing = std::make_shared<FakeDrawing>();
    std::shared_ptr<FakeBook> book = std::make_shared<FakeBook>();
    std::shared_ptr<FakeShields> shields = std::make_shared<FakeShields>();
    std::shared_ptr<FakeCatalogue> catalogue = std::make_shared<FakeCatalogue>();
    std::unique_ptr<DuelScreenControl2> screen_;
};

} // namespace

TEST_F(DuelScreenTest, ANewScreenStartsTheDuelAndALoadedDuelGoesOn)
{
    screen();
    const DuelState& state = opponents->duel;
    EXPECT_TRUE(state.in_progress);
    EXPECT_EQ(state.round, 0u);
    EXPECT_EQ(state.hero.name(), "hero");
    EXPECT_EQ(state.hero.stat("morale"), 60.0f);
    EXPECT_EQ(state.opponent.name(), "B");
    EXPECT_EQ(state.opponent.stat("morale"), 40.0f);
    EXPECT_EQ(screen().opponent_name(), "B");
    EXPECT_FLOAT_EQ(screen().prize(), 150.5f);

    // Dropping the screen does not end the duel: in_progress stays true, and this is what makes
    // the next screen keep round 3 and a morale of 7 instead of the record's 40.
    screen_.reset();
    opponents->duel.round = 3;
    opponents->duel.opponent.set_stat("morale", 7);
    screen();
    EXPECT_EQ(opponents->duel.round, 3u) << "a duel in progress is kept";
    EXPECT_EQ(opponents->duel.opponent.stat("morale"), 7.0f);
}

TEST_F(DuelScreenTest, ARecognisedSpellStartsTheRoundOnceTheAreaHasFadedOut)
{
    screen();
    frame();
    drawing->draw("bolt");
    // Raises the price of the drawn spell from 10 to 11.5, which leaves the hero 8.5 of the 20
    // units.
    drawing->hint_used = true;
    frame();
    EXPECT_FALSE(drawing->shown) << "the area fades out first";
    EXPECT_EQ(opponents->duel.round, 0u);
    // The previous frame hid the area and its step brought the fade to 0. This update is the first
    // to see that, so it resolves the round and clears the spell and the hint mark.
    frame();
    EXPECT_EQ(opponents->duel.round, 1u) << "resolved once the fade reached 0";
    EXPECT_FALSE(drawing->spell_applied);
    EXPECT_TRUE(drawing->applied_spell.empty());
    EXPECT_FALSE(drawing->hint_used);
    EXPECT_FLOAT_EQ(hero->params.magic_units, 20.0f - 10.0f * 1.15f) << "the hint's price";
    ASSERT_TRUE(screen().round_renderable());
    EXPECT_FALSE(shields->round_over) << "frozen while the round plays";

    play_round();
    EXPECT_TRUE(shields->round_over);
    EXPECT_TRUE(drawing->shown) << "the area comes back for the next round";
}

TEST_F(DuelScreenTest, TheSkipIsOfferedOnlyWhileABookSpellCostsMoreThanTheHeroHas)
{
    struct Case {
        std::vector<std::string> spells;
        float mana;
        bool offered;
    };
    // "wall" costs 40 x 1.15 = 46 at discipline 0.
    for (const Case& c : {Case{{"bolt"}, 20, false}, Case{{"bolt", "wall"}, 20, true}, Case{{"wall"}, 46, false},
                          Case{{"wall"}, 45.9f, true}, Case{{}, 0, false}}) {
        SCOPED_TRACE(c.mana);
        // The duel begun by the first case is still in progress for the later ones, yet the offer
        // follows the magic units set on the hero for each case.
        screen_.reset();
        book->listed = c.spells;
        hero->params.magic_units = c.mana;
        EXPECT_EQ(screen().any_spell_not_enough_mana(), c.offered);
        // The price check answers at once, but the button is shown or hidden by updates, so a few
        // frames have to pass first.
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(!screen().arrive().is_hidden("skip_button"), c.offered);
    }
}

TEST_F(DuelScreenTest, SkipAndCheatAreIgnoredDuringARoundAHintAndAfterTheEnd)
{
    screen();
    drawing->hint_idle = false;
    screen().skip_round();
    screen().cheat_win();
    EXPECT_EQ(opponents->duel.round, 0u) << "a hint is showing";
    EXPECT_FALSE(screen().won());
    drawing->hint_idle = true;

    // A skip resolves the round inside the call, without waiting for the area to fade as a drawn
    // spell does.
    screen().skip_round();
    EXPECT_EQ(opponents->duel.round, 1u);
    ASSERT_TRUE(screen().round_renderable());
    screen().skip_round();
    screen().cheat_win();
    EXPECT_EQ(opponents->duel.round, 1u) << "a round plays";
    EXPECT_FALSE(screen().won());
    play_round();

    screen().cheat_win();
    EXPECT_TRUE(screen().won());
    EXPECT_FALSE(opponents->duel.in_progress);
    // Winning moves on to the next opponent, so a second win counted by mistake would show up as a
    // changed index.
    const std::uint32_t regular = opponents->regular_index();
    screen().skip_round();
    screen().cheat_win();
    EXPECT_EQ(opponents->regular_index(), regular) << "the end counts once";
    // The result box is made by an update, not by the win itself. The cheat is tried once more
    // with the box open.
    frame();
    ASSERT_TRUE(screen().result_box());
    screen().cheat_win();
    EXPECT_EQ(opponents->regular_index(), regular);
}

TEST_F(DuelScreenTest, AHintPickedBeforeASkipStillPricesTheSpellDrawnWithItAfterwards)
{
    // Each bolt takes 30, so 100 leaves 40 after two rounds. The fixture's 60 would fall to 0 and
    // end the duel in the second.
    hero->params.morale = 100; // two of the opponent's bolts leave some
    screen();
    frame();
    drawing->hint_used = true; // a pick in the book showed the spell's hint
    screen().skip_round();
    EXPECT_EQ(opponents->duel.round, 1u);
    EXPECT_TRUE(drawing->hint_used) << "the hint stays over the area";
    play_round();

    // Taken after the skipped round has played out, so the difference below holds only the cost of
    // the drawn spell, 11.5.
    const float before = opponents->duel.hero.stat("magic_units");
    drawing->draw("bolt");
    play_round();
    EXPECT_EQ(opponents->duel.round, 2u);
    EXPECT_FLOAT_EQ(opponents->duel.hero.stat("magic_units"), before - 10.0f * 1.15f);
    EXPECT_FALSE(drawing->hint_used) << "the drawn round used it up";
}

TEST_F(DuelScreenTest, ClosingAWonResultPaysThePrizeOnceAndClosesTheScreen)
{
    // The special opponent has to be chosen before the screen is built, since the screen takes the
    // opponent's name and prize from the current choice.
    opponents->select_special_opponent("S");
    opponents->duel = DuelState();
    screen();
    // Well below the maximum, so that the refill at the end of a won duel can be seen.
    hero->params.morale = 5;
    screen().cheat_win();
    frame();
    ASSERT_TRUE(screen().result_box());
    EXPECT_FALSE(screen().closed());
    // The total of earned money is compared by its growth, 20, separately from the purse, which
    // goes from 100 to 120.
    const float earned = hero->money_earned();
    screen().result_box()->on_button("ok");
    frame();
    EXPECT_TRUE(screen().closed());
    EXPECT_FALSE(screen().result_box());
    EXPECT_FLOAT_EQ(hero->money(), 120.0f);
    EXPECT_FLOAT_EQ(hero->money_earned() - earned, 20.0f);
    EXPECT_FLOAT_EQ(hero->params.morale, hero->max_morale());
    EXPECT_EQ(opponents->special_index(), -1);
    frame();
    EXPECT_FLOAT_EQ(hero->money(), 120.0f) << "a closed screen does nothing more";
}

TEST_F(DuelScreenTest, ALostDuelShowsItsResultAfterTheRoundAndPaysNothing)
{
    hero->params.morale = 0.5f;
    opponents->duel = DuelState();
    screen();
    // The duel holds its own copy of the hero's morale, and it is this stat that the round
    // reduces.
    opponents->duel.hero.set_stat("morale", 0.5f);
    // The opponent casts "bolt": 30 fire takes the hero's morale.
    screen().skip_round();
    // The loss is decided as soon as the round is resolved, while the box waits until its
    // animations have played.
    EXPECT_TRUE(screen().lost());
    EXPECT_FALSE(screen().result_box()) << "not while the round plays";
    play_round();
    frame();
    ASSERT_TRUE(screen().result_box());
    screen().result_box()->on_button("ok");
    frame();
    EXPECT_TRUE(screen().closed());
    EXPECT_FLOAT_EQ(hero->money(), 100.0f);
}

TEST_F(DuelScreenTest, ABookPickTooDearShowsCantContinueElseTheHint)
{
    screen();
    // The book has to be on screen first; otherwise the check that a successful pick sends it away
    // would have nothing to look at.
    screen().arrive().show("spells_book_control");
    // One unit short of the 46 that "wall" costs with a hint. The pick opens the box and no hint
    // is asked for; at exactly 46 it goes through.
    hero->params.magic_units = 45;
    screen().select_book_spell("duel", "wall");
    ASSERT_TRUE(screen().mana_box());
    EXPECT_TRUE(drawing->hinted.empty());
    screen().select_book_spell("duel", "unknown");
    EXPECT_TRUE(drawing->hinted.empty()) << "an unlearned spell is ignored";

    hero->params.magic_units = 46;
    screen().select_book_spell("duel", "wall");
    EXPECT_EQ(drawing->hinted, (std::vector<std::string>{"wall"}));
    EXPECT_FLOAT_EQ(drawing->hint_alpha, 0.5f);
    EXPECT_TRUE(drawing->hint_used);
    EXPECT_TRUE(screen().arrive().is_hiding("spells_book_control"));
    // The earlier pick left hint_used set. A pick without a picture has to clear it, or the next
    // drawing would be charged 15 percent more for a hint nobody saw.
    drawing->has_hint = false;
    screen().select_book_spell("duel", "bolt");
    EXPECT_FALSE(drawing->hint_used) << "no hint picture: no hint price";
}

TEST_F(DuelScreenTest, CasualShowsTheOpponentsSpellBetweenRoundsHardcoreOnlyAfterTheCast)
{
    screen();
    frame();
    ASSERT_TRUE(screen().opponent_spell_icon()) << "casual: as soon as no round plays";
    screen().skip_round();
    // The icon still exists and is only told to fade, so the test checks its flag and not the
    // pointer.
    EXPECT_FALSE(screen().opponent_spell_icon()->visible) << "the icon fades once the round starts";

    screen_.reset();
    game->difficulty = 1;
    // A fresh state, so that the new screen starts its own duel in hardcore instead of taking up
    // the casual one.
    opponents->duel = DuelState();
    screen();
    frame();
    EXPECT_FALSE(screen().opponent_spell_icon()) << "hardcore: not before the hero's cast";
    drawing->draw("bolt");
    // One frame after the cast the round is not yet resolved, because the area is still to fade.
    // The icon comes with the cast, not with the round.
    frame();
    EXPECT_TRUE(screen().opponent_spell_icon());
}

TEST_F(DuelScreenTest, ThePointerOnTheOpponentsSpellIconShowsTheSpellsTooltipBelowIt)
{
    // The tooltip's spell comes from the catalogue object, which needs the group, its list of
    // spells and the spell's own node before it is activated.
    node("main", "root/scenes/main/spells", {{"groups", "duel"}});
    node("main", "root/scenes/main/spells/duel", {{"spells", "bolt"}});
    node("main", "root/scenes/main/spells/duel/bolt", {{"use_units", "10"}});
    auto spells = std::make_shared<SpellsSceneObject>();
    scene->add_object(spells);
    spells->activate();
    screen();
    frame();
    ASSERT_TRUE(screen().opponent_spell_icon());
    // A picture of known size gives the icon a known area, 100 to 140 on both axes. The pointer at
    // (110, 120) is inside it and (300, 300) is outside.
    auto picture = std::make_shared<Kivo::MemoryImage>();
    picture->Create(40, 40);
    OpponentSpellIconRenderable& icon = *screen().opponent_spell_icon();
    icon.image = picture;
    icon.x = 100;
    icon.y = 100;
    vanto::quobel::Input input;
    const auto point = [&](int x, int y) {
        input.set_position({x, y});
        screen().handle(vanto::quobel::PositionEvent(input, {0, 0}));
    };
    point(110, 120);
    ASSERT_TRUE(screen().opponent_spell_tooltip());
    // Good only until the pointer leaves the icon, when the screen drops this tooltip; the later
    // checks ask the screen again.
    const vanto::quobel::Tooltip& tooltip = *screen().opponent_spell_tooltip();
    EXPECT_EQ(tooltip.parent(), &screen());
    // Centred on the pointer's x by half the tooltip's width, with its top at the pointer's y.
    EXPECT_EQ(tooltip.position(), (vanto::math::Point2<int>{110 - tooltip.dimensions().width / 2, 120}));
    point(300, 300);
    EXPECT_FALSE(screen().opponent_spell_tooltip()) << "off the icon";
    point(110, 120);
    ASSERT_TRUE(screen().opponent_spell_tooltip());
    screen().skip_round();
    frame();
    EXPECT_FALSE(screen().opponent_spell_tooltip()) << "gone with the icon once the round starts";
    spells->deactivate();
}

TEST_F(DuelScreenTest, TheMoraleBarFallsWithEachHitAtTenUnitsASecond)
{
    screen();
    frame();
    // Progress is a share of the maximum. Index 0 is the hero's morale and index 2 the opponent's,
    // which starts at the record's 40 of 40 and so is full.
    EXPECT_FLOAT_EQ(screen().bar_progress()[0], 60.0f / hero->max_morale());
    EXPECT_FLOAT_EQ(screen().bar_progress()[2], 1.0f);
    // Lost morale shows only as the hit lands, then slides.
    opponents->duel.hero.set_stat("morale", 30);
    screen().skip_round();
    ASSERT_TRUE(screen().round_renderable());
    // A step of no time lets the hit land and move the target while the bar has had no time to
    // slide.
    screen().on_update(0.0f);
    EXPECT_FLOAT_EQ(screen().hero_morale_target(), 60.0f - 30.0f) << "the hit of the opponent's bolt";
    // At ten units a second, half a second is worth about 5 of the 60; the check only asks that
    // the bar has started down.
    screen().on_update(0.5f);
    EXPECT_LT(screen().hero_morale_shown(), 60.0f);
}

TEST_F(DuelScreenTest, ABarOverAMaximumOfZeroShowsNothing)
{
    // The opponent's maxima come from this record, so they are set to 0 before the screen is
    // built. A plain division would then give infinity or not-a-number, and the bars for morale
    // and magic units must read 0 instead.
    managers.find("main")->find("root/scenes/main/duel_opponents/casual/regular/B")->find("morale")->set_value("0");
    managers.find("main")
        ->find("root/scenes/main/duel_opponents/casual/regular/B")
        ->find("magic_units")
        ->set_value("0");
    opponents->duel.opponent.set_stat("morale", 5);
    screen();
    frame();
    EXPECT_EQ(screen().bar_progress()[2], 0.0f);
    EXPECT_EQ(screen().bar_progress()[3], 0.0f);
}

// ---- the scene object ------------------------------------------------------------

namespace {

struct StartDuelTest : DuelScreenTest {
    StartDuelTest()
    {
        session.attach_game(game, false);
        // Each handler keeps its own copy of the id and appends its name, so the list shows the
        // order in which the actions were sent.
        for (auto id : {push_modal_state_id, pop_modal_state_id, attach_control_id})
            recorder.add_handler(id, [this, id](const logic::BaseAction&) { actions.push_back(id.name()); });
    }
    // The handlers write into `actions`, which is destroyed before the recorder, so they are
    // removed here while everything is alive. The base destructor drops the screen only
    // afterwards.
    ~StartDuelTest() override
    {
        recorder.remove_all();
        session.detach_game();
    }
    GameSession session;
    // Built from the session's dispatcher, so it has to stay declared after the session.
    logic::PacketActionRegistrator recorder{session.dispatcher()};
    std::vector<std::string> actions;
};

} // namespace

TEST_F(StartDuelTest, StartDuelOpensTheScreenModallyAndTheClosedScreenIsTakenDown)
{
    opponents->start_duel();
    ASSERT_TRUE(opponents->duel_screen());
    // The control is attached before the modal state is pushed, all within start_duel().
    EXPECT_EQ(actions, (std::vector<std::string>{"attach_control", "push_modal_state"}));
    EXPECT_EQ(session.music_player().state(), MusicPlayer::duel);
    EXPECT_TRUE(opponents->preload().preloaded()) << "the duel window was loaded first";
    EXPECT_TRUE(opponents->duel.in_progress);

    opponents->duel_screen()->cheat_win();
    opponents->duel_screen()->on_update(0.1f);
    ASSERT_TRUE(opponents->duel_screen()->result_box());
    opponents->duel_screen()->result_box()->on_button("ok");
    opponents->duel_screen()->on_update(0.1f);
    // Forgets the opening actions, so the comparison below sees only what taking the screen down
    // sends.
    actions.clear();
    // A closed screen only marks itself closed. Its owner destroys it in its own update, pops the
    // modal state and gives the music and resources back.
    opponents->on_update(0.1f);
    EXPECT_FALSE(opponents->duel_screen());
    EXPECT_EQ(actions, (std::vector<std::string>{"pop_modal_state"}));
    EXPECT_FALSE(opponents->preload().preloaded()) << "the duel window's resources are given back";
    EXPECT_EQ(session.music_player().state(), MusicPlayer::in_game);
}

TEST_F(StartDuelTest, AGameSavedOverAWonDuelsResultHoldsThePrizePaidOnce)
{
    (void)session_test::user_data_folder();
    game->current_scene = scene;
    opponents->select_special_opponent("S");
    opponents->start_duel();
    ASSERT_TRUE(opponents->duel_screen());
    hero->params.morale = 5;
    opponents->duel_screen()->cheat_win();
    opponents->duel_screen()->on_update(0.1f);
    ASSERT_TRUE(opponents->duel_screen()->result_box());
    EXPECT_FLOAT_EQ(hero->money(), 100.0f) << "the prize waits for the result to close";
    ASSERT_TRUE(opponents->prize_owed());

    // The window's close over the result saves the game.
    const logic::User user(u"Ann", "31");
    // Saving pays the owed prize before the game is written: 100 becomes 120 in memory, and the
    // loaded copy holds 120 too.
    ASSERT_TRUE(session.save_game(game, user).saved());
    EXPECT_FLOAT_EQ(hero->money(), 120.0f);
    EXPECT_FLOAT_EQ(hero->params.morale, hero->max_morale());
    EXPECT_EQ(opponents->special_index(), -1);
    const auto loaded = std::dynamic_pointer_cast<Game>(GameSession::load_game(user));
    ASSERT_TRUE(loaded && loaded->current_scene && loaded->current_scene->hero());
    EXPECT_FLOAT_EQ(loaded->current_scene->hero()->money(), 120.0f);
    // The saved duel is over, so loading this game does not reopen it.
    EXPECT_FALSE(loaded->current_scene->duel_opponents()->duel.in_progress);

    // The result still stands in this run: closing it pays nothing more,
    // nor does the next save.
    opponents->duel_screen()->result_box()->on_button("ok");
    opponents->duel_screen()->on_update(0.1f);
    EXPECT_TRUE(opponents->duel_screen()->closed());
    ASSERT_TRUE(session.save_game(game, user).saved());
    EXPECT_FLOAT_EQ(hero->money(), 120.0f);
    EXPECT_FALSE(opponents->prize_owed());
}

TEST_F(StartDuelTest, ALostDuelOrAScreenGoneLeavesNothingToPay)
{
    hero->params.morale = 0.5f;
    opponents->duel = DuelState();
    screen();
    opponents->duel.hero.set_stat("morale", 0.5f);
    screen().skip_round();
    ASSERT_TRUE(screen().lost());
    EXPECT_FALSE(opponents->prize_owed());

    screen_.reset();
    opponents->duel = DuelState();
    screen().cheat_win();
    ASSERT_TRUE(opponents->prize_owed());
    // What is owed goes with the screen: the explicit payment that follows finds nothing and the
    // hero keeps 100.
    screen_.reset();
    opponents->pay_owed_prize();
    EXPECT_FLOAT_EQ(hero->money(), 100.0f);
    EXPECT_FALSE(opponents->prize_owed());
}

TEST_F(StartDuelTest, WithoutARecordNoScreenOpensAndALoadedDuelEnds)
{
    // Past the last regular opponent with a cycle_to beyond the list.
    property_test::add(managers.find("main")->find("root/scenes/main/duel_opponents"), "cycle_to", "5");
    // Activated and updated again so that the changed cycle_to is read before moving past the only
    // regular opponent.
    opponents->activate();
    opponents->on_update(0.0f);
    opponents->next_opponent();
    ASSERT_EQ(opponents->current_opponent(), "");
    opponents->start_duel();
    EXPECT_FALSE(opponents->duel_screen());
    EXPECT_TRUE(actions.empty());

    // A game saved mid-duel against an opponent the level has dropped.
    opponents->duel.in_progress = true;
    opponents->duel.round = 2;
    opponents->duel.opponent = DuelParticipant("gone");
    // Loading only marks the duel for a restart; the next update tries to open it. With no record
    // for "gone" it ends the duel and sends no action.
    opponents->on_resources_loaded();
    ASSERT_TRUE(opponents->restart_pending());
    opponents->on_update(0.1f);
    EXPECT_FALSE(opponents->duel_screen());
    EXPECT_FALSE(opponents->duel.in_progress);
    EXPECT_TRUE(actions.empty());
}

TEST_F(StartDuelTest, ALoadedDuelWithItsRecordReopens)
{
    opponents->duel.in_progress = true;
    opponents->duel.round = 2;
    opponents->duel.opponent = DuelParticipant("B");
    // Differs from the record's 40, so a duel started afresh would be noticed.
    opponents->duel.opponent.set_stat("morale", 9);
    opponents->on_resources_loaded();
    opponents->on_update(0.1f);
    ASSERT_TRUE(opponents->duel_screen());
    EXPECT_EQ(opponents->duel.round, 2u);
    EXPECT_EQ(opponents->duel.opponent.stat("morale"), 9.0f);
}

TEST_F(StartDuelTest, TheTutorialHintsComeInOrderAtMostOnePerFrame)
{
    DuelTutorialFlags flags;
    screen().set_hint_flags(&flags);
    // The first hint waits for the book button, whose arrival takes a number of frames this test
    // does not fix; it allows up to 20 s.
    for (int i = 0; i < 200 && !flags[0]; ++i)
        frame();
    ASSERT_TRUE(flags[0]) << "the book button has arrived";
    // Drawing is held back from the first hint until a pick in the book brings the third.
    EXPECT_FALSE(drawing->enabled);
    EXPECT_FALSE(flags[2]);
    frame();
    EXPECT_FALSE(flags[2]) << "hint 3 waits for a pick";
    EXPECT_FALSE(flags[3]) << "and hint 4 for hint 3";
    // Stands for a pick in the book. Flags count from 0, so flags[2] is hint 3.
    drawing->hint_used = true;
    frame();
    EXPECT_TRUE(flags[2]);
    EXPECT_TRUE(drawing->enabled);
    EXPECT_FALSE(flags[3]);
    drawing->hint_used = false;
    frame();
    EXPECT_TRUE(flags[3]);
    EXPECT_FALSE(flags[4]) << "one hint a frame";
    // In hardcore the fifth flag is still set, which keeps the order going, but the drawing area
    // stays enabled because no hint is put up.
    game->difficulty = 1;
    frame();
    EXPECT_TRUE(flags[4]) << "set silently in hardcore";
    EXPECT_TRUE(drawing->enabled);
}
