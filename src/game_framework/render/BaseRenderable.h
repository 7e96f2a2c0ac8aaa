#pragma once

// What a render layer updates once per game step and draws once per frame:
// a draw order inside its layer level, a visibility and a death flag that the
// layer acts on at its next update.

#include <memory>

namespace Kivo {
class Graphics;
}

namespace vanto::quobel_game {

class RenderLayer;

class BaseRenderable {
public:
    BaseRenderable() = default;
    BaseRenderable(const BaseRenderable&) = delete;
    BaseRenderable& operator=(const BaseRenderable&) = delete;
    virtual ~BaseRenderable() = default;

    // Marks the renderable dead and calls on_killed, once.
    void kill();
    // Clears the death flag without a callback, so that the renderable can
    // be added to a layer again.
    void revive() { dead_ = false; }
    bool is_dead() const { return dead_; }
    bool is_visible() const { return visible_; }
    int level() const { return level_; }
    // The layer whose level list holds the renderable; null while it is in
    // none (also while it waits to join one).
    RenderLayer* owner_layer() const { return owner_layer_; }

    // A new draw order; the owner layer re-sorts at its next update.
    void set_level(int level);
    void set_visible(bool visible);
    void hide() { set_visible(false); }

    void update(float dt) { on_update(dt); }
    // Draws only while visible.
    void draw(Kivo::Graphics& g);

protected:
    virtual void on_update(float dt);
    virtual void on_killed();
    virtual void on_visibility_changed();
    virtual void on_draw(Kivo::Graphics& g) = 0;

private:
    friend class RenderLayer;

    RenderLayer* owner_layer_ = nullptr;
    int level_ = 0;
    bool visible_ = true;
    bool dead_ = false;
};

using RenderableRef = std::shared_ptr<BaseRenderable>;

// The order of a layer's lists: ascending level, compared as signed ints;
// equal levels are not less, so a stable sort keeps their order.
inline bool renderable_level_less(const RenderableRef& a, const RenderableRef& b)
{
    return a->level() < b->level();
}

// A renderable that shows a progress in [0, 1].
class BaseProgressRenderable : public BaseRenderable {
public:
    // Stored clamped to [0, 1]; NaN counts as 0.
    void set_progress(float p);
    float progress() const { return progress_; }

private:
    float progress_ = 0;
};

} // namespace vanto::quobel_game
