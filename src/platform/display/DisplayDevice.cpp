/*
 * Makes surfaces in one shared pixel format and moves finished pictures from the back buffer to
 * the primary, and from there to a window. Most operations first ask the shared faults object for
 * an injected failure, so a planned failure is used up even when the call would have been refused
 * anyway. CreatePrimary reads the cooperative level, mode and format at the moment it runs, so
 * SetCooperativeLevel and then SetDisplayMode have to come before it. Flip and other writes only
 * mark the primary dirty. PresentPrimary later collects the dirty areas and chooses between
 * handing over the pixels as they lie, showing them from a lent image, and converting them.
 */
#include "platform/display/DisplayDevice.h"

#include "platform/BackendDriver.h"
#include "platform/display/SurfaceWatch.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace platform {

DisplayResult DisplayDevice::Create(const DisplayDeviceConfig& config, std::shared_ptr<DisplayFaults> faults,
                                    std::unique_ptr<DisplayDevice>& out)
{
    out.reset();
    // A null faults object is replaced before the first Take, and the same object is then handed
    // on, so the device and its surfaces count calls together.
    if (!faults)
        faults = std::make_shared<DisplayFaults>();
    const DisplayResult injected = faults->Take(DisplayOp::CreateDevice);
    if (Failed(injected))
        return injected;
    out = std::make_unique<DisplayDevice>(config, std::move(faults));
    return DisplayResult::Ok;
}

DisplayDevice::DisplayDevice(const DisplayDeviceConfig& config, std::shared_ptr<DisplayFaults> faults)
    : config_(config), faults_(faults ? std::move(faults) : std::make_shared<DisplayFaults>()),
      format_(config.desktopFormat), desktop_(config.desktopSize)
{
    // A size counts only when both sides are positive, so 1920 x 0 is treated like 0 x 0. The
    // host's desktop is asked next, and 1024 x 768 is used when that gives no usable size either.
    if (desktop_.width <= 0 || desktop_.height <= 0)
        desktop_ = platform::DesktopSize();
    if (desktop_.width <= 0 || desktop_.height <= 0)
        desktop_ = Size{1024, 768};
}

DisplayResult DisplayDevice::SetCooperativeLevel(bool exclusiveFullScreen)
{
    const DisplayResult injected = faults_->Take(DisplayOp::SetCooperativeLevel);
    if (Failed(injected))
        return injected;
    exclusive_ = exclusiveFullScreen;
    // Leaving full screen must also undo the mode's format, because CreatePrimary and
    // CreateSurface use format_ whatever the level is. Surfaces that already exist keep the format
    // they were made with.
    if (!exclusive_) {
        mode_ = Size{0, 0};
        format_ = config_.desktopFormat;
    }
    return DisplayResult::Ok;
}

DisplayResult DisplayDevice::SetDisplayMode(int width, int height, int bits)
{
    const DisplayResult injected = faults_->Take(DisplayOp::SetDisplayMode);
    if (Failed(injected))
        return injected;
    if (!exclusive_)
        return DisplayResult::NoExclusiveMode;
    if (width <= 0 || height <= 0)
        return DisplayResult::InvalidParams;
    // The desktop's own format wins when its depth matches: an X1R5G5B5 desktop stays that way for
    // 16 bits, while a 32-bit desktop gets R5G6B5. A refused depth returns before mode_ is
    // touched, so the previous mode and format both remain.
    if (bits == 16) {
        format_ = config_.desktopFormat.bitCount == 16 ? config_.desktopFormat : PixelFormat::R5G6B5();
    } else if (bits == 32) {
        format_ = config_.desktopFormat.bitCount == 32 ? config_.desktopFormat : PixelFormat::X8R8G8B8();
    } else {
        return DisplayResult::InvalidPixelFormat;
    }
    mode_ = Size{width, height};
    return DisplayResult::Ok;
}

DisplayResult DisplayDevice::CreatePrimary(int backBuffers, SurfacePtr& out)
{
    // Cleared before any check, so a failed call never leaves the caller with a surface from
    // earlier.
    out.reset();
    const DisplayResult injected = faults_->Take(DisplayOp::CreatePrimary);
    if (Failed(injected))
        return injected;
    // format_ starts as the desktop's format, which may be 8 or 24 bits deep; such a desktop is
    // refused here, not when the device is created.
    if (format_.bitCount != 16 && format_.bitCount != 32)
        return DisplayResult::InvalidPixelFormat;
    if (backBuffers > 0 && !exclusive_)
        return DisplayResult::NoExclusiveMode;
    // Full screen without a display mode set still has a mode_ of 0 x 0 and falls back to the
    // desktop's size.
    const Size size = exclusive_ && mode_.width > 0 ? mode_ : desktop_;
    primary_ = std::make_shared<Surface>(size.width, size.height, format_, SurfaceKind::Primary, config_.layout,
                                         faults_);
    // The old back buffer goes even when none is requested, so GetBackBuffer and Flip cannot meet
    // one whose size belongs to an earlier primary. Any positive count makes a single back buffer.
    back_.reset();
    if (backBuffers > 0)
        back_ = std::make_shared<Surface>(size.width, size.height, format_, SurfaceKind::BackBuffer, config_.layout,
                                          faults_);
    out = primary_;
    return DisplayResult::Ok;
}

