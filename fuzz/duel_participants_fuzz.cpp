// Arbitrary bytes as the two sides of a saved duel read through the object
// stream, their spells shared between them.  Nothing may read out of bounds,
// free twice or leak, counts are bounded by the bytes, and a read spell is
// always a duel spell owned by its side.
#include "game/duel/DuelParticipant.h"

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
    DuelParticipant hero;
    DuelParticipant opponent;
    hero.read(is);
    if (is.good())
        opponent.read(is);
    for (const DuelParticipant* side : {&hero, &opponent}) {
        if ((side->stats().size() + side->active_spells().size() + side->items().size()) * 8 > size)
            std::abort();
        for (const auto& [path, spell] : side->active_spells())
            if (!spell || spell->owner() != side)
                std::abort();
    }
    // What was read ends its rounds and writes itself again.
    hero.end_round();
    vanto::io::OMemoryStream os;
    hero.write(os);
    opponent.write(os);
    return 0;
}
