#pragma once

// The display device: makes surfaces in the display's pixel format, keeps
// the primary surface (with a back buffer in full screen), flips, waits for
// the vertical blank and reports the refresh rate. The primary is memory;
// it is marked dirty by every write and shown in the window by
// PresentPrimary on the main thread.

#include "platform/window/Geometry.h"
#include "platform/display/DisplayFaults.h"
#include "platform/display/Surface.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Window;

struct DisplayDeviceConfig
{
    PixelFormat desktopFormat = PixelFormat::X8R8G8B8();
    Size desktopSize{0, 0};        // 0 x 0: the host's desktop size
    unsigned refreshRate = 60;     // what the monitor frequency query answers; 0 = unknown
    bool videoMemory = true;       // video-memory surfaces can be made
    SurfaceLayout layout;          // row padding and direction of new surfaces
    bool vsync = false;            // the vertical-blank wait sleeps about one refresh period
};

class DisplayDevice
{
public:
    // Fails with the injected CreateDevice failure, if any.
    static DisplayResult Create(const DisplayDeviceConfig& config, std::shared_ptr<DisplayFaults> faults,
                                std::unique_ptr<DisplayDevice>& out);

    DisplayDevice(const DisplayDeviceConfig& config, std::shared_ptr<DisplayFaults> faults);
    DisplayDevice(const DisplayDevice&) = delete;
    DisplayDevice& operator=(const DisplayDevice&) = delete;

    // Windowed (shared) or exclusive full screen.
    DisplayResult SetCooperativeLevel(bool exclusiveFullScreen);
    // Full screen only: the display mode; bits must be 16 or 32.
    DisplayResult SetDisplayMode(int width, int height, int bits);
    // Windowed: the primary covers the desktop. Full screen: the mode's size,
    // with backBuffers (0 or 1) attached back buffers.
    DisplayResult CreatePrimary(int backBuffers, SurfacePtr& out);
    DisplayResult GetBackBuffer(SurfacePtr& out);
    // An off-screen surface in the display format.
    DisplayResult CreateSurface(int width, int height, bool videoMemory, SurfacePtr& out);
    // Attaches a clipper to the primary: blits onto it are cut to its
    // bounds, so a window partly off the desktop still shows its visible part.
    DisplayResult CreateClipper();
    DisplayResult FlipToGdiSurface();
    // Copies the back buffer into the primary.
    DisplayResult Flip();
    DisplayResult WaitForVerticalBlank();
    DisplayResult GetMonitorFrequency(unsigned& hz);
    // There is no beam to follow: always fails (not with
    // VerticalBlankInProgress).
    DisplayResult GetScanLine(unsigned& line);
    // Restores the normal cooperative level and drops the primary.
    void Release();

    const PixelFormat& Format() const { return format_; }
    Size DesktopSize() const { return desktop_; }
    SurfacePtr Primary() const { return primary_; }
    DisplayFaults& Faults() { return *faults_; }
    bool IsExclusive() const { return exclusive_; }
    int FlipCount() const { return flips_; }
    int VerticalBlankWaits() const { return vblankWaits_; }

    // Shows the primary's part under the window's client area in the window
    // when it changed since the last call; main thread only.
    bool PresentPrimary(Window& window, bool force = false);
    // How often the converted frame's buffer was made: once, and again only
    // when the client area changes its size. A primary in X8R8G8B8 under a
    // client area wholly on it needs none: its rows go to the window.
    int PresentBufferAllocations() const { return frameAllocations_; }
    // How often the primary's pixels moved into memory a window lent, which
    // it shows them from without a copy: once, and again only when the
    // window made its image anew.
    int ImageLends() const { return imageLends_; }

private:
    // Shows presentRects_ (client coordinates) from the window's image that
    // holds the primary's pixels, moving them there first where the window
    // lends one; false where it does not.
    bool PresentFromLentImage(Window& window, Point origin, Size client);

    DisplayDeviceConfig config_;
    std::shared_ptr<DisplayFaults> faults_;
    PixelFormat format_;
    Size desktop_;
    Size mode_{0, 0};
    bool exclusive_ = false;
    SurfacePtr primary_;
    SurfacePtr back_;
    int flips_ = 0;
    int vblankWaits_ = 0;
    std::vector<std::uint32_t> frame_;
    std::vector<Rect> presentRects_;  // the primary's areas written since the last present
    int frameAllocations_ = 0;
    int imageLends_ = 0;
};

} // namespace platform
