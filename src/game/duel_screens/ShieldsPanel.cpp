/*
 * Shows the defence spells of both duel participants as small panels at the two sides of the
 * screen, with a tooltip under the pointer. When the duel's round number changes,
 * check_for_new_shields() collects the spells and merge_shields() matches them by element against
 * the entries already shown. update_side() then builds the panels, slides them in or out and
 * stacks them, while handle() looks up the panel under a pointer move and builds its tooltip. The
 * two shield maps are shared by all these steps, and hovered_ points into them without owning, so
 * it must be cleared whenever its entry goes.
 */
#include "game/duel_screens/ShieldsPanel.h"

#include "game/scene/SceneSupport.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel/DuelParticipant.h"
#include "game/duel/DuelSpells.h"
#include "game/interface/PanelTooltip.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"

#include "framework/app/KivoAppBase.h"
#include "framework/graphics/IntConvert.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string icons_prefix = "gui/windows/spells_book/icons/";
const std::string hero_back = "gui/windows/duel/pipka_back";
const std::string opponent_back = "gui/windows/duel/pipka_back_inverted";

// Falls back to 1024 by 768, together with the height below, when there is no application object.
int application_width()
{
    return Kivo::gApp ? Kivo::gApp->width : 1024;
}

int application_height()
{
    return Kivo::gApp ? Kivo::gApp->height : 768;
}

// Half away from zero, saturated.
long long rounded(float value)
{
    // NaN and the infinities become 0, since they have no whole number to show.
    if (!std::isfinite(value))
        return 0;
    return static_cast<long long>(Kivo::TruncToInt(std::round(static_cast<double>(value))));
}

} // namespace

// Maps a spell's element to the name used in icon paths and text keys: "otvrat" leads to the icon
// "duhi_normal". Other elements give an empty name.
std::string shield_name_for_element(const std::string& element)
{
    if (element == "water")
        return "shit";
    if (element == "otvrat")
        return "duhi";
    if (element == "energo")
        return "zazemlen";
    return "";
}

// Keeps the order of the participant's keys. Active spells of other kinds fail the cast and are
// left out.
std::vector<std::shared_ptr<DefenceDuelSpell>> collect_defence_spells(const DuelParticipant& participant)
{
    std::vector<std::string> keys;
    participant.active_spell_keys(keys);
    std::vector<std::shared_ptr<DefenceDuelSpell>> out;
    for (const std::string& key : keys)
        if (auto defence = std::dynamic_pointer_cast<DefenceDuelSpell>(participant.find_active_spell(key)))
            out.push_back(std::move(defence));
    return out;
}

DuelCurrentShieldsControl::DuelCurrentShieldsControl(Scene& scene, const std::string& layout_path)
    : scene_(scene), holder_(this, layout_path, quobel::common_property_manager_id)
{
    // The returned values are dropped on purpose: this and the next two settings reach their
    // fields through the updaters.
    holder_.get_point("first_pos", {0, 400}, properties::make_property_value_updater<math::Point2<int>>(
                                                 [this](math::Point2<int> p) { first_pos_ = p; }));
    holder_.get_int("y_offset", 80, properties::make_property_value_updater<int>([this](int v) { y_offset_ = v; }));
    holder_.get_int("width", 65, properties::make_property_value_updater<int>([this](int v) { width_ = v; }));
    // The duel window's folder holds its animations; a layout may name the
    // panels' backs elsewhere.
    hero_back_ = holder_.text("hero_back_image", hero_back);
    opponent_back_ = holder_.text("opponent_back_image", opponent_back);
    // Passing true makes shields that are already up when the control is built stand in place
    // instead of sliding in.
    check_for_new_shields(true);
}

DuelCurrentShieldsControl::~DuelCurrentShieldsControl()
{
    // hovered_ is a bare pointer into the shield maps, so it is cleared before they are destroyed.
    hovered_ = nullptr;
    tooltip_.reset();
}

