#include "game/music/MusicPlayer.h"

#include "game/base/GamePaths.h"

#include "framework/app/KivoAppBase.h"
#include "framework/util/MTRand.h"
#include "quobel/Sound.h"

#include <cstdint>
#include <string>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

namespace sound = vanto::quobel;

// Volume lost per framework step while the old music fades out.
constexpr double fade_speed = 0.008;
constexpr int in_game_track_count = 5;

std::string music_file(const std::string& name)
{
    return data_folder() + "/" + name + ".ogg";
}

const char* looped_music_name(int state)
{
    switch (state) {
    case MusicPlayer::menu1:
        return "music/music_iw1";
    case MusicPlayer::menu2:
        return "music/music_iw2";
    case MusicPlayer::duel:
        return "music/music_duel";
    case MusicPlayer::credits:
        return "music/music_credits";
    default:
        return nullptr;
    }
}

} // namespace

MusicPlayer::MusicPlayer(GameSession* session) : session_(session)
{
    (void)session_;
}

MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::set_state(int state)
{
    if (state < menu1 || state > credits || state == state_)
        return;
    if (state == in_game) {
        // The in-game sequence does not open with the tune just heard.
        if (state_ == none || state_ == menu2)
            shuffle(state_ == none ? 1 : 2);
        else if (state_ == menu1)
            shuffle(1, 2);
        else
            shuffle();
    }
    if (music_id_ == sound::invalid_music_id) {
        // Nothing loaded (the start, or a file that failed to load): there
        // is nothing to fade, and tick only runs while music is loaded.
        started_ = true;
        state_ = state;
        play_track(state);
        return;
    }
    started_ = false;
    if (sound::is_music_playing(music_id_))
        sound::fade_out_music(music_id_, true, fade_speed);
    state_ = state;
}

void MusicPlayer::tick()
{
    if (music_id_ == sound::invalid_music_id || sound::is_music_playing(music_id_))
        return;
    sound::unload_music(music_id_);
    music_id_ = sound::invalid_music_id;
    // The closing application stopped every song; the screens' last update
    // comes after that and must not start a tune the player would hear on
    // after the window has gone.
    if (Kivo::gApp != nullptr && Kivo::gApp->shutdown)
        return;
    if (state_ == none) {
        started_ = true;
        return;
    }
    if (!started_) {
        // The old music has faded: the new state's music begins.
        started_ = true;
        play_track(state_);
        return;
    }
    if (state_ == in_game)
        play_next_in_game_track();
}

void MusicPlayer::shuffle(int avoid_a, int avoid_b)
{
    if (!shuffle_seeded_) {
        shuffle_random_.Seed(Kivo::RandomSeed());
        shuffle_seeded_ = true;
    }
    playlist_.clear();
    for (int track = 1; track <= in_game_track_count; ++track)
        playlist_.push_back(track);
    do {
        for (std::size_t i = 1; i < playlist_.size(); ++i) {
            const auto j = static_cast<std::size_t>(shuffle_random_.Next15()) % (i + 1);
            std::swap(playlist_[i], playlist_[j]);
        }
    } while (playlist_.front() == avoid_a || playlist_.front() == avoid_b);
}

void MusicPlayer::play_track(int state)
{
    if (state == in_game) {
        play_next_in_game_track();
        return;
    }
    const char* name = looped_music_name(state);
    if (!name)
        return;
    music_id_ = sound::load_music(music_file(name));
    if (music_id_ != sound::invalid_music_id)
        sound::play_music(music_id_, 0, false);
}

void MusicPlayer::play_next_in_game_track()
{
    // A track that does not load is dropped and the next one tried. Two
    // passes' worth of tries always hold one whole pass, so the sequence
    // goes silent only when no track loads at all.
    for (int tries = 0; tries < 2 * in_game_track_count; ++tries) {
        if (playlist_.empty())
            shuffle();
        const int track = playlist_.front();
        playlist_.erase(playlist_.begin());
        music_id_ = sound::load_music(music_file("music/music_iw" + std::to_string(track)));
        if (music_id_ != sound::invalid_music_id)
            sound::play_music(music_id_, 0, true);
        // The next pass does not begin with the track just taken.
        if (playlist_.empty())
            shuffle(track);
        if (music_id_ != sound::invalid_music_id)
            return;
    }
}

} // namespace vanto::quobel_game::vor_lane
