/*
 * Shows one stat of the HUD as a bar with an icon, and a tooltip while the pointer rests on it.
 * update moves shown towards target, and on_draw derives the bar from shown, target, maximum and
 * an optional preview. The tooltip is handed to the scene: handle creates it empty or kills it,
 * and update fills it and rebuilds it when the rounded value changes. The constructor makes plain
 * images for those it cannot get, so on_draw uses all three without testing them.
 */
#include "game/hud/StatValueControl.h"

#include "game/scene/SceneSupport.h"
#include "game/hud/HudSupport.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"

#include "framework/display/MemoryImage.h"
#include "framework/fonts/SysFont.h"
#include "game/base/Options.h"
#include "framework/graphics/Graphics.h"
#include "game_framework/Identifiers.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/render/ImageUtils.h"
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

const std::string tooltip_frame_path = "root/common/tooltips/tooltip";

std::shared_ptr<Kivo::Image> filled_image(int width, int height, const Kivo::Color& color)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(width, height);
    image->Clear();
    image->FillRect({0, 0, width, height}, color, 0);
    return image;
}

// Only the border is painted, one pixel thick; the last row and column lie at height - 1 and width
// - 1, which is 19 and 199 for a 200 x 20 image.
std::shared_ptr<Kivo::Image> outline_image(int width, int height)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(width, height);
    image->Clear();
    const Kivo::Color black(0, 0, 0, 255);
    image->FillRect({0, 0, width, 1}, black, 0);
    image->FillRect({0, height - 1, width, 1}, black, 0);
    image->FillRect({0, 0, 1, height}, black, 0);
    image->FillRect({width - 1, 0, 1, height}, black, 0);
    return image;
}

// The source columns [from, to) of the image at (x, y), tinted.
void draw_columns(Kivo::Graphics& g, Kivo::Image* image, int x, int y, int from, int to, const Kivo::Color* tint)
{
    // An empty or reversed range draws nothing, so on_draw can pass a translucent end equal to the
    // solid one without a test of its own.
    if (to <= from)
        return;
    const Kivo::Rect source(from, 0, to - from, image->GetHeight());
    if (tint == nullptr) {
        g.DrawImage(image, x, y, source);
        return;
    }
    // Saving the state keeps the colorizing and the tint from carrying over into whatever is drawn
    // next.
    g.PushState();
    g.SetColorizeImages(true);
    g.SetColor(*tint);
    g.DrawImage(image, x, y, source);
    g.PopState();
}

} // namespace

int hud_round(float value)
{
    // NaN and the infinities have no int value, and casting them would be undefined, so they count
    // as 0.
    if (!std::isfinite(value))
        return 0;
    // Worked out in double because a float cannot hold 2147483647 exactly. Halves go away from
    // zero, and values beyond the range of int stop at its ends: 3e9 gives 2147483647.
    const double r = std::round(static_cast<double>(value));
    if (r >= 2147483647.0)
        return 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so the plain negated
    // literal would have a wider type.
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(r);
}

StatValueControl::StatValueControl(Scene* scene, const std::string& layout_root, const std::string& stat,
                                   const std::string& manager_id)
    : scene_(scene), stat_(stat), node_(layout_root + "/" + stat), manager_id_(manager_id)
{
    std::string progress_name;
    std::string frame_name;
    std::string icon_name;
    // Without the manager the image names stay empty, the fields keep their defaults and max_text_
    // gets no spot.
    if (has_property_manager(manager_id)) {
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, node_, manager_id);
        progress_name = holder_->text("progress_image", "");
        frame_name = holder_->text("progress_frame_image", "");
        icon_name = holder_->text("icon_image", "");
        // The updaters here write through the captured this, so a changed layout value reaches the
        // next draw, and the control must stay at one address while holder_ lives.
        line_color_ = holder_->get_color("max_value_line_color", line_color_,
                                         properties::make_property_value_updater<Kivo::Color>(
                                             [this](Kivo::Color c) { line_color_ = c; }));
        progress_pos_ = holder_->get_point("progress_pos", progress_pos_,
                                           properties::make_property_value_updater<math::Point2<int>>(
                                               [this](math::Point2<int> p) { progress_pos_ = p; }));
        bar_offset_ = holder_->get_vector("progress_bar_offset", bar_offset_,
                                          properties::make_property_value_updater<math::Vector2<int>>(
                                              [this](math::Vector2<int> v) { bar_offset_ = v; }));
        icon_pos_ = holder_->get_point("icon_pos", icon_pos_,
                                       properties::make_property_value_updater<math::Point2<int>>(
                                           [this](math::Point2<int> p) { icon_pos_ = p; }));
        // The default of 0 means no scale of its own: on_draw then lets the maximum fill the whole
        // bar.
        scale_value_ = holder_->get_float(
            "max_value", 0.0f, properties::make_property_value_updater<float>([this](float v) { scale_value_ = v; }));
        max_text_.add_spot(gui::make_text_spot_with_text(skin_text_or_key("root/common/@stat_panel_max"),
                                                         node_ + "/max_text/text", manager_id,
                                                         scene ? scene_font_loader(*scene) : nullptr));
        // Measured once here; on_draw uses the width to decide whether the label fits beside the
        // bar.
        max_text_width_ = max_text_.extent().x;
    }
    progress_ = hud_image(scene, progress_name);
    frame_ = hud_image(scene, frame_name);
    icon_ = hud_image(scene, icon_name);
    if (!progress_)
        progress_ = filled_image(200, 20, Kivo::Color(255, 0, 0, 255));
    if (!frame_)
        frame_ = outline_image(200, 20);
    if (!icon_)
        icon_ = filled_image(30, 30, Kivo::Color(0, 0, 255, 255));
}

