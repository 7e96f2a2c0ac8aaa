/*
 * Draws a walking character at its walker's position, with the transport icon below and the figure
 * or vehicle picture on top. Each update copies the walker's deep level and works out the pulse,
 * which drawing then turns into the size and strength of a glow over the icon. Pictures come from
 * the subject's town scene by name, and a null picture is skipped.
 */
#include "game/town/SubjectRenderable.h"

#include "game/hero/SubjectSceneObject.h"
#include "game/scene/SceneObject.h"
#include "game/town/TownScene.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"

namespace vanto::quobel_game::vor_lane {

SubjectRenderable::SubjectRenderable(SubjectSceneObject& subject) : subject_(&subject)
{
    // Looked up only here, so the subject must already be in its town scene; otherwise the icon
    // stays null.
    transport_icon_ = scene_image("subjects/" + subject.subject_key() + "/transport_icon");
}

std::shared_ptr<Kivo::Image> SubjectRenderable::scene_image(const std::string& name) const
{
    const TownScene* town = subject_ ? town_scene_of(*subject_) : nullptr;
    return town ? town->scene_image(name) : nullptr;
}

void SubjectRenderable::on_update(float dt)
{
    if (subject_ == nullptr)
        return;
    set_level(subject_->walker.current_deep_level());
    // The phase swings between 0 and 1, and the speed changes sign at each end. Clamping first
    // keeps a long step from leaving the range.
    if (pulse_on_) {
        pulse_phase_ += dt * pulse_speed_;
        if (pulse_phase_ >= 1.0f) {
            pulse_phase_ = 1.0f;
            pulse_speed_ = -pulse_speed_;
        } else if (pulse_phase_ <= 0.0f) {
            pulse_phase_ = 0.0f;
            pulse_speed_ = -pulse_speed_;
        }
    }
    // A walker without a target counts as standing. Each change restarts the phase at 0, where the
    // glow has zero alpha, so it fades in.
    const bool standing = subject_->walker.target().empty();
    if (pulse_on_ != standing) {
        pulse_on_ = standing;
        pulse_phase_ = 0.0f;
    }
}

void SubjectRenderable::on_draw(Kivo::Graphics& g)
{
    if (subject_ == nullptr)
        return;
    const math::Point2<int> at = subject_->walker.position();
    if (Kivo::Image* icon = transport_icon_.get()) {
        const int w = icon->GetWidth();
        const int h = icon->GetHeight();
        g.DrawImage(icon, at.x - w / 2, at.y - h / 2);
        if (pulse_on_) {
            // At phase 0.5 a 40 pixel wide icon gets k = 1.1 and hw = 22, so the glow is 44 wide
            // with alpha 96.
            const float k = 1.0f + 0.2f * pulse_phase_;
            const int hw = round_to_int(static_cast<float>(w) * 0.5f * k);
            const int hh = round_to_int(static_cast<float>(h) * 0.5f * k);
            g.PushState();
            g.SetDrawMode(1);
            g.SetColorizeImages(true);
            g.SetColor(Kivo::Color(255, 255, 255, round_to_int(pulse_phase_ * 0.75f * 255.0f)));
            g.DrawImage(icon, Kivo::Rect(at.x - hw, at.y - hh, 2 * hw, 2 * hh), Kivo::Rect(0, 0, w, h));
            g.PopState();
        }
    }
    Kivo::Image* figure = figure_.get();
    const std::string& vehicle = subject_->vehicle();
    if (!subject_->walker.target().empty() && !vehicle.empty() && vehicle != "foot") {
        auto it = vehicle_images_.find(vehicle);
        // A null result is stored too, so each vehicle's picture is looked up once.
        if (it == vehicle_images_.end())
            it = vehicle_images_
                     .emplace(vehicle, scene_image("subjects/" + subject_->subject_key() + "/" + vehicle + "_normal"))
                     .first;
        figure = it->second.get();
    }
    if (figure != nullptr)
        g.DrawImage(figure, at.x - figure->GetWidth() / 2, at.y - figure->GetHeight() / 2);
}

} // namespace vanto::quobel_game::vor_lane
