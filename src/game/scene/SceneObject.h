#pragma once

// The base of the objects that live in the town scene: an object that joins
// an active scene waits until the scene's resources have finished loading and
// is then told so once.

#include "game_framework/logic/BaseSceneObject.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

class SceneObject : public logic::BaseSceneObject {
public:
    // u32 0; reading takes one u32 and ignores it.
    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;

    // Where subclasses build what needs the scene's resources.
    virtual void on_resources_loaded() {}

    // Calls on_resources_loaded once the scene's resources have all loaded;
    // nothing unless the object is waiting.
    void check_resources_loaded();
    bool waiting_for_resources() const { return waiting_for_resources_; }

private:
    bool waiting_for_resources_ = false;
};

// The nearest int, halves away from zero.
int round_to_int(float value);

// The text in the system's ANSI code page as wide text; empty when it does
// not convert.
std::u16string widen(const std::string& text);

} // namespace vanto::quobel_game::vor_lane
