// The town scene's game actions: marks, dialogs, the day counter, the way
// editor, the effects it posts and the dialog callbacks.

#include "game/scene/SceneActions.h"

#include "game/catalogues/Catalogues.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/BuildingScreens.h"
#include "game/scene/DialogBridge.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/design/DesignSubjectWaysControl.h"
#include "game/design/ValueSelecters.h"
#include "game/scene/SceneResources.h"
#include "game/hud/InterfaceControl.h"
#include "game/town/TownRenderables.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "framework/display/MemoryImage.h"
#include "framework/support/FakeApp.h"
#include "quobel/PropertyManagers.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel::PropertyManagers;
using vanto::quobel_game::NamedProperties;
namespace logic = vanto::quobel_game::logic;

namespace {

// The active scene "level" in a running session with its level manager; the
// renderables and controls the scene posts are recorded.
struct SceneActions : ::testing::Test {
    // Members are destroyed in reverse order, so the managers declared here outlive the session,
    // the game and the scene below.
    PropertyManagers map;
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("level");
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();

    // The shared pointer keeps a posted renderable alive after the scene has dropped it, so a test
    // can still ask a replaced alarm whether it is dead.
    struct Posted {
        std::shared_ptr<vanto::quobel_game::BaseRenderable> renderable;
        int layer;
        int level;
    };
    std::vector<Posted> posted;
    // Raw pointers, as the action carries them. Nothing here keeps a control alive, so the tests
    // count the entries and compare their addresses but do not look inside them.
    std::vector<vanto::quobel::Control*> attached;
    std::vector<std::string> cursors;

    // `loaded`: the scene the session runs is the one read back from the
    // made scene's saved bytes, as a loaded game's is.
    explicit SceneActions(bool loaded = false)
    {
        PropertyManagers::set_instance(&map);
        map.disable_saving();
        // The manager's id is the scene's name. Dialog records are expected to carry the same id,
        // and the portrait and picker tests reach their properties through it.
        map.add("level", "");
        scene->add_object(std::make_shared<SceneResourcesObject>());
        scene->add_object(hero);
        if (loaded) {
            // The resources object and the hero are already in the scene when it is written, so
            // both travel through the bytes. What is read back is a second, separate set of
            // objects.
            vanto::io::OMemoryStream out(false);
            vanto::io::operator<<(out, scene);
            // gtest's fatal ASSERT macros can't be used in a constructor, so a failed round trip
            // is reported and the set-up goes on. That is why the loaded tests begin by asserting
            // that the scene is there.
            EXPECT_TRUE(out.good());
            vanto::io::IMemoryStream in(out.data(), false);
            std::shared_ptr<Scene> read;
            vanto::io::operator>>(in, read);
            EXPECT_TRUE(in.good());
            scene = read;
            // The hero must be taken from the scene just read. The one made with the fixture no
            // longer belongs to the running scene, and changing his time units would not reach the
            // alarm.
            hero = read ? read->hero() : nullptr;
        }
        game->add_object(scene);
        // The handlers are added before the game is attached, so they also hear what the scene
        // dispatches while it starts. Each cast relies on the id: an action sent under it must be
        // of the matching class.
        session.dispatcher().add_handler(vanto::quobel_game::add_renderable_id, [this](const logic::BaseAction& a) {
            const auto& add = static_cast<const logic::AddRenderableAction&>(a);
            posted.push_back({add.renderable, add.layer, add.level});
        });
        session.dispatcher().add_handler(vanto::quobel_game::attach_control_id, [this](const logic::BaseAction& a) {
            attached.push_back(static_cast<const logic::AttachControlAction&>(a).control);
        });
        session.dispatcher().add_handler(vanto::quobel_game::set_cursor_id, [this](const logic::BaseAction& a) {
            cursors.push_back(static_cast<const logic::SetCursorAction&>(a).name);
        });
        session.attach_game(game, true);
        // The hero's map figure is posted as the scene starts; the tests
        // count what their actions post.
        posted.clear();
    }
    // The session lets the game go first, while the managers are still registered. Then the
    // pickers that a design test may have made are dropped, as they live outside the fixture and
    // would reach the next test.
    ~SceneActions() override
    {
        session.detach_game();
        vanto::properties::clear_property_value_selecters();
        PropertyManagers::set_instance(nullptr);
    }

