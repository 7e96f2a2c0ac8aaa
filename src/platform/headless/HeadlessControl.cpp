/*
 * Lets a test play the host's part for the headless backend and read back what the program did.
 * Window() and Backend() look up the running objects anew for each call, so no pointer is held
 * between calls. Pointer, key and text input goes into the shared input translator, closing,
 * session end and painting are posted to the window as messages, and most other calls change or
 * read fields and methods of the window or backend directly. The message-box script is guarded by
 * the backend's boxMutex, while the audio switch is an atomic kept apart from the backend.
 */
#include "platform/headless/HeadlessControl.h"

#include "platform/text/CodePage.h"
#include "platform/window/InputTranslator.h"
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <atomic>

namespace platform::headless {
namespace {

HeadlessBackend* Backend()
{
    return HeadlessBackend::Running();
}

HeadlessWindow* Window()
{
    // A running backend may have no open window, so null covers both cases and callers need one
    // test.
    HeadlessBackend* backend = Backend();
    return backend ? backend->window : nullptr;
}

// Places the pointer and tells whether the window receives mouse messages
// there: inside the client area, or anywhere while captured or a button is
// held.
bool PlacePointer(HeadlessWindow& window, Point client)
{
    const Point origin = window.ClientOrigin();
    // The screen position is stored before the inside test and stays stored when that test fails,
    // so a later wheel step uses it. With a client origin of (100, 50), the client point (-5, 10)
    // becomes (95, 60).
    window.backend.cursorScreen = Point{origin.x + client.x, origin.y + client.y};
    // The right and bottom edges are exclusive: in an 800 by 600 client area (799, 599) is inside
    // and (800, 599) is not.
    const bool inside = client.x >= 0 && client.y >= 0 && client.x < window.client.width &&
                        client.y < window.client.height;
    return inside || window.backend.captured ||
           (detail::Input().MouseFlags() & (MouseFlagLeft | MouseFlagRight | MouseFlagMiddle)) != 0;
}

Frame MakeFrame(Size size, const std::vector<std::uint32_t>& pixels)
{
    Frame frame;
    frame.width = size.width;
    frame.height = size.height;
    frame.pixels = pixels;
    return frame;
}

// This can be set before a backend runs and is not touched by ResetRecords, so a test that turns
// audio off has to turn it on again.
std::atomic<bool> g_audioAvailable{true};

} // namespace

bool IsRunning()
{
    return Backend() != nullptr;
}

void SetAudioAvailable(bool available)
{
    g_audioAvailable = available;
}

bool AudioAvailable()
{
    return g_audioAvailable;
}

void InjectMouseMove(Point client)
{
    HeadlessWindow* window = Window();
    if (!window)
        return;
    // A point outside, with no capture and no button held, is reported as the pointer leaving
    // instead of as a move.
    if (PlacePointer(*window, client))
        detail::Input().MouseMove(client);
    else
        detail::PointerLeft(window->id, window->backend.cursorScreen);
}

void InjectMouseButton(MouseButton button, bool down, Point client, int clicks)
{
    // A press outside the client area is dropped, though the pointer has moved there. A release
    // outside gets through after a drag, because PlacePointer reads the held buttons before the
    // translator hears of the release.
    if (HeadlessWindow* window = Window(); window && PlacePointer(*window, client))
        detail::Input().MouseButton(button, down, clicks, client);
}

void InjectClick(MouseButton button, Point client)
{
    InjectMouseButton(button, true, client, 1);
    InjectMouseButton(button, false, client, 1);
}

void InjectDoubleClick(MouseButton button, Point client)
{
    // The translator sees down 1, up 1, down 2, up 2. The count of 2 is what tells the second
    // press from a new single click.
    InjectClick(button, client);
    InjectMouseButton(button, true, client, 2);
    InjectMouseButton(button, false, client, 2);
}

void InjectWheel(int steps)
{
    // The wheel takes a screen position, where the other mouse calls take a client one, and uses
    // the place where the pointer was last put.
    if (HeadlessWindow* window = Window())
        detail::Input().Wheel(steps, window->backend.cursorScreen);
}

void InjectMouseLeave()
{
    if (HeadlessWindow* window = Window()) {
        const Point origin = window->ClientOrigin();
        // An offset of -1000 both ways gives negative client coordinates, which lie outside a
        // client area of whatever size. Capture and held buttons are not consulted, so the leave
        // is reported even during a drag.
        window->backend.cursorScreen = Point{origin.x - 1000, origin.y - 1000};
        detail::PointerLeft(window->id, window->backend.cursorScreen);
    }
}

void InjectKey(VirtualKey key, bool down, bool repeat)
{
    // The translator is not handed a window, so this test is what stops keys from reaching it
    // while none is open.
    if (Window())
        detail::Input().Key(key, down, repeat);
}

void InjectKeyCode(KeyCode code, bool down, bool repeat)
{
    InjectKey(VirtualKeyFromKeyCode(code), down, repeat);
}

void InjectKeyPress(VirtualKey key)
{
    InjectKey(key, true);
    InjectKey(key, false);
}

void InjectText(std::string_view utf8)
{
    if (Window())
        detail::Input().Text(Utf8ToWide(utf8));
}

void InjectActivate(bool active)
{
    if (HeadlessWindow* window = Window())
        window->SetFocus(active);
}

void InjectClose()
{
    if (HeadlessWindow* window = Window())
        window->Post(msg::Close, 0, 0);
}

void InjectEndSession()
{
    if (HeadlessWindow* window = Window())
        window->Post(msg::EndSession, 1, 0);
}

void InjectPaint()
{
    if (HeadlessWindow* window = Window())
        window->Post(msg::Paint, 0, 0);
}

void InjectMinimize()
{
    if (HeadlessWindow* window = Window())
        window->Minimize();
}

void InjectMaximize()
{
    if (HeadlessWindow* window = Window())
        window->Maximize();
}

void InjectRestore()
{
    if (HeadlessWindow* window = Window())
        window->Restore();
}

void InjectMove(Point outerTopLeft)
{
    if (HeadlessWindow* window = Window())
        window->SetPosition(outerTopLeft);
}

void InjectResize(Size client)
{
    if (HeadlessWindow* window = Window())
        window->SetClientSize(client);
}

void SetDesktop(Size desktop, Rect workArea)
{
    // The fields change without an event being sent, so the program sees the new screen when it
    // next asks for it.
    if (HeadlessBackend* backend = Backend()) {
        backend->desktop = desktop;
        backend->workArea = workArea;
    }
}

void SetFrameExtents(Rect frame)
{
    if (HeadlessBackend* backend = Backend())
        backend->frame = frame;
}

Frame LastFrame()
{
    HeadlessWindow* window = Window();
    // An open window that has presented nothing gives the same empty frame as no window at all.
    if (!window || window->framesPresented == 0)
        return Frame{};
    Frame out;
    out.width = window->frameSize.width;
    out.height = window->frameSize.height;
    const std::size_t width = static_cast<std::size_t>(out.width);
    out.pixels.resize(width * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        // Rows are fetched singly because they need not follow one another in memory. The copy
        // closes the gaps: with a width of 640, row 2 starts at pixel 1280 of the result.
        const std::uint32_t* row = window->FrameRow(y);
        std::copy(row, row + width, out.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width));
    }
    return out;
}