// Works only when the round number differs from the last one seen, so the frequent calls from
// on_update() cost little. A scene without duels counts as round 0.
void DuelCurrentShieldsControl::check_for_new_shields(bool first)
{
    ScopeProfiler scope("DuelCurrentShieldsControl::check_for_new_shields");
    const std::shared_ptr<DuelOpponentsSceneObject>& duels = scene_.duel_opponents();
    const std::int32_t round = duels ? static_cast<std::int32_t>(duels->duel.round) : 0;
    if (round == last_round_)
        return;
    last_round_ = round;
    std::vector<std::shared_ptr<DefenceDuelSpell>> hero;
    std::vector<std::shared_ptr<DefenceDuelSpell>> opponent;
    // Outside a running duel both lists stay empty, and the merge then marks the shields still
    // shown as leaving.
    if (duels && duels->duel.in_progress) {
        hero = collect_defence_spells(duels->duel.hero);
        opponent = collect_defence_spells(duels->duel.opponent);
    }
    merge_shields(std::move(hero), first, hero_shields_);
    merge_shields(std::move(opponent), first, opponent_shields_);
}

// Rebuilds one side's map from this round's spells. With water and energo shown and spells for
// water and otvrat, water is kept, otvrat is added and energo is marked leaving.
void DuelCurrentShieldsControl::merge_shields(std::vector<std::shared_ptr<DefenceDuelSpell>> spells, bool first,
                                              ShieldMap& map)
{
    ShieldMap old;
    old.swap(map);
    // The side is told by the map's address, so callers must pass one of the two members and not a
    // copy.
    const bool hero_side = &map == &hero_shields_;
    for (const std::shared_ptr<DefenceDuelSpell>& spell : spells) {
        const std::string& element = spell->type();
        auto kept = old.find(element);
        if (kept == old.end()) {
            auto info = std::make_shared<ShieldInfo>();
            info->element = element;
            info->value = spell->defence_value();
            info->rounds_left = spell->effective_duration();
            info->sliding_in = !first;
            info->hero_side = hero_side;
            map[element] = std::move(info);
        } else {
            // The same entry goes back into the map, so its panel and position survive and only
            // the numbers change; a new entry would start again without a panel.
            std::shared_ptr<ShieldInfo> info = kept->second;
            info->value = spell->defence_value();
            info->rounds_left = spell->effective_duration();
            map[element] = std::move(info);
            old.erase(kept);
        }
    }
    // What is left in old has no spell this round. It returns to the map marked as leaving, so
    // update_side() can still slide it out before erasing it.
    for (auto& [element, info] : old) {
        info->leaving = true;
        map[element] = info;
    }
    // A hovered entry that is gone takes its tooltip with it.
    if (hovered_ != nullptr) {
        // Compares addresses only and does not follow hovered_, since the entry it points to may
        // already be destroyed.
        bool present = false;
        for (const ShieldMap* side : {&hero_shields_, &opponent_shields_})
            for (const auto& entry : *side)
                present = present || entry.second.get() == hovered_;
        if (!present) {
            hovered_ = nullptr;
            tooltip_.reset();
        }
    }
}

// Takes the layout from the "/hero" or "/opponent" branch of the control's own node, so the two
// sides can be laid out separately.
std::shared_ptr<gui::SpotsPanel> DuelCurrentShieldsControl::make_panel(const ShieldInfo& shield)
{
    const std::string path = holder_.name() + (shield.hero_side ? "/hero" : "/opponent");
    const std::string& manager = holder_.manager_id();
    const std::shared_ptr<BaseImageLoader> images = scene_picture_loader(scene_);
    auto panel = std::make_shared<gui::SpotsPanel>();
    panel->add_spot(gui::make_image_spot_with_image(scene_.scene_image(shield.hero_side ? hero_back_ : opponent_back_),
                                                    path + "/back", manager, images));
    panel->add_spot(gui::make_image_spot_with_image(
        scene_.scene_image(icons_prefix + shield_name_for_element(shield.element) + "_normal"), path + "/icon", manager,
        images));
    return panel;
}

