#pragma once

// The background music: screens and game logic name a state, the player
// loads that state's Ogg file through the music interface, cross-fades from
// the previous state and, in the in-game state, plays the five in-game
// tracks in a shuffled order, each once per pass.

#include "framework/util/MTRand.h"

#include <vector>

namespace vanto::quobel_game::vor_lane {

class GameSession;

class MusicPlayer {
public:
    // 0: none, 1 and 2: the menu tunes, 3: the in-game tracks, 4: the duel,
    // 5: the credits.
    enum State { none = 0, menu1 = 1, menu2 = 2, in_game = 3, duel = 4, credits = 5 };

    explicit MusicPlayer(GameSession* session);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Values outside 1 to 5 are ignored.
    void set_state(int state);
    // The session calls it on every update while a piece of music is loaded.
    void tick();

    int state() const { return state_; }
    bool started() const { return started_; }
    int music_id() const { return music_id_; }
    const std::vector<int>& playlist() const { return playlist_; }

private:
    // A new pass through the in-game tracks, drawn again while it would
    // begin with `avoid_a` or `avoid_b` (0 avoids nothing).
    void shuffle(int avoid_a = 0, int avoid_b = 0);
    // Loads and plays the music of `state`; in the in-game state the next
    // track of the playlist.
    void play_track(int state);
    void play_next_in_game_track();

    GameSession* session_;
    int state_ = 0;
    std::vector<int> playlist_;
    // The shuffles draw from the player's own generator, seeded at the
    // first shuffle with the process-wide generator's seed (which draws
    // nothing from it): however often a shuffle draws again, and whichever
    // tune played before, the game's other random draws (the day's offers,
    // the rivals) stay the same.
    Kivo::MTRand shuffle_random_;
    bool shuffle_seeded_ = false;
    bool started_ = false;
    int music_id_ = -1;
};

} // namespace vanto::quobel_game::vor_lane
