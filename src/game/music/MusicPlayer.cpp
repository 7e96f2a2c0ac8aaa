#include "game/music/MusicPlayer.h"

namespace vanto::quobel_game::vor_lane {

MusicPlayer::MusicPlayer(GameSession* session) : session_(session) {}

MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::set_state(int state)
{
    (void)session_;
    if (state >= 1 && state <= 5)
        state_ = state;
}

void MusicPlayer::tick() {}

} // namespace vanto::quobel_game::vor_lane
