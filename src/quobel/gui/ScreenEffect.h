#pragma once

// Effects a screen plays while it is shown or closed: prepared and started
// once, then polled once per frame until is_running answers false, and
// drawn in between.  A push effect belongs to the screen being pushed.

namespace Kivo {
class Graphics;
}

namespace vanto::quobel {

class BasicScreen;

class ScreenEffect {
public:
    ScreenEffect() = default;
    ScreenEffect(const ScreenEffect&) = delete;
    ScreenEffect& operator=(const ScreenEffect&) = delete;
    virtual ~ScreenEffect() = default;

    virtual void prepare() {}
    virtual void start() {}
    // Polled once per frame; false once the effect is over.
    virtual bool is_running() { return false; }
    virtual void on_update(float) {}
    virtual void draw(Kivo::Graphics&) {}
};

class PushScreenEffect : public ScreenEffect {
public:
    // The screen is not owned; it outlives its effect.
    explicit PushScreenEffect(BasicScreen& screen) : screen_(screen) {}

    BasicScreen& screen() const { return screen_; }
    virtual void test_hook() {}

private:
    BasicScreen& screen_;
};

} // namespace vanto::quobel
