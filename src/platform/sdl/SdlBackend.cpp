/*
 * Shows the program's window through SDL and turns SDL's events into the layer's messages and
 * input. Create starts SDL's video and returns the backend, which has one window at a time and
 * keeps a plain pointer to it that the window's destructor clears. PumpEvents empties SDL's queue
 * into Translate, which gives window events to the window and pointer, key and text events to the
 * shared input translator. Frames leave through a renderer's texture if there is a renderer,
 * otherwise through a shared image of the X connection or the window's SDL surface.
 */
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/X11Present.h"
#include "platform/window/X11ScreenSaver.h"

#include "platform/text/CodePage.h"
#include "platform/system/HostLog.h"
#include "platform/window/InputTranslator.h"
#include "platform/window/KeyCodes.h"
#include "platform/system/Spawn.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sdl {

// The key codes the layer names are SDL's own.
static_assert(keycode::Backspace == SDLK_BACKSPACE && keycode::Tab == SDLK_TAB && keycode::Return == SDLK_RETURN);
// Translate passes SDL's key codes to VirtualKeyFromKeyCode without converting them, so a code
// that differed would silently become a wrong key; these checks stop the build instead.
static_assert(keycode::Escape == SDLK_ESCAPE && keycode::Space == SDLK_SPACE && keycode::Delete == SDLK_DELETE);
static_assert(keycode::Quote == SDLK_QUOTE && keycode::Comma == SDLK_COMMA && keycode::Minus == SDLK_MINUS);
static_assert(keycode::Period == SDLK_PERIOD && keycode::Slash == SDLK_SLASH && keycode::Semicolon == SDLK_SEMICOLON);
static_assert(keycode::Equals == SDLK_EQUALS && keycode::LeftBracket == SDLK_LEFTBRACKET);
static_assert(keycode::Backslash == SDLK_BACKSLASH && keycode::RightBracket == SDLK_RIGHTBRACKET);
static_assert(keycode::Backquote == SDLK_BACKQUOTE && keycode::A == SDLK_a && keycode::Num0 == SDLK_0);
static_assert(keycode::CapsLock == SDLK_CAPSLOCK && keycode::F1 == SDLK_F1 && keycode::F12 == SDLK_F12);
static_assert(keycode::PrintScreen == SDLK_PRINTSCREEN && keycode::ScrollLock == SDLK_SCROLLLOCK);
static_assert(keycode::Pause == SDLK_PAUSE && keycode::Insert == SDLK_INSERT && keycode::Home == SDLK_HOME);
static_assert(keycode::PageUp == SDLK_PAGEUP && keycode::End == SDLK_END && keycode::PageDown == SDLK_PAGEDOWN);
static_assert(keycode::Right == SDLK_RIGHT && keycode::Left == SDLK_LEFT && keycode::Down == SDLK_DOWN);
static_assert(keycode::Up == SDLK_UP && keycode::NumLock == SDLK_NUMLOCKCLEAR && keycode::KpDivide == SDLK_KP_DIVIDE);
static_assert(keycode::KpMultiply == SDLK_KP_MULTIPLY && keycode::KpMinus == SDLK_KP_MINUS);
static_assert(keycode::KpPlus == SDLK_KP_PLUS && keycode::KpEnter == SDLK_KP_ENTER && keycode::Kp1 == SDLK_KP_1);
// Kp1 + 8 checks that the keypad digits 1 to 9 follow one another. Zero comes after nine in SDL's
// order, so it has a check of its own.
static_assert(keycode::Kp1 + 8 == SDLK_KP_9 && keycode::Kp0 == SDLK_KP_0 && keycode::KpPeriod == SDLK_KP_PERIOD);
static_assert(keycode::Application == SDLK_APPLICATION && keycode::LCtrl == SDLK_LCTRL);
static_assert(keycode::LShift == SDLK_LSHIFT && keycode::LAlt == SDLK_LALT && keycode::LGui == SDLK_LGUI);
static_assert(keycode::RCtrl == SDLK_RCTRL && keycode::RShift == SDLK_RSHIFT && keycode::RAlt == SDLK_RALT);
static_assert(keycode::RGui == SDLK_RGUI);

namespace {

class SdlBackend;

// One SDL window and the means of getting frames onto it. It owns the SDL window, renderer,
// texture and X link. It holds a reference to its backend and calls it from the destructor, so the
// backend must outlive it.
class SdlWindow final : public detail::WindowDriver
{
public:
    // Takes over window and renderer and destroys them in the destructor. A null renderer selects
    // presenting through the shared image or the window's surface.
    SdlWindow(SdlBackend& backend, SDL_Window* window, SDL_Renderer* renderer, WindowId id, Size client);
    ~SdlWindow() override;

