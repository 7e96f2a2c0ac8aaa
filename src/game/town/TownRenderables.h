#pragma once

// Renderables of the town map that other objects post: the not-eaten alarm;
// and the list of posted renderables that kills what it still holds when it
// goes.  (The teleport effect lives with the teleport picker.)

#include "game_framework/render/Animation3DRenderable.h"
#include "game_framework/render/BaseRenderable.h"

#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game::logic {
class ActionDispatcher;
}

namespace vanto::quobel_game::vor_lane {

class NotEatAlarmRenderable : public Animation3DRenderable {
public:
    // Once set the animation plays on past its held pose.
    void set_play_through() { play_through_ = true; }
    bool play_through() const { return play_through_; }

    // The animation holds once its time reaches this unless it plays through.
    static constexpr float hold_time = 1.3f;

protected:
    void on_update(float dt) override;

private:
    bool play_through_ = false;
};

class RenderableList {
public:
    explicit RenderableList(logic::ActionDispatcher& dispatcher) : dispatcher_(dispatcher) {}
    RenderableList(const RenderableList&) = delete;
    RenderableList& operator=(const RenderableList&) = delete;
    // Kills every renderable still held.
    ~RenderableList();

    // Dispatches "add_renderable" with the renderable and keeps it.
    void post_add_renderable(std::shared_ptr<BaseRenderable> renderable, int layer, int level);
    // Drops the renderables that have been killed.
    void remove_dead_renderables();
    // Kills every renderable held and forgets them all.
    void kill_renderables();

    const std::vector<std::shared_ptr<BaseRenderable>>& renderables() const { return renderables_; }

private:
    logic::ActionDispatcher& dispatcher_;
    std::vector<std::shared_ptr<BaseRenderable>> renderables_;
};

// The list's operations as free functions.
inline void post_add_renderable(std::shared_ptr<BaseRenderable> renderable, RenderableList& list, int layer,
                                int level)
{
    list.post_add_renderable(std::move(renderable), layer, level);
}
inline void remove_dead_renderables(RenderableList& list) { list.remove_dead_renderables(); }
inline void kill_renderables(RenderableList& list) { list.kill_renderables(); }

} // namespace vanto::quobel_game::vor_lane
