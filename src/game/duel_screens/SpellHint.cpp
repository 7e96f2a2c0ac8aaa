/*
 * Animates two pictures of the duel from the frame time given to on_update. The icon moves its
 * alpha towards 1 or 0 as its visible flag says. The hint stands still until its owner sets
 * active; it then loses its grey, next its alpha, and clears active itself.
 */
#include "game/duel_screens/SpellHint.h"

#include "game/base/GamePaths.h"
#include "game/duel/DuelIds.h"
#include "game/scene/Scene.h"
#include "game_framework/render/ImageUtils.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "quobel/utils.h"
#include "quobel/ContentNumbers.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

// The rounding of a scaled size: half up, the fraction dropped.
int scaled_side(int side, float scale)
{
    // A side of 25 at scale 0.5 gives 12.5, and the added half makes it 13.
    return quobel::pixel_int(static_cast<float>(side) * scale + 0.5f);
}

} // namespace

// --- Opponent spell icon ---------------------------------------------------------

OpponentSpellIconRenderable::OpponentSpellIconRenderable(const Scene& scene, const std::string& spell, float scale_)
    : image(scene.scene_image(spell_image_name(duel_spell_group, spell))), scale(scale_)
{
}

OpponentSpellIconRenderable::~OpponentSpellIconRenderable() = default;

bool OpponentSpellIconRenderable::contains(const math::Point2<int>& point) const
{
    if (!image)
        return false;
    // The right and bottom edges lie outside: with x 10 and a scaled width of 40, the columns 10
    // to 49 hit.
    return x <= point.x && point.x < x + scaled_side(image->GetWidth(), scale) && y <= point.y &&
           point.y < y + scaled_side(image->GetHeight(), scale);
}

void OpponentSpellIconRenderable::on_update(float dt)
{
    if (visible)
        alpha = std::min(alpha + dt, 1.0f);
    else
        alpha = std::max(alpha - dt, 0.0f);
}

void OpponentSpellIconRenderable::on_draw(Kivo::Graphics& g)
{
    quobel::draw_image_scaled_alpha(image.get(), &g, static_cast<float>(x), static_cast<float>(y), alpha, scale, 0);
}

// --- Spell hint --------------------------------------------------------------------

SpellHintRenderable::SpellHintRenderable(std::shared_ptr<Kivo::Image> picture, float start_alpha)
    : picture_(std::move(picture)), start_alpha_(start_alpha), alpha_(start_alpha)
{
    rebuild();
}

SpellHintRenderable::~SpellHintRenderable() = default;

void SpellHintRenderable::rebuild()
{
    // The copy is made from picture_, not from the last shown_, so the greying does not add up
    // over the steps.
    if (grey_ != 0.0f && picture_)
        shown_ = make_grayscale(*picture_, grey_);
    else
        shown_ = picture_;
    built_grey_ = grey_;
}

void SpellHintRenderable::on_update(float dt)
{
    if (!active)
        return;
    // From a start alpha of 0.5 the picture is opaque after half a second and fully coloured after
    // one. The clamp lands on exactly 0, so comparing grey with 0 is reliable.
    if (grey_ != 0.0f) {
        alpha_ = std::clamp(alpha_ + dt, 0.0f, 1.0f);
        grey_ = std::clamp(grey_ - dt, 0.0f, 1.0f);
        // Rebuilt in steps of at least 0.05 of grey, and once at full colour.
        if (std::fabs(built_grey_ - grey_) >= 0.05f || grey_ == 0.0f)
            rebuild();
    } else {
        alpha_ = std::clamp(alpha_ - dt, 0.0f, 1.0f);
    }
    active = alpha_ != 0.0f || grey_ != 0.0f;
}

void SpellHintRenderable::on_draw(Kivo::Graphics& g)
{
    quobel::draw_image_alpha(shown_.get(), &g, static_cast<float>(x), static_cast<float>(y), alpha_, 0);
}

} // namespace vanto::quobel_game::vor_lane
