/*
 * Checks that NameIds built separately from one text are one action: they compare equal, and a
 * handler added under one is reached by a dispatch under another.
 */
#include "game_framework/Identifiers.h"
#include "game_framework/logic/ActionDispatcher.h"

#include <gtest/gtest.h>

using vanto::NameId;

// Built by another unit during static initialisation.
NameId other_unit_attach_game();

namespace {
// Also built during static initialisation, whose order between units the language leaves open.
const NameId this_unit_attach_game("attach_game");
}

TEST(Identifiers, UnitsThatBuildOneNameShareOneAction)
{
    EXPECT_EQ(this_unit_attach_game, other_unit_attach_game());
    EXPECT_EQ(this_unit_attach_game, vanto::quobel_game::attach_game_id);
    EXPECT_NE(vanto::quobel_game::attach_game_id, vanto::quobel_game::detach_game_id);
    EXPECT_EQ(vanto::quobel_game::attach_game_id.name(), "attach_game");

    vanto::quobel_game::logic::ActionDispatcher dispatcher;
    int calls = 0;
    dispatcher.add_handler(this_unit_attach_game, [&](const vanto::quobel_game::logic::BaseAction&) { ++calls; });
    dispatcher.dispatch(vanto::quobel_game::logic::BaseAction(other_unit_attach_game()));
    EXPECT_EQ(calls, 1);
}
