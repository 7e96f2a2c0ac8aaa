#pragma once

// The duel screen's drawing area, spells book and shields panel made of
// the duel's own controls, laid out from the duel screen's layout: the
// book from "root/gui/spells_book", the drawing area from the screen's
// "draw_spell" node (its position, "mask_offset", "min_equal_prc",
// "max_not_equal_prc" and the pictures "back_image" and "mask_image"), the
// shields from its "current_shields" node.

#include "game/duel/DuelScreen.h"

#include <memory>

namespace vanto::quobel_game::vor_lane {

class Scene;
class SpellsBookCatalogue;

DuelScreenParts make_duel_control_parts(Scene& scene, std::shared_ptr<SpellsBookCatalogue> spells,
                                        std::shared_ptr<DuelScreenCatalogue> catalogue);

} // namespace vanto::quobel_game::vor_lane
