#pragma once

// Renderables kept in numbered levels: updated once per game step and drawn
// once per frame, levels in ascending number and, inside a level, in
// ascending order of the renderables' own draw order (equal orders in their
// order of arrival). Additions wait until the next update; dead renderables
// leave at the next update of their level.

#include "game_framework/render/BaseRenderable.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Kivo {
class Graphics;
}

namespace vanto::quobel_game {

class RenderLayer {
public:
    struct Level {
        std::vector<RenderableRef> renderables;
        bool visible = true;
        bool updating = true; // false while the level is paused
    };

    RenderLayer() = default;
    RenderLayer(const RenderLayer&) = delete;
    RenderLayer& operator=(const RenderLayer&) = delete;
    // Kills every renderable that joined the layer.
    ~RenderLayer();

    // Queues the renderable for the level; it joins at the next update and
    // is neither drawn nor updated before then. A negative level is refused
    // with a warning in the log.
    void add(RenderableRef renderable, int level);
    void update(float dt);
    void draw(Kivo::Graphics& g);
    // Drops what is pending without a call, kills and releases every joined
    // renderable and forgets the levels with their settings.
    void clear();

    // Both grow the levels to include the one named; a negative level is
    // ignored with a warning in the log.
    void set_level_visible(int level, bool visible);
    void hide_level(int level) { set_level_visible(level, false); }
    void set_level_paused(int level, bool paused);
    void resume_level(int level) { set_level_paused(level, false); }

    // A renderable of the layer changed its draw order.
    void mark_unsorted() { unsorted_ = true; }

    const std::vector<Level>& levels() const { return levels_; }
    std::size_t pending_count() const { return pending_.size(); }

private:
    void merge_pending();
    Level* level_record(int level, const char* operation);

    std::vector<Level> levels_;
    std::vector<std::pair<RenderableRef, int>> pending_;
    bool unsorted_ = false;
    // Counts clears, so that a walk notices one made from inside an update.
    std::uint32_t clears_ = 0;
};

} // namespace vanto::quobel_game
