#pragma once

// The spells book: the spells of one group as buttons in a vertically
// scrolled panel, each with its picture and the mask that drawings are
// compared with.  Resting the cursor on an entry shows the spell's name,
// its effects and the mana it needs; a click on an entry reports the spell
// to the owner, a click outside the book closes it.

#include "game/duel_screens/DuelScreen.h"
#include "game/duel/SpellRecognition.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/ScrollBar.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class ControlPropertyHolder;
class PropertyControlHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game::gui {
class ButtonWithSpots;
}

namespace vanto::quobel_game::vor_lane {

class Scene;
class SubjectPointsHolder;
class WaysEditorControl;

// What the book asks the spells catalogue.
class SpellsBookCatalogue {
public:
    virtual ~SpellsBookCatalogue() = default;
    // The group's spells in catalogue order.
    virtual std::vector<std::string> spells(const std::string& group) const = 0;
    // The catalogue counts the spell as learned (a book of learned spells
    // lists only these).
    virtual bool is_learned(const std::string& group, const std::string& spell) const = 0;
    // The spell's learning progress has reached the learning it needs.
    virtual bool learning_complete(const std::string& group, const std::string& spell) const = 0;
    // The mana one use costs; none for a spell the catalogue lacks.
    virtual std::optional<float> use_units(const std::string& group, const std::string& spell) const = 0;
};

// Where design mode saves a spell's mask: the level folder of the scene and
// the mask's name with ".png".  None (logged) when the scene, the group or
// the spell breaks the scene-name rule, so that no name reaches outside the
// level's folder.
std::optional<std::string> design_mask_file(const std::string& scene, const std::string& group,
                                            const std::string& spell);

// The duel screen holds it as its DuelSpellsBook: closed and on_select are
// the view's.
class SpellsBookControl : public quobel::Control,
                          public quobel::ScrollBarControl::ScrollCallback,
                          public DuelSpellsBook {
public:
    struct SpellEntry {
        std::string spell_id;
        std::u16string display_name;
        bool learned = false;
        // The mask when the spell has no picture of its own.
        std::shared_ptr<Kivo::Image> picture;
        std::shared_ptr<Kivo::Image> mask;
        std::shared_ptr<gui::ButtonWithSpots> button;
    };

    // Entries are made only with a brush.
    SpellsBookControl(std::shared_ptr<Kivo::Image> brush, std::string group, const std::string& layout_path,
                      const std::string& manager_id, Scene& owner, bool learned_only,
                      std::shared_ptr<SpellsBookCatalogue> catalogue);
    ~SpellsBookControl() override;

    // on_select runs when an entry is clicked: (group, spell id), and may
    // be empty; closed is set when the player closes the book, and the
    // owner reads and clears it.
    std::vector<SpellEntry> entries;

    // The entries' spells in their order.
    std::vector<std::string> spells() const override;
    quobel::Control* control() override { return this; }

    // The recognition's view of the entries.
    std::vector<SpellCandidate> candidates() const;

    void select_spell(const std::string& spell);
    void close();
    // Design mode: the recorded points become the entry's mask (saved beside
    // the level), and the editor goes.
    void finish_recording();
    bool recording() const { return recording_editor_ != nullptr; }
    WaysEditorControl* recording_editor() const { return recording_editor_.get(); }

    const std::string& group() const { return group_; }
    // The hovered entry's spell, and its tooltip; empty when none.
    const std::optional<std::string>& hovered() const { return hovered_; }
    const std::shared_ptr<quobel::Tooltip>& shown_tooltip() const { return tooltip_; }
    quobel::Control& panel() { return panel_; }
    quobel::Control& content() { return content_; }
    quobel::ScrollBarControl& scroll_bar() { return scroll_bar_; }
    gui::ButtonWithSpots& close_button() { return *close_button_; }

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

    // The scroll bar's view of the content.
    math::Point2<int> scroll_position() override;
    math::Dimensions2<int> content_dimensions() override;
    math::Dimensions2<int> view_dimensions() override;
    void set_scroll_position(const math::Point2<int>& position) override;
    bool is_over_content(const math::Point2<int>& point) override;

private:
    void build_entries();
    std::shared_ptr<gui::ButtonWithSpots> make_entry_button(const SpellEntry& entry);
    std::shared_ptr<Kivo::Image> design_mask(const std::string& spell);
    void start_recording(SpellEntry& entry);
    void drop_tooltip();
    void show_tooltip(const std::string& spell);

    Scene& owner_;
    std::string group_;
    std::shared_ptr<Kivo::Image> brush_;
    std::shared_ptr<SpellsBookCatalogue> catalogue_;
    bool learned_only_;
    std::shared_ptr<Kivo::Image> back_;
    quobel::QuobelPropertyHolder holder_;
    quobel::Control panel_;
    std::unique_ptr<quobel::PropertyControlHolder> panel_holder_;
    quobel::Control content_;
    quobel::ScrollBarControl scroll_bar_;
    std::unique_ptr<quobel::PropertyControlHolder> scroll_holder_;
    std::shared_ptr<gui::ButtonWithSpots> close_button_;
    // Design mode: the spell whose way points are being recorded.
    std::shared_ptr<SubjectPointsHolder> recording_points_;
    std::shared_ptr<WaysEditorControl> recording_editor_;
    std::string recording_spell_;
    std::shared_ptr<quobel::Tooltip> tooltip_;
    std::optional<std::string> hovered_;
    // Where the last cursor event put the cursor.
    std::optional<math::Point2<int>> cursor_;
    gui::SpotsPanel title_;
};

// The smallest x and the smallest y over the points; (0, 0) without any.
math::Point2<int> points_min_corner(const SubjectPointsHolder& points);

} // namespace vanto::quobel_game::vor_lane
