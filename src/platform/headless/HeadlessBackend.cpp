/*
 * Simulates a desktop in memory, holding the window, pointer, message boxes and clipboard as plain
 * fields that tests can set and read. The backend registers itself as the running one, and its
 * single window registers itself with the backend. Window state changes are turned into events
 * through Post, while pointer moves go through the input translator. A presented frame is either
 * copied at once or kept as a view of its surface, which is copied when a write to that surface is
 * announced.
 */
#include "platform/headless/HeadlessBackend.h"

#include "platform/headless/HeadlessControl.h"

#include "platform/display/SurfaceWatch.h"
#include "platform/system/Clock.h"
#include "platform/window/InputTranslator.h"

#include <cstring>

namespace platform::headless {
namespace {

// Not owned: the constructor sets it and the destructor clears it, so it is null while no backend
// exists.
HeadlessBackend* gRunning = nullptr;

// Copies the rows into `packed`, keeping its storage when the size stays.
void PackInto(std::vector<std::uint32_t>& packed, const std::uint32_t* pixels, int width, int height,
              int pitchBytes)
{
    // Source rows may be padded, the packed ones are not: with width 3 and pitch 16, each row
    // copies 12 bytes and the source pointer advances 16.
    packed.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto* row = reinterpret_cast<const unsigned char*>(pixels);
    for (int y = 0; y < height; ++y) {
        std::memcpy(packed.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), row,
                    static_cast<std::size_t>(width) * 4);
        row += pitchBytes;
    }
}

} // namespace

bool Available()
{
    return true;
}

std::unique_ptr<detail::BackendDriver> Create()
{
    return std::make_unique<HeadlessBackend>();
}

HeadlessBackend::HeadlessBackend()
{
    gRunning = this;
}

HeadlessBackend::~HeadlessBackend()
{
    // If a newer backend has registered since, destroying the older one must leave that
    // registration alone.
    if (gRunning == this)
        gRunning = nullptr;
}

HeadlessBackend* HeadlessBackend::Running()
{
    return gRunning;
}

std::unique_ptr<detail::WindowDriver> HeadlessBackend::CreateWindow(const WindowConfig& config, WindowId id)
{
    // One window at a time: the window's constructor fills this pointer and its destructor clears
    // it, after which another can be created.
    if (window)
        return nullptr;
    return std::make_unique<HeadlessWindow>(*this, config, id);
}

bool HeadlessBackend::PresentSurface(WindowId id, const std::shared_ptr<Surface>& surface,
                                     const std::uint32_t* pixels, int width, int height, int pitchBytes)
{
    // The pitch is in bytes and a pixel takes 4, so a 100-pixel row needs a pitch of at least 400.
    if (window == nullptr || window->id != id || !surface || !pixels || width <= 0 || height <= 0 ||
        pitchBytes < width * 4)
        return false;
    return window->PresentView(surface, pixels, width, height, pitchBytes);
}

void HeadlessBackend::WaitForInput(std::uint32_t timeoutMs)
{
    // Follows the manual clock when tests drive time by hand.
    Sleep(timeoutMs);
}

void HeadlessBackend::PlayInput(const PlayedInput& input)
{
    switch (input.kind) {
    case PlayedInput::Kind::MouseMove:
        headless::InjectMouseMove(input.client);
        break;
    case PlayedInput::Kind::MouseButton:
        headless::InjectMouseButton(input.button, input.down, input.client, input.clicks);
        break;
    case PlayedInput::Kind::Wheel:
        headless::InjectWheel(input.steps);
        break;
    case PlayedInput::Kind::Key:
        headless::InjectKey(input.key, input.down);
        break;
    case PlayedInput::Kind::Text:
        headless::InjectText(input.utf8);
        break;
    case PlayedInput::Kind::Close:
        headless::InjectClose();
        break;
    }
}

