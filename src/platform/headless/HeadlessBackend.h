#pragma once

// The headless backend: a window that exists only in memory, input that
// tests inject, message boxes answered from a script, a clipboard in memory
// and web addresses recorded instead of opened.  Tests drive it through
// HeadlessControl.h.

#include "platform/BackendDriver.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::headless {

bool Available();
std::unique_ptr<detail::BackendDriver> Create();

class HeadlessWindow;

class HeadlessBackend final : public detail::BackendDriver
{
public:
    HeadlessBackend();
    ~HeadlessBackend() override;

    std::unique_ptr<detail::WindowDriver> CreateWindow(const WindowConfig& config, WindowId id) override;
    void PumpEvents() override {}
    void WaitForInput(std::uint32_t timeoutMs) override;
    Rect WorkArea() override { return workArea; }
    Size DesktopSize() override { return desktop; }
    bool PresentSurface(WindowId id, const std::shared_ptr<Surface>& surface, const std::uint32_t* pixels,
                        int width, int height, int pitchBytes) override;
    void SetCapture(bool capture) override { captured = capture; }
    Point CursorScreenPos() override { return cursorScreen; }
    void SetCursorScreenPos(Point position) override;
    bool PointerInWindow() override;
    void ShowCursor(bool show) override { cursorShown = show; }
    void SetCursor(const Cursor& c) override { cursor = c; }
    int ShowMessageBox(const MessageBoxRequest& request, int defaultAnswer) override;
    bool SetClipboardUtf8(const std::string& text) override;
    bool GetClipboardUtf8(std::string& text) override;
    bool LaunchUrl(const std::string& utf8Url) override;
    HostScreenSaver ScreenSaver() override { return screenSaver; }
    bool HostIdleMs(std::uint32_t& ms) override
    {
        if (hostIdleMs < 0)
            return false;
        ms = static_cast<std::uint32_t>(hostIdleMs);
        return true;
    }
    void PlayInput(const PlayedInput& input) override;

    // The backend running now, when it is this one.
    static HeadlessBackend* Running();

    HeadlessWindow* window = nullptr;
    Size desktop{1920, 1080};
    Rect workArea{0, 0, 1920, 1040};
    Rect frame{0, 0, 0, 0};
    Point cursorScreen;
    bool cursorShown = true;
    bool captured = false;
    Cursor cursor;
    std::mutex boxMutex;  // boxes may be shown from any thread
    std::deque<int> boxAnswers;
    std::function<void()> boxShownHook;
    std::vector<MessageBoxRequest> boxes;
    bool clipboardAvailable = true;
    bool clipboardHasText = false;
    std::string clipboard;
    std::vector<std::string> urls;
    bool urlLaunchFails = false;
    HostScreenSaver screenSaver;
    std::int64_t hostIdleMs = -1;
};

class HeadlessWindow final : public detail::WindowDriver
{
public:
    HeadlessWindow(HeadlessBackend& backend, const WindowConfig& config, WindowId id);
    ~HeadlessWindow() override;

    void SetTitle(std::u16string_view title) override { this->title = title; }
    bool SetIcon(const std::uint32_t* pixels, int width, int height, int pitchBytes) override;
    void SetClientSize(Size size) override;
    Size ClientSize() const override { return client; }
    void SetPosition(Point outerTopLeft) override;
    Point Position() const override { return fullScreen ? Point{} : position; }
    Rect FrameExtents() const override { return fullScreen ? Rect{} : backend.frame; }
    bool SetFullScreen(bool fullScreen) override;
    bool IsFullScreen() const override { return fullScreen; }
    void Show(bool activate) override;
    void Hide() override;
    bool IsShown() const override { return shown; }
    bool IsFocused() const override { return focused; }
    bool IsMinimized() const override { return minimized; }
    bool IsMaximized() const override { return maximized; }
    void Minimize() override;
    void Restore() override;
    void Raise() override;
    void Maximize();
    Point ClientOrigin() const override;
    bool Present(const std::uint32_t* pixels, int width, int height, int pitchBytes) override;
    // Keeps a view of the surface's area as the frame; its copy is taken
    // only when the surface is about to be written.
    bool PresentView(const std::shared_ptr<Surface>& surface, const std::uint32_t* pixels, int width, int height,
                     int pitchBytes);

    // Row y of the last frame presented (frameSize), wherever it lies.
    const std::uint32_t* FrameRow(int y) const;
    // Copies a frame still read from a surface into `frame`.
    void TakeFrame();

    // State changes as the host would report them.
    void SetFocus(bool focus);
    void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void PostSize();
    void PostMove();

    HeadlessBackend& backend;
    WindowId id;
    std::u16string title;
    Size client;
    Point position;
    bool fullScreen = false;
    bool shown = false;
    bool focused = false;
    bool minimized = false;
    bool maximized = false;
    std::vector<std::uint32_t> icon;
    Size iconSize;
    std::vector<std::uint32_t> frame;  // unless the frame is a view
    Size frameSize;
    // The last frame while it is still read from its surface.
    std::shared_ptr<Surface> viewed;
    const std::uint8_t* viewFirst = nullptr;
    int viewPitch = 0;
    int framesPresented = 0;
};

} // namespace platform::headless
