// The game's saved form: a round trip with shared scenes, the bytes of each
// version, and the streams it refuses.

#include "SessionTestSupport.h"

#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include <gtest/gtest.h>

using namespace session_test;

namespace {

using SceneRef = std::shared_ptr<Scene>;

// The game record of a given version written field by field: no objects,
// the scene names given, no scenes, play time 12.5, finished, then per
// version difficulty 1, score 420 and the tutorial switched off.
std::string game_record(std::uint32_t version, const std::vector<std::string>& names = {})
{
    // Opened with the same argument as the streams in body_of and read_body, so the bytes can be
    // compared with the one and read by the other.
    vanto::io::OMemoryStream os(false);
    using vanto::io::operator<<;
    os.write_u32(version);
    os.write_u32(0); // the framework game: version 0, no objects
    os.write_u32(0);
    os.write_strings(names);
    os << SceneRef() << SceneRef();
    os << 12.5f;
    os.write_u8(1);
    // Later versions only add to the end: version 1 stops after the difficulty, version 2 after
    // the score. A version 4 record carries the same fields as version 3 and differs in its number
    // alone.
    if (version >= 1)
        os.write_u32(1);
    if (version >= 2)
        os.write_u32(420);
    if (version >= 3)
        os.write_u8(0);
    return os.take();
}

// Writes the game directly, without the class name that goes before it when it is written through
// a shared pointer. EXPECT is used because a function returning a value cannot hold an ASSERT.
std::string body_of(const Game& game)
{
    vanto::io::OMemoryStream os(false);
    game.write(os);
    EXPECT_TRUE(os.good());
    return os.take();
}

// A refused read shows in the state of the stream, so that state is the result.
bool read_body(const std::string& bytes, Game& game)
{
    vanto::io::IMemoryStream is(bytes, false, 0);
    game.read(is);
    return is.good();
}

} // namespace

TEST(GameStream, TheWrittenBodyHasTheVersion3Layout)
{
    Game game;
    // These are the values game_record writes by hand. Comparing whole strings catches a change in
    // the order or width of a field as well as in its value.
    game.play_time = 12.5f;
    game.finished = true;
    game.difficulty = 1;
    game.score = 420;
    game.tutorial = false;
    EXPECT_EQ(body_of(game), game_record(3));
}

TEST(GameStream, OlderVersionsKeepANewGamesValuesForWhatTheyLack)
{
    struct Row {
        std::uint32_t version;
        std::uint32_t difficulty;
        std::int32_t score;
        bool tutorial;
    };
    // Each row takes one more field from the record. The tutorial is true up to version 2, a new
    // game's value, and false in version 3, the first record that holds it.
    const Row rows[] = {{0, 0, 0, true}, {1, 1, 0, true}, {2, 1, 420, true}, {3, 1, 420, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        Game game;
        ASSERT_TRUE(read_body(game_record(r.version), game));
        EXPECT_FLOAT_EQ(game.play_time, 12.5f);
        EXPECT_TRUE(game.finished);
        EXPECT_EQ(game.difficulty, r.difficulty);
        EXPECT_EQ(game.score, r.score);
        EXPECT_EQ(game.tutorial, r.tutorial);
    }
}

TEST(GameStream, ARoundTripKeepsEveryValueAndTheScenesShared)
{
    auto game = std::make_shared<Game>();
    game->pending_scene = furnished_scene("main");
    // Makes "main" current and sets the play time to 3; the scene set below stays pending, so both
    // scene references are filled when the game is written.
    game->update(3.0f);
    game->current_scene->set_day(6);
    game->pending_scene = std::make_shared<Scene>("town");
    // A negative score checks that the sign survives.
    game->score = -7;
    game->difficulty = 1;
    game->tutorial = false;

    vanto::io::OMemoryStream os;
    os << std::shared_ptr<logic::BaseGame>(game);
    ASSERT_TRUE(os.good());
    const std::string bytes = os.take();
    // The full class name is part of the saved form, so renaming the class or a namespace around
    // it changes the format.
    EXPECT_NE(bytes.find("class vanto::quobel_game::vor_lane::Game"), std::string::npos);

    vanto::io::IMemoryStream is(bytes);
    std::shared_ptr<logic::BaseGame> read;
    is >> read;
    ASSERT_TRUE(is.good());
    auto back = std::dynamic_pointer_cast<Game>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->play_time, 3.0f);
    EXPECT_EQ(back->score, -7);
    EXPECT_EQ(back->difficulty, 1u);
    EXPECT_FALSE(back->tutorial);
    EXPECT_FALSE(back->finished);
    ASSERT_NE(back->current_scene, nullptr);
    ASSERT_NE(back->pending_scene, nullptr);
    EXPECT_EQ(back->current_scene->name(), "main");
    EXPECT_EQ(back->current_scene->day_number(), 6u);
    EXPECT_NE(back->current_scene->hero(), nullptr);
    EXPECT_EQ(back->pending_scene->name(), "town");
    // The current scene is the game's object, not a copy of it.
    ASSERT_EQ(back->object_count(), 1u);
    EXPECT_EQ(back->object_at(0), back->current_scene);
    // The scene must point to the new game, not to the one it was written from.
    EXPECT_EQ(back->current_scene->game(), back.get());
}

TEST(GameStream, ASceneNameOutsideTheNameRuleOrANewerVersionFailsTheRead)
{
    // The wrong name stands last in each row and so names the trace. In the second row the first
    // name is fine, which shows that the check does not stop there.
    const std::vector<std::string> bad_names[] = {{"../../etc"}, {"main", "Town"}, {""}, {"a/b"}};
    for (const auto& names : bad_names) {
        SCOPED_TRACE(names.back());
        Game game;
        EXPECT_FALSE(read_body(game_record(3, names), game));
    }
    Game fine;
    // Small letters, a digit and an underscore pass, so the rule does not refuse more than it
    // should.
    EXPECT_TRUE(read_body(game_record(3, {"main", "town_2"}), fine));
    Game newer;
    EXPECT_FALSE(read_body(game_record(4), newer));
}
