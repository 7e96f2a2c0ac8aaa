/*
 * Lets the player draw a spell with the pointer and turns the finished stroke into a chosen spell.
 * In handle, a press inside the mask starts stroke_ and a new canvas_, moves add points and trail,
 * and the release calls apply, which has the stroke judged by the recognition routines. A stroke
 * is under way as long as stroke_ holds points; canvas_ is only its visible trail and takes no
 * part in the judgement. on_update runs the fade, the hint and the stars, and an unfinished fade
 * or an active hint keeps a new stroke from starting.
 */
#include "game/duel_screens/DrawSpellControl.h"

#include "game/base/GamePaths.h"
#include "game/scene/SceneSupport.h"
#include "game/duel/DuelIds.h"
#include "game/duel_screens/SpellHint.h"
#include "game/duel_screens/SpellsBook.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game_framework/dialogs/DialogPageImageSpot.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/render/ImageUtils.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "quobel/animation/A3dModel.h"
#include "quobel/gui/Events.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/math/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string back_animation = "gui/windows/duel/draw_spell_back";
const std::string mask_image = "gui/windows/duel/draw_spell_mask";
const std::string star_animation = "gui/common/magic_wand_star";
const std::string applied_sound = "duel_spell_applied";
const std::string failed_sound = "duel_spell_failed";
constexpr float star_spacing = 25.0f;

// Does no range check: the caller must keep x and y inside the image, as dot_inside_mask does by
// walking only the overlap. Memory images are read directly to spare a get_pixel call for each
// pixel.
std::uint32_t pixel_at(Kivo::Image& image, int x, int y)
{
    if (auto* memory = dynamic_cast<Kivo::MemoryImage*>(&image); memory != nullptr && memory->GetBits() != nullptr)
        return memory->GetBits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(memory->GetWidth()) +
                                 static_cast<std::size_t>(x)];
    return image.get_pixel(x, y).ToInt();
}

} // namespace

DrawSpellControl::DrawSpellControl(Scene& owner) : owner_(owner)
{
    play_sound = [this](const std::string& name) { play_scene_sound(name, owner_); };

    // Equal in size and opacity to the brush of make_spell_brush. Another size would change the
    // size of the drawing, and its pixels would no longer line up with masks made with that brush.
    brush_ = std::make_shared<Kivo::MemoryImage>();
    brush_->Create(8, 8);
    brush_->FillRect(Kivo::Rect(0, 0, 8, 8), Kivo::Color(0, 0, 0, 255), 0);

    if (quobel::a3d::AnimationRef back = owner_.scene_animation(back_animation)) {
        back_.set_animation(back);
        // The control takes its size from the animation's box at time 0; later frames do not
        // resize it.
        const math::FloatRect box = back->dimensions(0.0f);
        set_dimensions({Kivo::TruncToInt(std::lround(static_cast<double>(box.max.x - box.min.x))),
                        Kivo::TruncToInt(std::lround(static_cast<double>(box.max.y - box.min.y)))});
    }
    draw_mask_ = owner_.scene_image(mask_image);
    dot_ = owner_.scene_image(spell_dot_image_name());
}

DrawSpellControl::~DrawSpellControl() = default;

void DrawSpellControl::set_draw_mask(std::shared_ptr<Kivo::Image> mask)
{
    if (mask)
        draw_mask_ = std::move(mask);
}

void DrawSpellControl::set_back_image(std::shared_ptr<Kivo::Image> image)
{
    if (!image)
        return;
    back_image_ = std::move(image);
    // The animation has precedence: on_draw shows the image only without one, so only then does
    // the image set the size.
    if (!back_.has_animation())
        set_dimensions({back_image_->GetWidth(), back_image_->GetHeight()});
}

bool DrawSpellControl::is_fully_shown() const
{
    // The exact comparison works because on_update clamps fade_ to 1.0f.
    return shown && fade_ == 1.0f;
}

bool DrawSpellControl::is_hint_idle() const
{
    return !hint || !hint->active;
}

