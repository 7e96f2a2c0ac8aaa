// Arbitrary bytes as a user's "game.sav", with every class a saved game can
// hold registered.  Nothing may read out of bounds, free twice or leak; a
// game that was read must save again and that save must read back.
#include "FuzzScratch.h"

#include "game/session/SavedClasses.h"
#include "game/session/SavedGames.h"
#include "game_framework/logic/BaseGame.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vanto::quobel_game::vor_lane;
    static const bool linked = saved_game_classes_linked();
    static FuzzScratch scratch("fuzz_saved_game_");
    if (!linked)
        std::abort();
    SavedGameFiles files{scratch.PathOf("in/game.sav"), scratch.PathOf("in/last_game_info.sav")};
    platform::MakeFolders(scratch.PathOf("in"));
    if (scratch.Write("in/game.sav", data, size).empty())
        return 0;
    std::shared_ptr<vanto::quobel_game::logic::BaseGame> game = load_game(files);
    if (!game)
        return 0;
    const SavedGameFiles again{scratch.PathOf("out/game.sav"), scratch.PathOf("out/last_game_info.sav")};
    if (save_game(game, again).saved() && !load_game(again))
        std::abort();
    return 0;
}