    void SetTitle(std::u16string_view title) override
    {
        SDL_SetWindowTitle(window_, WideToUtf8(title).c_str());
    }
    bool SetIcon(const std::uint32_t* pixels, int width, int height, int pitchBytes) override;
    void SetClientSize(Size size) override;
    // This is the size the program draws for; in full screen SDL's window size is the screen's
    // instead.
    Size ClientSize() const override { return client_; }
    void SetPosition(Point outerTopLeft) override;
    Point Position() const override;
    Rect FrameExtents() const override;
    bool SetFullScreen(bool fullScreen) override;
    bool IsFullScreen() const override { return fullScreen_; }
    void Show(bool activate) override;
    void Hide() override { SDL_HideWindow(window_); }
    // This and the next three states are read from SDL at each call, so changes made by the user
    // or the window manager need no copy here. Full screen is remembered in fullScreen_ instead.
    bool IsShown() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }
    bool IsFocused() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }
    bool IsMinimized() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }
    bool IsMaximized() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }
    void Minimize() override { SDL_MinimizeWindow(window_); }
    void Restore() override { SDL_RestoreWindow(window_); }
    void Raise() override;
    Point ClientOrigin() const override;
    Point WindowToClient(Point window) const override;
    Point ClientToWindow(Point client) const override;
    // A pointer position of SDL's events in the client area: SDL maps it
    // itself where a renderer scales the frames.
    Point EventToClient(Point window) const { return renderer_ ? window : WindowToClient(window); }
    bool Present(const std::uint32_t* pixels, int width, int height, int pitchBytes) override
    {
        // A whole frame is presented as one changed area that covers it, so full and partial
        // frames share one path.
        const Rect all{0, 0, width, height};
        return PresentRects(pixels, width, height, pitchBytes, &all, 1);
    }
    bool PresentRows(const std::uint32_t* pixels, int width, int height, int pitchBytes, int top,
                     int bottom) override
    {
        // The bottom row is exclusive: top 10 and bottom 20 present the ten rows 10 to 19 over the
        // full width.
        const Rect band{0, top, width, bottom};
        return PresentRects(pixels, width, height, pitchBytes, &band, 1);
    }
    bool PresentRects(const std::uint32_t* pixels, int width, int height, int pitchBytes, const Rect* rects,
                      int count) override;
    std::shared_ptr<void> LendImage(int width, int height, int pitchBytes, std::uint8_t*& bytes,
                                    std::size_t& size) override;
    bool PresentLent(const void* keeper, Point origin, const Rect* rects, int count) override;

    void Translate(const SDL_WindowEvent& event);
    SDL_Window* Handle() const { return window_; }
    // The window's X connection; null where it has none.
    X11Link* Link() const { return x11_.get(); }

private:
    void SetLogicalSize();
    void CoverScreenWithoutManager();
    // Without a renderer: the frame goes into the window's own surface.
    bool PresentOnSurface(const std::uint32_t* pixels, int width, int height, int pitchBytes, const Rect* rects,
                          int count);
    // The frame through the shared image of the window's X connection;
    // false where there is none for a frame of this size.
    bool PresentOnImage(const std::uint32_t* pixels, int width, int height, int pitchBytes, const Rect* rects,
                        int count, bool& presented);
    // Shows the last frame again (the window was uncovered).
    void ShowAgain();
    // True while the window shows frames unscaled through the shared image
    // of its X connection.
    bool ShowsImagesUnscaled() const;

public:
    // SDL's events name their window by this number, and the backend drops those that carry
    // another.
    Uint32 SdlId() const { return sdlId_; }
    // The close request the window manager's close button makes.
    void PostClose() { Post(msg::Close, 0, 0); }

private:
    void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
    {
        detail::PushEvent(Event{id_, message, wParam, lParam});
    }
    // The width takes the place of x and the height that of y in the packed value.
    std::intptr_t PackedClient() const { return PackPoint(client_.width, client_.height); }

    SdlBackend& backend_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    // Keeps the last frame while a renderer is in use, which lets ShowAgain draw it without the
    // caller's pixels.
    SDL_Texture* texture_ = nullptr;
    Size textureSize_;
    // A member rather than a local, so its memory is used again from frame to frame; it is emptied
    // before each use.
    std::vector<SDL_Rect> sent_;  // the areas handed to the window's surface
    std::unique_ptr<X11Link> x11_;
    bool noImage_ = false; // the X connection could not make a shared image
    // The size and row length of an image to lend that the connection could
    // not make: not asked for again.
    Size refusedLend_;
    int refusedPitch_ = 0;
    WindowId id_;
    Uint32 sdlId_;
    // Kept unchanged when full screen begins, so that leaving it can give the window this size
    // again.
    Size client_;
    bool fullScreen_ = false;
};

// The program's one connection to SDL's video, pointer, clipboard and message boxes. It owns the
// SDL cursors but not the window, which belongs to the caller of CreateWindow. Its destructor
// shuts SDL down, so the window must be destroyed first.
class SdlBackend final : public detail::BackendDriver
{
public:
    SdlBackend() = default;
    ~SdlBackend() override;

    std::unique_ptr<detail::WindowDriver> CreateWindow(const WindowConfig& config, WindowId id) override;
    void PumpEvents() override;
    void WaitForInput(std::uint32_t timeoutMs) override
    {
        // With null for the event SDL waits but leaves what arrives in the queue, where the next
        // PumpEvents finds it.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
    }
    Rect WorkArea() override;
    Size DesktopSize() override;
    void SetCapture(bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }
    Point CursorScreenPos() override
    {
        int x = 0;
        int y = 0;
        // This asks for the pointer's place on the screen now, not where the last handled event
        // put it, so it also works while the pointer is outside the window.
        SDL_GetGlobalMouseState(&x, &y);
        return Point{x, y};
    }
    void SetCursorScreenPos(Point position) override { SDL_WarpMouseGlobal(position.x, position.y); }
    bool PointerInWindow() override { return window_ && SDL_GetMouseFocus() == window_->Handle(); }
    void ShowCursor(bool show) override
    {
        cursorShown_ = show;
        ApplyCursorVisibility();
    }
    void SetCursor(const Cursor& cursor) override;
    int ShowMessageBox(const MessageBoxRequest& request, int defaultAnswer) override;
    bool SetClipboardUtf8(const std::string& text) override { return SDL_SetClipboardText(text.c_str()) == 0; }
    bool GetClipboardUtf8(std::string& text) override;
    bool LaunchUrl(const std::string& utf8Url) override { return detail::SpawnDetached({"xdg-open", utf8Url}); }
    HostScreenSaver ScreenSaver() override
    {
        // The query gets a record with default values, which stand for whatever it does not fill
        // in.
        HostScreenSaver saver;
        x11::QueryScreenSaver(saver);
        return saver;
    }
    bool HostIdleMs(std::uint32_t& ms) override { return x11::QueryIdleMs(ms); }
    void PlayInput(const PlayedInput& input) override;
    // Moves the real pointer over the client point, where the window shows it.
    void WarpTo(Point client);

