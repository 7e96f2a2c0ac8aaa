#pragma once

// The main window.  One window is open at a time; it can be destroyed and
// made again (a mode switch does that).  What happens to it arrives as
// events (Events.h) addressed to its Id().

#include "platform/window/Events.h"
#include "platform/window/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace detail {
class WindowDriver;
}

struct WindowConfig
{
    std::u16string title;
    Size clientSize{640, 480};
    // Top-left corner of the outer frame on the screen; none lets the host
    // place the window.  Ignored in full screen (always at 0, 0).
    std::optional<Point> position;
    bool fullScreen = false;
    // Shown (and activated) at once; otherwise call Show() later.
    bool visible = false;
    // Presents in step with the display's vertical refresh where the host can.
    bool vsync = false;
};

class Window
{
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window, starting the backend (Backend.h) when none runs.
    // Fails when this or another Window is open, or the host refuses.
    bool Create(const WindowConfig& config);
    void Destroy();
    bool IsOpen() const;
    WindowId Id() const;

    void SetTitle(std::u16string_view title);
    std::u16string Title() const;

    // The window's icon from 32-bit A8R8G8B8 pixels; pitch in bytes.
    bool SetIcon(const std::uint32_t* pixels, int width, int height, int pitchBytes);

    void SetClientSize(Size size);
    Size ClientSize() const;

    // The outer frame's top-left corner on the screen.
    void SetPosition(Point position);
    Point Position() const;
    // Thickness of the frame around the client area (left, top, right,
    // bottom); all 0 in full screen.
    Rect FrameExtents() const;
    // Client size plus the frame.
    Size OuterSize() const;

    // Full screen at 0, 0 with the client size scaled to the display, or
    // back to windowed.
    bool SetFullScreen(bool fullScreen);
    bool IsFullScreen() const;

    // Shows the window; with activate it also takes the keyboard focus.
    void Show(bool activate = true);
    void Hide();
    bool IsShown() const;
    bool IsFocused() const;
    bool IsMinimized() const;
    // Maximised by the user (the frame's maximise button or the window
    // manager); msg::Size with SizeMaximized tells when it happens.
    bool IsMaximized() const;
    void Minimize();
    void Restore();
    // Restores a minimised window and brings it to the front with the focus.
    void Raise();

    Point ClientToScreen(Point client) const;
    Point ScreenToClient(Point screen) const;

    // Shows a frame of X8R8G8B8 pixels (the top byte is ignored), scaled
    // to the client area; pitch in bytes.
    bool Present(const std::uint32_t* pixels, int width, int height, int pitchBytes);
    // The same frame, of which only the rows top to bottom (exclusive)
    // differ from the frame shown last.
    bool PresentRows(const std::uint32_t* pixels, int width, int height, int pitchBytes, int top, int bottom);
    // The same frame, of which only the pixels in `rects` differ from the
    // frame shown last (parts outside the frame are left out).
    bool PresentRects(const std::uint32_t* pixels, int width, int height, int pitchBytes, const std::vector<Rect>& rects);
    // Memory for width x height X8R8G8B8 pixels in rows of pitchBytes, top
    // row first, that the window shows frames from without copying them;
    // null where it cannot now. `bytes` and `size` tell the memory, valid
    // while the returned keeper is held.
    std::shared_ptr<void> LendImage(int width, int height, int pitchBytes, std::uint8_t*& bytes, std::size_t& size);
    // Shows the pixels in `rects` of the client area from the memory lent
    // with `keeper`, the client's top-left pixel at `origin` in it (parts
    // outside the client are left out); false where the window no longer
    // shows from that memory, and the frame is to be presented otherwise.
    bool PresentLent(const std::shared_ptr<void>& keeper, Point origin, const std::vector<Rect>& rects);

    // A timer: msg::Timer with wParam = id about every periodMs while the
    // window is open.  Setting an existing id changes its period.  Timer
    // messages come only when nothing else is queued, and an overdue timer
    // gives one message, not one per period missed.
    void SetTimer(std::uint32_t id, std::uint32_t periodMs);
    void KillTimer(std::uint32_t id);

    // Arms hover and leave tracking: one msg::MouseHover once the pointer
    // has rested over the client area for hoverMs (-1: 400 ms), and
    // msg::NcMouseMove followed by msg::MouseLeave when it leaves the
    // client area; each ends its tracking, and leaving ends both.
    void TrackMouse(int hoverMs);

    // Centres the window, frame included, in the work area.  A window wider
    // or taller than the work area is shrunk to fit it, its client area
    // keeping its proportions.  It keeps its place among the other windows
    // and its focus.  Nothing happens in full screen.
    void CenterInWorkArea();

private:
    std::unique_ptr<detail::WindowDriver> impl_;
    WindowId id_ = 0;
    std::u16string title_;
    std::vector<Rect> lentRects_;  // PresentLent's rectangles inside the client, kept for their room
};

// The desktop area not covered by panels, and the whole desktop, in pixels.
// They start the backend when none runs.
Rect WorkArea();
Size DesktopSize();

// Where CenterInWorkArea puts a window of that outer and client size: its
// outer rectangle.
Rect CenteredPlacement(Rect workArea, Size outer, Size client);

} // namespace platform