    // A null name and an empty one are different cases: null leaves the record without a "name"
    // property, while "" stores an empty one. The tests send both, since an action has to cope
    // with either.
    void custom(const std::string& kind, const char* name)
    {
        NamedProperties record(kind);
        if (name != nullptr)
            record.set_string("name", name);
        session.dispatcher().dispatch(logic::CustomAction(record));
    }
    void post(const vanto::NameId& id) { session.dispatcher().dispatch(logic::BaseAction(id)); }
};

// TEST_F builds its fixture with no arguments, so the choice of a loaded scene needs a class of
// its own that passes the flag on.
struct LoadedSceneActions : SceneActions {
    LoadedSceneActions() : SceneActions(true) {}
};

} // namespace

TEST_F(SceneActions, MarksNeedANameAndResettingAnAbsentMarkChangesNothing)
{
    custom("set_mark", "met");
    custom("set_mark", "");
    custom("set_mark", nullptr);
    EXPECT_EQ(scene->marks(), (std::set<std::string>{"met"}));
    custom("reset_mark", "never_set");
    custom("reset_mark", nullptr);
    EXPECT_EQ(scene->marks(), (std::set<std::string>{"met"}));
    custom("reset_mark", "met");
    EXPECT_TRUE(scene->marks().empty());
    // A custom action of another kind that also carries a name must not be taken for a mark.
    custom("open_screen", "stat");
    EXPECT_TRUE(scene->marks().empty());
}

TEST_F(SceneActions, EachDialogIsQueuedUnderTheScenesDialogsWithItsOwnBridge)
{
    // The same dialog asked for twice is queued twice, and the empty name is dropped, so three
    // requests leave two records. Nothing is shown yet: a plain dialog waits for the scene's next
    // update.
    custom("show_dialog", "hello");
    custom("show_dialog", "hello");
    custom("show_dialog", "");
    const auto& queue = scene->dialog_manager().queue();
    ASSERT_EQ(queue.size(), 2u);
    for (const auto& record : queue) {
        EXPECT_EQ(record.name, "root/scenes/level/dialogs/hello");
        EXPECT_EQ(record.manager_id, "level");
        auto* page_actions = dynamic_cast<DialogPageSceneActionDispatcher*>(record.dispatcher.get());
        auto* named = dynamic_cast<DialogResources*>(record.resources.get());
        ASSERT_NE(page_actions, nullptr);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(page_actions->scene(), scene);
        EXPECT_EQ(named->resources_object(), scene->resources());
    }
    // The two records share the scene and its resources object but not the bridges themselves,
    // even though both are for the same dialog.
    EXPECT_NE(queue[0].dispatcher, queue[1].dispatcher);
    EXPECT_NE(queue[0].resources, queue[1].resources);
    EXPECT_FALSE(scene->opponent_dialog_active());
}

TEST_F(SceneActions, AnOpponentDialogShowsAtOnceUnlessAnotherIsOnScreen)
{
    custom("show_opponent_dialog", "opponent/duel");
    ASSERT_NE(scene->dialog_manager().control(), nullptr);
    // No update has run since the request, so the empty queue means that the dialog went straight
    // to the screen, unlike one asked for with show_dialog.
    EXPECT_TRUE(scene->dialog_manager().queue().empty());
    EXPECT_TRUE(scene->opponent_dialog_active());
    // The shown dialog went to the screen with the normal cursor.
    EXPECT_EQ(cursors, (std::vector<std::string>{"normal"}));
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0], scene->dialog_manager().control().get());

    // With the duel on screen the rematch has to wait: it is the one record in the queue, the
    // current dialog is unchanged and no second control is attached.
    custom("show_opponent_dialog", "opponent/rematch");
    ASSERT_EQ(scene->dialog_manager().queue().size(), 1u);
    EXPECT_EQ(scene->dialog_manager().current()->name, "root/scenes/level/dialogs/opponent/duel");
    EXPECT_EQ(attached.size(), 1u);
}

