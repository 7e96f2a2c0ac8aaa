/*
 * Fills a panel with a spell's title, its description lines and its mana line, and can turn that
 * panel into a tooltip. One placing step serves two arrangements: lines stacked by their measured
 * heights, or lines at a fixed step. Both need the common layout manager; without it nothing is
 * added to the panel.
 */
#include "game/interface/SpellTooltip.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/duel/DuelSpells.h"
#include "game/interface/RequirementTexts.h"
#include "game/interface/PanelTooltip.h"
#include "game/interface/ScrolledListControl.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game_framework/gui/ResourceLoaders.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Tooltip.h"

#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

// Widened to long long so that the sums of y, gap and height are done in the wider type before
// clamp_layout.
long long height_of(gui::SpotsPanel::BaseSpot& spot) { return spot.dimensions().height; }

} // namespace

std::string spell_tooltip_layout_path() { return game_screen_layout_path("spells") + "/tooltip"; }

long long add_spell_tooltip_lines(gui::SpotsPanel& panel, Scene& scene, const SpellDataProp& spell, bool list_lines)
{
    if (!has_common_layout())
        return 0;
    const std::string path = spell_tooltip_layout_path();
    const std::shared_ptr<BaseFontLoader> fonts = gui::make_font_loader(get_game_resources(scene));
    panel.add_spot(gui::make_text_spot_with_text(skin_text("root/spell_names/@" + spell.name), path + "/title", manager,
                                                 fonts));
    quobel::QuobelPropertyHolder layout(path, manager);
    const long long gap = layout.get_int("desc_lines_offset", 0);
    const long long step = layout.get_int("desc_offset_y", 20);

    std::vector<std::u16string> lines;
    read_duel_spells(lines, scene.name(), spell.name);
    long long y = 0;
    // Places one line and moves y on. It captures y by reference, so the calls must come in
    // display order; the stacked arrangement depends on where the previous line ended.
    const auto place = [&](const std::shared_ptr<gui::SpotsPanelTextSpot>& spot, std::size_t index) {
        if (list_lines) {
            // The gap goes between lines only, not above the first. With heights of 20 and a gap
            // of 5 the offsets are 0, 25 and 50, and y ends at 70.
            if (index > 0)
                y = ScrolledListControl::clamp_layout(y + gap);
            spot->set_offset({0, ScrolledListControl::clamp_layout(y)});
            y = ScrolledListControl::clamp_layout(y + height_of(*spot));
        } else {
            // Here the position comes from the index alone and y is the line's own top: with the
            // default step of 20, index 2 stands at 40 however tall the lines above are.
            y = ScrolledListControl::clamp_layout(static_cast<long long>(index) * step);
            spot->set_offset({0, static_cast<int>(y)});
        }
        panel.add_spot(spot);
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
        place(gui::make_text_spot_with_text(lines[i], path + "/desc", manager, fonts), i);

    TextParams params;
    // The cost is rounded to a whole number before it is put into the text.
    set_text_param_wstring(params, u"%mana%", widen(std::to_string(round_to_int(spell.use_units))));
    const std::u16string mana = skin_format("root/spell_descs/@need_mana", params);
    // Using lines.size() as the index puts the mana line straight after the descriptions. With no
    // descriptions it has index 0 and takes the top place, without a gap.
    place(gui::make_text_spot_with_text(mana, path + "/need_mana", manager, fonts), lines.size());
    return y;
}

std::shared_ptr<quobel::Tooltip> create_spell_tooltip_info(Scene& scene, const SpellDataProp& spell)
{
    // The panel lives only for this call and merely carries the content to make_panel_tooltip.
    // Without a layout it is passed on empty.
    gui::SpotsPanel panel;
    add_spell_tooltip_lines(panel, scene, spell, false);
    return make_panel_tooltip(scene, panel);
}

} // namespace vanto::quobel_game::vor_lane