void HeadlessBackend::SetCursorScreenPos(Point position)
{
    // Stored even without a window, so a window created later is tested against the current
    // pointer position.
    cursorScreen = position;
    if (!window)
        return;
    // Moving the pointer over the window tells it, as a real move would.
    const Point origin = window->ClientOrigin();
    const Point client{position.x - origin.x, position.y - origin.y};
    const bool inside = client.x >= 0 && client.y >= 0 && client.x < window->client.width &&
                        client.y < window->client.height;
    // While the mouse is captured, moves outside the client area are delivered too, with
    // coordinates that can be negative or past its size.
    if (inside || captured)
        detail::Input().MouseMove(client);
}

bool HeadlessBackend::PointerInWindow()
{
    if (!window)
        return false;
    const Point origin = window->ClientOrigin();
    const int x = cursorScreen.x - origin.x;
    const int y = cursorScreen.y - origin.y;
    return x >= 0 && y >= 0 && x < window->client.width && y < window->client.height;
}

int HeadlessBackend::ShowMessageBox(const MessageBoxRequest& request, int defaultAnswer)
{
    std::function<void()> hook;
    {
        // The lock covers only the recording and is released before the hook runs. The hook can
        // therefore take boxMutex itself, for instance to queue the answer that this same box then
        // picks up below.
        std::lock_guard lock(boxMutex);
        boxes.push_back(request);
        hook = boxShownHook;
    }
    if (hook)
        hook();
    std::lock_guard lock(boxMutex);
    if (boxAnswers.empty())
        return defaultAnswer;
    const int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

bool HeadlessBackend::SetClipboardUtf8(const std::string& text)
{
    if (!clipboardAvailable)
        return false;
    clipboard = text;
    clipboardHasText = true;
    return true;
}

bool HeadlessBackend::GetClipboardUtf8(std::string& text)
{
    if (!clipboardAvailable || !clipboardHasText)
        return false;
    text = clipboard;
    return true;
}

bool HeadlessBackend::LaunchUrl(const std::string& utf8Url)
{
    // Recorded before the result is chosen, so a launch set to fail still shows up in the list.
    urls.push_back(utf8Url);
    return !urlLaunchFails;
}

HeadlessWindow::HeadlessWindow(HeadlessBackend& owner, const WindowConfig& config, WindowId windowId)
    : backend(owner), id(windowId), title(config.title), client(config.clientSize)
{
    backend.window = this;
    fullScreen = config.fullScreen;
    if (config.position) {
        position = *config.position;
    } else {
        // The host centres a window it places itself.
        const Rect& work = backend.workArea;
        const Rect& f = backend.frame;
        // Centres the outer size, frame included: an 800 by 600 client with no frame in a 1920 by
        // 1040 work area lands at (560, 220).
        position.x = work.left + (work.Width() - (client.width + f.left + f.right)) / 2;
        position.y = work.top + (work.Height() - (client.height + f.top + f.bottom)) / 2;
    }
    if (config.visible)
        Show(true);
}

HeadlessWindow::~HeadlessWindow()
{
    // The watch's callback holds a pointer to this window, so it must be removed before the window
    // is gone.
    if (viewed)
        ClearWriteWatch(*viewed);
    if (backend.window == this)
        backend.window = nullptr;
    backend.captured = false;
}

void HeadlessWindow::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    detail::PushEvent(Event{id, message, wParam, lParam});
}

void HeadlessWindow::PostSize()
{
    Post(msg::Size, SizeRestored, PackPoint(client.width, client.height));
}

void HeadlessWindow::PostMove()
{
    const Point origin = ClientOrigin();
    Post(msg::Move, 0, PackPoint(origin.x, origin.y));
}

void HeadlessWindow::SetFocus(bool focus)
{
    // An unchanged focus posts nothing, so showing a focused window again does not repeat the
    // activation event.
    if (focused == focus)
        return;
    focused = focus;
    Post(msg::ActivateApp, focus ? 1 : 0, 0);
}

bool HeadlessWindow::SetIcon(const std::uint32_t* pixels, int width, int height, int pitchBytes)
{
    PackInto(icon, pixels, width, height, pitchBytes);
    iconSize = Size{width, height};
    return true;
}