DisplayResult DisplayDevice::GetBackBuffer(SurfacePtr& out)
{
    out.reset();
    const DisplayResult injected = faults_->Take(DisplayOp::GetBackBuffer);
    if (Failed(injected))
        return injected;
    if (!back_)
        return DisplayResult::NotFound;
    out = back_;
    return DisplayResult::Ok;
}

DisplayResult DisplayDevice::CreateSurface(int width, int height, bool videoMemory, SurfacePtr& out)
{
    out.reset();
    DisplayResult injected = faults_->Take(DisplayOp::CreateSurface);
    if (Failed(injected))
        return injected;
    // A video-memory request passes two fault counters, CreateSurface first and CreateVideoSurface
    // second, so a skip count on the first is used up by both kinds of surface.
    if (videoMemory) {
        injected = faults_->Take(DisplayOp::CreateVideoSurface);
        if (Failed(injected))
            return injected;
        if (!config_.videoMemory)
            return DisplayResult::OutOfVideoMemory;
    }
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return DisplayResult::InvalidParams;
    if (format_.bitCount != 16 && format_.bitCount != 32)
        return DisplayResult::InvalidPixelFormat;
    out = std::make_shared<Surface>(width, height, format_,
                                    videoMemory ? SurfaceKind::OffScreenVideo : SurfaceKind::OffScreen,
                                    config_.layout, faults_);
    return DisplayResult::Ok;
}

DisplayResult DisplayDevice::CreateClipper()
{
    const DisplayResult injected = faults_->Take(DisplayOp::CreateClipper);
    if (Failed(injected))
        return injected;
    // The flag belongs to the surface that exists now, so this comes after CreatePrimary. With no
    // primary the call succeeds and changes nothing.
    if (primary_)
        primary_->SetClipped(true);
    return DisplayResult::Ok;
}

DisplayResult DisplayDevice::FlipToGdiSurface()
{
    return DisplayResult::Ok;
}

DisplayResult DisplayDevice::Flip()
{
    const DisplayResult injected = faults_->Take(DisplayOp::Flip);
    if (Failed(injected))
        return injected;
    if (!primary_ || !back_)
        return DisplayResult::NotFound;
    if (primary_->IsLost() || back_->IsLost())
        return DisplayResult::SurfaceLost;
    if (primary_->IsLocked() || back_->IsLocked())
        return DisplayResult::SurfaceBusy;
    // CopyPixelsOf neither announces the write nor marks anything dirty, so both are done around
    // it here. The notice has to come before the pixels change. The back buffer keeps its picture,
    // as this is a copy and not an exchange.
    detail::BeforeSurfaceWrite(*primary_);
    primary_->CopyPixelsOf(*back_);
    primary_->MarkDirty();
    ++flips_;
    return DisplayResult::Ok;
}

DisplayResult DisplayDevice::WaitForVerticalBlank()
{
    ++vblankWaits_;
    if (config_.vsync) {
        // Rates outside 60 to 100 count as 60, which also keeps an unknown rate of 0 out of the
        // division. Whole milliseconds result: 60 Hz gives 16, 75 Hz gives 13 and 100 Hz gives 10.
        const unsigned hz = config_.refreshRate >= 60 && config_.refreshRate <= 100 ? config_.refreshRate : 60;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / hz));
    }
    return DisplayResult::Ok;
}

DisplayResult DisplayDevice::GetMonitorFrequency(unsigned& hz)
{
    hz = 0;
    const DisplayResult injected = faults_->Take(DisplayOp::MonitorFrequency);
    if (Failed(injected))
        return injected;
    if (config_.refreshRate == 0)
        return DisplayResult::Unsupported;
    hz = config_.refreshRate;
    return DisplayResult::Ok;
}

DisplayResult DisplayDevice::GetScanLine(unsigned& line)
{
    line = 0;
    return DisplayResult::Unsupported;
}

void DisplayDevice::Release()
{
    // Only the device's references are dropped; a caller still holding one of these surfaces keeps
    // it alive.
    back_.reset();
    primary_.reset();
    exclusive_ = false;
    mode_ = Size{0, 0};
    format_ = config_.desktopFormat;
}

