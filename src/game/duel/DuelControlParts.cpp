/*
 * Builds the duel screen's controls from their layout nodes and hands them back in one
 * DuelScreenParts. The book is made first because the drawing area is given it afterwards, and the
 * same book goes into the result, so both work on one object. The spells and the catalogue are
 * moved in, leaving the caller's arguments here empty.
 */
#include "game/duel/DuelControlParts.h"

#include "game/app/GamePaths.h"
#include "game/duel/DrawSpellControl.h"
#include "game/duel/ShieldsPanel.h"
#include "game/duel/SpellsBook.h"
#include "game/scene/Scene.h"

#include "framework/display/MemoryImage.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"

namespace vanto::quobel_game::vor_lane {

DuelScreenParts make_duel_control_parts(Scene& scene, std::shared_ptr<SpellsBookCatalogue> spells,
                                        std::shared_ptr<DuelScreenCatalogue> catalogue)
{
    const std::string screen = game_screen_layout_path("duel_2");
    const std::string layout = quobel::common_property_manager_id;
    auto book = std::make_shared<SpellsBookControl>(make_spell_brush(), std::string("duel"), "root/gui/spells_book", layout, scene,
                                                    true, std::move(spells));

    auto drawing = std::make_shared<DrawSpellControl>(scene);
    quobel::QuobelPropertyHolder area(screen + "/draw_spell", layout);
    drawing->set_back_image(scene.scene_image(area.text("back_image", "")));
    drawing->set_draw_mask(scene.scene_image(area.text("mask_image", "")));
    drawing->set_position(area.get_point("position", {0, 0}));
    drawing->set_mask_offset(area.get_point("mask_offset", {0, 0}));
    // The match limits fall back to 0.7 and 0.3 when the node sets none, so a layout may omit
    // them.
    drawing->set_min_equal_prc(area.get_float("min_equal_prc", 0.7f));
    drawing->set_max_not_equal_prc(area.get_float("max_not_equal_prc", 0.3f));
    drawing->set_spells_book(book);

    DuelScreenParts parts;
    parts.drawing = drawing;
    parts.book = book;
    parts.shields = std::make_shared<DuelCurrentShieldsControl>(scene, screen + "/current_shields");
    parts.catalogue = std::move(catalogue);
    return parts;
}

} // namespace vanto::quobel_game::vor_lane
