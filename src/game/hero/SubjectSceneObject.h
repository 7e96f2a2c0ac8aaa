#pragma once

// A character on the town map: its resource key, its vehicle and the walker
// that moves it, and the map renderable that shows it.

#include "game/hero/WayWalkController.h"
#include "game/scene/SceneObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane {

class SubjectRenderable;

class SubjectSceneObject : public SceneObject {
public:
    static constexpr std::uint32_t version = 0;

    explicit SubjectSceneObject(std::string key = "hero");
    // A copy is in no scene and has no renderable.
    SubjectSceneObject(const SubjectSceneObject& other);
    ~SubjectSceneObject() override;

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;
    void on_resources_loaded() override;

    const std::string& subject_key() const { return subject_key_; }
    const std::string& vehicle_group() const { return vehicle_group_; }
    const std::string& vehicle() const { return vehicle_; }
    // Rides the scene's vehicle of that group and name at its speed; a
    // vehicle the catalogue lacks changes nothing.
    void set_vehicle(const std::string& group, const std::string& name);
    // A new map renderable in place of the old one, posted to the map.
    void rebuild_renderable();
    const std::shared_ptr<SubjectRenderable>& renderable() const { return renderable_; }

    WayWalkController walker{this};

protected:
    // Writes and reads the fields of this class (after the head).
    void write_subject_part(vanto::io::OStream& stream) const;
    void read_subject_part(vanto::io::IStream& stream);

private:
    void drop_renderable();

    std::string subject_key_;
    std::string vehicle_group_;
    std::string vehicle_;
    std::shared_ptr<SubjectRenderable> renderable_;
};

} // namespace vanto::quobel_game::vor_lane
