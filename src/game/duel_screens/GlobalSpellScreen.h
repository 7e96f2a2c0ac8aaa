#pragma once

// The screen on which the hero casts a global spell over the town map: the
// spells book slides down from above on the open-book button, a pick in it
// shows the spell's hint picture (the cast then costs 1.15 times the
// spell's magic), and a shape traced in the spell window is recognised on
// release against the book's masks.  A recognised spell the hero can pay
// for is paid, the hint plays its cast, and once it is over the spell's
// world effect runs and the screen closes.  Without a hint picture the
// effect runs at the next update.  A game saved while the cast plays is
// saved with the magic given back (the scene's spells keep how), and the
// cast then ends without its effect.  The screen takes every event except a
// pointer on the HUD's buttons, which keep working under it.

#include "game/duel_screens/SpellHint.h"
#include "game/duel/SpellRecognition.h"
#include "game/base/ControlMovers.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/Spots.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace Kivo {
class Image;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel {
class PropertySpotHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game::gui {
class MessageBoxControl;
}

namespace vanto::quobel_game::vor_lane {

class Scene;
class SpellsBookCatalogue;
class SpellsBookControl;

// The group of the spells cast on the town map.
inline const std::string global_spell_group{"global"};

class UseSpellScreenControl : public quobel::Control {
public:
    // The hint over the spell window, as the duel's.
    class SpellHintRenderable : public vor_lane::SpellHintRenderable {
    public:
        using vor_lane::SpellHintRenderable::SpellHintRenderable;
    };

    // Laid out at the "use_spell" screen's node; the book lists the learned
    // spells of the group from the catalogue (the scene's spells when
    // none).
    UseSpellScreenControl(Scene& owner, std::string group,
                          std::shared_ptr<SpellsBookCatalogue> catalogue = nullptr);
    ~UseSpellScreenControl() override;

    // Recognises the stroke and pays for the spell.
    void apply();
    // The book's pick: the hint of a learned spell the hero can pay for
    // with the hint's extra, and the book slides up; else the mana box.
    void select_spell(const std::string& group, const std::string& spell);
    void show_hint(const std::string& spell, float alpha);
    void open_book();
    // Queues "close_screen" for the scene's next update, drops a stroke
    // still held, and gives the map back its normal cursor where the wand
    // rested; refused while the cast plays.
    void close();
    void spawn_wand_star(const math::Point2<int>& point);

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

    // The hint's cast plays.
    bool casting() const;

    const std::string& group() const { return group_; }
    const std::shared_ptr<SpellsBookControl>& book() const { return book_; }
    const MoveControlsController& mover() const { return *mover_; }
    const std::shared_ptr<SpellHintRenderable>& hint() const { return hint_; }
    const std::string& hint_spell() const { return hint_spell_; }
    const std::string& applied_spell() const { return applied_spell_; }
    const std::shared_ptr<gui::MessageBoxControl>& message_box() const { return message_box_; }
    const StrokePoints& stroke() const { return stroke_; }
    const std::shared_ptr<Kivo::MemoryImage>& canvas() const { return canvas_; }
    std::size_t star_count() const { return stars_.size(); }
    math::Point2<int> spell_window_position() const { return spell_window_.position(); }
    math::Dimensions2<int> spell_window_dimensions() const { return spell_window_.dimensions(); }
    gui::ButtonWithSpots& open_book_button() { return open_book_button_; }
    gui::ButtonWithSpots& exit_button() { return exit_button_; }
    const gui::SpotsPanel& title() const { return title_; }

    float min_equal_prc = 0.7f;
    float max_not_equal_prc = 0.3f;
    // How the screen plays its sounds; the scene's sounds by default.
    std::function<void(const std::string&)> play_sound;

    static constexpr const char* book_name = "spells_book_control";

private:
    void make_button(gui::ButtonWithSpots& button, const std::string& node, const std::string& text_key,
                     std::function<void()> on_click);
    void show_mana_box();
    // The spell's magic; none for a spell the catalogue lacks.
    bool spell_cost(const std::string& spell, float& cost) const;
    float hero_magic() const;
    void finish_cast();
    void set_cursor(const std::string& name);

    Scene& owner_;
    std::string group_;
    std::string node_;
    std::shared_ptr<SpellsBookCatalogue> catalogue_;
    std::shared_ptr<Kivo::Image> back_;
    std::shared_ptr<Kivo::MemoryImage> brush_;
    std::shared_ptr<Kivo::Image> dot_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    StrokePoints stroke_;
    std::shared_ptr<Kivo::MemoryImage> canvas_;
    quobel::BasicSpot spell_window_;
    std::unique_ptr<quobel::PropertySpotHolder> spell_window_holder_;
    gui::SpotsPanel percent_text_;
    gui::SpotsPanel hint_text_;
    gui::ButtonWithSpots open_book_button_;
    gui::ButtonWithSpots exit_button_;
    std::shared_ptr<SpellsBookControl> book_;
    std::shared_ptr<SpellHintRenderable> hint_;
    std::string hint_spell_;
    std::string applied_spell_;
    std::shared_ptr<gui::MessageBoxControl> message_box_;
    std::list<std::unique_ptr<quobel::a3d::AnimationRender>> stars_;
    gui::SpotsPanel title_;
    float star_distance_ = 0.0f;
    // The last cursor this screen asked for was the wand.
    bool wand_cursor_ = false;
    std::unique_ptr<MoveControlsController> mover_;
};

// The world effect of a global spell: true when it is complete at once
// ("home", "fanatizm", "obrazec"), false when an input handler of the map
// goes on with it ("teleport", the gold spells) or the spell is unknown.
bool apply_global_spell_effect(Scene& scene, const std::string& spell);

logic::SpellAppliedAction make_spell_applied_action(const std::string& group, const std::string& spell);

} // namespace vanto::quobel_game::vor_lane