    void Forget(SdlWindow* window)
    {
        // The comparison keeps a window from clearing a pointer that is not its own.
        if (window_ == window)
            window_ = nullptr;
    }

private:
    // Two things hide the pointer: a ShowCursor(false) and a cursor of kind None. They are stored
    // apart so that lifting one does not undo the other.
    void ApplyCursorVisibility()
    {
        SDL_ShowCursor(cursorShown_ && !cursorNone_ ? SDL_ENABLE : SDL_DISABLE);
    }
    void Translate(const SDL_Event& event);

    // Not owned. Null until CreateWindow succeeds and again once the window is destroyed; events
    // and played input are dropped meanwhile.
    SdlWindow* window_ = nullptr;
    // The SDL_GetTicks value, in milliseconds, at which PumpEvents last let SDL read the host.
    Uint32 lastPump_ = 0;
    bool cursorShown_ = true;
    bool cursorNone_ = false;
    std::map<SystemCursor, SDL_Cursor*> systemCursors_;
    // The weak pointer tells when the last holder of the cursor data is gone without keeping the
    // data alive. It is needed because the map's key is a bare address, which a later cursor may
    // be given again.
    struct CustomCursor
    {
        std::weak_ptr<const Cursor::Data> owner;
        SDL_Cursor* cursor;
    };
    std::map<const Cursor::Data*, CustomCursor> customCursors_;
};

// --- window -----------------------------------------------------------------

SdlWindow::SdlWindow(SdlBackend& backend, SDL_Window* window, SDL_Renderer* renderer, WindowId id, Size client)
    : backend_(backend), window_(window), renderer_(renderer), id_(id), sdlId_(SDL_GetWindowID(window)),
      client_(client)
{
    x11_ = X11Link::Of(window);
    SetLogicalSize();
}

SdlWindow::~SdlWindow()
{
    // The order matters: the backend forgets the window before it is taken apart, the X link goes
    // before the SDL window it was made from, the texture before its renderer, and the window
    // last.
    backend_.Forget(this);
    x11_.reset();
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

bool SdlWindow::SetIcon(const std::uint32_t* pixels, int width, int height, int pitchBytes)
{
    // The surface borrows the caller's pixels. SDL_SetWindowIcon makes its own copy, so the
    // surface can be freed at once and the pixels need to last just for this call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                              pitchBytes, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    return true;
}

void SdlWindow::SetClientSize(Size size)
{
    // client_ is set first because SetLogicalSize reads it. In full screen the window itself is
    // left alone and the frames are scaled from the new size; the window takes that size when full
    // screen ends.
    client_ = size;
    SetLogicalSize();
    if (!fullScreen_)
        SDL_SetWindowSize(window_, size.width, size.height);
}

Rect SdlWindow::FrameExtents() const
{
    if (fullScreen_)
        return Rect{};
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
        return Rect{};
    // The result holds border thicknesses, not edges. SDL gives them as top, left, bottom, right,
    // while Rect takes left, top, right, bottom. If SDL cannot tell, zero thicknesses are returned
    // and positions then mean the client corner.
    return Rect{left, top, right, bottom};
}

void SdlWindow::SetPosition(Point outerTopLeft)
{
    // SDL is given the client area's corner, so the frame is added: an outer corner of (100, 100)
    // with a 4 pixel left border and a 30 pixel title becomes (104, 130). Position takes the same
    // amounts off again.
    const Rect frame = FrameExtents();
    SDL_SetWindowPosition(window_, outerTopLeft.x + frame.left, outerTopLeft.y + frame.top);
}

Point SdlWindow::Position() const
{
    const Point origin = ClientOrigin();
    const Rect frame = FrameExtents();
    return Point{origin.x - frame.left, origin.y - frame.top};
}

Point SdlWindow::ClientOrigin() const
{
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    return Point{x, y};
}

namespace {

// How frames of `client` size stand in a window of `window` size: scaled
// as much as fits, keeping their shape, in the middle (as the window's
// surface and SDL's logical size show them).
struct FrameFit
{
    // Window pixels for one client pixel. The defaults, scale 1 and no offset, leave a position
    // unchanged.
    double scale = 1.0;
    Point offset;
};

FrameFit FitFrame(Size client, Size window)
{
    FrameFit fit;
    // A side of zero has no ratio, so the unscaled fit is returned before the divisions.
    if (client.width <= 0 || client.height <= 0 || window.width <= 0 || window.height <= 0)
        return fit;
    // The smaller ratio is taken so that the whole frame fits. A 640 by 480 client in a 1920 by
    // 1080 window has ratios 3 and 2.25; at 2.25 the frame is 1440 by 1080 and its offset (240,
    // 0).
    fit.scale = std::min(static_cast<double>(window.width) / client.width,
                         static_cast<double>(window.height) / client.height);
    fit.offset = Point{(window.width - static_cast<int>(client.width * fit.scale)) / 2,
                       (window.height - static_cast<int>(client.height * fit.scale)) / 2};
    return fit;
}

// The fit of the frames while `window` shows them scaled; none while it
// shows them as they are.
std::optional<FrameFit> ScaledFit(SDL_Window* window, Size client)
{
    Size size;
    SDL_GetWindowSize(window, &size.width, &size.height);
    // Equal sizes are answered separately, so unscaled positions pass through exactly, without any
    // rounding.
    if (size == client)
        return std::nullopt;
    return FitFrame(client, size);
}

} // namespace

Point SdlWindow::WindowToClient(Point window) const
{
    const std::optional<FrameFit> fit = ScaledFit(window_, client_);
    if (!fit)
        return window;
    // Rounding down keeps points beside the frame outside it. With scale 2.25 and offset 240,
    // window x 239 gives -0.44 and so -1; a plain cast would make that 0, the frame's first
    // column.
    return Point{static_cast<int>(std::floor((window.x - fit->offset.x) / fit->scale)),
                 static_cast<int>(std::floor((window.y - fit->offset.y) / fit->scale))};
}

Point SdlWindow::ClientToWindow(Point client) const
{
    const std::optional<FrameFit> fit = ScaledFit(window_, client_);
    if (!fit)
        return client;
    // Aims at the middle of the area a client pixel covers. With scale 2.25 and offset 240, client
    // x 1 gives 1.5 * 2.25 - 0.5 = 2.875, rounded to 3, so window x 243. WindowToClient turns 243
    // back into 1, as 3 / 2.25 is 1.33.
    return Point{fit->offset.x + static_cast<int>(std::lround((client.x + 0.5) * fit->scale - 0.5)),
                 fit->offset.y + static_cast<int>(std::lround((client.y + 0.5) * fit->scale - 0.5))};
}

bool SdlWindow::SetFullScreen(bool fullScreen)
{
    // Asking for the present mode succeeds without touching SDL, the screen saver or the window's
    // size.
    if (fullScreen == fullScreen_)
        return true;
    if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LogHostMessage(std::string("Could not change the window mode: ") + SDL_GetError());
        return false;
    }
    // Changed once SDL has agreed, so after a failed switch the window still counts as being in
    // its old mode.
    fullScreen_ = fullScreen;
    // In a window the host's screen saver may start; full screen keeps it off.
    if (fullScreen)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
    SDL_SetWindowAlwaysOnTop(window_, fullScreen ? SDL_TRUE : SDL_FALSE);
    // client_ was kept through full screen, so this also applies a size that SetClientSize set
    // meanwhile.
    if (!fullScreen)
        SDL_SetWindowSize(window_, client_.width, client_.height);
    else
        CoverScreenWithoutManager();
    // The window has changed size but the program still draws client_, so the renderer is given
    // that size again to scale from.
    SetLogicalSize();
    return true;
}