bool DrawSpellControl::inside_draw_area(const math::Point2<int>& p) const
{
    // Without a mask no point is inside, so no stroke can start.
    return draw_mask_ && quobel_game::gui::is_image_point_opaque(*draw_mask_, p);
}

// True when each painted pixel of a dot centred on p falls on a painted mask pixel. Parts of the
// dot beyond the mask's rectangle are not tested, but a dot wholly beyond it gives false. For a
// dot 10 wide at p.x = 3, at.x is -2, and mask columns 0 to 7 are compared with dot columns 2 to
// 9.
bool DrawSpellControl::dot_inside_mask(const math::Point2<int>& p) const
{
    if (!dot_ || !draw_mask_)
        return false;
    const math::Point2<int> at{p.x - dot_->GetWidth() / 2, p.y - dot_->GetHeight() / 2};
    const math::CornerRect dot_rect = math::rect_from_position(at, {dot_->GetWidth(), dot_->GetHeight()});
    const math::CornerRect mask_rect = math::rect_from_position({0, 0}, {draw_mask_->GetWidth(), draw_mask_->GetHeight()});
    const math::CornerRect overlap = math::rect_intersection(dot_rect, mask_rect);
    if (math::rect_is_empty(overlap))
        return false;
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        for (int x = overlap.left; x < overlap.right; ++x) {
            if ((pixel_at(*dot_, x - at.x, y - at.y) >> 24) == 0)
                continue;
            if ((pixel_at(*draw_mask_, x, y) >> 24) == 0)
                return false;
        }
    }
    return true;
}

void DrawSpellControl::cut_trail()
{
    if (canvas_ && draw_mask_)
        apply_alpha_mask(*canvas_, *draw_mask_);
}

void DrawSpellControl::spawn_wand_star(const math::Point2<int>& p)
{
    quobel::a3d::AnimationRef star = owner_.scene_animation(star_animation);
    if (!star)
        return;
    auto render = std::make_unique<quobel::a3d::AnimationRender>();
    render->set_animation(star);
    // p is relative to the mask, while stars are drawn relative to the control, so the offset is
    // added back.
    render->set_position(static_cast<float>(p.x + mask_offset.x), static_cast<float>(p.y + mask_offset.y));
    stars_.push_back(std::move(render));
}

std::vector<math::Point2<int>> DrawSpellControl::star_positions() const
{
    std::vector<math::Point2<int>> out;
    for (const auto& star : stars_) {
        const math::Vector2<float> at = star->get_position();
        out.push_back({Kivo::TruncToInt(at.x), Kivo::TruncToInt(at.y)});
    }
    return out;
}

void DrawSpellControl::show_hint(const std::string& spell, float alpha)
{
    show_hint(duel_spell_group, spell, alpha);
}

bool DrawSpellControl::show_hint(const std::string& group, const std::string& spell, float alpha)
{
    // The old hint goes before the picture is looked up, so a spell without a picture leaves no
    // hint at all.
    hint.reset();
    hint_spell.clear();
    std::shared_ptr<Kivo::Image> picture = owner_.scene_image(spell_image_name(group, spell));
    if (!picture)
        return false;
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    hint = std::make_shared<SpellHintRenderable>(std::move(picture), alpha);
    hint->x = (dimensions().width - width) / 2;
    hint->y = (dimensions().height - height) / 2;
    hint_spell = spell;
    return true;
}