TEST_F(SceneActions, DaysCountAndTheWayEditorToggles)
{
    // The count is taken relative to the day the scene starts with, so the test does not depend on
    // that first value.
    const int day = scene->day();
    post(new_day_id);
    post(new_day_id);
    EXPECT_EQ(scene->day(), day + 2);

    ASSERT_NE(scene->subject_points(), nullptr);
    // The first toggle makes the editor on the scene's own points object, not on a copy, and
    // attaches it. The second removes it without attaching anything, so the number of attached
    // controls stays at one.
    post(toggle_design_subject_way_id);
    ASSERT_NE(scene->design_ways_control(), nullptr);
    EXPECT_EQ(scene->design_ways_control()->points(), scene->subject_points());
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0], scene->design_ways_control().get());
    post(toggle_design_subject_way_id);
    EXPECT_EQ(scene->design_ways_control(), nullptr);
    EXPECT_EQ(attached.size(), 1u);
}

TEST_F(SceneActions, WithoutTheDesignToolsTheWayEditorToggleAttachesNothing)
{
    // The maker is registered through a free function, so its removal would outlast this test. The
    // checks below are EXPECT, not ASSERT, so that a failure still gets to
    // install_design_pickers() at the end.
    register_ways_editor_maker(nullptr);
    post(toggle_design_subject_way_id);
    EXPECT_EQ(scene->design_ways_control(), nullptr);
    EXPECT_TRUE(attached.empty());
    post(toggle_design_subject_way_id);
    EXPECT_EQ(scene->design_ways_control(), nullptr);
    install_design_pickers();
}

TEST_F(SceneActions, EffectsArePostedToTheMapLayerAndDieWithTheirAnimation)
{
    // The order of these four dispatches matters further down: posted[1] is taken to be the
    // spending effect for "courage".
    session.dispatcher().dispatch(JobMakedAction(12.0f));
    session.dispatcher().dispatch(StatParamEffectAction(spend_stat_param_effect_id, "courage"));
    session.dispatcher().dispatch(StatParamEffectAction(get_stat_param_effect_id, "morale"));
    session.dispatcher().dispatch(MoneySpentAction("shop", 3.0f));
    ASSERT_EQ(posted.size(), 4u);
    for (const Posted& p : posted) {
        EXPECT_EQ(p.layer, 1);
        EXPECT_EQ(p.level, 0);
        auto* effect = dynamic_cast<vanto::quobel_game::Animation3DRenderable*>(p.renderable.get());
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->kill_when_done());
    }
    // Without a HUD the spending effect of an unknown stat sits at 0, 0.
    auto* spend = static_cast<vanto::quobel_game::Animation3DRenderable*>(posted[1].renderable.get());
    EXPECT_EQ(spend->player().get_position().x, 0.0f);
    EXPECT_EQ(spend->player().get_position().y, 0.0f);
    EXPECT_EQ(scene->posted_renderables()->renderables().size(), 4u);

    for (const Posted& p : posted)
        p.renderable->kill();
    // Killing a renderable just marks it; the scene's list is cleared of dead ones during the
    // update. The fixture's own records still hold all four objects at this point.
    scene->on_update(0.0f);
    EXPECT_TRUE(scene->posted_renderables()->renderables().empty());
}

TEST_F(SceneActions, AWageIsHeldBackOnTheHudWhileTheWorkEffectPlays)
{
    auto hud = std::make_shared<InterfaceSceneObject>();
    scene->add_object(hud);
    // The HUD is updated once before the wage is sent, because the sum is held back on its
    // control, which has to exist by then.
    hud->on_update(0.0f);
    ASSERT_NE(hud->control(), nullptr);
    session.dispatcher().dispatch(JobMakedAction(12.0f));
    EXPECT_EQ(hud->control()->money().pending_sum(), 12.0f);
}