void SdlWindow::CoverScreenWithoutManager()
{
    // SDL asks the window manager to take the window to the whole screen
    // and from then on draws for the screen's size. On an X server with no
    // manager (a bare virtual one) no one does: the window would keep its
    // size and show only the top-left corner of the scaled frames.
    if (!x11_ || x11_->HasWindowManager())
        return;
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0)
        return;
    // Rect takes edges where SDL gives sizes: a screen at x 1920 that is 1280 wide has left 1920
    // and right 3200.
    x11_->Cover(Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h});
}

void SdlWindow::Show(bool activate)
{
    // Shown before it is raised, because SDL does not raise a hidden window.
    SDL_ShowWindow(window_);
    if (activate)
        SDL_RaiseWindow(window_);
}

void SdlWindow::Raise()
{
    // Restored first, so that the window brought to the front is not still minimized.
    if (IsMinimized())
        SDL_RestoreWindow(window_);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

void SdlWindow::SetLogicalSize()
{
    // With a logical size SDL scales what is drawn and maps its mouse events back to client
    // positions, which EventToClient relies on. Without a renderer WindowToClient does that work.
    if (renderer_)
        SDL_RenderSetLogicalSize(renderer_, client_.width, client_.height);
}

bool SdlWindow::PresentOnImage(const std::uint32_t* pixels, int width, int height, int pitchBytes,
                               const Rect* rects, int count, bool& presented)
{
    // The return value says whether this way took the frame, and `presented` whether showing it
    // worked. On false `presented` is untouched and the caller goes on to SDL's surface.
    if (!x11_ || noImage_)
        return false;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != width || h != height) {
        // Scaled frames go through the window's surface; the image would
        // no longer hold what the window shows.
        x11_->DropImage();
        return false;
    }
    const Rect all{0, 0, width, height};
    // The image has the size of the frame, so the first frame and a change of size need a new one.
    if (!x11_->HasImage() || x11_->ImageWidth() != width || x11_->ImageHeight() != height) {
        if (!x11_->MakeImage(width, height)) {
            // Stays set for the life of the window, so a request that failed is not repeated for
            // each frame.
            noImage_ = true;
            return false;
        }
        // A new image holds nothing yet.
        rects = &all;
        count = 1;
    }
    presented = x11_->Present(pixels, pitchBytes, rects, count);
    return true;
}

bool SdlWindow::ShowsImagesUnscaled() const
{
    // A lent image goes to the window as it is, which rules out a renderer and scaling. The window
    // size is asked for at each call because the user or a switch to full screen may have changed
    // it.
    if (renderer_ || !x11_ || noImage_)
        return false;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w == client_.width && h == client_.height;
}

std::shared_ptr<void> SdlWindow::LendImage(int width, int height, int pitchBytes, std::uint8_t*& bytes,
                                           std::size_t& size)
{
    // Cleared before the first test, so a refusal leaves the caller no old address or length.
    bytes = nullptr;
    size = 0;
    // Only the latest refusal is remembered: if 800 by 600 and then 1024 by 768 are refused, 800
    // by 600 is asked for again. A new row length at the same size is also tried.
    if (!ShowsImagesUnscaled() || (refusedLend_ == Size{width, height} && refusedPitch_ == pitchBytes))
        return nullptr;
    std::shared_ptr<void> keeper = x11_->LendImage(width, height, pitchBytes, bytes, size);
    if (!keeper) {
        refusedLend_ = Size{width, height};
        refusedPitch_ = pitchBytes;
    }
    return keeper;
}

bool SdlWindow::PresentLent(const void* keeper, Point origin, const Rect* rects, int count)
{
    // Tested again because the window may have been resized since the image was lent. The test
    // also proves x11_ is not null before it is used. On false the frame was not shown.
    return ShowsImagesUnscaled() && x11_->PresentLent(keeper, origin, client_, rects, count);
}

