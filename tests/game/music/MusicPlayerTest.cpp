// The music player over a recording music interface (what it loads, plays,
// fades and unloads, and in which order), and once over the headless audio
// device with the packed sample music.

#include "game/music/MusicPlayer.h"

#include "framework/app/KivoAppBase.h"
#include "framework/content/SampleContent.h"
#include "framework/pak/PakInterface.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/MusicInterface.h"
#include "framework/util/MTRand.h"
#include "platform/Backend.h"
#include "platform/audio/MusicChannel.h"
#include "platform/audio/PcmFormat.h"
#include "platform/headless/HeadlessAudio.h"
#include "quobel/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using vanto::quobel_game::vor_lane::MusicPlayer;
using vanto::quobel::invalid_music_id;

namespace {

std::string file_of(const std::string& name)
{
    return "data/music/" + name + ".ogg";
}

std::string track_file(int track)
{
    return file_of("music_iw" + std::to_string(track));
}

// Loads every name but the missing ones; songs play until the test ends
// them (or a fade with the stop flag is finished by the test).
class RecordingMusic : public Kivo::MusicInterface {
public:
    struct Song {
        std::string name;
        bool playing = false;
        bool looped = false;
        int plays = 0;
        double fade_speed = 0;
        bool stop_when_faded = false;
    };

    bool LoadMusic(int id, const std::string& name) override
    {
        load_attempts.push_back(name);
        if (missing.count(name))
            return false;
        songs[id] = Song{name};
        return true;
    }
    void PlayMusic(int id, int offset, bool no_loop) override
    {
        Song& song = songs.at(id);
        EXPECT_EQ(offset, 0);
        song.playing = true;
        song.looped = !no_loop;
        ++song.plays;
    }
    void UnloadMusic(int id) override
    {
        EXPECT_FALSE(songs.at(id).playing) << "unloaded while playing";
        unloaded.push_back(id);
        songs.erase(id);
    }
    void FadeOut(int id, bool stop, double speed) override
    {
        Song& song = songs.at(id);
        song.fade_speed = speed;
        song.stop_when_faded = stop;
    }
    bool IsPlaying(int id) override
    {
        auto it = songs.find(id);
        return it != songs.end() && it->second.playing;
    }

    std::set<std::string> missing;
    std::map<int, Song> songs;
    std::vector<std::string> load_attempts;
    std::vector<int> unloaded;
};

struct MusicPlayerTest : ::testing::Test {
    std::unique_ptr<Kivo::KivoAppBase> app;
    RecordingMusic* music = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(platform::StartBackend("headless"));
        vanto::quobel::reset_sound_state();
        app = std::make_unique<Kivo::KivoAppBase>();
        auto recording = std::make_unique<RecordingMusic>();
        music = recording.get();
        app->musicInterface = std::move(recording);
    }
    void TearDown() override
    {
        app.reset();
        vanto::quobel::reset_sound_state();
        platform::StopBackend();
    }

    // The song the player holds; fails the test when it holds none.
    RecordingMusic::Song& current(const MusicPlayer& player)
    {
        static RecordingMusic::Song none;
        auto it = music->songs.find(player.music_id());
        EXPECT_NE(it, music->songs.end()) << "no song loaded";
        return it == music->songs.end() ? none : it->second;
    }
    // Ends the current song (it played out, or its fade stopped it) and lets
    // the player notice.
    void finish(MusicPlayer& player)
    {
        current(player).playing = false;
        player.tick();
    }
    int current_track(const MusicPlayer& player)
    {
        const std::string& name = current(player).name;
        for (int track = 1; track <= 5; ++track)
            if (name == track_file(track))
                return track;
        ADD_FAILURE() << name << " is no in-game track";
        return 0;
    }
};

// The in-game sequence never opens with the tune just heard: after the
// first menu tune neither 1 nor 2, after the second not 2, at the very
// start not 1; after the duel every track may open it.
TEST_F(MusicPlayerTest, TheInGameSequenceDoesNotOpenWithTheTuneJustHeard)
{
    struct Case {
        int from;
        std::set<int> never_first;
    };
    for (const Case& c : {Case{0, {1}}, Case{1, {1, 2}}, Case{2, {2}}, Case{4, {}}}) {
        std::set<int> openers;
        for (std::uint32_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE("from " + std::to_string(c.from) + ", seed " + std::to_string(seed));
            Kivo::SeedRandom(seed);
            MusicPlayer player(nullptr);
            if (c.from != 0) {
                player.set_state(c.from);
                ASSERT_TRUE(current(player).looped);
            }
            player.set_state(MusicPlayer::in_game);
            if (c.from != 0) {
                // The menu or duel tune fades first; the track follows it.
                EXPECT_EQ(current(player).fade_speed, 0.008);
                EXPECT_TRUE(current(player).stop_when_faded);
                EXPECT_FALSE(player.started());
                finish(player);
            }
            EXPECT_TRUE(player.started());
            const int first = current_track(player);
            EXPECT_FALSE(current(player).looped) << "in-game tracks play once";
            EXPECT_EQ(c.never_first.count(first), 0u) << "opened with " << first;
            openers.insert(first);
            std::vector<int> rest = player.playlist();
            rest.push_back(first);
            std::sort(rest.begin(), rest.end());
            EXPECT_EQ(rest, (std::vector<int>{1, 2, 3, 4, 5}));
        }
        EXPECT_EQ(openers.size(), 5 - c.never_first.size()) << "every other track opens some sequence";
    }
}