TEST_F(SceneActions, ASecondAlarmReplacesTheFirstAndTheHerosChangeReleasesIt)
{
    hero->needs_init = false; // a hero under way, whose start is behind him
    // The alarm is raised while the hero has 5 time units. Later this is the value from which his
    // change is noticed.
    hero->params.time_units = 5.0f;
    post(not_eat_alarm_id);
    ASSERT_EQ(posted.size(), 1u);
    auto first = std::dynamic_pointer_cast<NotEatAlarmRenderable>(posted[0].renderable);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(scene->not_eat_alarm_shown());

    post(not_eat_alarm_id);
    ASSERT_EQ(posted.size(), 2u);
    auto second = std::dynamic_pointer_cast<NotEatAlarmRenderable>(posted[1].renderable);
    ASSERT_NE(second, nullptr);
    // The first alarm is dead as soon as the second is posted, with no update in between, so two
    // alarms are not alive together.
    EXPECT_TRUE(first->is_dead());
    EXPECT_FALSE(second->is_dead());

    // An update with the time units still at 5 leaves the alarm held. After the drop to 4 the next
    // update lets it play through, so it is the change that releases it and not the passing of a
    // frame.
    scene->on_update(0.0f);
    EXPECT_FALSE(second->play_through());
    hero->params.time_units = 4.0f;
    scene->on_update(0.0f);
    EXPECT_TRUE(second->play_through());
}

TEST_F(SceneActions, WithoutAHeroThereIsNoAlarmAndAnInactiveSceneKeepsNothingAndHearsNothing)
{
    // The fixture still holds the hero, so he lives on; what matters is that the scene no longer
    // has one to raise the alarm for.
    scene->remove_object(hero.get());
    post(not_eat_alarm_id);
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(scene->not_eat_alarm_shown());

    // A dialog is left waiting on purpose, so that the empty queue after the detach shows that
    // leaving the session cleared it.
    custom("show_dialog", "hello");
    ASSERT_EQ(scene->dialog_manager().queue().size(), 1u);
    EXPECT_NE(dynamic_cast<VNBuildingScreensFactory*>(scene->building_screens_factory().get()), nullptr);
    session.detach_game();
    EXPECT_EQ(scene->building_screens_factory(), nullptr);
    EXPECT_TRUE(scene->dialog_manager().queue().empty());
    EXPECT_EQ(scene->posted_renderables(), nullptr);
    EXPECT_EQ(scene->subject_points(), nullptr);
    const int day = scene->day();
    post(new_day_id);
    custom("set_mark", "late");
    EXPECT_EQ(scene->day(), day);
    EXPECT_FALSE(scene->has_mark("late"));
}

// ---- portraits --------------------------------------------------------------

namespace {

using Pixels = std::vector<std::uint32_t>;

// The pixels are given row by row as 0xAARRGGBB and must number w * h, since the bare pointer says
// nothing about their count.
std::shared_ptr<Kivo::MemoryImage> image(int w, int h, const Pixels& pixels)
{
    auto m = std::make_shared<Kivo::MemoryImage>();
    m->SetBits(pixels.data(), w, h, true);
    return m;
}

// Each pixel as 'r' (opaque red), 'b' (opaque blue), '.' (clear) or '?';
// blending may take a step off a channel.
std::string colours(Kivo::MemoryImage& m)
{
    std::string out;
    const std::uint32_t* bits = m.GetBits();
    // The rows follow each other without a separator, so a 4 by 3 image gives one string of 12
    // characters.
    for (int i = 0; i < m.GetWidth() * m.GetHeight(); ++i) {
        const std::uint32_t p = bits[i];
        // Green is not looked at. With the tolerance of 8 steps, 0xFFFE0001 has alpha 255, red 254
        // and blue 1 and still counts as 'r', while a half-clear red with alpha 128 gives '?'.
        const std::uint32_t a = p >> 24, r = (p >> 16) & 0xFF, b = p & 0xFF;
        if (a < 8)
            out += '.';
        else if (a > 247 && r > 247 && b < 8)
            out += 'r';
        else if (a > 247 && b > 247 && r < 8)
            out += 'b';
        else
            out += '?';
    }
    return out;
}

} // namespace