// The scene was given the tooltip too, so releasing this pointer alone would not tell it to go.
StatValueControl::~StatValueControl() { kill_tooltip(); }

void StatValueControl::update(float dt)
{
    // Moves in a straight line and stops at the target instead of passing it: from 55 towards 50
    // at speed 100, a dt of 0.1 would reach 45, so shown becomes 50. spend_mark is cleared on
    // arrival; a step that lands exactly on the target leaves that to the next update.
    if (shown > target) {
        shown -= speed * dt;
        if (target > shown) {
            shown = target;
            spend_mark = false;
        }
    } else if (shown < target) {
        shown += speed * dt;
        if (shown > target) {
            shown = target;
            spend_mark = false;
        }
    } else {
        spend_mark = false;
    }
    if (tooltip_) {
        const int v = hud_round(shown);
        // Comparing rounded values limits the rebuilding to changes the text can show, not every
        // small step of the movement.
        if (v != last_tooltip_value_) {
            last_tooltip_value_ = v;
            build_tooltip();
        }
    }
}

quobel::AcceptResult StatValueControl::accepts(const quobel::events::Event& event)
{
    // Position events are accepted wherever they fall, because handle must also see the pointer
    // outside the control to close the tooltip.
    return dynamic_cast<const quobel::PositionEvent*>(&event) != nullptr;
}

quobel::HandleResult StatValueControl::handle(const quobel::events::Event& event)
{
    // An event that already has a handler closes the tooltip. Every path here returns false, even
    // the one that opens it.
    if (event.handler() != nullptr) {
        kill_tooltip();
        return false;
    }
    const auto* move = dynamic_cast<const quobel::PositionEvent*>(&event);
    if (move == nullptr)
        return false;
    const bool dialog = scene_ != nullptr && scene_->dialog_manager().control() != nullptr;
    // An open dialog counts like a pointer outside: it closes the tooltip and keeps a new one from
    // opening.
    if (!inside(move->position()) || dialog) {
        kill_tooltip();
        return false;
    }
    if (!tooltip_) {
        tooltip_ = std::make_shared<SpotsPanelRenderable>();
        // No value of 0 or more rounds to -1, so for these the next update sees a difference and
        // builds the text. Until then the panel is empty.
        last_tooltip_value_ = -1;
        if (scene_ != nullptr)
            dispatch_scene_action(*scene_, logic::AddRenderableAction(tooltip_, 1, 0));
    }
    return false;
}

void StatValueControl::kill_tooltip()
{
    if (!tooltip_)
        return;
    // kill comes before the reset, while the pointer is still there to call it through. Once the
    // pointer is empty, the next move inside the control opens a new tooltip.
    tooltip_->kill();
    tooltip_.reset();
}

// Needs a live tooltip_, which it uses untested; update calls it only after checking for one. The
// panel is emptied and filled again each time.
void StatValueControl::build_tooltip()
{
    gui::SpotsPanel& panel = tooltip_->panel();
    panel.clear();
    if (!has_property_manager(manager_id_))
        return;
    const std::string base = interface_layout_root + "/stat_panels_tooltip";
    const std::string key = "root/interface/tooltips/@" + stat_ + "_panel";
    const std::u16string value = widen(std::to_string(hud_round(shown)));
    const std::u16string max_value = widen(std::to_string(hud_round(maximum)));
    std::u16string text;
    // The skin puts both numbers into its own text; without a skin the result is plain, such as
    // "45 / 100".
    if (quobel::Skin* skin = quobel::Skin::instance())
        text = skin->format_text(key, {{u"%value%", value}, {u"%max_value%", max_value}});
    else
        text = value + u" / " + max_value;
    auto spot = gui::make_text_spot_with_text(text, base + "/text", manager_id_,
                                              scene_ ? scene_font_loader(*scene_) : nullptr);
    const math::Dimensions2<int> size = spot->dimensions();
    // Rendered once, around the size of the first text, and kept when the tooltip is killed, so
    // later tooltips of this control use the same image.
    if (!tooltip_back_) {
        quobel::QuobelPropertyHolder frame(tooltip_frame_path, quobel::common_property_manager_id);
        quobel::Tooltip tooltip(tooltip_frame_path);
        const std::shared_ptr<Kivo::Image> background = hud_image(scene_, frame.text("frame_image", ""));
        tooltip.set_background(background.get());
        auto content = std::make_shared<quobel::Control>();
        content->set_dimensions(size);
        tooltip.set_content(content);
        tooltip_back_ = create_control_image(tooltip);
    }
    panel.add_spot(gui::make_image_spot_with_image(tooltip_back_, base + "/back", manager_id_, nullptr));
    panel.add_spot(spot);
    const int width = tooltip_back_ ? tooltip_back_->GetWidth() : 0;
    // Centred on the whole application and not on this control, with its top at the control's
    // lower edge: a background 300 wide in 1024 starts at 362.
    panel.set_origin({(hud_application_size().width - width) / 2, absolute_position().y + dimensions().height});
}

