#pragma once

// The property window of design mode.  No property-window module exists
// here, so the window is never available: it answers not visible, and
// showing and hiding it do nothing.

namespace vanto::quobel {

class PropertyWnd {
public:
    // The process-wide window, made on first use.
    static PropertyWnd& instance();
    // Destroys the window made by instance; nothing when there is none.
    static void destroy_instance();

    // Whether a module gives the window's interface: never here.
    bool available() const { return false; }
    bool visible() const { return false; }
    void show() {}
    void hide() {}

private:
    PropertyWnd() = default;
};

} // namespace vanto::quobel
