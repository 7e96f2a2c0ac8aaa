/*
 * Puts a thin guard in front of the host's window: calls check their arguments and whether a
 * window is open, then pass the work to the driver object in impl_. Create gives the window an id,
 * tells the input translator and the main-window record about it, and only then has the backend
 * make it; Destroy takes those steps back. File-wide state keeps a second window from opening and
 * hands out the ids. With no window open, size and state queries answer zeros or false.
 */
#include "platform/window/Window.h"

#include "platform/BackendDriver.h"
#include "platform/window/InputTranslator.h"

#include <algorithm>

namespace platform {
namespace {

// 0 while no window is open. Create refuses as long as it is set, whichever Window object set it.
WindowId gOpenWindow = 0;
// Goes up on failed attempts too, so a window made after another one does not take over its id.
WindowId gNextId = 1;

} // namespace

Window::Window() = default;

Window::~Window()
{
    Destroy();
}

bool Window::Create(const WindowConfig& config)
{
    if (impl_ || gOpenWindow != 0)
        return false;
    CatchEndOfSessionSignals();
    detail::BackendDriver& driver = detail::Driver();
    const WindowId id = gNextId++;
    // Messages sent while the host makes the window already carry its id.
    detail::Input().Reset();
    detail::Input().SetWindow(id);
    detail::SetMainWindow(id);
    impl_ = driver.CreateWindow(config, id);
    // A refused window leaves no id behind. gOpenWindow and id_ are not set yet at this point, so
    // Create can simply be called again.
    if (!impl_) {
        detail::Input().SetWindow(0);
        detail::SetMainWindow(0);
        return false;
    }
    id_ = id;
    gOpenWindow = id;
    title_ = config.title;
    return true;
}

void Window::Destroy()
{
    if (!impl_)
        return;
    // Timers are registered under id_, so they go before id_ is zeroed below.
    detail::RemoveTimers(id_);
    impl_.reset();
    // Cleared only while it still names this window, so an id set for something else stays.
    if (detail::Input().Window() == id_)
        detail::Input().SetWindow(0);
    if (detail::MainWindow() == id_)
        detail::SetMainWindow(0);
    gOpenWindow = 0;
    id_ = 0;
}

bool Window::IsOpen() const { return impl_ != nullptr; }
WindowId Window::Id() const { return id_; }

void Window::SetTitle(std::u16string_view title)
{
    // Kept without a window too, but a later Create replaces it with the title in its config.
    title_ = title;
    if (impl_)
        impl_->SetTitle(title);
}

std::u16string Window::Title() const { return title_; }

bool Window::SetIcon(const std::uint32_t* pixels, int width, int height, int pitchBytes)
{
    // A pixel takes four bytes, so a row of 16 pixels needs a pitch of at least 64; a larger pitch
    // means padding between rows.
    if (!impl_ || !pixels || width <= 0 || height <= 0 || pitchBytes < width * 4)
        return false;
    return impl_->SetIcon(pixels, width, height, pitchBytes);
}

void Window::SetClientSize(Size size)
{
    if (impl_ && size.width > 0 && size.height > 0)
        impl_->SetClientSize(size);
}

Size Window::ClientSize() const { return impl_ ? impl_->ClientSize() : Size{}; }

void Window::SetPosition(Point position)
{
    if (impl_)
        impl_->SetPosition(position);
}

Point Window::Position() const { return impl_ ? impl_->Position() : Point{}; }
Rect Window::FrameExtents() const { return impl_ ? impl_->FrameExtents() : Rect{}; }

Size Window::OuterSize() const
{
    // A 640 x 480 client with a frame of 4 left, 24 top, 4 right and 4 bottom gives 648 x 508.
    const Size client = ClientSize();
    const Rect frame = FrameExtents();
    return Size{client.width + frame.left + frame.right, client.height + frame.top + frame.bottom};
}

bool Window::SetFullScreen(bool fullScreen) { return impl_ && impl_->SetFullScreen(fullScreen); }
bool Window::IsFullScreen() const { return impl_ && impl_->IsFullScreen(); }

void Window::Show(bool activate)
{
    if (impl_)
        impl_->Show(activate);
}

void Window::Hide()
{
    if (impl_)
        impl_->Hide();
}

bool Window::IsShown() const { return impl_ && impl_->IsShown(); }
bool Window::IsFocused() const { return impl_ && impl_->IsFocused(); }
bool Window::IsMinimized() const { return impl_ && impl_->IsMinimized(); }
bool Window::IsMaximized() const { return impl_ && impl_->IsMaximized(); }

void Window::Minimize()
{
    if (impl_)
        impl_->Minimize();
}

void Window::Restore()
{
    if (impl_)
        impl_->Restore();
}

void Window::Raise()
{
    if (impl_)
        impl_->Raise();
}

Point Window::ClientToScreen(Point client) const
{
    const Point origin = impl_ ? impl_->ClientOrigin() : Point{};
    return Point{client.x + origin.x, client.y + origin.y};
}

Point Window::ScreenToClient(Point screen) const
{
    if (!impl_)
        return screen;
    // With the client origin at (100, 50), screen point (110, 60) becomes (10, 10), which the
    // driver's WindowToClient turns into the result.
    const Point origin = impl_->ClientOrigin();
    return impl_->WindowToClient(Point{screen.x - origin.x, screen.y - origin.y});
}

bool Window::Present(const std::uint32_t* pixels, int width, int height, int pitchBytes)
{
    if (!impl_ || !pixels || width <= 0 || height <= 0 || pitchBytes < width * 4)
        return false;
    return impl_->Present(pixels, width, height, pitchBytes);
}

bool Window::PresentRows(const std::uint32_t* pixels, int width, int height, int pitchBytes, int top, int bottom)
{
    if (!impl_ || !pixels || width <= 0 || height <= 0 || pitchBytes < width * 4)
        return false;
    // Rows -5 to 900 of a 480-row frame become 0 to 480. An empty range counts as success, since
    // nothing differs from the frame already shown.
    top = std::max(top, 0);
    bottom = std::min(bottom, height);
    if (top >= bottom)
        return true;
    return impl_->PresentRows(pixels, width, height, pitchBytes, top, bottom);
}

bool Window::PresentRects(const std::uint32_t* pixels, int width, int height, int pitchBytes,
                          const std::vector<Rect>& rects)
{
    if (!impl_ || !pixels || width <= 0 || height <= 0 || pitchBytes < width * 4)
        return false;
    std::vector<Rect> inside;
    inside.reserve(rects.size());
    for (const Rect& r : rects) {
        // Clips to the frame: left -10, right 50 becomes 0 to 50. A rectangle wholly outside ends
        // with its left at or past its right, or its top at or past its bottom, and is dropped.
        const Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
        if (c.left < c.right && c.top < c.bottom)
            inside.push_back(c);
    }
    if (inside.empty())
        return true;
    return impl_->PresentRects(pixels, width, height, pitchBytes, inside.data(), static_cast<int>(inside.size()));
}

std::shared_ptr<void> Window::LendImage(int width, int height, int pitchBytes, std::uint8_t*& bytes,
                                        std::size_t& size)
{
    // Cleared first, so that the refusals just below leave no old pointer or size with the caller.
    bytes = nullptr;
    size = 0;
    if (!impl_ || width <= 0 || height <= 0 || pitchBytes < width * 4)
        return nullptr;
    std::shared_ptr<void> keeper = impl_->LendImage(width, height, pitchBytes, bytes, size);
    // The memory must hold every row: 480 rows of 2560 bytes need 1228800. The product is taken in
    // size_t, as it could pass the range of int.
    if (!keeper || !bytes || size < static_cast<std::size_t>(pitchBytes) * static_cast<std::size_t>(height))
        return nullptr;
    return keeper;
}

bool Window::PresentLent(const std::shared_ptr<void>& keeper, Point origin, const std::vector<Rect>& rects)
{
    if (!impl_ || !keeper)
        return false;
    // These rectangles are in client coordinates, so they are clipped to the client area and not
    // to the lent image.
    const Size client = impl_->ClientSize();
    lentRects_.clear();
    for (const Rect& r : rects) {
        const Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, client.width),
                     std::min(r.bottom, client.height)};
        if (c.left < c.right && c.top < c.bottom)
            lentRects_.push_back(c);
    }
    // An empty list still goes to the driver, because its answer also tells whether it still shows
    // from the lent memory.
    return impl_->PresentLent(keeper.get(), origin, lentRects_.data(), static_cast<int>(lentRects_.size()));
}

void Window::SetTimer(std::uint32_t id, std::uint32_t periodMs)
{
    if (impl_)
        detail::AddTimer(id_, id, periodMs);
}

void Window::TrackMouse(int hoverMs)
{
    // Any negative time, not just -1, gives 400 ms.
    if (impl_)
        detail::ArmMouseTracking(id_, hoverMs < 0 ? 400u : static_cast<std::uint32_t>(hoverMs));
}

void Window::KillTimer(std::uint32_t id)
{
    detail::RemoveTimer(id_, id);
}

Rect WorkArea()
{
    return detail::Driver().WorkArea();
}

Size DesktopSize()
{
    return detail::Driver().DesktopSize();
}

} // namespace platform
