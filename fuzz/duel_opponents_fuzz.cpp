// Arbitrary bytes as the saved body of the stadium's duel opponents: the
// duel in progress with both sides, whose spells come through the object
// stream and may be shared between them.  Nothing may read out of bounds,
// free twice or leak, counts are bounded by the bytes, and a read spell is
// always a duel spell owned by its side.
#include "game/duel/DuelOpponentsSceneObject.h"

#include "vanto/io/MemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vanto::quobel_game::vor_lane;
    static const bool linked = duel_classes_linked();
    (void)linked;
    vanto::io::IMemoryStream is(std::string(reinterpret_cast<const char*>(data), size), true, 0);
    DuelOpponentsSceneObject opponents;
    opponents.read(is);
    for (const DuelParticipant* side : {&opponents.duel.hero, &opponents.duel.opponent}) {
        if ((side->stats().size() + side->active_spells().size() + side->items().size()) * 8 > size)
            std::abort();
        for (const auto& [path, spell] : side->active_spells())
            if (!spell || spell->owner() != side)
                std::abort();
    }
    // What was read ends a round and writes itself again.
    opponents.duel.hero.end_round();
    opponents.duel.opponent.end_round();
    vanto::io::OMemoryStream os;
    opponents.write(os);
    return 0;
}