TEST(TalkWindow, ThePictureIsMaskedFromTheOffsetAndLaidOverTheFrame)
{
    Kivo::testing::ScopedFakeApp app;
    const std::uint32_t red = 0xFFFF0000;
    const std::uint32_t blue = 0xFF0000FF;
    const std::uint32_t clear = 0x00000000;
    auto picture = image(2, 2, Pixels(4, red));
    auto frame = image(4, 3, Pixels(12, blue));
    // The mask lets through only its pixels (1, 1) and (2, 2): the
    // picture's top-left and bottom-right at offset (1, 1).
    Pixels mask_bits(12, clear);
    // The index is row * width + column: 1 * 4 + 1 is pixel 5 and 2 * 4 + 2 is pixel 10. These are
    // the two places where 'r' is expected below.
    mask_bits[1 * 4 + 1] = 0xFF000000;
    mask_bits[2 * 4 + 2] = 0xFF000000;
    auto mask = image(4, 3, mask_bits);

    auto portrait = make_talk_window(*picture, frame.get(), mask.get(), {1, 1});
    ASSERT_NE(portrait, nullptr);
    ASSERT_EQ(portrait->GetWidth(), 4);
    ASSERT_EQ(portrait->GetHeight(), 3);
    // The red picture covers (1, 1) to (2, 2), but the mask is clear at (2, 1) and (1, 2), so the
    // frame's blue stays there as it does everywhere outside the picture.
    EXPECT_EQ(colours(*portrait), "bbbb"
                                  "brbb"
                                  "bbrb");

    // Without a frame the portrait has the picture's size, still drawn at
    // the offset; without a mask the picture is whole.
    EXPECT_EQ(colours(*make_talk_window(*picture, nullptr, nullptr, {0, 0})), "rrrr");
    // The portrait is now 2 by 2, so at offset (1, 1) just the picture's top-left pixel falls
    // inside it. It lands on (1, 1), where the mask is opaque, and the other three pixels stay
    // clear.
    EXPECT_EQ(colours(*make_talk_window(*picture, nullptr, mask.get(), {1, 1})), "...r");
}

TEST_F(SceneActions, ACharacterWithoutAPictureHasNoPortrait)
{
    EXPECT_EQ(scene->make_talk_window_image("opponent_1"), nullptr);
}

TEST_F(SceneActions, OnlyAnOpponentDialogShownAtOnceIsPersonalised)
{
    // Personalising gives every image spot a design picker of the opponents:
    // a dialog waiting behind another one gets none.
    vanto::properties::make_property_value_selecters();
    // Both dialogs get the same page with the same image spot, so the one difference between them
    // is whether they are shown at once or have to wait.
    for (const char* dialog : {"opponent/duel", "opponent/rematch"})
        property_test::add(map.find("level")->create_node(std::string("root/scenes/level/dialogs/") + dialog + "/page_1"),
                           "spots", "image_1");
    auto* selecters = vanto::properties::property_value_selecters();

    custom("show_opponent_dialog", "opponent/duel");
    EXPECT_NE(selecters->find("root/scenes/level/dialogs/opponent/duel/page_1/image_1", "image"), nullptr);
    custom("show_opponent_dialog", "opponent/rematch");
    EXPECT_EQ(selecters->find("root/scenes/level/dialogs/opponent/rematch/page_1/image_1", "image"), nullptr);
}

