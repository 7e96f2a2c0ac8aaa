// Arbitrary bytes as a user's "last_game_info.sav", the summary the menu
// shows of the last game.  Nothing may read out of bounds, free twice or
// leak, and a summary read is never larger than the file allows.
#include "FuzzScratch.h"

#include "game/session/SavedGames.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vanto::quobel_game::vor_lane;
    static FuzzScratch scratch("fuzz_last_game_info_");
    const std::string path = scratch.Write("last_game_info.sav", data, size);
    if (path.empty())
        return 0;
    std::shared_ptr<LastGameInfo> info = load_last_game_info(nullptr, path);
    // Each opponent takes at least 20 bytes of the file.
    if (info && info->opponents.size() * 20 > size)
        std::abort();
    return 0;
}