bool SdlWindow::PresentOnSurface(const std::uint32_t* pixels, int width, int height, int pitchBytes,
                                 const Rect* rects, int count)
{
    bool presented = false;
    // Once the shared image takes the frame its result is final, even if it failed; the surface is
    // not tried after it.
    if (PresentOnImage(pixels, width, height, pitchBytes, rects, count, presented))
        return presented;
    // Asked for with each frame, because SDL replaces the surface when the window's size changes
    // and an old pointer would no longer be valid.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface)
        return false;
    const Uint32 format = surface->format->format;
    // Some surfaces may be touched just while locked. Both branches below unlock before SDL is
    // asked to draw to or show the surface.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return false;
    // Plain copying needs equal sizes and the same four-byte pixels. The two formats accepted
    // differ just in the top byte, which one of them leaves unused.
    if (surface->w == width && surface->h == height &&
        (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)) {
        // The frame's changed areas straight into the window, and only they
        // are sent on.
        const auto* from = reinterpret_cast<const std::uint8_t*>(pixels);
        auto* to = static_cast<std::uint8_t*>(surface->pixels);
        sent_.clear();
        for (int i = 0; i < count; ++i) {
            const Rect& r = rects[i];
            const std::size_t bytes = static_cast<std::size_t>(r.right - r.left) * 4;
            // Copied row by row because the frame and the window's surface may have different row
            // lengths. An area from x 10 to 30 copies 80 bytes, starting 40 bytes into the row.
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(to + static_cast<std::ptrdiff_t>(y) * surface->pitch + static_cast<std::ptrdiff_t>(r.left) * 4,
                            from + static_cast<std::ptrdiff_t>(y) * pitchBytes + static_cast<std::ptrdiff_t>(r.left) * 4,
                            bytes);
            sent_.push_back(SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        return SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size())) == 0;
    } else {
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        // Scaled to the window, keeping its shape, on black.
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                                pitchBytes, SDL_PIXELFORMAT_RGB888);
        if (!frame)
            return false;
        // The changed areas are not used here: the whole frame is scaled and drawn again, since
        // the surface is about to be filled with black.
        const FrameFit fit = FitFrame(Size{width, height}, Size{surface->w, surface->h});
        SDL_Rect to{fit.offset.x, fit.offset.y, static_cast<int>(width * fit.scale), static_cast<int>(height * fit.scale)};
        // Filling everything clears the borders beside the frame, which would otherwise keep parts
        // of an earlier picture.
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        const int blitted = SDL_BlitScaled(frame, nullptr, surface, &to);
        SDL_FreeSurface(frame);
        if (blitted != 0)
            return false;
    }
    return SDL_UpdateWindowSurface(window_) == 0;
}

bool SdlWindow::PresentRects(const std::uint32_t* pixels, int width, int height, int pitchBytes, const Rect* rects,
                             int count)
{
    if (!renderer_)
        return PresentOnSurface(pixels, width, height, pitchBytes, rects, count);
    const Rect all{0, 0, width, height};
    // The test for null means that a texture that could not be made is tried again with the next
    // frame, although textureSize_ already has the new size.
    if (!texture_ || textureSize_ != Size{width, height}) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        textureSize_ = Size{width, height};
        if (!texture_)
            return false;
        // A new texture holds nothing yet.
        rects = &all;
        count = 1;
    }
    // The changed areas straight into the streaming texture.
    for (int i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
        // SDL wants the address of the area's first pixel, not of the frame's. With top 2, left 3
        // and rows of 2560 bytes that is 2 * 2560 + 3 * 4 = 5132 bytes in.
        if (SDL_UpdateTexture(texture_, &area,
                              reinterpret_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(r.top) * pitchBytes +
                                  static_cast<std::ptrdiff_t>(r.left) * 4,
                              pitchBytes) != 0)
            return false;
    }
    // The texture now holds the new areas and the unchanged rest, so the frame is drawn whole from
    // it.
    ShowAgain();
    return true;
}

