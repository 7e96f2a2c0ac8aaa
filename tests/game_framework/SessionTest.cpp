/*
 * Checks the order in which a game session calls its hooks and sends its actions while games and
 * users are attached, replaced and updated. The session and profile models here write into the
 * same trace as the game, scene and object models, so one list shows how their calls interleave.
 * The session tests empty the trace after their setup, act on the session and compare the whole
 * list, so an extra or missing call fails as well as a misplaced one.
 */
#include "ModelTraces.h"

#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/User.h"

#include <gtest/gtest.h>

using namespace model_traces;
using Trace = std::vector<std::string>;

namespace {

// Records the session's own hooks and, through handlers on its dispatcher, the attach and detach
// actions. The handlers capture this, so they must not be called once the session is gone.
struct TraceSession : BaseGameSession {
    TraceSession()
    {
        for (vanto::NameId id : {vanto::quobel_game::attach_game_id, vanto::quobel_game::detach_game_id})
            dispatcher().add_handler(id, [this](const BaseAction& a) { on_action(a); });
    }
    void on_action(const BaseAction& a)
    {
        std::string line = "<" + a.id.name() + ">";
        if (a.id == vanto::quobel_game::attach_game_id) {
            // The cast is unchecked and relies on the id compared above: an action with
            // attach_game_id has to be an AttachGameAction.
            const auto& attach = static_cast<const AttachGameAction&>(a);
            // Shows whether the game already points back to this session by the time the action
            // arrives; the tests expect "linked".
            line += attach.game->session() == this ? " linked" : " unlinked";
            line += attach.push_now ? " now" : " later";
        }
        trace().push_back(line);
    }
    void on_user_changed() override { trace().push_back("session.user_changed"); }
    void on_update(float) override { trace().push_back("session.update"); }
    void on_game_attached() override { trace().push_back("session.game_attached"); }
    void on_game_detaching() override { trace().push_back("session.game_detaching"); }
};

// Writes short lines such as "a.on" and "a.off". Streaming is left empty because these tests never
// save a profile.
struct TraceProfile : BaseProfileObject {
    using BaseProfileObject::BaseProfileObject;
    void write(vanto::io::OStream&) const override {}
    void read(vanto::io::IStream&) override {}
    void on_update(float) override { trace().push_back(name() + ".update"); }
    void on_activate() override { trace().push_back(name() + ".on"); }
    void on_deactivate() override { trace().push_back(name() + ".off"); }
};

std::shared_ptr<User> user_with(std::initializer_list<const char*> objects)
{
    auto user = std::make_shared<User>(u"u", "0");
    for (const char* name : objects)
        user->profile_objects().add(std::make_shared<TraceProfile>(name));
    return user;
}

} // namespace

TEST(SessionHooks, AttachingWhileAttachedDetachesTheOldGameFirst)
{
    TraceSession session;
    take_trace();
    session.detach_game(); // nothing attached: no hook, no action
    EXPECT_TRUE(take_trace().empty());

    auto first = std::make_shared<TraceGame>();
    auto second = std::make_shared<TraceGame>();
    auto scene = std::make_shared<TraceScene>("s");
    auto input = std::make_shared<TraceObject>("o");
    scene->add_object(input);
    first->add_object(scene);
    // Drops what the setup wrote, so the next trace holds the attach alone.
    take_trace();

    // The action comes before any activation. Activation then runs from the outside in, game,
    // scene, object, and the session's own hook closes the sequence.
    session.attach_game(first, false);
    EXPECT_EQ(take_trace(), (Trace{"<attach_game> linked later", "game.activate", "s.activate", "o.activate",
                                   "s:activated(o)", "session.game_attached"}));
    EXPECT_EQ(session.game(), first);

    // The old game is taken down completely, its detach action included, before the attach action
    // for the new one. session.game_detaching comes first, while the old game is still active. The
    // second game has no scene, so its activation is a single line.
    session.attach_game(second, true);
    EXPECT_EQ(take_trace(), (Trace{"session.game_detaching", "game.deactivate", "s.deactivate", "o.deactivate",
                                   "s:deactivated(o)", "<detach_game>", "<attach_game> linked now", "game.activate",
                                   "session.game_attached"}));
    EXPECT_EQ(first->session(), nullptr);
    EXPECT_EQ(second->session(), &session);

    session.detach_game();
    EXPECT_EQ(take_trace(), (Trace{"session.game_detaching", "game.deactivate", "<detach_game>"}));
    EXPECT_FALSE(session.game());
    EXPECT_EQ(second->session(), nullptr);
}

TEST(SessionHooks, SettingTheSameUserAgainRejoinsItsProfileObjects)
{
    TraceSession session;
    // Added as b, a, but the hooks below run a, b: profile objects are visited by name, not in the
    // order they were added.
    auto user = user_with({"b", "a"});
    take_trace();
    session.set_user(user);
    EXPECT_EQ(take_trace(), (Trace{"session.user_changed", "a.on", "b.on"}));
    // The same user is not skipped as "no change": the objects leave and join again, and the user
    // hook runs between the two.
    session.set_user(user);
    EXPECT_EQ(take_trace(), (Trace{"a.off", "b.off", "session.user_changed", "a.on", "b.on"}));
    EXPECT_EQ(user->profile_objects().find("a")->session(), &session);

    // A null user is allowed and means nobody is logged in. The objects are switched off and lose
    // their session, though the test still holds the user.
    session.set_user(nullptr);
    EXPECT_EQ(take_trace(), (Trace{"a.off", "b.off", "session.user_changed"}));
    EXPECT_EQ(user->profile_objects().find("a")->session(), nullptr);
    EXPECT_FALSE(session.user());
}

TEST(SessionHooks, UpdateRunsTheGameThenTheProfileObjectsThenTheSession)
{
    TraceSession session;
    auto game = std::make_shared<TraceGame>();
    auto scene = std::make_shared<TraceScene>("s");
    scene->add_object(std::make_shared<TraceObject>("o"));
    game->add_object(scene);
    session.attach_game(game, true);
    session.set_user(user_with({"p"}));
    take_trace();

    // The scene's object is updated before the game's own on_update. TraceScene records no update,
    // so the scene itself leaves no line here.
    session.update(0.01f);
    EXPECT_EQ(take_trace(), (Trace{"o.update", "game.update", "p.update", "session.update"}));
    session.detach_game();
}

TEST(ProfileObjects, NamesAreTakenOnce)
{
    User user(u"n", "3");
    // add() reports whether the object was taken. A second object of the same name and a null
    // pointer are both refused.
    EXPECT_TRUE(user.profile_objects().add(std::make_shared<TraceProfile>("x")));
    EXPECT_FALSE(user.profile_objects().add(std::make_shared<TraceProfile>("x")));
    EXPECT_FALSE(user.profile_objects().add(nullptr));
    EXPECT_TRUE(user.profile_objects().contains("x"));
    EXPECT_FALSE(user.profile_objects().find("y"));
}