// Moves one side's panels for this update and erases those that have slid out. An entry's first
// pass only creates its panel and places it; movement starts with the next one.
void DuelCurrentShieldsControl::update_side(ShieldMap& map, float dt)
{
    const int app_width = application_width();
    // The step is dt times 100, rounded, and at least 1: a dt of 0.016 gives 2 pixels, and 0.001
    // would give 0 but is raised to 1, so short updates still move the panel.
    const int step = std::max(Kivo::TruncToInt(static_cast<double>(dt) * 100.0 + 0.5), 1);
    int i = 0;
    for (auto it = map.begin(); it != map.end();) {
        ShieldInfo& shield = *it->second;
        if (!shield.panel) {
            shield.panel = make_panel(shield);
            // A panel that slides in starts just beyond its own edge: the hero's at minus its
            // width, the opponent's at the screen's width.
            if (shield.hero_side)
                shield.panel->set_origin({shield.sliding_in ? -width_ : first_pos_.x, first_pos_.y});
            else
                shield.panel->set_origin({shield.sliding_in ? app_width : app_width - width_, first_pos_.y});
        } else {
            math::Point2<int> at = shield.panel->origin();
            // Tested before leaving, so a shield still on its way in completes that slide first.
            if (shield.sliding_in) {
                if (shield.hero_side) {
                    at.x += step;
                    if (at.x >= 0) {
                        at.x = 0;
                        shield.sliding_in = false;
                    }
                } else {
                    at.x -= step;
                    if (at.x <= app_width - width_) {
                        at.x = app_width - width_;
                        shield.sliding_in = false;
                    }
                }
                shield.panel->set_origin(at);
            } else if (shield.leaving && round_over) {
                // Reached only once round_over is set; until then a leaving shield holds its
                // place.
                bool gone = false;
                if (shield.hero_side) {
                    at.x -= step;
                    gone = at.x <= -width_;
                } else {
                    at.x += step;
                    gone = at.x > app_width;
                }
                if (gone) {
                    // The erase below would leave hovered_ pointing at a destroyed entry, so it
                    // and its tooltip go first.
                    if (hovered_ == &shield) {
                        hovered_ = nullptr;
                        tooltip_.reset();
                    }
                    // Skips the row counter, so the next panel moves up into the freed row in this
                    // same pass.
                    it = map.erase(it);
                    continue;
                }
                shield.panel->set_origin(at);
            }
        }
        // Only the height is set here and x stays as the slide left it. With a first position of
        // 400 and an offset of 80, the third panel sits at 560.
        shield.panel->set_origin({shield.panel->origin().x, first_pos_.y + i * y_offset_});
        ++i;
        ++it;
    }
}

// Tests the hero's side first and returns the first hit, or null. Entries that have no panel yet
// cannot be hit.
DuelCurrentShieldsControl::ShieldInfo* DuelCurrentShieldsControl::shield_at(const math::Point2<int>& point) const
{
    for (const ShieldMap* side : {&hero_shields_, &opponent_shields_}) {
        for (const auto& [element, info] : *side) {
            if (!info->panel)
                continue;
            const math::Point2<int> origin = info->panel->origin();
            const math::Point2<int> extent = info->panel->extent();
            const math::Point2<int> top_left = info->panel->top_left();
            // The panel's width is its extent less its top left: origin 10, extent 65 and top left
            // 5 give a right edge of 70, which is itself outside. The sum is made in long long, so
            // large coordinates do not overflow.
            const long long right = static_cast<long long>(origin.x) + extent.x - top_left.x;
            const long long bottom = static_cast<long long>(origin.y) + extent.y - top_left.y;
            if (point.x >= origin.x && point.x < right && point.y >= origin.y && point.y < bottom)
                return info.get();
        }
    }
    return nullptr;
}

