#pragma once

// The screen a duel is fought on: the stadium background and the opponent's
// figure, the four bars of both sides' morale and mana, the hero's chosen
// goods, the shields, the spells book, the drawing area and the opponent's
// next spell.  Each frame it starts a round once the drawing area has
// recognised a spell and faded out, plays the round, slides the bars,
// offers the skip while some spell of the book costs more than the hero
// has, shows the result and, once that is closed, pays the prize and
// counts as closed; the duel's scene object then takes the screen down.
//
// The screen holds the drawing area, the shields panel and the spells book
// through the small views below, which their controls implement; the
// town's catalogues are asked through DuelScreenCatalogue.

#include "game/duel/DuelRound.h"
#include "game/duel_screens/DuelRoundAnimation.h"
#include "game/base/ControlMovers.h"
#include "game/base/DuelHintFlags.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertyControlHolder;
class QuobelPropertyHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game::logic {
struct BaseAction;
}

namespace vanto::quobel_game::gui {
class ButtonWithSpots;
class MessageBoxControl;
} // namespace vanto::quobel_game::gui

namespace vanto::quobel_game::vor_lane {

class Scene;
class HeroSceneObject;
class DuelOpponentsSceneObject;
class OpponentSpellIconRenderable;
class SpotsPanelImageProgressSpot;

// The drawing area as the screen drives it.  `shown` makes it fade in or
// out (`fade` 1 is fully in, 0 fully out); `spell_applied` with
// `applied_spell` is a recognised drawing; `hint_used` tells that the
// player drew with a hint shown; `enabled` allows drawing.
class DuelDrawingArea {
public:
    virtual ~DuelDrawingArea() = default;
    // The control to add to the screen; null when the area has none.
    virtual quobel::Control* control() = 0;
    virtual bool is_fully_shown() const = 0;
    // No hint is showing or fading.
    virtual bool is_hint_idle() const = 0;
    virtual float fade() const = 0;
    // Shows the spell's hint picture from that alpha; false without one.
    virtual bool show_hint(const std::string& group, const std::string& spell, float start_alpha) = 0;

    bool shown = true;
    bool enabled = true;
    bool spell_applied = false;
    std::string applied_spell;
    bool hint_used = false;
};

// The spells book as the screen uses it.
class DuelSpellsBook {
public:
    virtual ~DuelSpellsBook() = default;
    virtual quobel::Control* control() = 0;
    // The spells the book lists, in its order.
    virtual std::vector<std::string> spells() const = 0;

    // Set when the player closed the book; the screen clears it.
    bool closed = false;
    // A click on an entry: (group, spell).
    std::function<void(const std::string&, const std::string&)> on_select;
};

// The panel of the active shields: frozen while a round plays.
class DuelShieldsPanel {
public:
    virtual ~DuelShieldsPanel() = default;
    virtual quobel::Control* control() = 0;
    bool round_over = true;
};

// What the screen asks of the town's catalogues.
class DuelScreenCatalogue {
public:
    virtual ~DuelScreenCatalogue() = default;
    // The mana a spell of group "duel" costs; none for an unknown one.
    virtual std::optional<float> spell_use_units(const std::string& spell) const = 0;
    // The spell has a learning progress and its record needs no more.
    virtual bool spell_learned(const std::string& group, const std::string& spell) const = 0;
    virtual std::vector<ElementTable> worn_clothing_defences() const = 0;
    virtual std::optional<ElementTable> goods_defence(const std::string& group, const std::string& name) const = 0;
};

// The catalogues of the scene.
std::shared_ptr<DuelScreenCatalogue> make_scene_duel_catalogue(Scene& scene);
class SpellsBookCatalogue;
// The spells book's view of the scene's spells catalogue: a spell counts as
// learned once its progress has reached its learn_units.
std::shared_ptr<SpellsBookCatalogue> make_scene_spells_book_catalogue(Scene& scene);

struct DuelScreenParts {
    std::shared_ptr<DuelDrawingArea> drawing;
    std::shared_ptr<DuelSpellsBook> book;
    std::shared_ptr<DuelShieldsPanel> shields;
    std::shared_ptr<DuelScreenCatalogue> catalogue;
};

// The parts of the running game: the scene's catalogues and the duel's
// controls.
DuelScreenParts make_duel_screen_parts(Scene& scene);

inline const std::string duel_screen_layout_name{"duel_2"};

class DuelScreenControl2 : public quobel::Control, public DuelRoundHost, public DuelWindow {
public:
    struct ItemData : gui::SpotsPanel {
        std::string group;
        std::string name;
    };