bool DisplayDevice::PresentPrimary(Window& window, bool force)
{
    if (!primary_)
        return false;
    // TakeDirty stands first so that it also runs for a forced present; with the operands swapped,
    // the short circuit would skip it.
    if (!primary_->TakeDirty() && !force)
        return true;
    // The areas written since the last present; a forced present shows all.
    primary_->TakeDirtyRects(presentRects_);
    if (force)
        presentRects_.assign(1, Rect{0, 0, primary_->Width(), primary_->Height()});
    if (!window.IsOpen())
        return false;
    const Size client = window.ClientSize();
    if (client.width <= 0 || client.height <= 0)
        return true;
    // In a window the primary stands for the whole desktop, so a client area at screen position
    // (100, 50) starts at the primary's pixel (100, 50). In full screen it starts at the primary's
    // corner.
    const Point origin = exclusive_ ? Point{0, 0} : window.ClientToScreen(Point{0, 0});
    // Pixels already in the window's own format, wholly on the primary, go
    // to the window as they lie: lent to a backend that reads them while
    // they stay as they are, otherwise handed over.
    const PixelFormat& format = primary_->Format();
    // The alpha mask is not compared, so A8R8G8B8 takes this path too.
    const bool xrgb = format.BytesPerPixel() == 4 && format.redMask == 0xFF0000u && format.greenMask == 0xFF00u &&
                      format.blueMask == 0xFFu;
    // Rows are read as 32-bit values from the top down, which rules out a negative pitch or one
    // that is no multiple of 4: a row of 100 pixels with 2 bytes of padding has a pitch of 402 and
    // is converted instead.
    if (xrgb && primary_->Pitch() > 0 && primary_->Pitch() % 4 == 0 && origin.x >= 0 && origin.y >= 0 &&
        origin.x + client.width <= primary_->Width() && origin.y + client.height <= primary_->Height()) {
        // The address is worked out anew at each use, because PresentFromLentImage may move the
        // pixels and free the memory they were in. A pointer kept from before that call could
        // dangle.
        auto first = [&] {
            return reinterpret_cast<const std::uint32_t*>(primary_->Row(origin.y) +
                                                          static_cast<std::ptrdiff_t>(origin.x) * 4);
        };
        if (detail::BackendDriver* driver = detail::CurrentDriver(); driver && window.IsOpen() &&
            driver->PresentSurface(window.Id(), primary_, first(), client.width, client.height, primary_->Pitch()))
            return true;
        // Only the client's pixels that were written need showing again.
        for (Rect& r : presentRects_)
            r = Rect{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
        if (PresentFromLentImage(window, origin, client))
            return true;
        return window.PresentRects(first(), client.width, client.height, primary_->Pitch(), presentRects_);
    }
    // Otherwise the part of the primary under the client area is converted
    // into a frame kept from one present to the next; outside the primary
    // is black.
    const std::size_t pixels = static_cast<std::size_t>(client.width) * static_cast<std::size_t>(client.height);
    // Only the pixel count is compared, so a change from 640 x 480 to 800 x 384 keeps the buffer.
    // Emptying it first lets the old memory go before the new is allocated and avoids copying
    // stale pixels.
    if (frame_.size() != pixels) {
        frame_.clear();
        frame_.shrink_to_fit();
        frame_.resize(pixels);
        ++frameAllocations_;
    }
    // The two pitches differ in unit: ToXrgb counts pixels, while Present is given bytes.
    primary_->ToXrgb(origin, client.width, client.height, frame_.data(), client.width);
    return window.Present(frame_.data(), client.width, client.height, client.width * 4);
}

bool DisplayDevice::PresentFromLentImage(Window& window, Point origin, Size client)
{
    // Once the pixels live in a lent image this is the usual way out. It fails when there is no
    // keeper yet or the window does not show that one, and a new image is then requested.
    if (primary_->PixelKeeper() && window.PresentLent(primary_->PixelKeeper(), origin, presentRects_))
        return true;
    // The primary's pixels move into the window's image once, and the
    // window shows them from there with no copy.
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::shared_ptr<void> keeper = window.LendImage(primary_->Width(), primary_->Height(), primary_->Pitch(), bytes, size);
    // When the surface refuses the move, the keeper passed in is released on return and the pixels
    // stay where they were, so the caller can still present them by copying.
    if (!keeper || !primary_->MovePixelsInto(std::move(keeper), bytes, size))
        return false;
    ++imageLends_;
    // The window showed something else until now.
    presentRects_.assign(1, Rect{0, 0, client.width, client.height});
    return window.PresentLent(primary_->PixelKeeper(), origin, presentRects_);
}

} // namespace platform