void StatValueControl::on_draw(Kivo::Graphics& g)
{
    vanto::ScopeProfiler scope("StatValueControl::on_draw");
    // f is where the solid fill ends: the lower of shown and the value it is heading for or being
    // previewed at. With shown 80 and target 50, the bar is solid up to 50 and translucent from
    // there to 80. A movement in progress takes precedence over the preview.
    float f = shown;
    if (target != shown)
        f = std::min(shown, target);
    else if (preview_on)
        f = std::min(shown, preview);
    // Raising the maximum to f keeps the solid fill within the bar, and raising the scale to m
    // keeps the bar within its image.
    const float m = std::max(maximum, f);
    const float s = std::max(scale_value_, m);
    // This also guards the division by s below. When the scale is 0 or less only the icon is
    // drawn, and end_point_ keeps its last value.
    if (s > 0.0f) {
        g.DrawImage(frame_.get(), progress_pos_.x, progress_pos_.y - frame_->GetHeight() / 2);
        const int pw = progress_->GetWidth();
        const int ph = progress_->GetHeight();
        // The maximum's share of the image, in pixels: a maximum of 50 on a scale of 100 takes 100
        // of 200 columns. A value of 25 then fills 100 * 25 / 50 = 50 of them.
        const int length = hud_round(m / s * static_cast<float>(pw));
        const int bar_x = progress_pos_.x + bar_offset_.x;
        const int bar_y = progress_pos_.y - ph / 2 + bar_offset_.y;
        // A bar whose maximum is 0 or less has no fill at all.
        auto at = [&](float value) { return m > 0.0f ? hud_round(static_cast<float>(length) * value / m) : 0; };
        const int w = at(f);
        draw_columns(g, progress_.get(), bar_x, bar_y, 0, w, nullptr);
        end_point_ = {bar_x + w, bar_y + ph};
        const Kivo::Color translucent(255, 255, 255, 175);
        int translucent_end = w;
        if (target != shown)
            translucent_end = at(std::max(shown, target));
        else if (preview_on)
            translucent_end = at(std::max(shown, preview));
        // Starts at the column where the solid part stopped, in the image as well as on the
        // screen, so the picture runs on without a seam.
        draw_columns(g, progress_.get(), bar_x + w, bar_y, w, translucent_end, &translucent);
        // The line marks where the maximum ends on a longer scale; when both are equal the bar
        // ends there anyway.
        if (s > m) {
            const Kivo::Color previous = g.GetColor();
            g.SetColor(line_color_);
            g.FillRect(bar_x + length, bar_y, 2, ph);
            g.SetColor(previous);
        }
        // The label begins where the maximum ends and is drawn only if it fits in the rest of the
        // image: with 200 columns and a label 60 wide, a length of 100 passes and one of 160 does
        // not.
        if (max_text_width_ + length <= pw) {
            max_text_.set_origin({bar_x + length, bar_y + ph / 2});
            max_text_.draw(g);
        }
    }
    // icon_pos_ is the icon's centre, so half its size is taken off each way.
    g.DrawImage(icon_.get(), icon_pos_.x - icon_->GetWidth() / 2, icon_pos_.y - icon_->GetHeight() / 2);
    // m is passed and not maximum, so the text shows the raised value that the bar was drawn with.
    if (design_mode_value.value())
        draw_stat_debug_text(g, preview_on ? preview : shown, m);
}

void StatValueControl::draw_stat_debug_text(Kivo::Graphics& g, float value, float maximum)
{
    // The value and the maximum, black, centred on the bar.
    if (!debug_font_)
        debug_font_ = std::make_unique<Kivo::SysFont>("Courier New", 12, false, false, false);
    const std::string line = std::to_string(hud_round(value)) + " / " + std::to_string(hud_round(maximum));
    const std::u16string text(line.begin(), line.end());
    const math::Dimensions2<int> size = dimensions();
    // The ascent is added because the text is placed by its baseline, while the centring gives the
    // top of the line.
    debug_font_->DrawString(&g, (size.width - debug_font_->StringWidth(text)) / 2,
                            (size.height - debug_font_->GetHeight()) / 2 + debug_font_->GetAscent(), text,
                            Kivo::Color(0, 0, 0), Kivo::Rect(0, 0, 1024, 768));
}

} // namespace vanto::quobel_game::vor_lane