void DrawSpellControl::apply()
{
    ScopeProfiler scope("DrawSpellControl::apply()");
    std::shared_ptr<Kivo::MemoryImage> drawing = normalize_spell_drawing(stroke_, brush_.get());
    // A click or a straight line gives no drawing: nothing happens.
    if (!drawing)
        return;
    std::vector<SpellCandidate> candidates;
    if (book_)
        candidates = book_->candidates();
    // Without a book the list is empty, nothing is chosen, and the stroke counts as failed.
    const std::optional<std::size_t> chosen =
        select_spell(*drawing, candidates, RecognitionThresholds{min_equal_prc, max_not_equal_prc});
    if (!chosen) {
        if (play_sound)
            play_sound(failed_sound);
        return;
    }
    // Set before the hint is compared with it. A hint already showing this spell is kept;
    // otherwise a new one is made. The spell counts as applied even when it has no picture and so
    // no hint.
    applied_spell = candidates[*chosen].id;
    if (!hint || hint_spell != applied_spell)
        show_hint(applied_spell, 0.0f);
    if (hint)
        hint->active = true;
    spell_applied = true;
    if (play_sound)
        play_sound(applied_sound);
}

void DrawSpellControl::dispatch_cursor(const std::string& name)
{
    // Remembered so that on_update can put the normal cursor back without a pointer move.
    wand_cursor_ = name == magic_wand_cursor;
    dispatch_scene_action(owner_, logic::SetCursorAction(name));
}

quobel::AcceptResult DrawSpellControl::accepts(const quobel::events::Event&)
{
    return true;
}

quobel::HandleResult DrawSpellControl::handle(const quobel::events::Event& event)
{
    // Nothing at all while another control took the event or the hint's cast
    // effect plays; only a button let go over another control (a tutorial
    // hint's box) still ends the stroke, unjudged, so that its trail does
    // not go on after the pointer with the button up.
    if (event.handler() != nullptr || (hint && hint->active)) {
        if (event.handler() != nullptr && dynamic_cast<const quobel::SelectReleaseEvent*>(&event) != nullptr) {
            stroke_.clear();
            canvas_.reset();
        }
        return false;
    }
    const auto* cursor = dynamic_cast<const quobel::CursorEvent*>(&event);
    if (cursor == nullptr)
        return false;
    const math::Point2<int> origin = absolute_position();
    // Mask coordinates, used for the stroke, the canvas and the mask tests alike. A pointer at
    // (500, 300) over a control at (400, 200) with an offset of (20, 10) gives (80, 90).
    const math::Point2<int> p = cursor->position() - origin - mask_offset;

    if (dynamic_cast<const quobel::PositionEvent*>(&event) != nullptr) {
        if (!stroke_.empty()) {
            const math::Point2<int> last = stroke_.back();
            if (canvas_) {
                {
                    // The inner block ends the Graphics object before cut_trail works on the same
                    // canvas.
                    Kivo::Graphics g(canvas_.get());
                    stamp_stroke_segment(p, dot_.get(), g, last);
                }
                const bool inside = dot_inside_mask(p);
                // Cuts while the dot is off the mask and once more on the first move back inside,
                // because that segment still crosses the edge. For moves inside, outside, inside,
                // inside, the second and third cut.
                if (draw_mask_ && (!inside || outside_area_)) {
                    outside_area_ = !inside;
                    cut_trail();
                }
            }
            const double dx = static_cast<double>(p.x) - last.x;
            const double dy = static_cast<double>(p.y) - last.y;
            // Adds up the path since the last star, also outside the area. Moves of 10, 10 and 10
            // reach 30, past the spacing of 25, so the third one leaves a star and the sum
            // restarts at 0.
            star_distance_ += static_cast<float>(std::sqrt(dx * dx + dy * dy));
            const math::Dimensions2<int> size = dimensions();
            if (inside_draw_area(p) && star_distance_ >= star_spacing && p.x >= 0 && p.y >= 0 && p.x < size.width &&
                p.y < size.height) {
                spawn_wand_star(p);
                star_distance_ = 0.0f;
            }
            // Points outside the area are kept too: the mask trims only the visible trail, and the
            // recognition judges the whole path.
            stroke_.push_back(p);
        }
        if (DuelDrawingArea::enabled && is_fully_shown() && inside_draw_area(p)) {
            dispatch_cursor(magic_wand_cursor);
            return true;
        }
        dispatch_cursor(normal_cursor);
        return false;
    }

    if (dynamic_cast<const quobel::SelectPressEvent*>(&event) != nullptr) {
        stroke_.clear();
        if (!(DuelDrawingArea::enabled && is_fully_shown() && inside_draw_area(p)))
            return false;
        star_distance_ = 0.0f;
        spawn_wand_star(p);
        stroke_.push_back(p);
        // The canvas has the mask's size, so both share coordinates, and on_draw can place it at
        // mask_offset.
        canvas_ = std::make_shared<Kivo::MemoryImage>();
        if (draw_mask_)
            canvas_->Create(draw_mask_->GetWidth(), draw_mask_->GetHeight());
        else
            canvas_->Create(dimensions().width, dimensions().height);
        canvas_->Clear();
        outside_area_ = false;
        // The first dot is drawn here so that the trail shows before the pointer moves.
        if (dot_) {
            {
                Kivo::Graphics g(canvas_.get());
                quobel::draw_image(dot_.get(), &g, static_cast<float>(p.x - dot_->GetWidth() / 2),
                                   static_cast<float>(p.y - dot_->GetHeight() / 2));
            }
            if (draw_mask_ && !dot_inside_mask(p))
                cut_trail();
        }
        return true;
    }

    if (dynamic_cast<const quobel::SelectReleaseEvent*>(&event) != nullptr) {
        // Read before the stroke is cleared, and apply must also run before that because it takes
        // its points from stroke_. A release without a stroke is harmless: the empty stroke gives
        // no drawing.
        const bool handled = !stroke_.empty();
        apply();
        stroke_.clear();
        canvas_.reset();
        return handled;
    }
    return false;
}