std::uint64_t LastFrameHash()
{
    HeadlessWindow* window = Window();
    if (!window || window->framesPresented == 0)
        return 0;
    // Two pixels a round of a multiply-xor hash, finished by a mix of the
    // bits (the pixels' 24 bits would otherwise stay in the low half). The
    // pixels are taken as one run, row after row, wherever the frame lies.
    constexpr std::uint64_t prime = 0x100000001B3ull;
    std::uint64_t hash = 0xCBF29CE484222325ull;
    const int width = window->frameSize.width, height = window->frameSize.height;
    // The size goes in before the pixels, so that 2 by 8 and 4 by 4 frames of the same pixels
    // start from different values.
    hash = (hash ^ static_cast<std::uint64_t>(width)) * prime;
    hash = (hash ^ static_cast<std::uint64_t>(height)) * prime;
    // An odd row's last pixel waits here for the first pixel of the next row. With a width of 3,
    // row 0 hashes pixels 0 and 1 and keeps 2; row 1 pairs that with its pixel 0, then hashes 1
    // and 2.
    bool pending = false;
    std::uint64_t first = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* data = window->FrameRow(y);
        int x = 0;
        if (pending && width > 0) {
            hash = (hash ^ ((first << 24) | (data[0] & 0xFFFFFFu))) * prime;
            pending = false;
            x = 1;
        }
        for (; x + 1 < width; x += 2) {
            // Two 24-bit pixels make a 48-bit value, so the cast must come before the shift or the
            // upper bits would be lost.
            const std::uint64_t pair = (static_cast<std::uint64_t>(data[x] & 0xFFFFFFu) << 24) | (data[x + 1] & 0xFFFFFFu);
            hash = (hash ^ pair) * prime;
        }
        if (x < width) {
            first = data[x] & 0xFFFFFFu;
            pending = true;
        }
    }
    // A pixel is left over when width * height is odd, as in a 3 by 3 frame, and goes in alone.
    if (pending)
        hash = (hash ^ first) * prime;
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return hash;
}