// Track after track: every pass plays each of the five once, and a new
// pass never begins with the track that ended the last one.
TEST_F(MusicPlayerTest, PassesPlayEveryTrackOnceAndDoNotRepeatAcrossTheirJoin)
{
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Kivo::SeedRandom(seed);
        music->songs.clear(); // the last player's track stays with the interface
        MusicPlayer player(nullptr);
        player.set_state(MusicPlayer::in_game);
        std::vector<int> heard{current_track(player)};
        for (int i = 1; i < 20; ++i) {
            const int previous_id = player.music_id();
            finish(player);
            ASSERT_FALSE(music->unloaded.empty());
            EXPECT_EQ(music->unloaded.back(), previous_id);
            EXPECT_GT(player.music_id(), previous_id) << "ids are not reused";
            heard.push_back(current_track(player));
        }
        for (std::size_t pass = 0; pass < 4; ++pass) {
            std::vector<int> tracks(heard.begin() + 5 * pass, heard.begin() + 5 * pass + 5);
            std::sort(tracks.begin(), tracks.end());
            EXPECT_EQ(tracks, (std::vector<int>{1, 2, 3, 4, 5})) << "pass " << pass;
            if (pass > 0) {
                EXPECT_NE(heard[5 * pass], heard[5 * pass - 1]) << "pass " << pass;
            }
        }
        EXPECT_EQ(music->songs.size(), 1u) << "played tracks are unloaded";
    }
}

TEST_F(MusicPlayerTest, TheCurrentStateAgainAndUnknownStatesChangeNothing)
{
    MusicPlayer player(nullptr);
    for (int ignored : {0, 6, -1, 100})
        player.set_state(ignored);
    EXPECT_EQ(player.state(), MusicPlayer::none);
    EXPECT_TRUE(music->load_attempts.empty());

    player.set_state(MusicPlayer::menu2);
    const int id = player.music_id();
    player.set_state(MusicPlayer::menu2);
    player.set_state(7);
    player.tick();
    EXPECT_EQ(player.music_id(), id);
    EXPECT_EQ(music->load_attempts, std::vector<std::string>{file_of("music_iw2")});
    EXPECT_EQ(current(player).plays, 1);
    EXPECT_EQ(current(player).fade_speed, 0.0);

    player.set_state(MusicPlayer::in_game);
    finish(player);
    const std::vector<int> playlist = player.playlist();
    const int track_id = player.music_id();
    player.set_state(MusicPlayer::in_game);
    EXPECT_EQ(player.playlist(), playlist) << "not shuffled again";
    EXPECT_EQ(player.music_id(), track_id);
    EXPECT_EQ(current(player).fade_speed, 0.0);
}

// From the second menu tune to the duel: the tune fades at 0.008 with the
// stop flag, and the duel music is loaded only once the tune has stopped.
TEST_F(MusicPlayerTest, ANewLoopedStateWaitsForTheOldMusicToFade)
{
    MusicPlayer player(nullptr);
    player.set_state(MusicPlayer::menu2);
    const int menu_id = player.music_id();
    ASSERT_NE(menu_id, invalid_music_id);
    EXPECT_TRUE(current(player).looped);

    player.set_state(MusicPlayer::duel);
    EXPECT_EQ(player.state(), MusicPlayer::duel);
    EXPECT_FALSE(player.started());
    EXPECT_EQ(current(player).fade_speed, 0.008);
    EXPECT_TRUE(current(player).stop_when_faded);
    for (int i = 0; i < 3; ++i)
        player.tick(); // still fading
    EXPECT_EQ(player.music_id(), menu_id);
    EXPECT_EQ(music->load_attempts.size(), 1u);

    finish(player);
    EXPECT_EQ(music->unloaded, std::vector<int>{menu_id});
    EXPECT_TRUE(player.started());
    EXPECT_EQ(current(player).name, file_of("music_duel"));
    EXPECT_TRUE(current(player).looped);
    EXPECT_TRUE(current(player).playing);

    // A second change while the first fade runs: the newest state plays.
    player.set_state(MusicPlayer::credits);
    player.set_state(MusicPlayer::menu1);
    finish(player);
    EXPECT_EQ(current(player).name, file_of("music_iw1"));
    EXPECT_EQ(music->load_attempts.size(), 3u);
}

