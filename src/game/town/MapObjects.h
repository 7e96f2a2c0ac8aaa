#pragma once

// The buildings, the hero's home and the people on the town map.

#include "game/town/MapCharacterSceneObject.h"
#include "game/town/RenderableSceneObject.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

class BuildingSceneObject : public MaterialSceneObject {
public:
    BuildingSceneObject() = default;
    explicit BuildingSceneObject(std::string name) : MaterialSceneObject(std::move(name)) {}

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    // The way point at the building's door ("subject_point").
    const std::string& subject_point() const { return subject_point_; }
    void set_subject_point(std::string point) { subject_point_ = std::move(point); }
    // "enabled", true unless a script disabled the building.
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    // False while the building is locked.
    bool available() const { return available_; }

private:
    std::string subject_point_;
    bool enabled_ = true;
    bool available_ = true;
};

class HomeSceneObject : public BuildingSceneObject {
public:
    HomeSceneObject() = default;
    explicit HomeSceneObject(std::string name) : BuildingSceneObject(std::move(name)) {}

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;
};

} // namespace vanto::quobel_game::vor_lane
