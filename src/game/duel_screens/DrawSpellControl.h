#pragma once

// The control of the duel screen in which the player draws a spell with
// the magic wand: a press inside the drawing area starts a stroke, every
// move adds to it and paints the wand's trail (cut at the area's edge) and
// a star every 25 pixels, and the release recognises the stroke against the
// entries of the spells book.  The recognised spell waits for the duel
// screen in spell_applied and applied_spell; the hint picture of a spell
// shows over the area.  The duel screen drives it as its DuelDrawingArea,
// whose shown, enabled, spell_applied, applied_spell and hint_used it
// reads and writes directly.

#include "game/duel_screens/DuelScreen.h"
#include "game/duel/SpellRecognition.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Control.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace Kivo {
class Image;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel_game::vor_lane {

class Scene;
class SpellHintRenderable;
class SpellsBookControl;

inline const std::string magic_wand_cursor{"magic_wand"};

class DrawSpellControl : public quobel::Control, public DuelDrawingArea {
public:
    explicit DrawSpellControl(Scene& owner);
    ~DrawSpellControl() override;

    // Set before any input arrives.
    void set_spells_book(std::shared_ptr<SpellsBookControl> book) { book_ = std::move(book); }
    void set_mask_offset(const math::Point2<int>& offset) { mask_offset = offset; }
    void set_min_equal_prc(float value) { min_equal_prc = value; }
    void set_max_not_equal_prc(float value) { max_not_equal_prc = value; }
    // The pictures a layout names in place of the duel window's own (whose
    // folder of animations holds no plain pictures): the area's mask, and a
    // still back drawn where there is no back animation; the control takes
    // the back's size.  None keeps what there is.
    void set_draw_mask(std::shared_ptr<Kivo::Image> mask);
    void set_back_image(std::shared_ptr<Kivo::Image> image);

    // Recognises the current stroke: the chosen spell is applied (its hint
    // starts its cast effect), else "duel_spell_failed" plays; a stroke
    // that gives no drawing does nothing at all.
    void apply();
    // Replaces the hint by the duel spell's picture at the alpha; no hint
    // without a picture.
    void show_hint(const std::string& spell, float alpha);
    // The same for a spell of the group; whether a hint shows.
    bool show_hint(const std::string& group, const std::string& spell, float alpha) override;
    // shown, and the fade at exactly 1.
    bool is_fully_shown() const override;
    // No hint, or its cast effect has ended.
    bool is_hint_idle() const override;
    // 0..1, one unit a second towards shown.
    float fade() const override { return fade_; }
    void set_fade(float fade) { fade_ = fade; }
    quobel::Control* control() override { return this; }
    // On an opaque pixel of the drawing-area mask (area coordinates).
    bool inside_draw_area(const math::Point2<int>& p) const;
    void spawn_wand_star(const math::Point2<int>& p);

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

    math::Point2<int> mask_offset{0, 0};
    float min_equal_prc = 0.7f;
    float max_not_equal_prc = 0.3f;
    std::string hint_spell;
    std::shared_ptr<SpellHintRenderable> hint;
    // How the control plays its two sounds; the scene's sounds by default.
    std::function<void(const std::string&)> play_sound;

    const StrokePoints& stroke() const { return stroke_; }
    const std::shared_ptr<Kivo::MemoryImage>& canvas() const { return canvas_; }
    const std::shared_ptr<Kivo::Image>& draw_mask() const { return draw_mask_; }
    const std::shared_ptr<Kivo::Image>& back_image() const { return back_image_; }
    std::size_t star_count() const { return stars_.size(); }
    // Where the stars stand, in control coordinates.
    std::vector<math::Point2<int>> star_positions() const;
    bool outside_area() const { return outside_area_; }

private:
    // The trail dot centred on p lies over the mask and none of its opaque
    // pixels lies on a clear one.
    bool dot_inside_mask(const math::Point2<int>& p) const;
    void cut_trail();
    void dispatch_cursor(const std::string& name);

    Scene& owner_;
    std::shared_ptr<SpellsBookControl> book_;
    quobel::a3d::AnimationRender back_;
    std::shared_ptr<Kivo::Image> back_image_;
    std::shared_ptr<Kivo::Image> draw_mask_;
    float fade_ = 0.0f;
    bool outside_area_ = false;
    StrokePoints stroke_;
    std::shared_ptr<Kivo::MemoryImage> canvas_;
    std::shared_ptr<Kivo::MemoryImage> brush_;
    std::shared_ptr<Kivo::Image> dot_;
    std::list<std::unique_ptr<quobel::a3d::AnimationRender>> stars_;
    float star_distance_ = 0.0f;
    // The last cursor this control asked for was the wand.
    bool wand_cursor_ = false;
};

} // namespace vanto::quobel_game::vor_lane