void DrawSpellControl::on_update(float dt)
{
    back_.update(dt);
    // A full fade either way takes a total dt of 1.
    if (shown && fade_ < 1.0f)
        fade_ = std::min(fade_ + dt, 1.0f);
    else if (!shown && fade_ > 0.0f)
        fade_ = std::max(fade_ - dt, 0.0f);
    // The wand stands only where a stroke may start: once the area fades
    // out or takes no strokes, the pointer that rests on it is the normal
    // one again (over the round and the result box) without waiting for a
    // move.
    if (wand_cursor_ && !(DuelDrawingArea::enabled && is_fully_shown()))
        dispatch_cursor(normal_cursor);
    if (hint) {
        // A hint lives until both its alpha and its grey are 0. Dropping it also lifts the block
        // an active hint puts on input.
        if (hint->alpha() != 0.0f || hint->grey() != 0.0f) {
            hint->update(dt);
        } else {
            hint.reset();
            hint_spell.clear();
        }
    }
    // Stars run at half speed, so one with a play time of 2 lasts for a total dt of 4. erase
    // returns the next star, hence the step forward only in the other branch.
    for (auto it = stars_.begin(); it != stars_.end();) {
        (*it)->update(dt * 0.5f);
        if ((*it)->get_time() >= (*it)->play_time())
            it = stars_.erase(it);
        else
            ++it;
    }
}

void DrawSpellControl::on_draw(Kivo::Graphics& g)
{
    ScopeProfiler scope("DrawSpellControl::on_draw");
    if (fade_ > 0.0f && back_.has_animation()) {
        // Adding 0.5 before the cut rounds to the nearest step: a fade of 0.5 gives an alpha of
        // 128.
        back_.set_color(255, 255, 255, Kivo::TruncToInt(static_cast<double>(fade_) * 255.0 + 0.5));
        back_.draw(g);
    } else if (fade_ > 0.0f && back_image_) {
        quobel::draw_image_alpha(back_image_.get(), &g, 0.0f, 0.0f, fade_, 0);
    }
    // From here on the fade has no effect: hint, trail and stars are drawn over the back in this
    // order, even when it is hidden.
    if (hint)
        hint->draw(g);
    if (canvas_)
        quobel::draw_image(canvas_.get(), &g, static_cast<float>(mask_offset.x), static_cast<float>(mask_offset.y));
    for (const auto& star : stars_)
        star->draw(g);
}

} // namespace vanto::quobel_game::vor_lane