void SdlWindow::ShowAgain()
{
    if (!renderer_) {
        // PresentOnImage drops the image before scaled frames go to the surface, so an image that
        // exists is preferred here over the surface.
        if (x11_ && x11_->HasImage()) {
            x11_->ShowAgain();
            return;
        }
        if (SDL_GetWindowSurface(window_))
            SDL_UpdateWindowSurface(window_);
        return;
    }
    // No frame has reached a texture yet, so there is nothing to show.
    if (!texture_)
        return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Cleared before each drawing because the target's contents are undefined after a present, and
    // the borders beside a scaled frame are not covered by the copy.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void SdlWindow::Translate(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        // A frame that did not change is not presented again: the window
        // shows what it holds itself.
        ShowAgain();
        // The program is still told, in case it wants to draw something new.
        Post(msg::Paint, 0, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        // A move caused by going to the whole screen is not passed on as a move of the program's
        // window.
        if (!fullScreen_)
            Post(msg::Move, 0, PackPoint(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // In full screen the picture is scaled; the client keeps its size.
        if (!fullScreen_ && !IsMinimized() && event.data1 > 0 && event.data2 > 0) {
            // Set before PackedClient reads it. The tests above keep a minimized or empty window
            // from overwriting the size the program draws for.
            client_ = Size{event.data1, event.data2};
            SetLogicalSize();
            Post(msg::Size, SizeRestored, PackedClient());
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // Reports a size of zero but leaves client_ alone, so that the later restore can report
        // the real size.
        Post(msg::Size, SizeMinimized, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Sends client_ as it stands; a change of the size itself is handled by the SIZE_CHANGED
        // case.
        Post(msg::Size, SizeMaximized, PackedClient());
        break;
    case SDL_WINDOWEVENT_RESTORED:
        Post(msg::Size, SizeRestored, PackedClient());
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(msg::ActivateApp, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Post(msg::ActivateApp, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Post(msg::Close, 0, 0);
        break;
    case SDL_WINDOWEVENT_LEAVE: {
        int x = 0;
        int y = 0;
        // The leave event carries no position, so the pointer's place on the screen is asked for.
        SDL_GetGlobalMouseState(&x, &y);
        detail::PointerLeft(id_, Point{x, y});
        break;
    }
    default:
        break;
    }
}

// --- backend ----------------------------------------------------------------

// True when the renderer draws through OpenGL that the processor emulates
// (Mesa's llvmpipe, softpipe or swrast): its threads cost more than SDL's own
// software renderer for the same picture.
bool IsEmulatedOpenGl(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    // Both of SDL's OpenGL drivers, "opengl" and "opengles2", contain this word. Other renderers
    // have no OpenGL to ask, and count as not emulated.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string_view(info.name).find("opengl") ==
                                                                      std::string_view::npos)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // Found through SDL at run time. It needs a current OpenGL context, so this must run after the
    // renderer has been made, and if the function is missing the renderer is kept.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString)
        return false;
    constexpr unsigned int kRenderer = 0x1F01;
    const unsigned char* name = getString(kRenderer);
    if (!name)
        return false;
    // The text can hold more than the bare name, such as a version, so the names are searched for
    // inside it.
    const std::string_view text(reinterpret_cast<const char*>(name));
    return text.find("llvmpipe") != std::string_view::npos || text.find("softpipe") != std::string_view::npos ||
           text.find("swrast") != std::string_view::npos ||
           text.find("Software Rasterizer") != std::string_view::npos;
}

// The renderer that shows the window's frames; null when they go into the
// window's own surface instead: when the graphics driver's OpenGL runs on
// the processor (or there is none) and no vertical sync is asked for, which
// that surface cannot give. With vertical sync SDL's software renderer
// stands in. A driver named in SDL_RENDER_DRIVER is kept as SDL chooses it.
SDL_Renderer* CreateRenderer(SDL_Window* window, bool vsync, bool& failed)
{
    // `failed` tells two kinds of null apart: with false the frames go to the window's surface,
    // with true there is no way to show them.
    failed = false;
    const Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // The index -1 lets SDL take the first driver that has the wanted features.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | sync);
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // SDL_GetHint also reads the environment variable. A named driver skips the test for
    // emulation, and the software renderer is tried just when no accelerated one could be made.
    if (asked && *asked) {
        if (!renderer)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | sync);
        failed = renderer == nullptr;
        return renderer;
    }
    if (renderer && !IsEmulatedOpenGl(renderer))
        return renderer;
    // The renderer has to go first, because SDL allows a window one renderer at a time and the
    // window is about to be drawn to in another way.
    if (renderer)
        SDL_DestroyRenderer(renderer);
    // SDL would otherwise show the window's surface through an OpenGL
    // texture again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (vsync) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | sync);
        failed = renderer == nullptr;
        if (renderer)
            LogHostMessage("The graphics driver draws on the processor; the window shows the game through SDL's "
                           "software renderer");
        return renderer;
    }
    // The surface is asked for now to learn whether it works while CreateWindow can still give up.
    // The pointer is not kept; PresentOnSurface asks again.
    if (!SDL_GetWindowSurface(window)) {
        failed = true;
        return nullptr;
    }
    LogHostMessage("The graphics driver draws on the processor; the window shows the game through its own surface");
    return nullptr;
}

SdlBackend::~SdlBackend()
{
    // The cursors belong to SDL's video, so they are freed before it is shut down.
    for (auto& [kind, cursor] : systemCursors_)
        SDL_FreeCursor(cursor);
    for (auto& [data, custom] : customCursors_)
        SDL_FreeCursor(custom.cursor);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

std::unique_ptr<detail::WindowDriver> SdlBackend::CreateWindow(const WindowConfig& config, WindowId id)
{
    // There is one window_ to receive events, so a second window is refused while the first
    // exists.
    if (window_)
        return nullptr;
    // Made hidden, so that the renderer, mode and position are settled before Show puts it on the
    // screen.
    const Uint32 flags = SDL_WINDOW_HIDDEN;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    if (config.position) {
        x = config.position->x;
        y = config.position->y;
    }
    SDL_Window* window = SDL_CreateWindow(WideToUtf8(config.title).c_str(), x, y, config.clientSize.width,
                                          config.clientSize.height, flags);
    if (!window) {
        LogHostMessage(std::string("Could not make the window: ") + SDL_GetError());
        return nullptr;
    }
    bool failed = false;
    SDL_Renderer* renderer = CreateRenderer(window, config.vsync, failed);
    if (failed) {
        // The reason is logged before the window is destroyed, as further SDL calls may replace
        // the error text. No SdlWindow owns the window yet, so it is destroyed here by hand.
        LogHostMessage(std::string("Could not make the renderer: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    auto result = std::make_unique<SdlWindow>(*this, window, renderer, id, config.clientSize);
    if (config.fullScreen)
        result->SetFullScreen(true);
    else
        SDL_EnableScreenSaver(); // SDL keeps it off by default
    // SDL_CreateWindow took the position for the client area's corner. This sets it again as the
    // outer corner, with the frame's thickness counted in.
    if (!config.fullScreen && config.position)
        result->SetPosition(*config.position);
    // Set once the window is complete; from here on Translate passes it events.
    window_ = result.get();
    // SDL sends typed text as SDL_TEXTINPUT just while text input is on.
    SDL_StartTextInput();
    if (config.visible)
        result->Show(true);
    return result;
}

Rect SdlBackend::WorkArea()
{
    SDL_Rect area;
    // The usable part of display 0 leaves out panels and docks where the host reports them; if SDL
    // cannot tell, the whole desktop counts as the work area.
    if (SDL_GetDisplayUsableBounds(0, &area) != 0)
        return Rect{0, 0, DesktopSize().width, DesktopSize().height};
    return Rect{area.x, area.y, area.x + area.w, area.y + area.h};
}

Size SdlBackend::DesktopSize()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return Size{};
    return Size{mode.w, mode.h};
}

void SdlBackend::SetCursor(const Cursor& cursor)
{
    SDL_Cursor* host = nullptr;
    if (cursor.IsCustom()) {
        // Drop the host cursors of cursors no longer held by anyone.
        std::erase_if(customCursors_, [](auto& entry) {
            if (!entry.second.owner.expired())
                return false;
            SDL_FreeCursor(entry.second.cursor);
            return true;
        });
        // The search goes by address, so it must follow the removal above: a new cursor placed at
        // a dead one's address would otherwise get the old picture.
        auto it = customCursors_.find(cursor.Handle().get());
        if (it == customCursors_.end()) {
            const HostCursorPlanes planes = ToHostCursorPlanes(cursor.AndPlane(), cursor.XorPlane());
            // SDL copies both planes, so they may go out of scope here; the finished cursor is
            // kept in the map for later calls.
            SDL_Cursor* made = SDL_CreateCursor(planes.data.data(), planes.mask.data(), CursorPlaneSide,
                                                CursorPlaneSide, cursor.HotSpot().x, cursor.HotSpot().y);
            // If SDL cannot make the cursor, the pointer keeps the look and visibility it had.
            if (!made)
                return;
            it = customCursors_.emplace(cursor.Handle().get(), CustomCursor{cursor.Handle(), made}).first;
        }
        host = it->second.cursor;
        cursorNone_ = false;
    } else {
        // None has no SDL cursor of its own. It leaves the last one set and hides the pointer
        // through ApplyCursorVisibility.
        cursorNone_ = cursor.Kind() == SystemCursor::None;
        if (!cursorNone_) {
            auto it = systemCursors_.find(cursor.Kind());
            if (it == systemCursors_.end()) {
                // A kind the switch does not list gets the arrow.
                SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
                switch (cursor.Kind()) {
                case SystemCursor::Hand: id = SDL_SYSTEM_CURSOR_HAND; break;
                case SystemCursor::IBeam: id = SDL_SYSTEM_CURSOR_IBEAM; break;
                case SystemCursor::NotAllowed: id = SDL_SYSTEM_CURSOR_NO; break;
                case SystemCursor::SizeAll: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
                case SystemCursor::SizeNeSw: id = SDL_SYSTEM_CURSOR_SIZENESW; break;
                case SystemCursor::SizeNs: id = SDL_SYSTEM_CURSOR_SIZENS; break;
                case SystemCursor::SizeNwSe: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
                case SystemCursor::SizeWe: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
                case SystemCursor::Wait: id = SDL_SYSTEM_CURSOR_WAIT; break;
                default: break;
                }
                SDL_Cursor* made = SDL_CreateSystemCursor(id);
                if (!made)
                    return;
                it = systemCursors_.emplace(cursor.Kind(), made).first;
            }
            host = it->second;
        }
    }
    if (host)
        SDL_SetCursor(host);
    // Needed even when no SDL cursor was set: a change to None must hide the pointer, and a change
    // away from it must show it again.
    ApplyCursorVisibility();
}

int SdlBackend::ShowMessageBox(const MessageBoxRequest& request, int defaultAnswer)
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    // Return picks the default answer and Escape picks Cancel. If Cancel is the default, its
    // button gets both flags. The id comes back from SDL as the choice, so answers need no table.
    auto add = [&](int id, const char* text) {
        Uint32 flags = 0;
        if (id == defaultAnswer)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (id == MessageBoxCancel)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(SDL_MessageBoxButtonData{flags, id, text});
    };
    switch (request.buttons) {
    case MessageBoxButtons::Ok:
        add(MessageBoxOk, "OK");
        break;
    case MessageBoxButtons::RetryCancel:
        add(MessageBoxRetry, "Retry");
        add(MessageBoxCancel, "Cancel");
        break;
    case MessageBoxButtons::AbortRetryIgnore:
        add(MessageBoxAbort, "Abort");
        add(MessageBoxRetry, "Retry");
        add(MessageBoxIgnore, "Ignore");
        break;
    }
    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    switch (request.icon) {
    case MessageBoxIcon::Error: flags |= SDL_MESSAGEBOX_ERROR; break;
    case MessageBoxIcon::Warning: flags |= SDL_MESSAGEBOX_WARNING; break;
    case MessageBoxIcon::Information: flags |= SDL_MESSAGEBOX_INFORMATION; break;
    case MessageBoxIcon::None: break;
    }
    // The message data holds plain pointers into these strings and the button list, so they must
    // stay alive until SDL_ShowMessageBox returns.
    const std::string text = WideToUtf8(request.text);
    const std::string caption = WideToUtf8(request.caption);
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = window_ ? window_->Handle() : nullptr;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    // A negative value means that no button was chosen; SDL also reports a closed box that way.
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        // X11's box needs the server's core fonts (xfonts-base).
        LogHostMessage(std::string("The message box cannot show: ") + SDL_GetError());
        return 0;
    }
    if (chosen < 0) {
        // Closed without a button: Cancel where there is one.
        return request.buttons == MessageBoxButtons::RetryCancel ? MessageBoxCancel : defaultAnswer;
    }
    return chosen;
}

bool SdlBackend::GetClipboardUtf8(std::string& text)
{
    // Without text on the clipboard the result is false and the caller's string is left as it was.
    if (!SDL_HasClipboardText())
        return false;
    // SDL hands this memory over to the caller, so it is copied and then given back with SDL_free.
    char* got = SDL_GetClipboardText();
    if (!got)
        return false;
    text = got;
    SDL_free(got);
    return true;
}

void SdlBackend::WarpTo(Point client)
{
    // SDL_WarpMouseInWindow takes window coordinates and is told nothing of scaling, so the client
    // point is mapped first. window_ must not be null; PlayInput checks that before it calls this.
    const Point at = window_->ClientToWindow(client);
    SDL_WarpMouseInWindow(window_->Handle(), at.x, at.y);
}

void SdlBackend::PlayInput(const PlayedInput& played)
{
    if (!window_)
        return;
    // Played input goes straight to the translation, as the host's events
    // do; the real pointer follows it, so positions read back agree (the
    // host's motion event the warp makes repeats the same position).
    detail::InputTranslator& input = detail::Input();
    switch (played.kind) {
    case PlayedInput::Kind::MouseMove:
        // The pointer is moved before the translator hears of it, so that code reading the
        // position in response finds the new one.
        WarpTo(played.client);
        input.MouseMove(played.client);
        break;
    case PlayedInput::Kind::MouseButton:
        WarpTo(played.client);
        input.MouseButton(played.button, played.down, played.clicks, played.client);
        break;
    case PlayedInput::Kind::Wheel:
        // Played wheel steps carry no position here and take the pointer's present place on the
        // screen.
        input.Wheel(played.steps, CursorScreenPos());
        break;
    case PlayedInput::Kind::Key:
        input.Key(played.key, played.down, false);
        break;
    case PlayedInput::Kind::Text:
        input.Text(Utf8ToWide(played.utf8));
        break;
    case PlayedInput::Kind::Close:
        window_->PostClose();
        break;
    }
}

void SdlBackend::PumpEvents()
{
    // SDL reads the host whenever the X connection holds events, and at
    // least every 50 ms for the work it does on its own clock (the input
    // method's messages, the focus changes it holds back); otherwise only
    // what SDL queued itself is taken.
    constexpr Uint32 kPumpPeriodMs = 50;
    const Uint32 now = SDL_GetTicks();
    X11Link* link = window_ ? window_->Link() : nullptr;
    // Without an X link nothing tells whether events wait, so SDL reads the host at every call.
    // The unsigned difference stays right when the tick count wraps: from 4294967290 to 44 is 50.
    if (!link || now - lastPump_ >= kPumpPeriodMs || link->HasEvents()) {
        lastPump_ = now;
        SDL_PumpEvents();
    }
    SDL_Event event;
    // SDL_PeepEvents takes queued events without reading the host, as SDL_PollEvent would, so
    // skipping the pump above really saves that work.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        Translate(event);
}

void SdlBackend::Translate(const SDL_Event& event)
{
    // Events that arrive without a window have already left the queue and are dropped here.
    if (!window_)
        return;
    detail::InputTranslator& input = detail::Input();
    const Uint32 ours = window_->SdlId();
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.windowID == ours)
            window_->Translate(event.window);
        break;
    case SDL_MOUSEMOTION:
        // Motion that SDL makes up from touches is left out.
        if (event.motion.windowID == ours && event.motion.which != SDL_TOUCH_MOUSEID)
            input.MouseMove(window_->EventToClient(Point{event.motion.x, event.motion.y}));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.windowID != ours)
            break;
        // Stays unset for other buttons, but the break in the last branch leaves the switch before
        // it could be read.
        MouseButton button;
        if (event.button.button == SDL_BUTTON_LEFT)
            button = MouseButton::Left;
        else if (event.button.button == SDL_BUTTON_RIGHT)
            button = MouseButton::Right;
        else if (event.button.button == SDL_BUTTON_MIDDLE)
            button = MouseButton::Middle;
        else
            break;
        input.MouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, event.button.clicks,
                          window_->EventToClient(Point{event.button.x, event.button.y}));
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (event.wheel.windowID != ours)
            break;
        int steps = event.wheel.y;
        // SDL marks wheel reports whose direction the host has reversed. They are turned back, so
        // 2 flipped steps become -2.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        // The wheel is given a screen position, unlike moves and buttons, which are given client
        // positions.
        input.Wheel(steps, CursorScreenPos());
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.windowID == ours) {
            // The static_asserts at the top are what allow SDL's code to be passed on directly.
            // Repeats sent while a key is held are marked as such, not dropped.
            input.Key(VirtualKeyFromKeyCode(event.key.keysym.sym), event.type == SDL_KEYDOWN,
                      event.key.repeat != 0);
        }
        break;
    case SDL_TEXTINPUT:
        // Text arrives apart from the key events, already put together by the host's keyboard
        // layout or input method.
        if (event.text.windowID == ours)
            input.Text(Utf8ToWide(event.text.text));
        break;
    default:
        break;
    }
}

} // namespace

bool Available()
{
    // The answer is fixed and says nothing about a display; whether one can be opened shows when
    // Create is called.
    return true;
}

std::unique_ptr<detail::BackendDriver> Create()
{
    // The layer turns SIGTERM into the end of the session itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that brings the window to the front is also passed on to the program as a click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A full-screen window stays up when another one takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        LogHostMessage(std::string("SDL could not open a display: ") + SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    // With no display SDL falls back to drawing nowhere; that is the
    // headless backend's job, unless SDL_VIDEODRIVER asks for it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // These drivers start without a display, so the success of SDL_Init is not enough. With
    // SDL_VIDEODRIVER set to "dummy" the backend is made; with it unset the same driver counts as
    // having no display.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        LogHostMessage("SDL could not open a display");
        SDL_Quit();
        return nullptr;
    }
    // From here on the backend's destructor is what shuts SDL down; the failures above had to do
    // it themselves.
    return std::make_unique<SdlBackend>();
}

} // namespace platform::sdl
