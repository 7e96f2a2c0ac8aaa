#pragma once

// The saved form shared by the town objects that have no fields of their own
// yet: version 0, then the scene-object part.

#include "game/town/SceneObjectPart.h"
#include "game_framework/logic/BaseSceneObject.h"

namespace vanto::quobel_game::vor_lane::detail {

class SavedTownObject : public logic::BaseSceneObject {
public:
    SavedTownObject() = default;
    // A copy is in no scene.
    SavedTownObject(const SavedTownObject&) : BaseSceneObject() {}

    void write(vanto::io::OStream& stream) const override { write_head(stream, 0); }
    void read(vanto::io::IStream& stream) override { read_head(stream); }
};

} // namespace vanto::quobel_game::vor_lane::detail