    DuelScreenControl2(Scene& scene, DuelScreenParts parts);
    ~DuelScreenControl2() override;

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;
    virtual std::shared_ptr<DuelRoundSpellsRenderable> create_round_renderable(Scene& scene,
                                                                               std::shared_ptr<Kivo::Image> texture);

    // The buttons' actions and the book's callback.
    void open_spells_book();
    void skip_round();
    void open_game_menu();
    void cheat_win();
    void select_book_spell(const std::string& group, const std::string& spell);
    // Some spell of the book costs (with the hint's factor) more than the
    // hero's magic units.
    bool any_spell_not_enough_mana() const;
    ItemData* item_at(const math::Point2<int>& point);

    // The tutorial's duel hints; none while the flags are missing or all set.
    void set_hint_flags(DuelTutorialFlags* flags) override { hints_ = flags && !flags->all_set() ? flags : nullptr; }

    bool closed() const override { return closed_; }
    bool finished() const { return finished_; }
    bool won() const { return won_; }
    bool lost() const { return lost_; }
    float prize() const { return prize_; }
    const std::shared_ptr<DuelRoundSpellsRenderable>& round_renderable() const { return round_; }
    const std::shared_ptr<gui::MessageBoxControl>& result_box() const { return result_box_; }
    const std::shared_ptr<gui::MessageBoxControl>& mana_box() const { return mana_box_; }
    const std::shared_ptr<OpponentSpellIconRenderable>& opponent_spell_icon() const { return spell_icon_; }
    // The tooltip of the opponent's spell while the pointer rests on its
    // icon.
    const std::shared_ptr<quobel::Tooltip>& opponent_spell_tooltip() const { return spell_tooltip_; }
    // The goods tooltip of the chosen item under the pointer.
    const std::shared_ptr<quobel::Tooltip>& item_tooltip() const { return item_tooltip_; }
    const std::shared_ptr<AttackedValueRenderable>& hero_attacked_value() const { return hero_value_; }
    const std::shared_ptr<AttackedValueRenderable>& opponent_attacked_value() const { return opponent_value_; }
    MoveControlsController& arrive() { return *arrive_; }
    const DuelScreenParts& parts() const { return parts_; }
    // The shares the four bars show: hero morale, hero mana, opponent
    // morale, opponent mana.
    std::array<float, 4> bar_progress() const;
    std::array<math::Point2<int>, 4> bar_origins() const;
    float hero_morale_shown() const { return hero_morale_shown_; }
    float hero_morale_target() const { return hero_morale_target_; }
    float opponent_morale_shown() const { return opponent_morale_shown_; }
    const std::list<std::shared_ptr<ItemData>>& item_panels() const { return items_; }

    // DuelRoundHost.
    std::string opponent_name() const override { return opponent_name_; }
    float skip_round_mana_prc() const override { return skip_round_mana_prc_; }
    void begin_round() override;
    void start_round_animation(const DuelRoundEffects& hero, const DuelRoundEffects& opponent,
                               bool hero_skipped) override;
    void finish_duel(bool won, bool animated) override;
    std::string scene_name() const override;
    DuelState& duel_state() override;
    const DuelOpponentRecord* find_opponent(const std::string& name) const override;
    void next_opponent() override;
    void select_special_opponent(const std::string& name) override;
    std::optional<float> spell_use_units(const std::string& spell) const override;
    std::vector<ElementTable> worn_clothing_defences() const override;
    std::optional<ElementTable> goods_defence(const std::string& group, const std::string& name) const override;
    void dispatch_duel_win() override;
    float hero_stat(const std::string& name) const override;
    float hero_stat_max(const std::string& name) const override;
    float hero_max_magic_units() const override;
    float hero_max_morale() const override;
    float hero_magic_units() const override;
    void set_hero_morale(float value) override;
    void set_hero_magic_units(float value) override;
    float hero_money() const override;
    void set_hero_money(float value) override;
    void add_total_earned(float value) override;

private:
    struct Bar {
        gui::SpotsPanel panel;
        std::shared_ptr<SpotsPanelImageProgressSpot> progress;
    };