TEST_F(SceneActions, DialogSoundsLoadedOnDemandAreDeferredAgainOnceNoDialogIsShown)
{
    using vanto::quobel_game::ResourceInfo;
    vanto::quobel_game::ResourcesLoader& loader = *scene->resources()->loader();
    // The last field is the delay_load flag that the lambda below reads. The test follows this
    // flag and not the sound itself, so the path need not lead to a file.
    loader.set_resources(std::vector<ResourceInfo>{
        {vanto::quobel_game::resource_sound, "sounds/hello", "nowhere/hello.wav", true}});
    while (loader.load_next()) {
    }
    ASSERT_TRUE(scene->scene_resources_loaded());
    // The information is fetched afresh at each call, as a copy taken once would not show the flag
    // changing.
    const auto deferred = [&loader] {
        ResourceInfo info;
        EXPECT_TRUE(loader.get_info("sounds/hello", info));
        return info.delay_load;
    };

    custom("show_dialog", "hello");
    // The update takes the dialog from the queue to the screen. A sound is then asked for while a
    // dialog is shown, which clears its delay flag.
    scene->on_update(0.0f);
    ASSERT_NE(scene->dialog_manager().control(), nullptr);
    scene->play_dialog_sound("hello");
    EXPECT_FALSE(deferred());

    // Closing is a request that the next update carries out. In that same update, with no dialog
    // left on screen, the sound gets its delay flag back.
    scene->dialog_manager().request_close();
    scene->on_update(0.0f);
    ASSERT_EQ(scene->dialog_manager().control(), nullptr);
    EXPECT_TRUE(deferred());
}

// A loaded scene makes what it needs for dialogs and the alarm only when
// first used: it must be there, bound to the scene read, when the session
// runs it.
TEST_F(LoadedSceneActions, ShowsItsDialogsAndRaisesTheAlarmAsAMadeSceneDoes)
{
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(scene->resources(), nullptr);
    custom("show_dialog", "hello");
    ASSERT_EQ(scene->dialog_manager().queue().size(), 1u);
    EXPECT_EQ(scene->dialog_manager().queue()[0].name, "root/scenes/level/dialogs/hello");
    auto* page_actions =
        dynamic_cast<DialogPageSceneActionDispatcher*>(scene->dialog_manager().queue()[0].dispatcher.get());
    ASSERT_NE(page_actions, nullptr);
    EXPECT_EQ(page_actions->scene(), scene);
    // The waiting "hello" is dropped, so that the checks that follow concern the opponent dialog
    // alone.
    scene->dialog_manager().clear();

    custom("show_opponent_dialog", "opponent/duel");
    ASSERT_NE(scene->dialog_manager().control(), nullptr);
    EXPECT_TRUE(scene->opponent_dialog_active());
    // The shown callback reached the scene read: the normal cursor and the
    // control on the screen.
    EXPECT_EQ(cursors, (std::vector<std::string>{"normal"}));
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0], scene->dialog_manager().control().get());

    hero->needs_init = false;
    hero->params.time_units = 5.0f;
    post(not_eat_alarm_id);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<NotEatAlarmRenderable>(posted[0].renderable), nullptr);
    EXPECT_TRUE(scene->not_eat_alarm_shown());

    // The opponent dialog is still on screen here, so the detach has to take down a shown control
    // as well as empty the queue.
    session.detach_game();
    EXPECT_TRUE(scene->dialog_manager().queue().empty());
    EXPECT_EQ(scene->dialog_manager().control(), nullptr);
}

TEST_F(LoadedSceneActions, LeavesTheSessionCleanlyWithoutEverShowingADialog)
{
    ASSERT_NE(scene, nullptr);
    // One update runs with no dialog and no alarm asked for, so the detach meets a scene that has
    // not yet had to use what it makes on demand.
    scene->on_update(0.1f);
    session.detach_game();
    EXPECT_EQ(scene->posted_renderables(), nullptr);
    EXPECT_TRUE(scene->dialog_manager().queue().empty());
}