// A tune that does not load leaves nothing to fade: the next state starts
// at once instead of waiting for a tick that never comes.
TEST_F(MusicPlayerTest, AfterAFailedLoadTheNextStateStartsAtOnce)
{
    music->missing = {file_of("music_iw2"), file_of("music_duel")};
    MusicPlayer player(nullptr);
    player.set_state(MusicPlayer::menu2);
    EXPECT_EQ(player.music_id(), invalid_music_id);

    player.set_state(MusicPlayer::menu1);
    ASSERT_NE(player.music_id(), invalid_music_id);
    EXPECT_EQ(current(player).name, file_of("music_iw1"));
    EXPECT_TRUE(current(player).playing);
    EXPECT_TRUE(player.started());

    player.set_state(MusicPlayer::duel);
    finish(player); // the fade ended
    EXPECT_EQ(player.music_id(), invalid_music_id);
    player.set_state(MusicPlayer::in_game);
    ASSERT_NE(player.music_id(), invalid_music_id);
    EXPECT_NE(current_track(player), 0);
    EXPECT_TRUE(current(player).playing);
}

// The closing application has stopped every song: the screens' last
// update after it starts neither the next in-game track nor a new state's
// tune, which would sound on after the window has gone.
TEST_F(MusicPlayerTest, AClosingGameStartsNoMoreMusic)
{
    for (int state : {int(MusicPlayer::in_game), int(MusicPlayer::duel)}) {
        SCOPED_TRACE("state " + std::to_string(state));
        music->songs.clear();
        music->load_attempts.clear();
        app->shutdown = false;
        MusicPlayer player(nullptr);
        player.set_state(state);
        if (state == MusicPlayer::duel)
            player.set_state(MusicPlayer::in_game); // fading towards the tracks
        const std::size_t loads = music->load_attempts.size();
        app->shutdown = true;
        finish(player); // stopped by the shutdown
        EXPECT_EQ(music->load_attempts.size(), loads) << "loaded " << music->load_attempts.back();
        EXPECT_EQ(player.music_id(), invalid_music_id);
        for (const auto& [id, song] : music->songs)
            EXPECT_FALSE(song.playing) << song.name << " plays";
        player.tick();
        EXPECT_EQ(music->load_attempts.size(), loads);
    }
    app->shutdown = false;
}

// In-game tracks that do not load are dropped and the next one plays; the
// passes go on with the tracks that do load, and with none loading the
// player falls silent instead of trying for ever.
TEST_F(MusicPlayerTest, TracksThatDoNotLoadAreSkipped)
{
    music->missing = {track_file(2), track_file(3), track_file(5)};
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Kivo::SeedRandom(seed);
        MusicPlayer player(nullptr);
        player.set_state(MusicPlayer::in_game);
        std::vector<int> heard{current_track(player)};
        for (int i = 0; i < 9; ++i) {
            finish(player);
            ASSERT_NE(player.music_id(), invalid_music_id);
            heard.push_back(current_track(player));
        }
        // Five passes, each with the two tracks that load.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), 1), 5);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), 4), 5);
        EXPECT_TRUE(current(player).playing);
    }

    for (int track = 1; track <= 5; ++track)
        music->missing.insert(track_file(track));
    MusicPlayer silent(nullptr);
    silent.set_state(MusicPlayer::menu1);
    EXPECT_EQ(silent.music_id(), invalid_music_id);
    music->load_attempts.clear();
    silent.set_state(MusicPlayer::in_game);
    EXPECT_EQ(silent.music_id(), invalid_music_id);
    EXPECT_EQ(music->load_attempts.size(), 10u) << "two passes' worth of tries";
    EXPECT_EQ(silent.state(), MusicPlayer::in_game);
    silent.set_state(MusicPlayer::credits);
    ASSERT_NE(silent.music_id(), invalid_music_id);
    EXPECT_EQ(current(silent).name, file_of("music_credits"));
}

// The packed sample music through the framework's music player on the
// headless audio device, one update a sixtieth of a second.
struct SampleMusic : ::testing::Test {
    std::unique_ptr<Kivo::PakInterface> pak;
    std::unique_ptr<Kivo::KivoAppBase> app;
    std::shared_ptr<platform::HeadlessAudioDevice> device;
    Kivo::BassMusicInterface* music = nullptr;

