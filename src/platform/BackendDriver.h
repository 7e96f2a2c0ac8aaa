#pragma once

// What a backend provides, for the layer's own files and the backends only.
// The public classes forward here.

#include "platform/window/Cursor.h"
#include "platform/window/Events.h"
#include "platform/window/Geometry.h"
#include "platform/window/Input.h"
#include "platform/window/MessageBox.h"
#include "platform/window/PlayedInput.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Surface;
}

namespace platform::detail {

class WindowDriver
{
public:
    virtual ~WindowDriver() = default;
    virtual void SetTitle(std::u16string_view title) = 0;
    virtual bool SetIcon(const std::uint32_t* pixels, int width, int height, int pitchBytes) = 0;
    virtual void SetClientSize(Size size) = 0;
    virtual Size ClientSize() const = 0;
    virtual void SetPosition(Point outerTopLeft) = 0;
    virtual Point Position() const = 0;
    virtual Rect FrameExtents() const = 0;
    virtual bool SetFullScreen(bool fullScreen) = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void Show(bool activate) = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    virtual bool IsFocused() const = 0;
    virtual bool IsMinimized() const = 0;
    virtual bool IsMaximized() const = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    virtual void Raise() = 0;
    // Screen position of the client area's top-left corner.
    virtual Point ClientOrigin() const = 0;
    // Where a point of the window (host pixels from its top-left corner)
    // lies in the client area, and back: they differ while the frames are
    // shown scaled (full screen on a larger screen).
    virtual Point WindowToClient(Point window) const { return window; }
    virtual Point ClientToWindow(Point client) const { return client; }
    virtual bool Present(const std::uint32_t* pixels, int width, int height, int pitchBytes) = 0;
    // Only the rows top to bottom (exclusive) changed since the last frame.
    virtual bool PresentRows(const std::uint32_t* pixels, int width, int height, int pitchBytes, int top, int bottom)
    {
        (void)top, (void)bottom;
        return Present(pixels, width, height, pitchBytes);
    }
    // Only the pixels in `rects` (count of them, inside the frame)
    // changed since the last frame.
    virtual bool PresentRects(const std::uint32_t* pixels, int width, int height, int pitchBytes, const Rect* rects,
                              int count)
    {
        int top = height, bottom = 0;
        for (int i = 0; i < count; ++i) {
            top = std::min(top, rects[i].top);
            bottom = std::max(bottom, rects[i].bottom);
        }
        return top >= bottom || PresentRows(pixels, width, height, pitchBytes, top, bottom);
    }
    // Memory for width x height X8R8G8B8 pixels in rows of pitchBytes, top
    // row first, from which the window shows them without copying them
    // (PresentLent); null where it cannot now. `bytes` and `size` tell the
    // memory, valid while the returned keeper is held.
    virtual std::shared_ptr<void> LendImage(int width, int height, int pitchBytes, std::uint8_t*& bytes,
                                            std::size_t& size)
    {
        (void)width, (void)height, (void)pitchBytes, (void)bytes, (void)size;
        return nullptr;
    }
    // Shows `rects` (count of them, inside the client area) from the memory
    // `keeper` was lent with, the client's top-left pixel lying at `origin`
    // in it; false where that memory is not the window's image any more or
    // the window cannot show it so now (the caller presents otherwise).
    virtual bool PresentLent(const void* keeper, Point origin, const Rect* rects, int count)
    {
        (void)keeper, (void)origin, (void)rects, (void)count;
        return false;
    }
};

class BackendDriver
{
public:
    virtual ~BackendDriver() = default;

    virtual std::unique_ptr<WindowDriver> CreateWindow(const WindowConfig& config, WindowId id) = 0;

    // Turns what the host has pending into events; main thread.
    virtual void PumpEvents() = 0;
    // Sleeps until the host has input or timeoutMs pass.
    virtual void WaitForInput(std::uint32_t timeoutMs) = 0;

    virtual Rect WorkArea() = 0;
    virtual Size DesktopSize() = 0;

    // Shows X8R8G8B8 rows that lie in `surface` (pixels: the first of the
    // top row) in the open window `window` by reading them while the
    // surface stays as it is, instead of copying the frame now. False
    // where the backend does not (the caller presents the rows then).
    virtual bool PresentSurface(WindowId window, const std::shared_ptr<Surface>& surface,
                                const std::uint32_t* pixels, int width, int height, int pitchBytes)
    {
        (void)window, (void)surface, (void)pixels, (void)width, (void)height, (void)pitchBytes;
        return false;
    }

    virtual void SetCapture(bool capture) = 0;
    virtual Point CursorScreenPos() = 0;
    virtual void SetCursorScreenPos(Point position) = 0;
    virtual bool PointerInWindow() = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual void SetCursor(const Cursor& cursor) = 0;

    // Returns 0 when the box could not be shown.
    virtual int ShowMessageBox(const MessageBoxRequest& request, int defaultAnswer) = 0;

    virtual bool SetClipboardUtf8(const std::string& text) = 0;
    virtual bool GetClipboardUtf8(std::string& text) = 0;

    // Starts the browser for an address already checked; false when the
    // launch failed.
    virtual bool LaunchUrl(const std::string& utf8Url) = 0;

    // The host's screen saver; one that cannot be read counts as off.
    virtual HostScreenSaver ScreenSaver() { return {}; }
    // The user's idle time as the host counts it; false where it does not.
    virtual bool HostIdleMs(std::uint32_t&) { return false; }

    // Input the program plays to its own window, delivered as the host's.
    virtual void PlayInput(const PlayedInput& input) = 0;
};

// The running backend's driver, or null.
BackendDriver* CurrentDriver();
// The running driver, starting the default backend when none runs.
BackendDriver& Driver();

} // namespace platform::detail