// Fills a temporary panel with the title and the description, then has make_panel_tooltip() make
// the control from it.
std::shared_ptr<quobel::Control> DuelCurrentShieldsControl::create_tooltip_info(const ShieldInfo& shield,
                                                                                const std::string& path)
{
    ScopeProfiler scope("DuelCurrentShieldsControl::create_tooltip_info");
    const std::string manager = quobel::common_property_manager_id;
    const std::shared_ptr<BaseFontLoader> fonts = scene_font_loader(scene_);
    gui::SpotsPanel panel;
    const std::string shield_name = shield_name_for_element(shield.element);
    panel.add_spot(gui::make_text_spot_with_text(skin_text_or_key("root/spell_names/@" + shield_name), path + "/title",
                                                 manager, fonts));
    quobel::Skin::Replacements params;
    params[u"%element%"] = skin_text_or_key("root/duel_element_names/@" + shield.element);
    params[u"%value%"] = widen(std::to_string(rounded(shield.value)));
    params[u"%duration_left%"] = widen(std::to_string(shield.rounds_left));
    quobel::Skin* skin = quobel::Skin::instance();
    const std::string key = "root/duel_spell_info/@defence_duration";
    // Without a skin the key itself is shown in place of the formatted text.
    const std::u16string text = skin ? skin->format_text(key, params) : widen(key);
    panel.add_spot(gui::make_text_spot_with_text(text, path + "/text", manager, fonts));
    return make_panel_tooltip(scene_, panel);
}

quobel::AcceptResult DuelCurrentShieldsControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::PositionEvent*>(&event) != nullptr;
}

// Returns false on every path, so moves stay available to other controls while the tooltip follows
// the pointer.
quobel::HandleResult DuelCurrentShieldsControl::handle(const quobel::events::Event& event)
{
    const auto* move = dynamic_cast<const quobel::PositionEvent*>(&event);
    if (move == nullptr)
        return false;
    ShieldInfo* shield = shield_at(move->position());
    // Moving within one shield, or over none, changes nothing, so the tooltip is not rebuilt on
    // each move.
    if (shield == hovered_)
        return false;
    hovered_ = shield;
    tooltip_.reset();
    if (shield == nullptr)
        return false;
    tooltip_ = create_tooltip_info(*shield, holder_.name() + "/tooltip");
    math::Point2<int> at =
        holder_.get_point(shield->hero_side ? "tooltip_hero_info_pos" : "tooltip_opponent_info_pos", {0, 0});
    // Raises negative coordinates to 0 first, then pulls the tooltip back from the far edges: at x
    // 900 and 200 wide on a 1024 screen it moves to 824. The far edge wins, so a tooltip larger
    // than the screen ends at a negative position.
    at.x = std::max(at.x, 0);
    at.y = std::max(at.y, 0);
    const math::Dimensions2<int> size = tooltip_->dimensions();
    if (at.x + size.width > application_width())
        at.x = application_width() - size.width;
    if (at.y + size.height > application_height())
        at.y = application_height() - size.height;
    tooltip_->set_position(at);
    // The child is passed as a bare pointer; tooltip_ remains the owner.
    add_child(tooltip_.get());
    return false;
}

void DuelCurrentShieldsControl::on_update(float dt)
{
    // Runs before the sides are updated, so an entry merged now gets its panel in the same update.
    check_for_new_shields(false);
    update_side(hero_shields_, dt);
    update_side(opponent_shields_, dt);
}

void DuelCurrentShieldsControl::on_draw(Kivo::Graphics& g)
{
    // Entries whose panel is not built yet are skipped.
    for (const ShieldMap* side : {&hero_shields_, &opponent_shields_})
        for (const auto& [element, info] : *side)
            if (info->panel)
                info->panel->draw(g);
}

} // namespace vanto::quobel_game::vor_lane