    HeroSceneObject* hero() const;
    DuelOpponentsSceneObject* opponents() const;
    void dispatch(const logic::BaseAction& action);
    std::shared_ptr<gui::ButtonWithSpots> make_button(const std::string& node, const std::u16string& text,
                                                      std::function<void()> action, bool write_dimensions);
    void make_opponent_texture();
    void build_bars();
    void update_buttons();
    void update_bars(float dt);
    void rebuild_items();
    void update_round(float dt);
    void update_spell_icon(float dt);
    // Shows the opponent spell's tooltip under the pointer on its icon,
    // drops it elsewhere.
    void update_spell_tooltip(const math::Point2<int>* pointer);
    void show_item_tooltip(ItemData& item);
    void drop_item_tooltip();
    void start_round_if_ready();
    void show_result();
    void close_result();
    // Once: the owed prize of the won duel.
    void pay_prize();
    void offer_skip();
    void update_hints();
    // Ignored during an animation, a hint, after the end or with the result.
    bool round_input_blocked() const;
    math::Point2<int> centred(const math::Dimensions2<int>& size) const;
    math::Dimensions2<int> screen_size() const;
    void attach_box(const std::shared_ptr<gui::MessageBoxControl>& box);

    Scene& scene_;
    DuelScreenParts parts_;
    std::string opponent_name_;
    float prize_ = 0.0f;
    bool finished_ = false;
    bool won_ = false;
    bool lost_ = false;
    bool closed_ = false;
    bool prize_paid_ = false;
    // Held by this screen alone: what it leaves owed finds it through this.
    std::shared_ptr<DuelScreenControl2*> self_ = std::make_shared<DuelScreenControl2*>(this);
    quobel::a3d::AnimationRender background_;
    quobel::a3d::AnimationRender opponent_idle_;
    std::shared_ptr<Kivo::Image> opponent_texture_;
    float skip_round_mana_prc_ = 0.1f;
    float opponent_spell_icon_scale_ = 1.0f;
    math::Point2<int> opponent_spell_icon_pos_{0, 0};
    std::shared_ptr<quobel::QuobelPropertyHolder> layout_;
    float hero_morale_shown_ = 0.0f;
    float hero_morale_target_ = 0.0f;
    float opponent_morale_shown_ = 0.0f;
    float opponent_morale_target_ = 0.0f;
    float hero_magic_shown_ = 0.0f;
    float opponent_magic_shown_ = 0.0f;
    std::array<Bar, 4> bars_;
    std::shared_ptr<DuelRoundSpellsRenderable> round_;
    std::shared_ptr<AttackedValueRenderable> hero_value_;
    std::shared_ptr<AttackedValueRenderable> opponent_value_;
    std::shared_ptr<OpponentSpellIconRenderable> spell_icon_;
    std::string spell_icon_name_;
    std::shared_ptr<quobel::Tooltip> spell_tooltip_;
    std::shared_ptr<gui::ButtonWithSpots> book_button_;
    std::shared_ptr<gui::ButtonWithSpots> skip_button_;
    std::shared_ptr<gui::ButtonWithSpots> menu_button_;
    std::shared_ptr<gui::ButtonWithSpots> cheat_button_;
    std::shared_ptr<gui::MessageBoxControl> result_box_;
    std::list<std::shared_ptr<ItemData>> items_;
    ItemData* hovered_item_ = nullptr;
    std::shared_ptr<quobel::Tooltip> item_tooltip_;
    DuelTutorialFlags* hints_ = nullptr;
    std::shared_ptr<gui::MessageBoxControl> mana_box_;
    std::unique_ptr<MoveControlsController> arrive_;
};

} // namespace vanto::quobel_game::vor_lane
