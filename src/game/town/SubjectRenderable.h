#pragma once

// The map figure of a walking character: its transport icon, pulsing while
// it stands, and its figure or the picture of the vehicle it rides.

#include "game_framework/render/BaseRenderable.h"

#include <map>
#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::vor_lane {

class SubjectSceneObject;

class SubjectRenderable : public BaseRenderable {
public:
    explicit SubjectRenderable(SubjectSceneObject& subject);

    void set_image(std::shared_ptr<Kivo::Image> image) { figure_ = std::move(image); }
    // The character lets go of its figure: it draws nothing from then on.
    void detach() { subject_ = nullptr; }

    bool pulse_on() const { return pulse_on_; }
    float pulse_phase() const { return pulse_phase_; }

protected:
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    std::shared_ptr<Kivo::Image> scene_image(const std::string& name) const;

    SubjectSceneObject* subject_;
    std::shared_ptr<Kivo::Image> transport_icon_;
    std::shared_ptr<Kivo::Image> figure_;
    bool pulse_on_ = true;
    float pulse_speed_ = 1.0f;
    float pulse_phase_ = 0.0f;
    std::map<std::string, std::shared_ptr<Kivo::Image>> vehicle_images_;
};

} // namespace vanto::quobel_game::vor_lane
