// A second unit that builds "attach_game" on its own.
#include "vanto/NameId.h"

namespace {
const vanto::NameId attach_game_here("attach_game");
}

vanto::NameId other_unit_attach_game()
{
    return attach_game_here;
}