    void SetUp() override
    {
        if (!sample_content::kPackages)
            GTEST_SKIP() << "the sample content is packed only with the game";
        ASSERT_TRUE(platform::StartBackend("headless"));
        vanto::quobel::reset_sound_state();
        pak = std::make_unique<Kivo::PakInterface>();
        ASSERT_TRUE(pak->LoadPakFile(sample_content::Archive("data")));
        app = std::make_unique<Kivo::KivoAppBase>();
        device = std::make_shared<platform::HeadlessAudioDevice>();
        auto owned = std::make_unique<Kivo::BassMusicInterface>(device);
        music = owned.get();
        app->musicInterface = std::move(owned);
    }
    void TearDown() override
    {
        if (!sample_content::kPackages)
            return;
        app.reset();
        pak.reset();
        vanto::quobel::reset_sound_state();
        platform::StopBackend();
    }

    void step(MusicPlayer& player)
    {
        device->Render(platform::kMixRate / 60);
        music->Update();
        if (player.music_id() != invalid_music_id)
            player.tick();
    }
    double volume(int id)
    {
        Kivo::BassMusicInfo info;
        EXPECT_TRUE(music->GetSongState(id, info));
        return info.volume;
    }
    double seconds(int id)
    {
        const std::shared_ptr<platform::MusicChannel> channel = music->GetChannel(id);
        return double(channel->Length()) / (2.0 * channel->Channels() * channel->Rate());
    }
};

// Every tune of the player is in the archive, lasts a few seconds and is
// told apart from the others by its length.
TEST_F(SampleMusic, EveryStateHasAShortTuneOfItsOwn)
{
    std::set<std::uint64_t> lengths;
    int id = 0;
    for (const char* name : {"music_iw1", "music_iw2", "music_iw3", "music_iw4", "music_iw5", "music_duel",
                             "music_credits"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(music->LoadMusic(++id, file_of(name)));
        EXPECT_GT(seconds(id), 2.0);
        EXPECT_LT(seconds(id), 8.0);
        lengths.insert(music->GetChannel(id)->Length());
    }
    EXPECT_EQ(lengths.size(), 7u);
}

TEST_F(SampleMusic, TheTunesPlayFadeAndFollowEachOther)
{
    Kivo::SeedRandom(7);
    MusicPlayer player(nullptr);
    player.set_state(MusicPlayer::menu2);
    const int menu_id = player.music_id();
    ASSERT_NE(menu_id, invalid_music_id);
    for (int i = 0; i < 60 * (int(seconds(menu_id)) + 2); ++i)
        step(player);
    EXPECT_EQ(player.music_id(), menu_id) << "the menu tune loops";
    EXPECT_TRUE(vanto::quobel::is_music_playing(menu_id));

    // The menu tune fades by 0.008 an update; the duel music follows it.
    player.set_state(MusicPlayer::duel);
    int steps = 0;
    double last = volume(menu_id);
    while (player.music_id() == menu_id && steps < 200) {
        step(player);
        ++steps;
        if (player.music_id() == menu_id && vanto::quobel::is_music_playing(menu_id)) {
            EXPECT_NEAR(last - volume(menu_id), 0.008, 1e-9) << "step " << steps;
            last = volume(menu_id);
        }
    }
    EXPECT_GE(steps, 125);
    EXPECT_LE(steps, 127);
    Kivo::BassMusicInfo gone;
    EXPECT_FALSE(music->GetSongState(menu_id, gone)) << "unloaded";
    const int duel_id = player.music_id();
    ASSERT_NE(duel_id, invalid_music_id);
    EXPECT_TRUE(vanto::quobel::is_music_playing(duel_id));
    EXPECT_EQ(volume(duel_id), 1.0);
    // It is the duel music: a second load of its file has its length.
    ASSERT_TRUE(music->LoadMusic(1000, file_of("music_duel")));
    EXPECT_EQ(music->GetChannel(duel_id)->Length(), music->GetChannel(1000)->Length());
    music->UnloadMusic(1000);

    // The in-game tracks play once each, one after the other.
    player.set_state(MusicPlayer::in_game);
    std::vector<int> ids;
    for (int i = 0; i < 60 * 30 && ids.size() < 3; ++i) {
        step(player);
        const int id = player.music_id();
        if (id != invalid_music_id && id != duel_id && (ids.empty() || ids.back() != id)) {
            EXPECT_TRUE(vanto::quobel::is_music_playing(id));
            ids.push_back(id);
        }
    }
    ASSERT_EQ(ids.size(), 3u) << "two tracks ended and the next began";
}

} // namespace