int FramesPresented()
{
    HeadlessWindow* window = Window();
    return window ? window->framesPresented : 0;
}

Frame Icon()
{
    HeadlessWindow* window = Window();
    return window ? MakeFrame(window->iconSize, window->icon) : Frame{};
}

bool IsMouseCaptured()
{
    HeadlessBackend* backend = Backend();
    return backend && backend->captured;
}

bool IsCursorShown()
{
    HeadlessBackend* backend = Backend();
    return backend && backend->cursorShown;
}

Cursor ShownCursor()
{
    HeadlessBackend* backend = Backend();
    return backend ? backend->cursor : Cursor();
}

void QueueMessageBoxAnswer(int answer)
{
    if (HeadlessBackend* backend = Backend()) {
        std::lock_guard lock(backend->boxMutex);
        backend->boxAnswers.push_back(answer);
    }
}

void SetMessageBoxShownHook(std::function<void()> hook)
{
    if (HeadlessBackend* backend = Backend()) {
        std::lock_guard lock(backend->boxMutex);
        backend->boxShownHook = std::move(hook);
    }
}

std::vector<MessageBoxRequest> ShownMessageBoxes()
{
    HeadlessBackend* backend = Backend();
    if (!backend)
        return {};
    // The returned copy is made before the guard is released, so the list cannot change under it
    // through another holder of the lock.
    std::lock_guard lock(backend->boxMutex);
    return backend->boxes;
}

void SetClipboardAvailable(bool available)
{
    if (HeadlessBackend* backend = Backend())
        backend->clipboardAvailable = available;
}

void SetClipboardFromOtherProgram(std::string_view utf8)
{
    if (HeadlessBackend* backend = Backend()) {
        // Text and flag are set together, so an empty string put here still differs from a
        // clipboard without text.
        backend->clipboard = std::string(utf8);
        backend->clipboardHasText = true;
    }
}

std::vector<std::string> OpenedUrls()
{
    HeadlessBackend* backend = Backend();
    return backend ? backend->urls : std::vector<std::string>{};
}

void SetUrlLaunchFails(bool fails)
{
    if (HeadlessBackend* backend = Backend())
        backend->urlLaunchFails = fails;
}

void SetHostScreenSaver(const HostScreenSaver& state)
{
    if (HeadlessBackend* backend = Backend())
        backend->screenSaver = state;
}

void SetHostIdleMs(std::int64_t ms)
{
    if (HeadlessBackend* backend = Backend())
        backend->hostIdleMs = ms;
}

void ResetRecords()
{
    // The window, the pointer position, the capture and the translator's held buttons stay as they
    // are; a test that changed them has to undo that itself.
    if (HeadlessBackend* backend = Backend()) {
        {
            // Answers, records and hook go under one lock, so no other holder of it meets a
            // half-cleared script.
            std::lock_guard lock(backend->boxMutex);
            backend->boxAnswers.clear();
            backend->boxes.clear();
            backend->boxShownHook = nullptr;
        }
        backend->urls.clear();
        backend->urlLaunchFails = false;
        backend->clipboardAvailable = true;
        backend->clipboardHasText = false;
        backend->clipboard.clear();
        backend->desktop = Size{1920, 1080};
        backend->workArea = Rect{0, 0, 1920, 1040};
        backend->frame = Rect{};
        backend->screenSaver = HostScreenSaver{};
        backend->hostIdleMs = -1;
    }
}

} // namespace platform::headless