void HeadlessWindow::SetClientSize(Size size)
{
    client = size;
    PostSize();
}

void HeadlessWindow::SetPosition(Point outerTopLeft)
{
    position = outerTopLeft;
    // In full screen the client origin stays at (0, 0), so the new position is only remembered and
    // takes effect on leaving.
    if (!fullScreen)
        PostMove();
}

bool HeadlessWindow::SetFullScreen(bool full)
{
    if (full == fullScreen)
        return true;
    fullScreen = full;
    // Posted after the flag changes, because ClientOrigin reads it to choose between (0, 0) and
    // the windowed position.
    PostMove();
    PostSize();
    return true;
}

void HeadlessWindow::Show(bool activate)
{
    shown = true;
    if (activate)
        SetFocus(true);
    Post(msg::Paint, 0, 0);
}

void HeadlessWindow::Hide()
{
    shown = false;
    SetFocus(false);
}

void HeadlessWindow::Minimize()
{
    if (minimized)
        return;
    minimized = true;
    // The event carries size 0 but the client field is kept, which lets Restore report the real
    // size again.
    Post(msg::Size, SizeMinimized, 0);
    SetFocus(false);
}

void HeadlessWindow::Maximize()
{
    minimized = false;
    maximized = true;
    Post(msg::Size, SizeMaximized, PackPoint(client.width, client.height));
}

void HeadlessWindow::Restore()
{
    // A window that is neither minimized nor maximized gets no size or paint event, just the
    // focus.
    if (minimized || maximized) {
        minimized = false;
        maximized = false;
        PostSize();
        Post(msg::Paint, 0, 0);
    }
    SetFocus(true);
}

void HeadlessWindow::Raise()
{
    shown = true;
    Restore();
}

Point HeadlessWindow::ClientOrigin() const
{
    if (fullScreen)
        return Point{};
    return Point{position.x + backend.frame.left, position.y + backend.frame.top};
}

bool HeadlessWindow::Present(const std::uint32_t* pixels, int width, int height, int pitchBytes)
{
    // The old view is dropped without being copied, since the new pixels replace that frame
    // anyway.
    if (viewed) {
        ClearWriteWatch(*viewed);
        viewed.reset();
    }
    PackInto(frame, pixels, width, height, pitchBytes);
    frameSize = Size{width, height};
    ++framesPresented;
    return true;
}

bool HeadlessWindow::PresentView(const std::shared_ptr<Surface>& surface, const std::uint32_t* pixels, int width,
                                 int height, int pitchBytes)
{
    if (viewed && viewed != surface)
        ClearWriteWatch(*viewed);
    // Sharing ownership keeps the surface alive for as long as the frame is read from it.
    viewed = surface;
    viewFirst = reinterpret_cast<const std::uint8_t*>(pixels);
    viewPitch = pitchBytes;
    frameSize = Size{width, height};
    // Hooks the surface's next write so that TakeFrame can save the presented pixels before they
    // change.
    WatchNextWrite(*surface, [this] { TakeFrame(); });
    ++framesPresented;
    return true;
}

const std::uint32_t* HeadlessWindow::FrameRow(int y) const
{
    // A view steps by the surface's pitch in bytes, the packed copy by the frame's width in
    // pixels: at pitch 4096, row 2 starts 8192 bytes in.
    if (viewed)
        return reinterpret_cast<const std::uint32_t*>(viewFirst + static_cast<std::ptrdiff_t>(y) * viewPitch);
    return frame.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frameSize.width);
}

void HeadlessWindow::TakeFrame()
{
    if (!viewed)
        return;
    // The local reference keeps the pixels alive during the copy, while the emptied member makes
    // FrameRow use the packed frame from then on and a repeated call return early.
    const std::shared_ptr<Surface> surface = std::move(viewed);
    viewed.reset();
    ClearWriteWatch(*surface);
    PackInto(frame, reinterpret_cast<const std::uint32_t*>(viewFirst), frameSize.width, frameSize.height, viewPitch);
}

} // namespace platform::headless
